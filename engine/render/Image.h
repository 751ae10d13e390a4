#pragma once

// The system's in-memory picture: width x height pixels of 8 (grey or
// opacity), 24 (R, G, B) or 32 (R, G, B, A) bits, rows packed with no gap,
// row 0 the bottom row of the picture.
//
// Loaders report their failures through the log they are given and return
// false; a failure leaves the image as it was. A picture wider or higher than
// MaxDimension, or whose uncompressed rows the file cannot hold, is refused
// before anything is allocated, naming the file. Savers report through the image's own log. Pixels are always
// initialised: a new block starts zeroed, and a block made uncleared is
// written in full by its maker before anything reads it.

#include "engine/UninitialisedBytes.h"
#include "engine/Vector4.h"
#include "platform/PictureLimits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {

class FileManager;
class MessageManager;

class Image {
public:
    enum ResizeMode : std::uint32_t { Nearest = 0, Bilinear = 1, Bicubic = 2 };

    // Loaders refuse pictures wider or higher than this, before they allocate.
    static constexpr std::uint32_t MaxDimension = Platform::LargestPictureSide;

    Image() = default;
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Replaces the pixels by a zeroed block of width x height x bitsPerPixel / 8 bytes.
    void Create(MessageManager* log, std::uint32_t width, std::uint32_t height,
                std::uint32_t bitsPerPixel);
    // As Create, with the block's bytes left unset: for a caller that writes
    // every one of them next.
    void CreateUncleared(MessageManager* log, std::uint32_t width, std::uint32_t height,
                         std::uint32_t bitsPerPixel);
    void Free();
    // Setting empty drops the pixel block; clearing it keeps an existing block.
    void SetEmpty(bool isEmpty);
    bool IsEmpty() const { return empty; }

    std::uint32_t GetWidth() const { return width; }
    std::uint32_t GetHeight() const { return height; }
    std::uint32_t GetBitsPerPixel() const { return bitsPerPixel; }
    std::uint32_t GetBytesPerPixel() const { return bitsPerPixel / 8; }
    std::uint8_t* GetData() { return empty ? nullptr : data.data(); }
    const std::uint8_t* GetData() const { return empty ? nullptr : data.data(); }
    MessageManager* GetLog() const { return log; }

    void CopyFrom(const Image& other);

    // The operations below that take an optional destination write their
    // result there and leave this image unchanged; without one they work in place.

    // Scales into destination (nearest, bilinear with 8 fraction bits or
    // bicubic with 7); equal sizes copy.
    void Resize(std::uint32_t newWidth, std::uint32_t newHeight, std::uint32_t mode,
                Image& destination) const;
    void ResizeInPlace(std::uint32_t newWidth, std::uint32_t newHeight, std::uint32_t mode);
    // 24 -> 8 luminance, 32 -> 8 alpha, 24 <-> 32, 8 -> 24/32 grey.
    void Convert(std::uint32_t newBitsPerPixel, Image* destination = nullptr);
    void SwapRedBlue(Image* destination = nullptr);
    void FlipVertical(Image* destination = nullptr);
    // Copies source (converted to this depth) with its bottom-left pixel at
    // (x, y), clipped to this image.
    void Paste(std::uint32_t x, std::uint32_t y, const Image& source, Image* destination = nullptr);
    // Every pixel set to the colour (channels 0..1).
    void Fill(const Vector4& color, Image* destination = nullptr);
    // 64 x 64 24-bit placeholder: 8-pixel yellow and black squares, yellow at
    // the bottom-left.
    void MakeCheckerboard(MessageManager* log);

    // By the name's extension: "bmp", "tga", "jpg" or "jpeg".
    bool Load(MessageManager* log, FileManager* files, const std::string& name);
    // JPEG files are saved with quality 85, colour at full resolution.
    bool Save(FileManager* files, const std::string& name);

    bool LoadBmp(MessageManager* log, FileManager* files, const std::string& name);
    bool LoadTga(MessageManager* log, FileManager* files, const std::string& name);
    bool LoadJpeg(MessageManager* log, FileManager* files, const std::string& name);
    bool SaveBmp(FileManager* files, const std::string& name);
    bool SaveTga(FileManager* files, const std::string& name);
    bool SaveJpeg(FileManager* files, const std::string& name, int quality);

private:
    // Takes over a finished pixel block (its size must match).
    void Adopt(MessageManager* newLog, std::uint32_t newWidth, std::uint32_t newHeight,
               std::uint32_t newBitsPerPixel, UninitialisedBytes&& pixels);
    // Moves other's pixels and log into this image.
    void TakeFrom(Image& other);
    std::size_t RowBytes() const { return static_cast<std::size_t>(width) * GetBytesPerPixel(); }
    // Writes a finished file through the file manager; a failure is logged
    // through the image's own log.
    bool WriteFile(FileManager* files, const std::string& name, const std::vector<std::uint8_t>& bytes);
    // Logs through the image's own log, when it has one.
    void LogError(const std::string& text) const;
    // Logs a load failure through the log the loader was given, when there is one.
    static void LogLoadError(MessageManager* loadLog, const std::string& text);
    // False, with "Failed to save" logged, for an image that has no pixels, an
    // odd depth or sides beyond maxSide.
    bool CanBeSaved(const std::string& name, std::uint32_t maxSide) const;

    bool empty = true;
    MessageManager* log = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    UninitialisedBytes data;
};

}  // namespace Brassmoth
