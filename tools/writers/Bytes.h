#pragma once

// Little-endian pieces of the system's binary files. Every format writer of
// the data builder, the tests and the fuzz seeds builds its bytes from these.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace DataWriters {

std::string U8(std::uint32_t value);
std::string U16(std::uint16_t value);
std::string U32(std::uint32_t value);
// The bits of value as a U32.
std::string F32(float value);
std::string F32s(std::initializer_list<float> values);
// A counted string: u8 length + 1, the text, a zero byte.
std::string CountedText(const std::string& text);
// A counted wide string: u8 length + 1, the UTF-16 units, a zero unit.
std::string CountedTextW(const std::u16string& text);
// A file of the system's versioned kinds: the 13-byte header (true length,
// magic, version), then the body.
std::string Versioned(const std::string& magic, std::uint32_t version, const std::string& body);
// Text as UTF-16 with its byte-order mark.
std::string Utf16(const std::u16string& text, bool bigEndian);

}  // namespace DataWriters
