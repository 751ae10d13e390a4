/*
 * Translates SDL scancodes into the two code sets of the window and input layers through one
 * table, each row giving a key's virtual-key code and keyboard code. On first use the table
 * becomes a scancode-indexed array of row pointers, so each lookup is one range check and one
 * index. Sided modifier codes come from a separate switch that does not use the table. Keys absent
 * from the table answer 0 for both codes.
 */
#include "platform/Keys.h"

#include <SDL2/SDL.h>

#include <array>

namespace Platform {

namespace {

// A virtualKey of 0 marks a key that has a keyboard code but no virtual key, as the GUI and
// application rows do.
struct KeyCodes {
    SDL_Scancode scancode;
    int virtualKey;
    int keyboardCode;
};

// One row per key the layers know.
const KeyCodes keyTable[] = {
    {SDL_SCANCODE_A, 'A', 0x1E}, {SDL_SCANCODE_B, 'B', 0x30}, {SDL_SCANCODE_C, 'C', 0x2E},
    {SDL_SCANCODE_D, 'D', 0x20}, {SDL_SCANCODE_E, 'E', 0x12}, {SDL_SCANCODE_F, 'F', 0x21},
    {SDL_SCANCODE_G, 'G', 0x22}, {SDL_SCANCODE_H, 'H', 0x23}, {SDL_SCANCODE_I, 'I', 0x17},
    {SDL_SCANCODE_J, 'J', 0x24}, {SDL_SCANCODE_K, 'K', 0x25}, {SDL_SCANCODE_L, 'L', 0x26},
    {SDL_SCANCODE_M, 'M', 0x32}, {SDL_SCANCODE_N, 'N', 0x31}, {SDL_SCANCODE_O, 'O', 0x18},
    {SDL_SCANCODE_P, 'P', 0x19}, {SDL_SCANCODE_Q, 'Q', 0x10}, {SDL_SCANCODE_R, 'R', 0x13},
    {SDL_SCANCODE_S, 'S', 0x1F}, {SDL_SCANCODE_T, 'T', 0x14}, {SDL_SCANCODE_U, 'U', 0x16},
    {SDL_SCANCODE_V, 'V', 0x2F}, {SDL_SCANCODE_W, 'W', 0x11}, {SDL_SCANCODE_X, 'X', 0x2D},
    {SDL_SCANCODE_Y, 'Y', 0x15}, {SDL_SCANCODE_Z, 'Z', 0x2C},
    {SDL_SCANCODE_1, '1', 0x02}, {SDL_SCANCODE_2, '2', 0x03}, {SDL_SCANCODE_3, '3', 0x04},
    {SDL_SCANCODE_4, '4', 0x05}, {SDL_SCANCODE_5, '5', 0x06}, {SDL_SCANCODE_6, '6', 0x07},
    {SDL_SCANCODE_7, '7', 0x08}, {SDL_SCANCODE_8, '8', 0x09}, {SDL_SCANCODE_9, '9', 0x0A},
    {SDL_SCANCODE_0, '0', 0x0B},
    {SDL_SCANCODE_CAPSLOCK, VirtualKey::Capital, 0x3A},
    {SDL_SCANCODE_NUMLOCKCLEAR, VirtualKey::NumLock, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, VirtualKey::Scroll, 0x46},
    {SDL_SCANCODE_BACKSPACE, VirtualKey::Back, 0x0E},
    {SDL_SCANCODE_TAB, VirtualKey::Tab, 0x0F},
    {SDL_SCANCODE_SPACE, VirtualKey::Space, 0x39},
    {SDL_SCANCODE_RETURN, VirtualKey::Return, 0x1C},
    {SDL_SCANCODE_ESCAPE, VirtualKey::Escape, 0x01},
    {SDL_SCANCODE_RSHIFT, VirtualKey::Shift, 0x36},
    {SDL_SCANCODE_LSHIFT, VirtualKey::Shift, 0x2A},
    {SDL_SCANCODE_RCTRL, VirtualKey::Control, 0x9D},
    {SDL_SCANCODE_LCTRL, VirtualKey::Control, 0x1D},
    {SDL_SCANCODE_RALT, VirtualKey::Menu, 0xB8},
    {SDL_SCANCODE_LALT, VirtualKey::Menu, 0x38},
    {SDL_SCANCODE_PAGEUP, VirtualKey::Prior, 0xC9},
    {SDL_SCANCODE_PAGEDOWN, VirtualKey::Next, 0xD1},
    {SDL_SCANCODE_END, VirtualKey::End, 0xCF},
    {SDL_SCANCODE_HOME, VirtualKey::Home, 0xC7},
    {SDL_SCANCODE_PRINTSCREEN, VirtualKey::Snapshot, 0xB7},
    {SDL_SCANCODE_INSERT, VirtualKey::Insert, 0xD2},
    {SDL_SCANCODE_DELETE, VirtualKey::Delete, 0xD3},
    {SDL_SCANCODE_PAUSE, VirtualKey::Pause, 0xC5},
    {SDL_SCANCODE_LEFT, VirtualKey::Left, 0xCB},
    {SDL_SCANCODE_UP, VirtualKey::Up, 0xC8},
    {SDL_SCANCODE_RIGHT, VirtualKey::Right, 0xCD},
    {SDL_SCANCODE_DOWN, VirtualKey::Down, 0xD0},
    {SDL_SCANCODE_KP_0, VirtualKey::Numpad0 + 0, 0x52}, {SDL_SCANCODE_KP_1, VirtualKey::Numpad0 + 1, 0x4F},
    {SDL_SCANCODE_KP_2, VirtualKey::Numpad0 + 2, 0x50}, {SDL_SCANCODE_KP_3, VirtualKey::Numpad0 + 3, 0x51},
    {SDL_SCANCODE_KP_4, VirtualKey::Numpad0 + 4, 0x4B}, {SDL_SCANCODE_KP_5, VirtualKey::Numpad0 + 5, 0x4C},
    {SDL_SCANCODE_KP_6, VirtualKey::Numpad0 + 6, 0x4D}, {SDL_SCANCODE_KP_7, VirtualKey::Numpad0 + 7, 0x47},
    {SDL_SCANCODE_KP_8, VirtualKey::Numpad0 + 8, 0x48}, {SDL_SCANCODE_KP_9, VirtualKey::Numpad0 + 9, 0x49},
    {SDL_SCANCODE_KP_MULTIPLY, VirtualKey::Multiply, 0x37},
    {SDL_SCANCODE_KP_PLUS, VirtualKey::Add, 0x4E},
    {SDL_SCANCODE_KP_MINUS, VirtualKey::Subtract, 0x4A},
    {SDL_SCANCODE_KP_PERIOD, VirtualKey::Decimal, 0x53},
    {SDL_SCANCODE_KP_DIVIDE, VirtualKey::Divide, 0xB5},
    {SDL_SCANCODE_KP_ENTER, VirtualKey::Return, 0x9C},
    {SDL_SCANCODE_F1, VirtualKey::F1 + 0, 0x3B}, {SDL_SCANCODE_F2, VirtualKey::F1 + 1, 0x3C},
    {SDL_SCANCODE_F3, VirtualKey::F1 + 2, 0x3D}, {SDL_SCANCODE_F4, VirtualKey::F1 + 3, 0x3E},
    {SDL_SCANCODE_F5, VirtualKey::F1 + 4, 0x3F}, {SDL_SCANCODE_F6, VirtualKey::F1 + 5, 0x40},
    {SDL_SCANCODE_F7, VirtualKey::F1 + 6, 0x41}, {SDL_SCANCODE_F8, VirtualKey::F1 + 7, 0x42},
    {SDL_SCANCODE_F9, VirtualKey::F1 + 8, 0x43}, {SDL_SCANCODE_F10, VirtualKey::F1 + 9, 0x44},
    {SDL_SCANCODE_F11, VirtualKey::F1 + 10, 0x57}, {SDL_SCANCODE_F12, VirtualKey::F1 + 11, 0x58},
    {SDL_SCANCODE_GRAVE, 0xC0, 0x29},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0x27},
    {SDL_SCANCODE_EQUALS, 0xBB, 0x0D},
    {SDL_SCANCODE_COMMA, 0xBC, 0x33},
    {SDL_SCANCODE_MINUS, 0xBD, 0x0C},
    {SDL_SCANCODE_PERIOD, 0xBE, 0x34},
    {SDL_SCANCODE_SLASH, 0xBF, 0x35},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0x1A},
    {SDL_SCANCODE_BACKSLASH, 0xDC, 0x2B},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0x1B},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, 0x28},
    {SDL_SCANCODE_LGUI, 0, 0xDB},
    {SDL_SCANCODE_RGUI, 0, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0, 0xDD},
};

