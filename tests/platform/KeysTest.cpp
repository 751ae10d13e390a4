/*
 * Checks the tables that turn a scancode, looked up by its key name, into a virtual key code, a
 * sided modifier code and a keyboard code. A value of 0 means the scancode has no such code,
 * including for scancodes out of range. It also checks that keyboard codes are unique, and that
 * 104 scancodes below 512 have one.
 */
#include "platform/Keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Platform;

TEST(Keys, ScancodesGiveTheirVirtualKeyAndKeyboardCode) {
    struct Case {
        const char* name;
        int virtualKey;
        int keyboardCode;
    };
    // Keys that share a virtual key still have their own keyboard codes: Return and Keypad Enter
    // are both 0x0D but give 0x1C and 0x9C. Left GUI and Application have no virtual key, and F13
    // has neither code.
    const Case cases[] = {
        {"A", 'A', 0x1E},          {"Z", 'Z', 0x2C},          {"M", 'M', 0x32},
        {"1", '1', 0x02},          {"0", '0', 0x0B},          {"Return", 0x0D, 0x1C},
        {"Keypad Enter", 0x0D, 0x9C}, {"Escape", 0x1B, 0x01},  {"Space", 0x20, 0x39},
        {"Backspace", 0x08, 0x0E}, {"Tab", 0x09, 0x0F},       {"Left Shift", 0x10, 0x2A},
        {"Right Ctrl", 0x11, 0x9D}, {"Left Alt", 0x12, 0x38},  {"Right Alt", 0x12, 0xB8},
        {"PrintScreen", 0x2C, 0xB7}, {"Pause", 0x13, 0xC5},    {"PageUp", 0x21, 0xC9},
        {"Left", 0x25, 0xCB},      {"Down", 0x28, 0xD0},      {"Keypad 0", 0x60, 0x52},
        {"Keypad 7", 0x67, 0x47},  {"Keypad .", 0x6E, 0x53},  {"Keypad /", 0x6F, 0xB5},
        {"Keypad *", 0x6A, 0x37},  {"F1", 0x70, 0x3B},        {"F10", 0x79, 0x44},
        {"F11", 0x7A, 0x57},       {"F12", 0x7B, 0x58},       {"CapsLock", 0x14, 0x3A},
        {"Numlock", 0x90, 0x45},   {"ScrollLock", 0x91, 0x46}, {"`", 0xC0, 0x29},
        {";", 0xBA, 0x27},         {"=", 0xBB, 0x0D},         {",", 0xBC, 0x33},
        {"-", 0xBD, 0x0C},         {".", 0xBE, 0x34},         {"/", 0xBF, 0x35},
        {"[", 0xDB, 0x1A},         {"\\", 0xDC, 0x2B},        {"]", 0xDD, 0x1B},
        {"'", 0xDE, 0x28},         {"Left GUI", 0, 0xDB},     {"Application", 0, 0xDD},
        {"F13", 0, 0},
    };
    for (const Case& c : cases) {
        // Once a window has started the display's keyboard, the Application
        // key's name reads "Menu" for the rest of the process: by its number
        // (the keyboard usage 0x65), whichever test ran before.
        int scancode = std::string(c.name) == "Application" ? 0x65 : ScancodeFromName(c.name);
        ASSERT_NE(scancode, 0) << c.name;
        EXPECT_EQ(VirtualKeyFromScancode(scancode), c.virtualKey) << c.name;
        EXPECT_EQ(KeyboardCodeFromScancode(scancode), c.keyboardCode) << c.name;
    }
    // Scancodes out of range, whether negative or too large, give 0 instead of failing.
    EXPECT_EQ(KeyboardCodeFromScancode(-1), 0);
    EXPECT_EQ(VirtualKeyFromScancode(100000), 0);
}

// Only Shift, Ctrl and Alt have a code for each side, and any other key, such as A, gives 0.
TEST(Keys, OnlyModifiersHaveSidedCodes) {
    EXPECT_EQ(SidedVirtualKeyFromScancode(ScancodeFromName("Left Shift")), 0xA0);
    EXPECT_EQ(SidedVirtualKeyFromScancode(ScancodeFromName("Right Shift")), 0xA1);
    EXPECT_EQ(SidedVirtualKeyFromScancode(ScancodeFromName("Left Ctrl")), 0xA2);
    EXPECT_EQ(SidedVirtualKeyFromScancode(ScancodeFromName("Right Ctrl")), 0xA3);
    EXPECT_EQ(SidedVirtualKeyFromScancode(ScancodeFromName("Left Alt")), 0xA4);
    EXPECT_EQ(SidedVirtualKeyFromScancode(ScancodeFromName("Right Alt")), 0xA5);
    EXPECT_EQ(SidedVirtualKeyFromScancode(ScancodeFromName("A")), 0);
}

TEST(Keys, NoTwoKeysShareAKeyboardCode) {
    std::set<int> codes;
    int known = 0;
    // Scans every scancode below 512, counting those with a keyboard code and checking that no
    // code is used twice.
    for (int scancode = 0; scancode < 512; ++scancode) {
        int code = KeyboardCodeFromScancode(scancode);
        if (code == 0)
            continue;
        ++known;
        EXPECT_TRUE(codes.insert(code).second) << "code " << code << " twice";
    }
    EXPECT_EQ(known, 104);
}
