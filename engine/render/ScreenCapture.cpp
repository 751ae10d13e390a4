#include "engine/render/ScreenCapture.h"

#include "engine/Config.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/Window.h"
#include "engine/render/Image.h"
#include "engine/render/ImageBytes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Brassmoth {

const char* const ScreenCapture::FolderName = "ScreenCaptures\\";
const char* const ScreenCapture::PictureName = "picture";
const char* const ScreenCapture::MovieName = "movie";

namespace {

constexpr std::uint32_t DibHeaderSize = 40;
constexpr std::uint32_t FrameBitsPerPixel = 32;
// Video for Windows 1.10, as a version number's high word.
constexpr std::uint32_t LowestAviVersion = 266;
constexpr std::uint32_t HighestPictureNumber = 999;

const char* PictureExtension(std::uint32_t format) {
    switch (format) {
    case 0:
        return "bmp";
    case 1:
        return "tga";
    default:
        return "jpg";
    }
}

// The commands polled in every frame, named once rather than at each poll.
const std::string TakeScreenshotCommand = "sc_take_screenshot";
const std::string TakeScreenshotTgaCommand = "sc_take_screenshot_tga";
const std::string TakeScreenshotJpgCommand = "sc_take_screenshot_jpg";
const std::string StartMovieRecordCommand = "sc_start_movie_record";
const std::string StopMovieRecordCommand = "sc_stop_movie_record";

// Consumes a fired command: true once per firing.
bool TakeCommand(Config* config, const std::string& name) {
    if (config->GetCommandState(name) != 0)
        return false;
    config->SetCommandState(name, 1);
    return true;
}

}  // namespace

ScreenCapture::ScreenCapture(MessageManager* log, FileManager* files, Config* config, Window* window)
    : log(log), files(files), config(config), window(window) {
    aviAvailable = (Platform::Avi::VideoForWindowsVersion() >> 16) >= LowestAviVersion;
}

ScreenCapture::~ScreenCapture() { StopMovieRecord(); }

void ScreenCapture::Update() {
    if (config->screenshotFormat < 0)
        config->screenshotFormat = 0;
    if (TakeCommand(config, TakeScreenshotCommand)) {
        screenshotPending = true;
        pictureFormat = std::uint32_t(config->screenshotFormat);
    }
    // These two keep their historical formats: the "tga" command makes a bmp
    // picture and the "jpg" command a tga one.
    if (TakeCommand(config, TakeScreenshotTgaCommand)) {
        screenshotPending = true;
        pictureFormat = 0;
    }
    if (TakeCommand(config, TakeScreenshotJpgCommand)) {
        screenshotPending = true;
        pictureFormat = 1;
    }
    if (screenshotPending)
        MakeFileName();
    if (TakeCommand(config, StartMovieRecordCommand))
        StartMovieRecord();
    if (TakeCommand(config, StopMovieRecordCommand))
        StopMovieRecord();

    if (screenshotPending) {
        // No movie frame is written in a frame that takes a screenshot.
        Image image;
        if (Capture(&image))
            image.Save(files, fileName);
        screenshotPending = false;
        ReleaseFrame();
    } else if (recording) {
        WriteMovieFrame();
    }
}

std::string ScreenCapture::FirstFreeName(const std::string& stem, const std::string& extension) const {
    std::string name;
    for (std::uint32_t number = 0; number <= HighestPictureNumber; ++number) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03u", number);
        name = std::string(FolderName) + stem + digits + "." + extension;
        // The same folder the file is written to.
        if (!FileManager::FileExistsOnDisk(files->PathOf(name)))
            return name;
    }
    return name;
}

void ScreenCapture::MakeFileName() { fileName = FirstFreeName(PictureName, PictureExtension(pictureFormat)); }

