#pragma once

// Key codes of the window and input layers. The window layer reports keys by
// Windows virtual-key code (messages and the asynchronous key state); the
// keyboard device indexes its 256-byte state by the DirectInput keyboard code.
// Both are derived from the physical key (the SDL scancode), so they do not
// follow the keyboard layout. Stateless; any thread.

#include <string>

namespace Platform {

// The virtual-key codes the window layer produces.
namespace VirtualKey {
constexpr int LeftButton = 0x01, RightButton = 0x02, MiddleButton = 0x04;
constexpr int ExtraButton1 = 0x05, ExtraButton2 = 0x06;
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D;
constexpr int Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14;
constexpr int Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;
constexpr int Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr int Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E;
constexpr int Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F;
constexpr int F1 = 0x70, F4 = 0x73, F10 = 0x79, F12 = 0x7B;
constexpr int NumLock = 0x90, Scroll = 0x91;
constexpr int LeftShift = 0xA0, RightShift = 0xA1, LeftControl = 0xA2, RightControl = 0xA3;
constexpr int LeftMenu = 0xA4, RightMenu = 0xA5;
}  // namespace VirtualKey

// Scancodes are SDL's numbering. Each answer is 0 for a key without a code.
// The generic virtual key (Shift, Control, Menu for either side); the keypad's
// Enter gives Return, as the main Enter does.
int VirtualKeyFromScancode(int scancode);
// The sided code of a modifier (0xA0-0xA5), 0 for every other key.
int SidedVirtualKeyFromScancode(int scancode);
// The DirectInput keyboard code.
int KeyboardCodeFromScancode(int scancode);
// SDL's scancode for its key name ("A", "Return", "Keypad Enter"...), 0 when
// unknown; lets tests name keys without SDL's headers.
int ScancodeFromName(const std::string& name);

}  // namespace Platform
