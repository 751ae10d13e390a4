/*
 * Writes single bytes straight through and builds the wider fields itself, least significant byte
 * first, so the bytes written do not depend on the host.
 */
#include "framework/BinaryFields.h"

#include "engine/FileBinary.h"

#include <cstring>

namespace GameFramework {

using Brassmoth::FileBinary;

void WriteU8(FileBinary& file, std::uint8_t value) {
    file.WriteU8(value);
}

void WriteU32(FileBinary& file, std::uint32_t value) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    file.Write(bytes, 4);
}

void WriteF32(FileBinary& file, float value) {
    std::uint32_t bits;
    // Copies the float's bit pattern unchanged.
    std::memcpy(&bits, &value, sizeof(bits));
    WriteU32(file, bits);
}

}  // namespace GameFramework
