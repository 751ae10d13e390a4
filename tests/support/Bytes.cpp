/*
 * Encodes numbers and counted strings as little-endian bytes for fixture files. F32 reuses U32 on
 * the float's bit pattern. The counted texts prefix one count byte that includes the closing zero.
 */
#include "tests/support/Bytes.h"

#include <cstring>

namespace TestSupport {

std::string U16(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string U32(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
}

std::string F32(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(bits);
}

std::string CountedText(const std::string& text) {
    // "ab" becomes the bytes 3, 'a', 'b', 0.
    return static_cast<char>(text.size() + 1) + text + '\0';
}

std::string CountedTextW(const std::u16string& text) {
    std::string bytes(1, static_cast<char>(text.size() + 1));
    for (char16_t unit : text + u'\0')
        bytes += U16(unit);
    return bytes;
}

}  // namespace TestSupport
