/*
 * Checks font layout results against hand-computed values from the LetterGlyphs table: at size 10,
 * 'A' is 5 wide, 'B' 10 and 'i' 2.5, all 10 high. ArrayBatch gives the glyph batch plain vector
 * storage, so the tests can read back each quad's four vertices. Tests cover line measures under
 * angles, sizes, spacing and monospace, and remembered measures after a change. Others cover quad
 * corners and texture coordinates, blanks and missing glyphs, case variants, the 1024-quad limit
 * of a batch and alignment inside an area.
 */
#include "engine/gui/GUIFontLayout.h"

#include "tests/engine/gui/GUIFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Brassmoth;
using namespace GUIFixtures;

namespace {

constexpr float Pi = 3.14159265358979f;

// A batch over an array, as a font's vertex buffer would be.
class ArrayBatch : public GUIGlyphBatch {
public:
    // Room for MaxQuads quads of four vertices each; QuadStorage hands out the four for a quad
    // index, so quad q starts at vertex 4q.
    ArrayBatch() : vertices(MaxQuads * 4) {}
    std::vector<ColorVertex> vertices;

protected:
    ColorVertex* QuadStorage(std::uint32_t quad) override { return &vertices[quad * 4]; }
};

GUIFontLayout Letters(float size = 10.0f) {
    GUIFontLayout layout;
    layout.SetGlyphs(Table(LetterGlyphs()));
    layout.size = size;
    return layout;
}

void ExpectNear(const Vector2& actual, const Vector2& expected, const std::string& where) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << where << " x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << where << " y";
}

}  // namespace

TEST(GUIFontLayout, MeasuresLinesAgainstHandComputedBoxes)
{
    struct Case {
        const char* name;
        std::u16string text;
        // A quarter turn swaps "AB" to 10 by 15, and an eighth of a turn makes the 10-square 'B'
        // 10 times the square root of 2, about 14.14, each way.
        float angle;
        float size;  // given to GetTextSize
        bool monospace;
        float spacing;
        float spaceWidth;
        // Measures run to the end of the last glyph's box, not its advance. With spacing 2, "A B"
        // is A's doubled advance 10, the space 10 and B's box 10: 30. A given size of 20 moves the
        // pen 20 after 'B' while 'A' keeps its 5-wide box: 25. Monospace advances every character
        // by the widest glyph, 10, so "iB" is 20 and "AA" is 15.
        Vector2 expected;
    } cases[] = {
        {"empty", u"", 0.0f, -1.0f, false, 1.0f, 1.0f, {0.0f, 0.0f}},
        {"two glyphs", u"AB", 0.0f, -1.0f, false, 1.0f, 1.0f, {15.0f, 10.0f}},
        {"a character without glyph advances by the space width", u"A B", 0.0f, -1.0f, false, 1.0f, 1.0f,
         {25.0f, 10.0f}},
        {"half a space width", u"A B", 0.0f, -1.0f, false, 1.0f, 0.5f, {20.0f, 10.0f}},
        {"spacing widens glyph advances only", u"A B", 0.0f, -1.0f, false, 2.0f, 1.0f, {30.0f, 10.0f}},
        {"a line feed measures like a character without glyph", u"A\nB", 0.0f, -1.0f, false, 1.0f, 1.0f,
         {25.0f, 10.0f}},
        {"a given size moves the pen; boxes keep the font's size", u"BA", 0.0f, 20.0f, false, 1.0f, 1.0f,
         {25.0f, 10.0f}},
        {"a given size on a monospace font", u"iB", 0.0f, 20.0f, true, 1.0f, 1.0f, {30.0f, 10.0f}},
        {"a quarter turn", u"AB", Pi / 2, -1.0f, false, 1.0f, 1.0f, {10.0f, 15.0f}},
        {"a half turn", u"AB", Pi, -1.0f, false, 1.0f, 1.0f, {15.0f, 10.0f}},
        {"an eighth turn", u"B", Pi / 4, -1.0f, false, 1.0f, 1.0f, {14.1421f, 14.1421f}},
        {"monospace: narrow glyphs advance by the widest", u"iB", 0.0f, -1.0f, true, 1.0f, 1.0f, {20.0f, 10.0f}},
        {"monospace: the box is measured before the half gap", u"AA", 0.0f, -1.0f, true, 1.0f, 1.0f,
         {15.0f, 10.0f}},
        {"monospace: no glyph advances by the widest too", u"A A", 0.0f, -1.0f, true, 1.0f, 0.5f, {25.0f, 10.0f}},
        {"monospace with spacing", u"iB", 0.0f, -1.0f, true, 2.0f, 1.0f, {30.0f, 10.0f}},
    };
    for (const Case& c : cases) {
        GUIFontLayout layout = Letters();
        layout.monospace = c.monospace;
        layout.spacing = c.spacing;
        layout.spaceWidth = c.spaceWidth;
        // A fresh layout per case, so no remembered measure or setting carries over.
        ExpectNear(layout.GetTextSize(c.text, c.angle, c.size), c.expected, c.name);
    }
}

