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

// A 54-byte BMP header with a 40-byte info header; the pixel offset assumes
// the palette (8 bits) and pixels follow directly.
inline Bytes BmpHeader(std::int32_t width, std::int32_t height, unsigned bits, unsigned compression = 0,
                       unsigned type = 0x4D42) {
    Bytes out;
    PutU16(out, type);
    PutU32(out, 0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, 54 + (bits == 8 ? 1024 : 0));
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, bits);
    PutU32(out, compression);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    return out;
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
