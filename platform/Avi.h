#pragma once

// The movie-stream layer: AVI files written through the file-and-stream calls
// of the Video for Windows shape, over our own writer (platform/AviWriter.h).
//
// A file is opened, a video stream created in it from a stream description,
// the compression options chosen, a compressed stream made from the plain
// one, its format set and frames written to it. There is no codec dialog and
// no codec: SaveOptions always chooses uncompressed frames ('DIB '), and the
// compressed stream passes frames through as they are. Streams hold a
// reference to their file (a compressed stream to its plain stream too); the
// file is finished, its headers, sizes and index written, when its last
// handle is released.
//
// Main thread only. Calls answer false on failure and never throw; a null
// handle is refused.

#include "platform/AviWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {
namespace Avi {

struct File;
struct Stream;

// Open modes (OF_WRITE, OF_CREATE).
constexpr std::uint32_t OpenWrite = 0x0001;
constexpr std::uint32_t OpenCreate = 0x1000;
// Sample flag of StreamWrite (AVIIF_KEYFRAME).
constexpr std::uint32_t KeyFrame = 0x10;
// Stream type of a video stream, and the handler of uncompressed frames.
constexpr std::uint32_t StreamTypeVideo = MakeFourCC('v', 'i', 'd', 's');
constexpr std::uint32_t UncompressedHandler = MakeFourCC('D', 'I', 'B', ' ');

// The stream description (AVISTREAMINFO's fields that a video stream uses).
struct StreamInfo {
    std::uint32_t type = 0;      // 'vids'
    std::uint32_t handler = 0;   // codec fourcc; 0 leaves it to the options
    std::uint32_t flags = 0;
    std::uint32_t scale = 0;     // rate / scale = samples per second
    std::uint32_t rate = 0;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::uint32_t suggestedBufferSize = 0;
    std::uint32_t quality = 0;
    std::uint32_t sampleSize = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // the frame rectangle
};

// The compression options (AVICOMPRESSOPTIONS' fields that matter here).
struct CompressOptions {
    std::uint32_t type = 0;      // 'vids' once chosen
    std::uint32_t handler = 0;   // 'DIB ': uncompressed frames
    std::uint32_t keyFrameEvery = 0;
    std::uint32_t quality = 0;
    std::uint32_t flags = 0;
};

// 0x010A0000 (version 1.10) unless a test set another.
std::uint32_t VideoForWindowsVersion();

// Library use counted as the platform's is; nothing else happens.
void FileInit();
void FileExit();

// mode must hold OpenWrite and OpenCreate: the file is created (or emptied) at once.
bool FileOpen(File** file, const std::string& path, std::uint32_t mode);
bool FileCreateStream(File* file, Stream** stream, const StreamInfo& info);
// Fills options[0] with uncompressed frames; false when the choice is
// cancelled (only through SetOptionsResult).
bool SaveOptions(std::uint32_t streamCount, Stream** streams, CompressOptions** options);
bool MakeCompressedStream(Stream** compressed, Stream* source, const CompressOptions& options);
// position must be 0: the format is a BITMAPINFOHEADER (and colour table).
bool StreamSetFormat(Stream* stream, std::int32_t position, const void* format, std::size_t bytes);
// One key frame of the format's image size at the next position (start must
// be the number of frames written so far); false when it cannot be written,
// also when the file would grow past its size limit.
bool StreamWrite(Stream* stream, std::int32_t start, std::int32_t samples, const void* data, std::size_t bytes,
                 std::uint32_t flags);
void StreamRelease(Stream* stream);
// False when the file was finished by this release and its headers or index
// could not be written.
bool FileRelease(File* file);

// ---- Test hooks ----
// SaveOptions answers "cancelled" while set.
void SetOptionsResult(bool cancel);
void SetVideoForWindowsVersion(std::uint32_t version);
// The size limit of files opened from now on (held to at most 1 GiB).
void SetFileSizeLimit(std::uint64_t bytes);
// Puts the hooks back to their defaults.
void ResetTestHooks();
// Files and streams not yet released, and FileInit calls not yet matched.
int GetOpenHandleCount();
int GetInitCount();

}  // namespace Avi
}  // namespace Platform
