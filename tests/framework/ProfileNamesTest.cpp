/*
 * Checks two name transforms used by profiles. Comparable names lower-case each UTF-16 unit by the
 * rules of the current code page. File names keep only ASCII letters, lower-cased. The guard puts
 * the code page back to 1252 however the test ends.
 */
#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GameFramework::ProfileBase;
using GameFramework::ProfileManagerBase;

// Restores the default code page after a test that changes it.
class CodePageGuard {
public:
    ~CodePageGuard() { Platform::SetCodePage(1252); }
};

struct LowerCase {
    char16_t unit;
    char16_t lowered;
};

struct PageTable {
    unsigned page;
    std::vector<LowerCase> cases;
};

// Each table pairs a unit with its expected lower case under one code page; pairs whose two units
// are equal are units that page leaves unchanged. The code page is set before each table, and the
// test stops if setting it fails.
TEST(ProfileNames, CompareByTheLowerCaseOfTheLanguagesCodePage) {
    CodePageGuard guard;
    const PageTable tables[] = {
        {1252,
         {{u'A', u'a'}, {0xC0, 0xE0}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x9F, 0xFF}, {0xDE, 0xFE}, {0xD7, 0xD7},
          {0xA3, 0xA3}, {0x0416, 0x0416}, {0x0141, 0x0141}}},
        {1251,
         {{u'Z', u'z'}, {0xC0, 0xE0}, {0xDF, 0xFF}, {0x80, 0x90}, {0xA8, 0xB8}, {0xA3, 0xBC}, {0xB2, 0xB3},
          {0x0416, 0x0416}}},
        {1250,
         {{u'Q', u'q'}, {0xC0, 0xE0}, {0x8A, 0x9A}, {0xA3, 0xB3}, {0xA5, 0xB9}, {0xBC, 0xBE}, {0xD7, 0xD7},
          {0x0141, 0x0141}}},
    };
    for (const PageTable& table : tables) {
        ASSERT_TRUE(Platform::SetCodePage(table.page));
        for (const LowerCase& c : table.cases)
            EXPECT_EQ(ProfileManagerBase::ToComparableName(std::u16string(1, c.unit)), std::u16string(1, c.lowered))
                << table.page << ": " << std::hex << static_cast<unsigned>(c.unit);
    }
}

// Spaces, digits, punctuation and non-ASCII letters are dropped, so a name made only of Cyrillic
// letters gives an empty string.
TEST(ProfileNames, FileNamesKeepOnlyTheLatinLettersLowerCased) {
    EXPECT_EQ(ProfileBase::FileNameLetters(u"Keeper of the Glade"), "keeperoftheglade");
    EXPECT_EQ(ProfileBase::FileNameLetters(u"x-Y_z 9!"), "xyz");
    EXPECT_EQ(ProfileBase::FileNameLetters(u"\u00C0nna"), "nna");
    EXPECT_EQ(ProfileBase::FileNameLetters(u"Анна"), "");
}

}  // namespace