TEST(GUIFontLayout, ARememberedMeasureGivesWayWhenTextFontOrSizeChange)
{
    struct Case {
        const char* name;
        std::u16string text;
        float angle;
        float size;  // given to GetTextSize
        void (*change)(GUIFontLayout&);
    } cases[] = {
        {"nothing changed", u"aiB A", 0.0f, -1.0f, [](GUIFontLayout&) {}},
        {"another text of the same length", u"aBB A", 0.0f, -1.0f, [](GUIFontLayout&) {}},
        {"another angle", u"aiB A", Pi / 4, -1.0f, [](GUIFontLayout&) {}},
        {"a given size", u"aiB A", 0.0f, 20.0f, [](GUIFontLayout&) {}},
        {"the font's size", u"aiB A", 0.0f, -1.0f, [](GUIFontLayout& l) { l.size = 20.0f; }},
        {"the font's size under a given size", u"aiB A", 0.0f, 10.0f, [](GUIFontLayout& l) { l.size = 20.0f; }},
        {"the space width", u"aiB A", 0.0f, -1.0f, [](GUIFontLayout& l) { l.spaceWidth = 0.5f; }},
        {"the spacing", u"aiB A", 0.0f, -1.0f, [](GUIFontLayout& l) { l.spacing = 2.0f; }},
        {"monospace", u"aiB A", 0.0f, -1.0f, [](GUIFontLayout& l) { l.monospace = true; }},
        {"new glyphs", u"aiB A", 0.0f, -1.0f,
         [](GUIFontLayout& l) { l.SetGlyphs(Table({{u'B', {0.0f, 0.0f, 0.1f, 0.1f, 2.0f}}})); }},
        {"case variants", u"aiB A", 0.0f, -1.0f, [](GUIFontLayout& l) { l.AddCaseVariants(); }},
    };
    // A bitwise comparison, so a remembered value passes only when it is exactly what a fresh
    // layout computes.
    const auto same = [](const Vector2& a, const Vector2& b) {
        return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
    };
    for (const Case& c : cases) {
        GUIFontLayout layout = Letters();
        layout.size = 10.0f;
        // The first measure is remembered; pad with enough others that the
        // store is emptied once in between.
        const Vector2 first = layout.GetTextSize(u"aiB A", 0.0f, -1.0f);
        // The padding measures 1 to 40 'B's, with an 'A' added after the first 40, at whole-number
        // angles 0 to 7, so each of the 300 keys differs from the others and from "aiB A".
        for (int i = 0; i < 300; ++i)
            layout.GetTextSize(std::u16string(static_cast<std::size_t>(i % 40 + 1), u'B') + (i < 40 ? u"" : u"A"),
                               static_cast<float>(i / 40), -1.0f);
        // Measuring the original again stores it once more just before the change, and the
        // measures after the change must not return it.
        layout.GetTextSize(u"aiB A", 0.0f, -1.0f);
        c.change(layout);
        GUIFontLayout fresh = Letters();
        c.change(fresh);
        const Vector2 expected = fresh.GetTextSize(c.text, c.angle, c.size);
        EXPECT_TRUE(same(layout.GetTextSize(c.text, c.angle, c.size), expected)) << c.name;
        EXPECT_TRUE(same(layout.GetTextSize(c.text, c.angle, c.size), expected)) << c.name << ", measured again";
        if (std::string(c.name) != "nothing changed") {
            // Each change must alter the measure; otherwise a stale value and a fresh one would
            // look the same.
            EXPECT_FALSE(same(first, expected)) << c.name << ": the change must change the measure";
        }
    }
}

