#pragma once

// A RIFF AVI 1.0 file with one video stream of equal-sized uncompressed
// frames, written as the frames come (frames are never held in memory).
//
// Layout (little-endian; chunk sizes leave out the 8-byte chunk header; odd
// chunks are padded to even):
//   RIFF <size> 'AVI '
//     LIST <size> 'hdrl'
//       'avih' 56: microseconds per frame, maximum bytes per second, padding 0,
//                  flags AVIF_HASINDEX, total frames, initial frames 0,
//                  streams 1, suggested buffer, width, height, 4 reserved
//       LIST <size> 'strl'
//         'strh' 56: type, handler, flags 0, priority 0, language 0, initial
//                    frames 0, scale, rate, start 0, length, suggested
//                    buffer, quality 0xFFFFFFFF, sample size 0, frame
//                    rectangle (four i16)
//         'strf' <format size>: the BITMAPINFOHEADER (and colour table) as given
//     LIST <size> 'movi'
//       '00db' <frame bytes> per frame
//     'idx1' <16 x frames>: per frame '00db', AVIIF_KEYFRAME, the offset of
//                           the frame's chunk from the 'movi' fourcc, its size
//
// The headers and the index are written by Close, which patches every size
// and count; the frames go straight to the file. A frame that would take the
// whole file (index included) past the size limit is refused, so the file
// stays playable by AVI 1.0 readers and no 32-bit size can overflow. A file
// that never received a format holds no stream and is removed by Close.
//
// Not thread-safe; one writer per file. Failures answer false.

#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// The stream's description, in the units of the file's stream header.
struct AviVideoStream {
    std::uint32_t handler = 0;             // codec fourcc ('DIB ' for plain frames)
    std::uint32_t scale = 1;               // rate / scale = frames per second
    std::uint32_t rate = 0;
    std::uint32_t suggestedBufferSize = 0;
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;  // the frame rectangle
};

class AviWriter {
public:
    // What AVI 1.0 readers accept: 1 GiB for the whole file.
    static constexpr std::uint64_t DefaultSizeLimit = std::uint64_t(1) << 30;
    static constexpr std::uint32_t BitmapInfoHeaderSize = 40;
    static constexpr std::uint32_t KeyFrameFlag = 0x10;  // AVIIF_KEYFRAME
    static constexpr std::uint32_t HasIndexFlag = 0x10;  // AVIF_HASINDEX

    // A smaller limit serves tests; a larger one is held to the default.
    explicit AviWriter(std::uint64_t sizeLimit = DefaultSizeLimit)
        : sizeLimit(sizeLimit < DefaultSizeLimit ? sizeLimit : DefaultSizeLimit) {}
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates (or truncates) the file.
    bool Open(const std::string& path);
    bool IsOpen() const { return file.IsOpen(); }
    void SetStream(const AviVideoStream& description) { stream = description; }
    // The frame format: a BITMAPINFOHEADER of at least 40 bytes and any colour
    // table after it, with a positive width and height and a non-zero image
    // size; fixed once the first frame is written.
    bool SetFormat(const void* format, std::size_t bytes);
    // One frame of exactly the format's image size.
    bool WriteFrame(const void* pixels, std::size_t bytes);
    // Writes the index and the headers and closes; false when any of it could
    // not be written (the file is closed all the same).
    bool Close();

    std::uint32_t GetFrameCount() const { return frames; }
    std::uint32_t GetFrameBytes() const { return frameBytes; }

    // The size of the whole file holding that many frames of that many bytes
    // with a format of formatBytes.
    static std::uint64_t FileSize(std::size_t formatBytes, std::uint32_t frameBytes, std::uint64_t frameCount);

private:
    std::uint64_t HeaderSize() const;
    std::uint64_t FrameOffset(std::uint32_t index) const;
    std::vector<std::uint8_t> Headers() const;
    std::vector<std::uint8_t> Index() const;

    std::uint64_t sizeLimit;
    File file;
    std::string path;
    AviVideoStream stream;
    std::vector<std::uint8_t> format;
    std::uint32_t width = 0, height = 0;
    std::uint32_t frameBytes = 0;
    std::uint32_t frames = 0;
};

}  // namespace Platform
