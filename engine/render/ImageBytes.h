#pragma once

// Little-endian byte writers shared by the image file writers and the
// screen capture's frames; files are read through engine/BinaryReader.h.

#include <cstdint>
#include <vector>

namespace Brassmoth {
namespace ImageBytes {

inline void AppendU8(std::vector<std::uint8_t>& out, std::uint8_t value) {
    out.push_back(value);
}

inline void AppendU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Appends one image row as BMP and TGA files store it: grey bytes as they
// are, colour pixels as B, G, R (, A).
inline void AppendFileRow(std::vector<std::uint8_t>& out, const std::uint8_t* row, std::uint32_t width,
                          std::uint32_t pixelBytes) {
    for (std::uint32_t x = 0; x < width; ++x, row += pixelBytes) {
        if (pixelBytes == 1) {
            out.push_back(row[0]);
            continue;
        }
        out.push_back(row[2]);
        out.push_back(row[1]);
        out.push_back(row[0]);
        if (pixelBytes == 4) {
            out.push_back(row[3]);
        }
    }
}

}  // namespace ImageBytes
}  // namespace Brassmoth