TEST(GUIFontLayout, PrintsQuadsTurnedAboutTheirLowerLeftCorner)
{
    GUIFontLayout layout = Letters();
    ArrayBatch batch;
    layout.AddLine(Vector2(100.0f, 50.0f), 0.0f, 0xFF112233u, u"AB", batch);
    ASSERT_EQ(batch.GetQuadCount(), 2u);
    // Corners go upper left, lower left, upper right, lower right; 'A' spans 5 by 10 from the pen
    // at (100, 50), u runs from 0.1 to 0.1 + 0.3, and v from 0.2 at the bottom to 0.2 + 0.4 at the
    // top.
    const Vector2 a[4] = {{100, 60}, {100, 50}, {105, 60}, {105, 50}};
    const float au[4] = {0.1f, 0.1f, 0.4f, 0.4f}, av[4] = {0.6f, 0.2f, 0.6f, 0.2f};
    for (int i = 0; i < 4; ++i) {
        const ColorVertex& v = batch.vertices[i];
        ExpectNear(Vector2(v.position.x, v.position.y), a[i], "A corner " + std::to_string(i));
        EXPECT_FLOAT_EQ(v.position.z, 0.0f);
        EXPECT_NEAR(v.u, au[i], 1e-6f);
        EXPECT_NEAR(v.v, av[i], 1e-6f);
        EXPECT_EQ(v.color, 0xFF112233u);
    }
    // Vertex 4 is B's upper left, after A's advance of 5; vertex 6 is B's upper right, 10 further
    // on.
    EXPECT_FLOAT_EQ(batch.vertices[4].position.x, 105.0f) << "B follows A's advance";
    EXPECT_FLOAT_EQ(batch.vertices[6].position.x, 115.0f);

    ArrayBatch turned;
    layout.AddLine(Vector2(0.0f, 0.0f), Pi / 2, 0u, u"AB", turned);
    // A quarter turn about the pen at the origin maps (x, y) to (-y, x): A's upper left (0, 10)
    // goes to (-10, 0) and its lower right (5, 0) to (0, 5).
    const Vector2 turnedA[4] = {{-10, 0}, {0, 0}, {-10, 5}, {0, 5}};
    for (int i = 0; i < 4; ++i)
        ExpectNear(Vector2(turned.vertices[i].position.x, turned.vertices[i].position.y), turnedA[i],
                   "turned A corner " + std::to_string(i));
    // Vertex 5 is B's lower left corner, A's advance of 5 turned onto the y axis.
    ExpectNear(Vector2(turned.vertices[5].position.x, turned.vertices[5].position.y), Vector2(0, 5),
               "turned B starts where A ends");
}

TEST(GUIFontLayout, WhiteSpaceAndMissingGlyphsDrawNothingButAdvance)
{
    std::vector<GlyphRecord> records = LetterGlyphs();
    // The four blanks get glyphs of factor 0.3, 3 wide at size 10; none of them draws a quad.
    records.push_back({u' ', {0, 0, 0.1f, 0.1f, 0.3f}});
    records.push_back({u'\t', {0, 0, 0.1f, 0.1f, 0.3f}});
    records.push_back({u'\u3000', {0, 0, 0.1f, 0.1f, 0.3f}});
    records.push_back({u'\n', {0, 0, 0.1f, 0.1f, 0.3f}});
    GUIFontLayout layout;
    layout.SetGlyphs(Table(records));
    layout.size = 10.0f;
    ArrayBatch batch;
    layout.AddLine(Vector2(), 0.0f, 0u, u"A \t\u3000\nzB", batch);
    ASSERT_EQ(batch.GetQuadCount(), 2u) << "only A and B draw";
    // A 5, four blanks with glyphs 3 each, 'z' without glyph 10.
    EXPECT_FLOAT_EQ(batch.vertices[4].position.x, 5.0f + 4 * 3.0f + 10.0f);
    // "A B" comes to 5 + 3 + 10 = 18, with the space advancing by its glyph's 3.
    ExpectNear(layout.GetTextSize(u"A B", 0.0f, -1.0f), Vector2(18.0f, 10.0f),
               "a blank with a glyph is measured space wide and advances glyph wide");
    EXPECT_FALSE(layout.DrawsGlyph(u' '));
    EXPECT_TRUE(layout.HasGlyph(u' '));
}

TEST(GUIFontLayout, MonospacePrintsNarrowGlyphsCentredInTheirCell)
{
    GUIFontLayout layout = Letters();
    layout.monospace = true;
    ArrayBatch batch;
    layout.AddLine(Vector2(), 0.0f, 0u, u"iBzi", batch);
    ASSERT_EQ(batch.GetQuadCount(), 3u);
    // Each cell is 10, the widest glyph; 'i' is 2.5 wide, so its lower left (vertex 1) starts (10
    // - 2.5) / 2 = 3.75 into its cell.
    EXPECT_FLOAT_EQ(batch.vertices[1].position.x, 3.75f);
    EXPECT_FLOAT_EQ(batch.vertices[5].position.x, 10.0f);
    // 'B' fills the second cell from 10, 'z' draws nothing in the third, and the last 'i' starts
    // at 30 + 3.75.
    EXPECT_FLOAT_EQ(batch.vertices[9].position.x, 33.75f) << "'z' has no glyph and takes a whole cell";
}

