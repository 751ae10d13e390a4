#pragma once

#include <cstdint>

namespace Brassmoth {
class FileBinary;
}

// Writes the fixed-size fields of the system's own binary files: little-endian
// u32 and IEEE-754 f32, and single bytes; a short write throws the file's
// FileError. Brassmoth::BinaryReader reads them.
namespace GameFramework {

void WriteU8(Brassmoth::FileBinary& file, std::uint8_t value);
void WriteU32(Brassmoth::FileBinary& file, std::uint32_t value);
void WriteF32(Brassmoth::FileBinary& file, float value);

}  // namespace GameFramework
