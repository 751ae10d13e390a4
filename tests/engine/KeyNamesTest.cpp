/*
 * Checks the KeyNames table of names and integer codes: the names are distinct and number 108, the
 * mouse button rows come first with codes equal to their index, the keyboard rows carry distinct
 * codes from 1 to 255, and chosen punctuation and special names map to fixed codes.
 */
#include "engine/KeyNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Brassmoth;

TEST(KeyNames, HoldsDistinctNamesWithTheMouseButtonsFirst) {
    std::set<std::string> names;
    for (const KeyName& key : KeyNames)
        EXPECT_TRUE(names.insert(key.name).second) << "\"" << key.name << "\" twice";
    // Because every insert has to succeed, 108 distinct names means the table has 108 rows.
    EXPECT_EQ(names.size(), 108u);
    for (std::size_t button = 0; button < MouseButtonNameCount; ++button) {
        EXPECT_EQ(std::string(KeyNames[button].name), "MOUSE" + std::to_string(button + 1));
        EXPECT_EQ(KeyNames[button].code, static_cast<int>(button));
    }
    EXPECT_STREQ(KeyNames[105].name, "\\");
    EXPECT_STREQ(KeyNames[106].name, "");
}

TEST(KeyNames, KeyboardRowsHaveDistinctCodesInTheStateRange) {
    std::set<int> codes;
    // Codes are compared only among keyboard rows, so a keyboard code may equal a mouse button's
    // code.
    for (std::size_t row = MouseButtonNameCount; row < KeyNameCount; ++row) {
        EXPECT_GT(KeyNames[row].code, 0);
        EXPECT_LT(KeyNames[row].code, 256);
        EXPECT_TRUE(codes.insert(KeyNames[row].code).second) << KeyNames[row].name;
    }
}

TEST(KeyNames, PunctuationNamesReadTheKeysThatPrintThem) {
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {{";", 0x27}, {"=", 0x0D}, {",", 0x33}, {"-", 0x0C}, {".", 0x34},
                          {"/", 0x35}, {"[", 0x1A}, {"\\", 0x2B}, {"", 0x1B}, {"'", 0x28},
                          {"~", 0x29}, {"ENTER", 0x1C}, {"PRINTSCRN", 0xB7}, {"NUMPAD_DELETE", 0x53}};
    for (const Case& c : cases) {
        bool found = false;
        // Every row with the name is checked, not only the first, though the first test already
        // makes names unique.
        for (const KeyName& key : KeyNames)
            if (std::string(key.name) == c.name) {
                EXPECT_EQ(key.code, c.code) << "\"" << c.name << "\"";
                found = true;
            }
        EXPECT_TRUE(found) << "\"" << c.name << "\"";
    }
}