TEST(GUIFontLayout, CharBoxesAreGlyphWideOrSpaceWide)
{
    GUIFontLayout layout = Letters();
    layout.spaceWidth = 0.5f;
    Vector2 box[4];
    layout.GetCharBox(Vector2(1.0f, 2.0f), 0.0f, u'A', box);
    // 'A' is 5 by 10 from (1, 2), corners in the same order as a printed quad.
    const Vector2 expectedA[4] = {{1, 12}, {1, 2}, {6, 12}, {6, 2}};
    for (int i = 0; i < 4; ++i)
        ExpectNear(box[i], expectedA[i], "A corner " + std::to_string(i));
    layout.GetCharBox(Vector2(), Pi, u'?', box);
    // '?' has no glyph, so its box is the space width, 0.5 times 10 = 5, wide; a half turn sends
    // its upper right corner (5, 10) to (-5, -10).
    ExpectNear(box[2], Vector2(-5.0f, -10.0f), "a character without glyph, turned half way");
}

TEST(GUIFontLayout, CaseVariantsLendCapitalGlyphsToLowerCase)
{
    // Capitals A to D, a lower-case 'd' of its own, A with diaeresis, Cyrillic zhe and the digit
    // '1'.
    std::vector<GlyphRecord> records = {
        {u'A', {0.0f, 0.0f, 0.1f, 0.1f, 0.5f}},        {u'B', {0.1f, 0.0f, 0.1f, 0.1f, 0.6f}},
        {u'C', {0.2f, 0.0f, 0.1f, 0.1f, 0.7f}},        {u'D', {0.3f, 0.0f, 0.1f, 0.1f, 0.8f}},
        {u'd', {0.9f, 0.9f, 0.1f, 0.1f, 0.2f}},        {u'\u00C4', {0.4f, 0.0f, 0.1f, 0.1f, 0.5f}},
        {u'\u0416', {0.5f, 0.0f, 0.1f, 0.1f, 0.9f}},   {u'1', {0.6f, 0.0f, 0.1f, 0.1f, 0.5f}},
    };
    GUIFontLayout layout;
    layout.SetGlyphs(Table(records));
    layout.size = 10.0f;
    layout.AddCaseVariants();

    ArrayBatch lower, upper;
    layout.AddLine(Vector2(), 0.0f, 0u, u"abc", lower);
    layout.AddLine(Vector2(), 0.0f, 0u, u"ABC", upper);
    ASSERT_EQ(lower.GetQuadCount(), 3u);
    // The twelve vertices are the three quads of "abc", each matching "ABC" in position and
    // texture coordinates.
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(lower.vertices[i].position.x, upper.vertices[i].position.x) << i;
        EXPECT_FLOAT_EQ(lower.vertices[i].u, upper.vertices[i].u) << i;
        EXPECT_FLOAT_EQ(lower.vertices[i].v, upper.vertices[i].v) << i;
    }
    EXPECT_FLOAT_EQ(layout.FindGlyph(u'd')->u, 0.9f) << "a lower-case glyph of its own stays";
    ASSERT_NE(layout.FindGlyph(u'\u00E4'), nullptr);
    EXPECT_FLOAT_EQ(layout.FindGlyph(u'\u00E4')->u, 0.4f);
    ASSERT_NE(layout.FindGlyph(u'\u0436'), nullptr);
    EXPECT_FLOAT_EQ(layout.FindGlyph(u'\u0436')->widthFactor, 0.9f);
    // Eight records plus five lent entries; 'd' keeps its own glyph and '1' has no case.
    EXPECT_EQ(layout.GetGlyphs().size(), records.size() + 5) << "a, b, c, a-umlaut, zhe; nothing for '1' or 'd'";
}