// Scancode-indexed copy of the table, built once.
struct Lookup {
    // Value-initialised to null, so scancodes without a row find nothing; a scancode listed twice
    // would keep its last row.
    std::array<const KeyCodes*, SDL_NUM_SCANCODES> rows{};
    // The rows point into the static table, which lives as long as the lookup.
    Lookup() {
        for (const KeyCodes& row : keyTable)
            rows[row.scancode] = &row;
    }
    // Negative values and values from SDL_NUM_SCANCODES on answer null instead of indexing past
    // the array.
    const KeyCodes* Find(int scancode) const {
        if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
            return nullptr;
        return rows[static_cast<std::size_t>(scancode)];
    }
};

// Built on the first call; C++ constructs a function-local static once, even when the first calls
// come from several threads.
const Lookup& GetLookup() {
    static const Lookup lookup;
    return lookup;
}

}  // namespace

// Letters and digits give their character's code ('A' is 0x41). Keypad digits give Numpad0 plus
// the digit, so keypad 7 gives 0x67, and F keys give F1 plus their index, so F11 gives 0x7A. Both
// shifts give Shift, and both Alt keys give Menu.
int VirtualKeyFromScancode(int scancode) {
    const KeyCodes* row = GetLookup().Find(scancode);
    return row ? row->virtualKey : 0;
}

// Only the six side-specific modifier scancodes have an answer here: right Ctrl gives 0xA3, while
// VirtualKeyFromScancode gives Control, 0x11.
int SidedVirtualKeyFromScancode(int scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LSHIFT: return VirtualKey::LeftShift;
    case SDL_SCANCODE_RSHIFT: return VirtualKey::RightShift;
    case SDL_SCANCODE_LCTRL: return VirtualKey::LeftControl;
    case SDL_SCANCODE_RCTRL: return VirtualKey::RightControl;
    case SDL_SCANCODE_LALT: return VirtualKey::LeftMenu;
    case SDL_SCANCODE_RALT: return VirtualKey::RightMenu;
    default: return 0;
    }
}

// Rows whose virtualKey is 0 still have a keyboard code here, so the two lookups can disagree on
// whether a key has a code.
int KeyboardCodeFromScancode(int scancode) {
    const KeyCodes* row = GetLookup().Find(scancode);
    return row ? row->keyboardCode : 0;
}

// SDL answers SDL_SCANCODE_UNKNOWN, numbered 0, for a name it does not know, and that 0 then gives
// 0 from the other lookups.
int ScancodeFromName(const std::string& name) {
    return static_cast<int>(SDL_GetScancodeFromName(name.c_str()));
}

}  // namespace Platform
