/*
 * Checks single-byte code page support for pages 1250, 1251 and 1252. Decoding each byte to a
 * UTF-16 unit is compared with glibc's iconv, and encoding must round-trip. Unit case mapping and
 * space tests are compared with the C.UTF-8 locale, and byte case must match decoding, changing
 * the unit's case and encoding back. The current page is process-wide state, so the fixture
 * restores 1252 after each test.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <string>

namespace {

// Every test starts and ends on the default page.
class CodePage : public ::testing::Test {
protected:
    void TearDown() override { Platform::SetCodePage(1252); }
};

// The unit glibc's converter gives for one byte of a Windows code page, or 0
// when the page leaves the byte undefined.
char16_t ReferenceUnit(unsigned int page, unsigned char byte) {
    // Returns 0xFFFF, not 0, when glibc has no converter, so the caller can tell a missing
    // converter from an undefined byte.
    iconv_t converter = iconv_open("UTF-16LE", ("CP" + std::to_string(page)).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return 0xFFFF;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof(out);
    std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    // A defined byte yields one 2-byte unit, leaving 2 of the 4 output bytes free; any other
    // outcome counts as undefined.
    if (result == static_cast<std::size_t>(-1) || outLeft != 2)
        return 0;
    // UTF-16LE puts the low byte first.
    return static_cast<char16_t>(out[0] | (out[1] << 8));
}

TEST_F(CodePage, StartsAsWindows1252AndRefusesUnknownPages) {
    EXPECT_EQ(Platform::GetCodePage(), 1252u);
    // A refused page leaves the current page as it was.
    EXPECT_FALSE(Platform::SetCodePage(65001));
    EXPECT_FALSE(Platform::SetCodePage(437));
    EXPECT_EQ(Platform::GetCodePage(), 1252u);
    EXPECT_TRUE(Platform::SetCodePage(1251));
    EXPECT_EQ(Platform::GetCodePage(), 1251u);
}

TEST_F(CodePage, EveryByteDecodesAsTheSystemConverterSaysAndEncodesBack) {
    for (unsigned int page : {1250u, 1251u, 1252u}) {
        ASSERT_TRUE(Platform::SetCodePage(page));
        // Byte 0 is left out here; it never decodes, as the next test checks.
        for (int byte = 1; byte < 256; ++byte) {
            char16_t expected = ReferenceUnit(page, static_cast<unsigned char>(byte));
            ASSERT_NE(expected, 0xFFFF) << "glibc cannot convert from code page " << page;
            char16_t unit = 0;
            bool defined = Platform::DecodeByte(static_cast<unsigned char>(byte), unit);
            ASSERT_EQ(defined, expected != 0) << "page " << page << " byte " << byte;
            if (!defined)
                continue;
            EXPECT_EQ(unit, expected) << "page " << page << " byte " << byte;
            unsigned char back = 0;
            // Decoding then encoding must give back the same byte, so no two defined bytes of one
            // page share a unit.
            ASSERT_TRUE(Platform::EncodeUnit(unit, back));
            EXPECT_EQ(back, byte) << "page " << page;
        }
    }
}

TEST_F(CodePage, UndefinedBytesAndForeignUnitsDoNotConvert) {
    char16_t unit = u'x';
    EXPECT_FALSE(Platform::DecodeByte(0, unit));
    for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_FALSE(Platform::DecodeByte(undefined, unit)) << int(undefined);
    // A failed conversion leaves its output argument untouched.
    EXPECT_EQ(unit, u'x');

    unsigned char byte = 'x';
    EXPECT_FALSE(Platform::EncodeUnit(0, byte));
    EXPECT_FALSE(Platform::EncodeUnit(u'\u0416', byte));  // Cyrillic Zhe
    EXPECT_FALSE(Platform::EncodeUnit(0xD83D, byte));     // half of a surrogate pair
    EXPECT_EQ(byte, 'x');
    ASSERT_TRUE(Platform::SetCodePage(1251));
    // The unit that 1252 could not encode becomes 0xC6 once 1251 is current, so encoding follows
    // the page.
    ASSERT_TRUE(Platform::EncodeUnit(u'\u0416', byte));
    EXPECT_EQ(byte, 0xC6);
    EXPECT_FALSE(Platform::EncodeUnit(u'\u00E9', byte));  // e acute has no place here
}

TEST_F(CodePage, UnitCaseAndSpaceAgreeWithTheCLibrary) {
    // The test is skipped when the locale is missing, rather than compared against some other
    // table.
    locale_t reference = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (!reference)
        GTEST_SKIP() << "no C.UTF-8 locale to compare with";
    struct Block {
        char16_t first, last;
    };
    // The alphabets the case mapping covers.
    for (Block block : {Block{0x0000, 0x017F}, Block{0x0386, 0x03CE}, Block{0x0400, 0x052F}}) {
        // Case mappings are compared only inside these ranges; space is compared over all 65,536
        // units, surrogate values included.
        for (int unit = block.first; unit <= block.last; ++unit) {
            EXPECT_EQ(Platform::ToLowerUnit(static_cast<char16_t>(unit)), towlower_l(unit, reference)) << std::hex << unit;
            EXPECT_EQ(Platform::ToUpperUnit(static_cast<char16_t>(unit)), towupper_l(unit, reference)) << std::hex << unit;
        }
    }
    for (int unit = 0; unit < 0x10000; ++unit)
        ASSERT_EQ(Platform::IsSpaceUnit(static_cast<char16_t>(unit)), iswspace_l(unit, reference) != 0) << std::hex << unit;
    freelocale(reference);
}

TEST_F(CodePage, ByteCaseFollowsTheCurrentPage) {
    struct Case {
        unsigned int page;
        unsigned char upper, lower;
    };
    const Case pairs[] = {
        {1252, 'A', 'a'},   {1252, 0xC0, 0xE0}, {1252, 0x8A, 0x9A},  // S caron
        {1252, 0x8C, 0x9C}, {1252, 0x9F, 0xFF},                      // OE, Y diaeresis
        {1251, 0xC0, 0xE0}, {1251, 0xDF, 0xFF}, {1251, 0xA8, 0xB8},  // A, Ya, Yo
        {1251, 0xA5, 0xB4}, {1251, 0x80, 0x90},                      // Ghe upturn, Dje
        {1250, 0xA3, 0xB3}, {1250, 0xBC, 0xBE}, {1250, 0xC8, 0xE8},  // L stroke, L caron, C caron
    };
    for (const Case& c : pairs) {
        ASSERT_TRUE(Platform::SetCodePage(c.page));
        EXPECT_EQ(Platform::ToLowerByte(c.upper), c.lower) << c.page << " " << int(c.upper);
        EXPECT_EQ(Platform::ToUpperByte(c.lower), c.upper) << c.page << " " << int(c.lower);
    }
    // Letters whose other case the page cannot hold, and non-letters, stay.
    const Case unchanged[] = {
        {1252, 0xDF, 0xDF}, {1252, 0xB5, 0xB5}, {1252, 0xD7, 0xF7}, {1252, 0x81, 0x81},
        {1252, '1', '_'},   {1251, 0xB5, 0xB5}, {1250, 0xDF, 0xDF},
    };
    // Each byte here must map to itself both ways: letters whose other case the page lacks,
    // undefined bytes and non-letters.
    for (const Case& c : unchanged) {
        ASSERT_TRUE(Platform::SetCodePage(c.page));
        for (unsigned char byte : {c.upper, c.lower}) {
            EXPECT_EQ(Platform::ToLowerByte(byte), byte) << c.page << " " << int(byte);
            EXPECT_EQ(Platform::ToUpperByte(byte), byte) << c.page << " " << int(byte);
        }
    }
}

// Every byte of every page changes case as the unit it stands for does,
// where the page can hold the result (the unit mapping is checked against
// the C library above).
TEST_F(CodePage, EveryByteChangesCaseAsItsUnit) {
    for (unsigned int page : {1250u, 1251u, 1252u}) {
        ASSERT_TRUE(Platform::SetCodePage(page));
        // The expected byte is built from the other functions: decode, change the unit's case,
        // encode back. When decoding or encoding fails, the byte stays as it is.
        for (int value = 0; value < 256; ++value) {
            const unsigned char byte = static_cast<unsigned char>(value);
            unsigned char lower = byte;
            unsigned char upper = byte;
            char16_t unit;
            if (Platform::DecodeByte(byte, unit)) {
                unsigned char encoded;
                if (Platform::EncodeUnit(Platform::ToLowerUnit(unit), encoded))
                    lower = encoded;
                if (Platform::EncodeUnit(Platform::ToUpperUnit(unit), encoded))
                    upper = encoded;
            }
            EXPECT_EQ(Platform::ToLowerByte(byte), lower) << page << " " << value;
            EXPECT_EQ(Platform::ToUpperByte(byte), upper) << page << " " << value;
        }
    }
}

TEST_F(CodePage, OnlyAsciiWhiteSpaceBytesAreSpace) {
    for (unsigned int page : {1250u, 1251u, 1252u}) {
        ASSERT_TRUE(Platform::SetCodePage(page));
        for (int byte = 0; byte < 256; ++byte) {
            // Only space and \t through \r (9 to 13) count, on every page.
            bool expected = byte == ' ' || (byte >= '\t' && byte <= '\r');
            EXPECT_EQ(Platform::IsSpaceByte(static_cast<unsigned char>(byte)), expected) << page << " " << byte;
        }
    }
}

TEST_F(CodePage, NarrowTextBecomesUtf8ForTheWindowSystem) {
    EXPECT_EQ(Platform::NarrowToUtf8("Caf\xE9 \x80 5"), "Caf\xC3\xA9 \xE2\x82\xAC 5");
    // A byte the page leaves undefined is dropped, and an embedded NUL ends the conversion, so the
    // text after it is lost.
    EXPECT_EQ(Platform::NarrowToUtf8("a\x81" "b"), "ab");
    EXPECT_EQ(Platform::NarrowToUtf8(std::string("ab\0cd", 5)), "ab");
    ASSERT_TRUE(Platform::SetCodePage(1251));
    // After SetCodePage(1251), the same call decodes by the new page.
    EXPECT_EQ(Platform::NarrowToUtf8("\xC6"), "\xD0\x96");
}

}  // namespace
