#pragma once

// Little-endian fields read back at their offsets, for checking files field
// by field against their layout tables.

#include <cstdint>
#include <cstring>
#include <string>

namespace ReadBack {

inline std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(offset + i));
    return value;
}

inline float F32At(const std::string& bytes, std::size_t offset) {
    const std::uint32_t bits = U32At(bytes, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace ReadBack
