#include "engine/ConsoleOutput.h"

#include <gtest/gtest.h>

using namespace Brassmoth;

namespace {

const Vector4 LineWhite(1, 1, 1, 1);
const Vector4 LineGreen(0, 1, 0, 1);

// Ten units a character, a line break nothing, 'W' wider than the screen.
float MeasureLine(const std::u16string& text) {
    float width = 0.0f;
    for (char16_t c : text)
        width += c == u'\n' ? 0.0f : c == u'W' ? 1000.0f : 10.0f;
    return width;
}

struct Piece {
    std::u16string text;
    bool endsRow;
};

std::vector<Piece> Pieces(const ConsoleOutput& output) {
    std::vector<Piece> pieces;
    for (const ConsoleLine& line : output.GetLines())
        pieces.push_back({line.text, line.endsRow != 0});
    return pieces;
}

void ExpectPieces(const ConsoleOutput& output, const std::vector<Piece>& expected) {
    const std::vector<Piece> pieces = Pieces(output);
    ASSERT_EQ(pieces.size(), expected.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].text, expected[i].text) << i;
        EXPECT_EQ(pieces[i].endsRow, expected[i].endsRow) << i;
    }
}

// Rows of one character each: "0\n", "1\n"...
ConsoleOutput Rows(int count) {
    ConsoleOutput output(MeasureLine, 100.0f);
    for (int i = 0; i < count; ++i)
        output.Print(LineWhite, std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"\n");
    return output;
}

}  // namespace

TEST(ConsoleOutput, TextWiderThanTheScreenIsSplitAtTheOverflowingCharacter) {
    ConsoleOutput output(MeasureLine, 100.0f);
    output.Print(LineWhite, u"abcdefghijklmno\n");
    ExpectPieces(output, {{u"abcdefghij\n", true}, {u"klmno\n", true}});
    EXPECT_EQ(output.GetCompleteRowCount(), 2u);
}

TEST(ConsoleOutput, TextWithoutLineBreakLeavesTheRowOpenForTheNextPrint) {
    ConsoleOutput output(MeasureLine, 100.0f);
    output.Print(LineWhite, u"");
    EXPECT_TRUE(output.GetLines().empty());
    output.Print(LineWhite, u"ab");
    output.Print(LineGreen, u"cd\nef\n");
    ExpectPieces(output, {{u"ab", false}, {u"cd\n", true}, {u"ef\n", true}});
    EXPECT_EQ(output.GetLines()[0].width, 20.0f);
    EXPECT_EQ(output.GetLines()[1].color.x, 0.0f);
}

TEST(ConsoleOutput, CharacterWiderThanTheScreenIsPlacedAloneOnItsRow) {
    ConsoleOutput output(MeasureLine, 100.0f);
    output.Print(LineWhite, u"xWy\n");
    ExpectPieces(output, {{u"x\n", true}, {u"W\n", true}, {u"y\n", true}});
    output.Print(LineWhite, u"W");
    EXPECT_EQ(output.GetLines().back().text, u"W");
}

TEST(ConsoleOutput, UnscrolledRowsRiseFromTheRowAboveTheFirstRowPosition) {
    ConsoleOutput output = Rows(3);
    output.Print(LineWhite, u"ab");
    output.Print(LineGreen, u"c");
    std::uint32_t scroll = 0;
    const std::vector<ConsolePlacement> placed = output.Layout(scroll, 22.0f, 10.0f, 292.0f, 22.0f);
    ASSERT_EQ(placed.size(), 5u);
    // Oldest row on top; the newest complete row one row above the first
    // row position, the open row at it.
    const float expectedY[] = {52.0f, 42.0f, 32.0f, 22.0f, 22.0f};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].line, i);
        EXPECT_EQ(placed[i].position.y, expectedY[i]) << i;
    }
    EXPECT_EQ(placed[3].position.x, 0.0f);
    EXPECT_EQ(placed[4].position.x, 20.0f);
}

TEST(ConsoleOutput, WalkStopsAtTheFirstRowAboveTheBound) {
    ConsoleOutput output = Rows(50);
    std::uint32_t scroll = 0;
    const std::vector<ConsolePlacement> placed = output.Layout(scroll, 22.0f, 10.0f, 100.0f, 22.0f);
    // The walk passes 8 rows (y 22 to 102) and stops at the ninth; the rows
    // after it are drawn, the newest one row above the first row position.
    ASSERT_EQ(placed.size(), 8u);
    EXPECT_EQ(placed.front().position.y, 102.0f);
    EXPECT_EQ(placed.front().line, 42u);
    EXPECT_EQ(placed.back().position.y, 32.0f);
    EXPECT_EQ(placed.back().line, 49u);
}

TEST(ConsoleOutput, ScrollingBackHidesTheNewestRowsAndIsLimitedToTheCompleteRows) {
    struct Case {
        std::uint32_t scroll;
        std::uint32_t scrollAfter;
        std::size_t placed;
        std::size_t newest;
    };
    // Scrolled, the rows start one row higher (the marker row takes the
    // first); the first step back hides nothing yet, each further one hides
    // one more of the newest rows.
    const Case cases[] = {{1, 1, 5, 4}, {2, 2, 4, 3}, {4, 4, 2, 1}, {9, 5, 1, 0}};
    for (const Case& c : cases) {
        ConsoleOutput output = Rows(5);
        std::uint32_t scroll = c.scroll;
        const std::vector<ConsolePlacement> placed = output.Layout(scroll, 32.0f, 10.0f, 292.0f, 22.0f);
        EXPECT_EQ(scroll, c.scrollAfter) << c.scroll;
        ASSERT_EQ(placed.size(), c.placed) << c.scroll;
        EXPECT_EQ(placed.front().line, 0u) << c.scroll;
        EXPECT_EQ(placed.back().line, c.newest) << c.scroll;
        EXPECT_EQ(placed.back().position.y, 32.0f) << c.scroll;
    }
}
