#pragma once

// The fixed vocabulary of key names by which every part of the system asks for
// keyboard keys and mouse buttons ("MOUSE1", "ENTER", "ESCAPE", "PRINTSCRN"...).
// The order is fixed: the first eight rows are the mouse buttons, their code the
// mouse device's button number (0 is "MOUSE1"); every other row is a keyboard
// key, its code the index into the 256-byte keyboard state. No two keyboard
// rows share a code. Names hold capitals only; queries upper-case first.

#include <cstddef>

namespace Brassmoth {

struct KeyName {
    const char* name;
    int code;
};

constexpr std::size_t KeyNameCount = 108;
constexpr std::size_t MouseButtonNameCount = 8;

extern const KeyName KeyNames[KeyNameCount];

}  // namespace Brassmoth
