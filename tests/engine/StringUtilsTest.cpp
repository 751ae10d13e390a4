/*
 * Tests the engine's text helpers: parsing numbers and booleans from narrow and UTF-16 text,
 * checking that a text is wholly a number, and formatting numbers. It also covers changing case,
 * trimming, replacing substrings, converting between single-byte text and UTF-16 through the
 * active code page, and finding the executable's folder. Case changes and narrow-wide conversion
 * depend on the page set through Platform::SetCodePage, so tests that switch pages rely on the
 * fixture's TearDown to restore 1252. Most tests are tables of input and expected output run in a
 * loop, with the input echoed in each failure message.
 */
#include "engine/StringUtils.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using namespace Brassmoth;

namespace {

class StringUtils : public ::testing::Test {
protected:
    // gtest runs this after every test, even one stopped by a failed ASSERT, so a switch to
    // another page never carries into the next test.
    void TearDown() override { Platform::SetCodePage(1252); }
};

TEST_F(StringUtils, TextToIntReadsLikeTheCLibrary) {
    struct Case {
        std::string text;
        int base;
        std::int32_t expected;
    };
    // Reading follows strtol. Leading white space and one sign are skipped, base 16 accepts a 0x
    // prefix, and reading stops at the first non-digit or at an embedded NUL. Text with no digit
    // right after the sign, as in "- 5", gives 0. Values beyond the 32-bit range clamp to its
    // ends.
    const Case cases[] = {
        {"12abc", 10, 12},
        {"ff", 16, 255},
        {"0x1A", 16, 26},
        {"  \t-42", 10, -42},
        {"+7", 10, 7},
        {"abc", 10, 0},
        {"", 10, 0},
        {"- 5", 10, 0},
        {std::string("7\0" "9", 3), 10, 7},
        {"99999999999", 10, std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", 10, std::numeric_limits<std::int32_t>::min()},
        {"101", 2, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt(c.text, c.base), c.expected) << '"' << c.text << "\" base " << c.base;
}

TEST_F(StringUtils, TextToUnsignedWrapsNegativesAndClampsOverflow) {
    struct Case {
        std::string text;
        int base;
        std::uint32_t expected;
    };
    // As with strtoul, a leading minus negates in unsigned arithmetic, so "-1" becomes 4294967295
    // and "-4294967295" becomes 1. Overflow clamps to 4294967295, and a second sign or a leading
    // non-digit reads nothing.
    const Case cases[] = {
        {"42", 10, 42},
        {"ff", 16, 255},
        {"4294967295", 10, 4294967295u},
        {"4294967296", 10, 4294967295u},
        {"99999999999999999999999", 10, 4294967295u},
        {"-1", 10, 4294967295u},
        {"-4294967295", 10, 1},
        {"--1", 10, 0},
        {" x", 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToUnsigned(c.text, c.base), c.expected) << '"' << c.text << '"';
}

TEST_F(StringUtils, TextToFloatAndBool) {
    EXPECT_EQ(TextToFloat(""), 0.0f);
    EXPECT_EQ(TextToFloat(" 1.5x"), 1.5f);
    EXPECT_EQ(TextToFloat("-0.25"), -0.25f);
    // The text must round to the same float as the literal 0.1f for the exact equality to hold.
    EXPECT_EQ(TextToFloat("0.1"), 0.1f);
    EXPECT_EQ(TextToFloat("abc"), 0.0f);

    struct Case {
        const char* text;
        bool expected;
    };
    // A text is true when it reads as a nonzero integer. "true" reads as 0 and so is false, while
    // " 3 apples" reads as 3.
    for (Case c : {Case{"1", true}, Case{"2", true}, Case{"-1", true}, Case{"0", false},
                   Case{"true", false}, Case{"", false}, Case{" 3 apples", true}}) {
        EXPECT_EQ(TextToBool(c.text), c.expected) << c.text;
    }
}

// What the game's text data may hold where it reads a number: the forms the
// data builder writes (std::to_string, "%.3f") and the C forms of a decimal
// number, but nothing around them.
TEST_F(StringUtils, WholeNumberTextIsOnlyASignedDecimalNumber) {
    struct Case {
        std::string text;
        bool isInt;
        bool isFloat;
    };
    // Both checks accept only a whole-text form: an optional sign and then digits. Float text may
    // also have a point with a digit on at least one side, and an exponent with at least one
    // digit. White space, trailing characters, hex, nan, inf, an embedded NUL and non-ASCII bytes
    // all fail. Range is not checked, so 99999999999 passes, and every int text here is also float
    // text.
    const Case cases[] = {
        {"0", true, true},         {"12", true, true},         {"-3", true, true},
        {"+7", true, true},        {"0030", true, true},       {"99999999999", true, true},
        {"1.300", false, true},    {"-0.950", false, true},    {"+2.5", false, true},
        {".5", false, true},       {"2.", false, true},        {"1e-3", false, true},
        {"1.5E+2", false, true},   {"-.25e2", false, true},    {"", false, false},
        {"-", false, false},       {"+", false, false},        {".", false, false},
        {"-.", false, false},      {"e5", false, false},       {".e5", false, false},
        {"1e", false, false},      {"1e+", false, false},      {"1.5.0", false, false},
        {"12abc", false, false},   {"abc12", false, false},    {" 12", false, false},
        {"12 ", false, false},     {"1,5", false, false},      {"--1", false, false},
        {"+-1", false, false},     {"0x1A", false, false},     {"nan", false, false},
        {"inf", false, false},     {"-inf", false, false},     {"1e5x", false, false},
        {std::string("4\0" "2", 3), false, false},               {"\xB2", false, false},
        {"\x9c\x01\xff", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsIntText(c.text), c.isInt) << '"' << c.text << '"';
        EXPECT_EQ(IsFloatText(c.text), c.isFloat) << '"' << c.text << '"';
    }
}

TEST_F(StringUtils, WideTextToNumber) {
    EXPECT_EQ(TextToIntW(u"  12abc"), 12);
    EXPECT_EQ(TextToIntW(u"ff", 16), 255);
    EXPECT_EQ(TextToIntW(u"\u3000-7"), -7);         // ideographic space is white space
    EXPECT_EQ(TextToIntW(u"12\u0663"), 12);          // a non-ASCII digit ends the number
    // The embedded NUL ends the number at 4.
    EXPECT_EQ(TextToIntW(std::u16string(u"4\0" u"2", 3)), 4);
    EXPECT_EQ(TextToIntW(u""), 0);
    EXPECT_EQ(TextToFloatW(u" 2.75 m"), 2.75f);
    EXPECT_EQ(TextToFloatW(u"\u0416"), 0.0f);
    EXPECT_TRUE(TextToBoolW(u"2"));
    EXPECT_FALSE(TextToBoolW(u"true"));
}

TEST_F(StringUtils, NumberToTextFormats) {
    struct Case {
        std::string actual, expected;
    };
    // Width is a minimum count of digits padded with zeros, not counting the sign, so -5 at width
    // 3 is "-005"; longer numbers keep all their digits. HexToText writes upper-case digits.
    // FloatToText uses fixed notation with the given number of decimals, so 3.75 at 0 decimals is
    // "4", and 1.0e30 is written as every digit of the nearest float instead of with an exponent.
    const Case cases[] = {
        {IntToText(5, 0), "5"},
        {IntToText(5, 3), "005"},
        {IntToText(-5, 3), "-005"},
        {IntToText(7, 3), "007"},
        {IntToText(12345, 3), "12345"},
        {IntToText(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
        {IntToText(0, 0), "0"},
        {UnsignedToText(42, 0), "42"},
        {UnsignedToText(4294967295u, 0), "4294967295"},
        {UnsignedToText(42, 5), "00042"},
        {HexToText(1033, 8), "00000409"},
        {HexToText(255, 0), "FF"},
        {HexToText(0xDEADBEEF, 2), "DEADBEEF"},
        {FloatToText(0.95f, 4), "0.9500"},
        {FloatToText(1.0f, 6), "1.000000"},
        {FloatToText(-0.5f, 2), "-0.50"},
        {FloatToText(3.75f, 0), "4"},
        {FloatToText(1.0e30f, 1), "1000000015047466219876688855040.0"},
        {BoolToText(true), "1"},
        {BoolToText(false), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
    EXPECT_EQ(IntToTextW(-5, 3), u"-005");
    EXPECT_EQ(IntToTextW(5, 0), u"5");
    EXPECT_EQ(UnsignedToTextW(42, 4), u"0042");
}

TEST_F(StringUtils, CaseChangesFollowTheCodePage) {
    EXPECT_EQ(ToUpperCopy("key_a1"), "KEY_A1");
    EXPECT_EQ(ToLowerCopy("Data\\Pack0.PAK"), "data\\pack0.pak");
    EXPECT_EQ(ToLowerCopy("\xC9t\xC9 \x8A"), "\xE9t\xE9 \x9A");  // accented E and S caron
    std::string text = "\xFF\xDF";
    ToUpper(text);
    EXPECT_EQ(text, "\x9F\xDF");  // y diaeresis has an upper case here, sharp s has none

    // ASSERT rather than EXPECT, since every later check assumes the new page is active.
    ASSERT_TRUE(Platform::SetCodePage(1251));
    text = "\xCF\xF0\xE8\xE2\xE5\xF2 ABC";  // "Privet" in Cyrillic
    ToLower(text);
    EXPECT_EQ(text, "\xEF\xF0\xE8\xE2\xE5\xF2 abc");
    EXPECT_EQ(ToUpperCopy(text), "\xCF\xD0\xC8\xC2\xC5\xD2 ABC");

    // The wide versions change Latin letters even while page 1251 is active and leave the CJK
    // character as it is, so they handle characters that page cannot hold.
    std::u16string wide = u"\u00C0\u00C9 \u041F\u0420\u0418 ABC \u4E2D";
    ToLowerW(wide);
    EXPECT_EQ(wide, u"\u00E0\u00E9 \u043F\u0440\u0438 abc \u4E2D");
    EXPECT_EQ(ToLowerCopyW(u"\u0178\u0401"), u"\u00FF\u0451");
}

TEST_F(StringUtils, Trimming) {
    struct Case {
        std::string actual, expected;
    };
    auto trimmed = [](std::string text, void (*trim)(std::string&)) {
        trim(text);
        return text;
    };
    auto trimmedOf = [](std::string text, char c) {
        TrimLeftChar(text, c);
        return text;
    };
    // White space includes tab, CR, LF, vertical tab and form feed, and a text made only of white
    // space trims to empty. TrimLeftChar removes only the leading run of its character and leaves
    // later ones in place.
    const Case cases[] = {
        {trimmed("    ", Trim), ""},
        {trimmed("", Trim), ""},
        {trimmed("\t a b \r\n", Trim), "a b"},
        {trimmed("\t a b \r\n", TrimLeft), "a b \r\n"},
        {trimmed("\t a b \r\n", TrimRight), "\t a b"},
        {trimmed("\v\f", TrimLeft), ""},
        {trimmedOf("\\\\exit", '\\'), "exit"},
        {trimmedOf("\\a\\b", '\\'), "a\\b"},
        {trimmedOf("\\\\", '\\'), ""},
        {TrimRightCopy(" x  "), " x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    // The wide trims also count U+3000 and U+2028 as white space.
    EXPECT_EQ(TrimCopyW(u"\u3000 hi there\u2028 "), u"hi there");
    EXPECT_EQ(TrimLeftCopyW(u" \t x "), u"x ");
    EXPECT_EQ(TrimRightCopyW(u" x \n"), u" x");
    EXPECT_EQ(TrimCopyW(u"   "), u"");
    std::u16string wide = u"\u00A0x";  // a no-break space is not white space
    TrimLeftW(wide);
    EXPECT_EQ(wide, u"\u00A0x");
    TrimRightW(wide);
    EXPECT_EQ(wide, u"\u00A0x");
}

TEST_F(StringUtils, ReplaceAllResumesAfterEachReplacement) {
    struct Case {
        std::string text, search, replacement, expected;
    };
    // After each replacement the search resumes past the inserted text. So "aaa" with a -> aa ends
    // at six letters instead of looping, matches never overlap ("aaaa" with aa -> b gives "bb"),
    // and an empty search changes nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"x", "x", "yx", "yx"},
        {"a.b.c", ".", "\\", "a\\b\\c"},
        {"abcabc", "bc", "", "aa"},
        {"aaaa", "aa", "b", "bb"},
        {"abc", "", "x", "abc"},
        {"abc", "d", "x", "abc"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.search;

        // Every string in the table is ASCII, so widening each char gives the same text in UTF-16,
        // and the narrow and wide versions share one table.
        std::u16string wide(c.text.begin(), c.text.end());
        const std::u16string search(c.search.begin(), c.search.end());
        const std::u16string replacement(c.replacement.begin(), c.replacement.end());
        const std::u16string expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(ReplaceAllCopyW(wide, search, replacement), expected);
        ReplaceAllW(wide, search, replacement);
        EXPECT_EQ(wide, expected);
    }
    std::string text = "a-b-c";
    EraseAll(text, "-");
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(EraseAllCopyW(u"%s and %s", u"%s"), u" and ");
}

TEST_F(StringUtils, ReplaceAllNoCaseKeepsTheCaseOfTheRest) {
    struct Case {
        std::u16string text, search, replacement, expected;
    };
    // Matching ignores case, Cyrillic letters included, but the replacement goes in as written and
    // the unmatched text keeps its case. As above, inserted text is not searched again.
    const Case cases[] = {
        {u"xABy", u"ab", u"x", u"xxy"},
        {u"Hello WORLD", u"world", u"There", u"Hello There"},
        {u"AbAB", u"aB", u"ab", u"abab"},
        {u"aaa", u"A", u"aa", u"aaaaaa"},
        {u"\u041C\u0418\u0420 mir", u"\u043C\u0438\u0440", u"*", u"* mir"},
        {u"abc", u"", u"x", u"abc"},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        ReplaceAllNoCaseW(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(StringUtils, NarrowAndWideConvertThroughTheCodePage) {
    EXPECT_EQ(ToWide("Caf\xE9 \x80"), u"Caf\u00E9 \u20AC");
    EXPECT_EQ(ToWide("a\x81" "b\x9D"), u"ab");  // bytes the page leaves undefined are skipped
    // Conversion stops at an embedded NUL, in either direction.
    EXPECT_EQ(ToWide(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(ToNarrow(u"a\u0416b\u20AC"), "ab\x80");  // Zhe has no place in Windows-1252
    EXPECT_EQ(ToNarrow(std::u16string(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(ToNarrow(u"\xD83D\xDE00!"), "!");  // no surrogate fits in one byte

    // NarrowToWide and WideToNarrow replace the output's old contents rather than appending to
    // them.
    std::u16string wide = u"stale";
    NarrowToWide("new", wide);
    EXPECT_EQ(wide, u"new");
    std::string narrow = "stale";
    WideToNarrow(u"", narrow);
    EXPECT_EQ(narrow, "");

    ASSERT_TRUE(Platform::SetCodePage(1251));
    // With page 1251 active the same character now has a byte, and that byte decodes back to it.
    EXPECT_EQ(ToNarrow(u"a\u0416b"), "a\xC6" "b");
    EXPECT_EQ(ToWide("\xC6"), u"\u0416");
}

TEST_F(StringUtils, EveryDefinedByteSurvivesARoundTrip) {
    for (unsigned int page : {1250u, 1251u, 1252u}) {
        ASSERT_TRUE(Platform::SetCodePage(page));
        std::string all, defined;
        // Byte 0 is left out because conversion stops at a NUL. Platform::DecodeByte decides which
        // of the other bytes the page defines.
        for (int byte = 1; byte < 256; ++byte) {
            all += static_cast<char>(byte);
            char16_t unit;
            if (Platform::DecodeByte(static_cast<unsigned char>(byte), unit))
                defined += static_cast<char>(byte);
        }
        // Undefined bytes vanish on the way to UTF-16, so the round trip must return exactly the
        // defined bytes, in their original order.
        EXPECT_EQ(ToNarrow(ToWide(all)), defined) << "page " << page;
        // At most five of the 255 bytes may be undefined in each page.
        EXPECT_GE(defined.size(), 250u);
    }
}

TEST_F(StringUtils, ExeDirectoryIsTheFolderOfTheRunningProgram) {
    std::string directory = GetExeDirectory();
    ASSERT_FALSE(directory.empty());
    // The folder must be an absolute path with no trailing slash, since the next check appends
    // "/test_engine" to it.
    EXPECT_EQ(directory.front(), '/');
    EXPECT_NE(directory.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(directory + "/test_engine"));
    // equivalent compares the files themselves, so the check holds even when the two paths are
    // spelled differently. /proc/self/exe is the Linux link to the running program.
    EXPECT_TRUE(std::filesystem::equivalent(directory,
                                            std::filesystem::read_symlink("/proc/self/exe").parent_path()));
}

}  // namespace
