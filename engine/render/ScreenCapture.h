#pragma once

// Screenshots and movies of the game window, driven by console commands:
// "sc_take_screenshot" (in the format of "sc_take_screenshot_format": 0 bmp,
// 1 tga, any other value jpg; the engine fires it on the PRINTSCRN key),
// "sc_take_screenshot_tga" (a bmp picture) and "sc_take_screenshot_jpg" (a tga
// picture), "sc_start_movie_record" and "sc_stop_movie_record".
//
// Pictures are ScreenCaptures\pictureNNN.<ext> and movies
// ScreenCaptures\movieNNN.avi under the root folder, NNN the first number of
// 000..999 whose file does not exist (999, overwritten, when all do). Movies
// are uncompressed 32-bit AVI files at 33 frames per second, one frame per
// game frame, except in a frame that takes a screenshot.
//
// The window's picture comes from the window layer (platform/WindowPicture.h),
// where the renderer registers what it presented. The Engine creates the
// object after the particle system manager, calls Update once per frame
// after presenting, and deletes it before the window. Failures are logged as
// errors, never thrown; recording always ends through StopMovieRecord, which
// leaves no movie handle open. Main thread only.

#include "platform/Avi.h"
#include "platform/WindowPicture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {

class Config;
class FileManager;
class Image;
class MessageManager;
class Window;

class ScreenCapture {
public:
    ScreenCapture(MessageManager* log, FileManager* files, Config* config, Window* window);
    virtual ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    void Update();
    // Chooses the next picture name for the pending format.
    void MakeFileName();
    void StartMovieRecord();
    void StopMovieRecord();

    bool IsAviAvailable() const { return aviAvailable; }
    bool IsRecording() const { return recording; }
    std::uint32_t GetFrameIndex() const { return frameIndex; }
    // The last picture name made ("ScreenCaptures\\picture000.bmp"...).
    const std::string& GetFileName() const { return fileName; }
    // The movie being (or last) recorded.
    const std::string& GetMovieName() const { return movieName; }

    static const char* const FolderName;   // "ScreenCaptures\\"
    static const char* const PictureName;  // "picture"
    static const char* const MovieName;    // "movie"
    static constexpr std::uint32_t FramesPerSecond = 33;

private:
    // folder + stem + three digits + "." + extension: the first that is not on
    // disk under the root folder, else the one numbered 999.
    std::string FirstFreeName(const std::string& stem, const std::string& extension) const;
    // The window's picture as a packed 32-bit bitmap in frame (and, when
    // given, as a 24-bit RGB image). Logs, releases the frame and stops a
    // recording when it fails.
    bool Capture(Image* image = nullptr);
    // The window's picture; logs and stops a recording when there is none.
    bool PrintScreen(Platform::WindowPicture& picture);
    void BitmapToDib(const Platform::WindowPicture& picture, Image* image);
    void ReleaseFrame();
    // A start step from the file's opening on failed.
    void FailStart();
    void WriteMovieFrame();

    MessageManager* log;
    FileManager* files;
    Config* config;
    Window* window;

    bool aviAvailable = false;
    bool screenshotPending = false;
    std::uint32_t pictureFormat = 0;
    std::string fileName;
    std::string movieName;
    bool recording = false;
    std::uint32_t frameIndex = 0;

    Platform::Avi::File* aviFile = nullptr;
    Platform::Avi::Stream* videoStream = nullptr;
    Platform::Avi::Stream* compressedStream = nullptr;
    Platform::Avi::StreamInfo streamInfo;
    Platform::Avi::CompressOptions compressOptions;
    Platform::Avi::CompressOptions* compressOptionsPointer = &compressOptions;

    // The current frame: a 40-byte BITMAPINFOHEADER followed by the pixels.
    std::vector<std::uint8_t> frame;
};

}  // namespace Brassmoth
