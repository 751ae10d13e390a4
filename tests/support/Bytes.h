#pragma once

// Little-endian pieces of the system's binary files, for fixtures.

#include <cstdint>
#include <string>

namespace TestSupport {

std::string U16(std::uint16_t value);
std::string U32(std::uint32_t value);
// The bits of value as a U32.
std::string F32(float value);
// A counted string: u8 length + 1, the text, a zero byte.
std::string CountedText(const std::string& text);
// A counted wide string: u8 length + 1, the UTF-16 units, a zero unit.
std::string CountedTextW(const std::u16string& text);

}  // namespace TestSupport
