#pragma once

// Builders of small image files and a file-manager sandbox for the image tests.

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/render/Image.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ImageFixtures {

using Bytes = std::string;

inline void PutU8(Bytes& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
}
inline void PutU16(Bytes& out, unsigned value) {
    PutU8(out, value);
    PutU8(out, value >> 8);
}
inline void PutU32(Bytes& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}
inline std::uint32_t GetU32(const Bytes& in, std::size_t at) {
    return static_cast<std::uint8_t>(in[at]) | (static_cast<std::uint8_t>(in[at + 1]) << 8) |
           (static_cast<std::uint8_t>(in[at + 2]) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[at + 3])) << 24);
}
inline unsigned GetU16(const Bytes& in, std::size_t at) {
    return static_cast<std::uint8_t>(in[at]) | (static_cast<std::uint8_t>(in[at + 1]) << 8);
}

// How a BMP file's headers are laid out before its pixels.
struct BmpLayout {
    std::int32_t width = 1;
    std::int32_t height = 1;
    unsigned bits = 24;
    unsigned compression = 0;
    unsigned type = 0x4D42;
    std::uint32_t infoSize = 40;       // 108 and 124 are what image editors write
    std::uint32_t colorsUsed = 0;      // palette entries of an 8-bit file; 0 means 256
    std::vector<std::uint32_t> masks;  // colour masks after the info header's first 40 bytes
    std::uint32_t gap = 0;             // bytes between the palette and the pixels
};

// The file header and the info header (zero past its first 40 bytes but for
// the masks, which follow a 40-byte info header instead). The pixel offset
// counts the palette (4 bytes an entry, 8-bit files only) and the gap, which
// the caller appends before the pixels.
inline Bytes BmpHeaderOf(const BmpLayout& layout) {
    const std::uint32_t masksAfter = layout.infoSize == 40 ? 4 * static_cast<std::uint32_t>(layout.masks.size()) : 0;
    const std::uint32_t palette = layout.bits == 8 ? 4 * (layout.colorsUsed == 0 ? 256 : layout.colorsUsed) : 0;
    Bytes out;
    PutU16(out, layout.type);
    PutU32(out, 0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, 14 + layout.infoSize + masksAfter + palette + layout.gap);
    PutU32(out, layout.infoSize);
    PutU32(out, static_cast<std::uint32_t>(layout.width));
    PutU32(out, static_cast<std::uint32_t>(layout.height));
    PutU16(out, 1);
    PutU16(out, layout.bits);
    PutU32(out, layout.compression);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, layout.colorsUsed);
    PutU32(out, 0);
    for (std::uint32_t mask : layout.masks)
        PutU32(out, mask);
    if (out.size() < 14 + layout.infoSize)
        out.resize(14 + layout.infoSize, '\0');
    return out;
}

// A 54-byte BMP header with a 40-byte info header; the pixel offset assumes
// the palette (8 bits) and pixels follow directly.
inline Bytes BmpHeader(std::int32_t width, std::int32_t height, unsigned bits, unsigned compression = 0,
                       unsigned type = 0x4D42) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = bits;
    layout.compression = compression;
    layout.type = type;
    return BmpHeaderOf(layout);
}

struct TgaHeader {
    unsigned identificationLength = 0;
    unsigned colorMapType = 0;
    unsigned imageType = 2;
    unsigned colorMapLength = 0;
    unsigned colorMapEntryBits = 0;
    unsigned width = 1;
    unsigned height = 1;
    unsigned bits = 24;
    unsigned descriptor = 0;
};

inline Bytes TgaHeaderBytes(const TgaHeader& h) {
    Bytes out;
    PutU8(out, h.identificationLength);
    PutU8(out, h.colorMapType);
    PutU8(out, h.imageType);
    PutU16(out, 0);
    PutU16(out, h.colorMapLength);
    PutU8(out, h.colorMapEntryBits);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, h.width);
    PutU16(out, h.height);
    PutU8(out, h.bits);
    PutU8(out, h.descriptor);
    return out;
}

// A temporary data folder with a log and a file manager over it.
class ImageSandbox : public ::testing::Test {
protected:
    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"ImageTest", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};

    // Only the lines of the test itself are looked at.
    void SetUp() override { log.ClearMessages(); }

    void WriteFile(const std::string& name, const Bytes& bytes) { folder.Write(name, bytes); }
    Bytes ReadFile(const std::string& name) const { return folder.Read(name); }

    // Every line logged so far, joined.
    std::string LoggedText() const {
        std::string text;
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i) {
            text += log.GetMessage(i).text;
        }
        return text;
    }
};

// The bytes of pixel (x, y), row 0 at the bottom.
inline std::vector<int> PixelAt(const Brassmoth::Image& image, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t step = image.GetBytesPerPixel();
    const std::uint8_t* at = image.GetData() + (static_cast<std::size_t>(y) * image.GetWidth() + x) * step;
    return std::vector<int>(at, at + step);
}

// Makes an image of the given depth from pixel bytes listed bottom row first.
inline void MakeImage(Brassmoth::Image& image, std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                      const std::vector<int>& bytes, Brassmoth::MessageManager* log = nullptr) {
    image.Create(log, width, height, bits);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        image.GetData()[i] = static_cast<std::uint8_t>(bytes[i]);
    }
}

inline std::vector<int> AllBytes(const Brassmoth::Image& image) {
    const std::uint8_t* data = image.GetData();
    std::size_t size = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * image.GetBytesPerPixel();
    return data == nullptr ? std::vector<int>() : std::vector<int>(data, data + size);
}

}  // namespace ImageFixtures
