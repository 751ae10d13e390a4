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

}  // namespace TestSupport
