#pragma once

#include <cstdint>

namespace Brassmoth {
class FileBinary;
}

// The fixed-size fields of the system's own binary files: little-endian u32
// and IEEE-754 f32, and single bytes. Reads throw the file's FileError on a
// short read; writes throw on a short write.
namespace GameFramework {

std::uint8_t ReadU8(Brassmoth::FileBinary& file);
std::uint32_t ReadU32(Brassmoth::FileBinary& file);
float ReadF32(Brassmoth::FileBinary& file);
void WriteU8(Brassmoth::FileBinary& file, std::uint8_t value);
void WriteU32(Brassmoth::FileBinary& file, std::uint32_t value);
void WriteF32(Brassmoth::FileBinary& file, float value);

}  // namespace GameFramework
