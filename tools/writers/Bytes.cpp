/*
 * Encodes integers, floats and strings as raw little-endian bytes in a std::string; the composite
 * helpers are built on U16 and U32.
 */
#include "tools/writers/Bytes.h"

#include <cstring>

namespace DataWriters {

std::string U8(std::uint32_t value) {
    // Only the low eight bits are kept, so 0x1FF writes 0xFF.
    return std::string(1, static_cast<char>(value & 0xFF));
}

std::string U16(std::uint16_t value) {
    // The low byte is written first: 0x1234 gives 0x34, 0x12.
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
    // memcpy copies the float's bit pattern unchanged; a numeric cast would convert the value
    // instead.
    return U32(bits);
}

std::string F32s(std::initializer_list<float> values) {
    std::string bytes;
    for (float value : values)
        bytes += F32(value);
    return bytes;
}

std::string CountedText(const std::string& text) {
    // The count byte is size + 1 cut to eight bits, so it is exact only up to 254 characters; "ab"
    // gives 3, 'a', 'b', 0.
    return static_cast<char>(text.size() + 1) + text + '\0';
}

std::string CountedTextW(const std::u16string& text) {
    std::string bytes(1, static_cast<char>(text.size() + 1));
    // The terminator is appended before the loop, so it is written as a U16 like the units.
    for (char16_t unit : text + u'\0')
        bytes += U16(unit);
    return bytes;
}

std::string Versioned(const std::string& magic, std::uint32_t version, const std::string& body) {
    // 13 is 4 length bytes, 5 magic bytes and 4 version bytes, so an empty body with a five-letter
    // magic gives a length of 13; the length covers the whole file, including itself.
    return U32(static_cast<std::uint32_t>(13 + body.size())) + magic + U32(version) + body;
}

std::string Utf16(const std::u16string& text, bool bigEndian) {
    // The byte-order mark comes first, and no terminator is written after the units.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

}  // namespace DataWriters
