// The binary file's reading primitives (counted strings, numbers, clamped
// seeks) over a file held in memory. An input is a script and the file:
// the first byte n, then n script bytes, then the file's bytes. Each script
// byte picks one call; seeks and reads take their operand from the next
// script bytes. The first error ends the script, as it ends a reader.

#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::string Script(std::initializer_list<std::uint8_t> steps, const std::string& file) {
    std::string input(1, static_cast<char>(steps.size()));
    for (std::uint8_t step : steps)
        input += static_cast<char>(step);
    return input + file;
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    std::string wide = std::string("\x04", 1) + std::string("H\0i\0!\0\0\0", 8);
    return {
        Script({0, 0, 2}, std::string("\x03" "ab\0" "\x06xyz\0\0\0" "\x01\x02\x03\x04", 15)),
        Script({1, 1, 2}, wide + wide),
        Script({3, 0, 100, 4, 250, 0, 5, 0, 20}, std::string("\x00\xff\x10", 3) + std::string(40, 'q')),
        Script({0}, std::string("\xff", 1) + std::string(200, 'z')),
        Script({1, 3, 2, 9, 2}, ""),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::size_t scriptSize = std::min<std::size_t>(data[0], size - 1);
    const std::uint8_t* script = data + 1;
    std::size_t fileOffset = 1 + scriptSize;
    auto file = FuzzSupport::MemoryFile("fuzz.bin", data + fileOffset, size - fileOffset);

    std::size_t step = 0;
    auto operand = [&]() -> std::uint8_t { return step < scriptSize ? script[step++] : 0; };
    bool failed = false;
    while (step < scriptSize && !failed) {
        std::uint8_t op = script[step++] % 6;
        failed = !FuzzSupport::Tolerate([&] {
            switch (op) {
            case 0: {
                std::string text;
                file->ReadString(text);
                // At most the count byte's worth, even when the zero is missing.
                if (text.size() > 255)
                    std::abort();
                break;
            }
            case 1: {
                std::u16string text;
                file->ReadWString(text);
                if (text.size() > 255)
                    std::abort();
                break;
            }
            case 2: {
                std::uint32_t value = 0;
                file->ReadU32(value);
                break;
            }
            case 3:
            case 4: {
                std::uint32_t origin = op == 3 ? operand() % 3 : 2;
                std::int32_t offset = static_cast<std::int8_t>(operand()) * 7;
                file->Seek(origin, offset);
                break;
            }
            default: {
                std::uint8_t bytes[256];
                std::uint32_t count = operand(), got = 0;
                file->Read(bytes, count, &got);
                if (got > count)
                    std::abort();
                break;
            }
            }
        });
        // Reads stop at the end and seeks are clamped to the file.
        if (file->GetSize() > 0 && file->GetPosition() > file->GetSize())
            std::abort();
    }
    return 0;
}