void ScreenCapture::StartMovieRecord() {
    namespace Avi = Platform::Avi;
    if (!aviAvailable) {
        log->Error("Video For Windiws version is too old");
        return;
    }
    if (recording) {
        log->Error("AVI recording was already started");
        return;
    }
    window->Minimize();
    movieName = FirstFreeName(MovieName, "avi");
    log->Message("AVI recording is starting...");
    recording = true;
    frameIndex = 0;
    Avi::FileInit();
    // The first frame gives the stream its size; without one there is no
    // stream to describe, and Capture has already ended the recording.
    if (!Capture()) {
        window->RequestFocus();
        return;
    }

    std::string path = FileManager::GetAbsolutePath(files->PathOf(movieName));
    FileManager::CreateDirectories(path);
    if (!Avi::FileOpen(&aviFile, path, Avi::OpenWrite | Avi::OpenCreate))
        return FailStart();

    const std::uint32_t width = window->GetWidth();
    const std::uint32_t height = window->GetHeight();
    streamInfo = Avi::StreamInfo{};
    streamInfo.type = Avi::StreamTypeVideo;
    streamInfo.handler = 0;
    streamInfo.scale = 1;
    streamInfo.rate = FramesPerSecond;
    streamInfo.suggestedBufferSize = std::uint32_t(frame.size() - DibHeaderSize);
    streamInfo.right = std::int32_t(width);
    streamInfo.bottom = std::int32_t(height);
    if (!Avi::FileCreateStream(aviFile, &videoStream, streamInfo))
        return FailStart();

    compressOptions = Avi::CompressOptions{};
    if (!Avi::SaveOptions(1, &videoStream, &compressOptionsPointer))
        return FailStart();
    if (!Avi::MakeCompressedStream(&compressedStream, videoStream, compressOptions))
        return FailStart();
    // 32-bit frames have no colour table.
    if (!Avi::StreamSetFormat(compressedStream, 0, frame.data(), DibHeaderSize))
        return FailStart();
    window->RequestFocus();
    ReleaseFrame();
}

void ScreenCapture::FailStart() {
    log->Error("Failed to create avi stream");
    ReleaseFrame();
    StopMovieRecord();
    window->RequestFocus();
}

void ScreenCapture::StopMovieRecord() {
    namespace Avi = Platform::Avi;
    if (!recording)
        return;
    recording = false;
    if (videoStream) {
        Avi::StreamRelease(videoStream);
        videoStream = nullptr;
    }
    if (compressedStream) {
        Avi::StreamRelease(compressedStream);
        compressedStream = nullptr;
    }
    bool finished = true;
    if (aviFile) {
        // The file's last handle: its index and headers are written now.
        finished = Avi::FileRelease(aviFile);
        aviFile = nullptr;
    }
    Avi::FileExit();
    if (!finished)
        log->Error("Failed to write to avi stream");
    log->Message("AVI record finished");
}

void ScreenCapture::WriteMovieFrame() {
    if (!Capture())
        return;  // logged, and the recording is over
    if (!Platform::Avi::StreamWrite(compressedStream, std::int32_t(frameIndex), 1, frame.data() + DibHeaderSize,
                                    frame.size() - DibHeaderSize, Platform::Avi::KeyFrame)) {
        log->Error("Failed to write to avi stream");
        StopMovieRecord();
    }
    ReleaseFrame();
    ++frameIndex;
}

bool ScreenCapture::PrintScreen(Platform::WindowPicture& picture) {
    if (Platform::GetWindowPicture(window->GetHandle(), picture))
        return true;
    log->Error("Failed to print image from screen");
    StopMovieRecord();
    return false;
}

void ScreenCapture::BitmapToDib(const Platform::WindowPicture& picture, Image* image) {
    const std::uint32_t width = picture.width;
    const std::uint32_t height = picture.height;
    const std::size_t imageSize = std::size_t((width * FrameBitsPerPixel + 31) / 32) * 4 * height;
    frame.clear();
    ImageBytes::AppendU32(frame, DibHeaderSize);
    ImageBytes::AppendU32(frame, width);
    ImageBytes::AppendU32(frame, height);  // positive: the bottom row first
    ImageBytes::AppendU16(frame, 1);       // planes
    ImageBytes::AppendU16(frame, std::uint16_t(FrameBitsPerPixel));
    ImageBytes::AppendU32(frame, 0);       // BI_RGB
    ImageBytes::AppendU32(frame, std::uint32_t(imageSize));
    frame.resize(DibHeaderSize + imageSize, 0);  // the resolution and colour counts stay 0
    std::memcpy(frame.data() + DibHeaderSize, picture.pixels.data(), imageSize);
    if (image) {
        // Both keep the bottom row first; the picture's B, G, R order becomes
        // the image's R, G, B.
        image->Create(log, width, height, FrameBitsPerPixel);
        std::memcpy(image->GetData(), picture.pixels.data(), imageSize);
        image->Convert(24);
        image->SwapRedBlue();
    }
}

bool ScreenCapture::Capture(Image* image) {
    Platform::WindowPicture picture;
    if (!PrintScreen(picture))
        return false;
    // The window changed size (during a recording, the stream's size is fixed).
    if (picture.width != window->GetWidth() || picture.height != window->GetHeight()) {
        log->Error("Failed to print image from screen");
        ReleaseFrame();
        StopMovieRecord();
        return false;
    }
    BitmapToDib(picture, image);
    return true;
}

void ScreenCapture::ReleaseFrame() { std::vector<std::uint8_t>().swap(frame); }

}  // namespace Brassmoth