TEST(GUIFontLayout, ABatchHoldsAtMost1024Quads)
{
    // At size 1 'A' is 0.5 and 'B' 1 wide.
    GUIFontLayout layout = Letters(1.0f);
    ArrayBatch batch, otherDepth;
    layout.AddLine(Vector2(), 0.0f, 0u, std::u16string(1000, u'A'), batch);
    EXPECT_EQ(batch.GetQuadCount(), 1000u);
    // Only 24 of the 100 'B's fit after the 1000 'A's.
    layout.AddLine(Vector2(0.0f, 20.0f), 0.0f, 0u, std::u16string(100, u'B'), batch);
    EXPECT_EQ(batch.GetQuadCount(), 1024u);
    // The 24th 'B' starts 23 advances of 1 after x = 0, and vertex 1 is its lower left.
    EXPECT_FLOAT_EQ(batch.vertices[1023 * 4 + 1].position.x, 23.0f) << "the 1024th is the 24th B";
    // A full batch refuses further glyphs and keeps its count.
    EXPECT_FALSE(batch.AddGlyph(layout, Vector2(), 0.0f, 0u, u'A'));
    EXPECT_EQ(batch.GetQuadCount(), 1024u);

    layout.AddLine(Vector2(), 0.0f, 0u, std::u16string(10, u'A'), otherDepth);
    EXPECT_EQ(otherDepth.GetQuadCount(), 10u) << "another batch counts its own";
    // Reset empties the batch, so it takes glyphs again.
    batch.Reset();
    EXPECT_TRUE(batch.AddGlyph(layout, Vector2(), 0.0f, 0u, u'A'));
}

TEST(GUIFontLayout, AlignsByTheFirstFlagOfEachAxis)
{
    // With these numbers centring gives x = 10 + (100 - 40) / 2 = 40 and y = 20 + (50 - 10) / 2 =
    // 40; Right gives 10 + 100 - 40 = 70 and Top 20 + 50 - 10 = 60; an axis with no flag gets base
    // plus offset, as y = 20 + 4 = 24.
    const Vector2 base(10.0f, 20.0f), area(100.0f, 50.0f), text(40.0f, 10.0f), offset(3.0f, 4.0f);
    struct Case {
        std::uint32_t alignment;
        float angle;
        // Order of precedence: CenterX before Left before Right, CenterY before Top before Bottom.
        // A half turn with Right and Bottom starts at (110, 30), the box's far corner, and with no
        // flags the angle changes nothing.
        Vector2 expected;
    } cases[] = {
        {0, 0.0f, {13.0f, 24.0f}},
        {GUIAlign::CenterX | GUIAlign::CenterY, 0.0f, {40.0f, 40.0f}},
        {GUIAlign::Left | GUIAlign::Top, 0.0f, {10.0f, 60.0f}},
        {GUIAlign::Right | GUIAlign::Bottom, 0.0f, {70.0f, 20.0f}},
        {GUIAlign::CenterX | GUIAlign::Left | GUIAlign::Right, 0.0f, {40.0f, 24.0f}},
        {GUIAlign::Left | GUIAlign::Right | GUIAlign::Top | GUIAlign::Bottom, 0.0f, {10.0f, 60.0f}},
        {GUIAlign::CenterY | GUIAlign::Top, 0.0f, {13.0f, 40.0f}},
        {GUIAlign::Right | GUIAlign::Bottom, Pi, {110.0f, 30.0f}},
        {GUIAlign::Left | GUIAlign::Bottom, -Pi / 3, {10.0f, 30.0f}},
        {GUIAlign::Left | GUIAlign::Bottom, Pi / 2, {50.0f, 20.0f}},
        {0, Pi, {13.0f, 24.0f}},
    };
    for (const Case& c : cases) {
        ExpectNear(GUIFontLayout::AlignPosition(c.alignment, base, area, text, c.angle, offset), c.expected,
                   "alignment " + std::to_string(c.alignment) + " angle " + std::to_string(c.angle));
    }
}

TEST(GUIFontLayout, RightAlignedTextEndsAtTheRightEdgeAndAHalfTurnStaysInside)
{
    GUIFontLayout layout = Letters();
    const Vector2 base(10.0f, 20.0f), area(100.0f, 50.0f);
    for (float angle : {0.0f, Pi}) {
        // "ABi" measures 5 + 10 + 2.5 = 17.5 across at both angles.
        const Vector2 size = layout.GetTextSize(u"ABi", angle, -1.0f);
        const Vector2 start = GUIFontLayout::AlignPosition(GUIAlign::Right | GUIAlign::Bottom, base, area, size,
                                                           angle, Vector2());
        ArrayBatch batch;
        layout.AddLine(start, angle, 0u, u"ABi", batch);
        float low = 1e9f, high = -1e9f;
        for (std::uint32_t i = 0; i < batch.GetQuadCount() * 4; ++i) {
            low = std::min(low, batch.vertices[i].position.x);
            high = std::max(high, batch.vertices[i].position.x);
        }
        // Drawn forwards at 0 or backwards at a half turn, the quads span x 92.5 to 110, ending at
        // the area's right edge, 10 + 100.
        EXPECT_NEAR(high, 110.0f, 1e-3f) << "angle " << angle;
        EXPECT_NEAR(low, 110.0f - 17.5f, 1e-3f) << "angle " << angle;
    }
}
