/*
 * Checks the text editor model on its own, without a window or scene. EditFont builds a glyph
 * table with round widths. Feed turns a string of characters and braced key names into HandleKey
 * calls and counts the calls that report a change. Each table case compares text, cursor, first
 * visible index and that count. Further tests cover SetText beyond the maximum length, which part
 * of the text is shown and where the caret goes, and an editor with no font.
 */
#include "engine/gui/GUIEditText.h"

#include "engine/gui/GUIFontLayout.h"
#include "platform/Keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Brassmoth;

namespace {

// Letters a-z and the caret '|' are 10 wide at size 10, 'w' is 20; capitals
// have no glyph; a space has none either and measures 10 (space width 1).
GUIFontLayout EditFont() {
    // At size 10 a width factor of 1 gives 10 units, so 'w' at factor 2 is 20 wide; capitals get
    // no entry at all.
    GUIGlyphTable glyphs;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        glyphs[c] = GUIGlyph{0.0f, 0.0f, 0.1f, 0.1f, c == u'w' ? 2.0f : 1.0f};
    glyphs[u'|'] = GUIGlyph{0.0f, 0.0f, 0.1f, 0.1f, 1.0f};
    GUIFontLayout font;
    font.SetGlyphs(glyphs);
    font.size = 10.0f;
    return font;
}

// Feeds the keys: plain characters are typed; {BS} {DEL} {L} {R} {HOME}
// {END} {INS} {F1} {TAB} are keys (TAB typed as a character). Returns how
// many keys changed the text.
int Feed(GUIEditText& edit, const std::u16string& keys) {
    namespace Key = Platform::VirtualKey;
    // Each name maps to a key code and to whether it is passed as a typed character; Tab goes in
    // as character 9, which the cases expect to be ignored.
    static const std::map<std::u16string, std::pair<int, bool>> named = {
        {u"BS", {Key::Back, false}},   {u"DEL", {Key::Delete, false}}, {u"L", {Key::Left, false}},
        {u"R", {Key::Right, false}},   {u"HOME", {Key::Home, false}},  {u"END", {Key::End, false}},
        {u"INS", {Key::Insert, false}}, {u"F1", {Key::F1, false}},      {u"TAB", {9, true}},
    };
    int changes = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == u'{') {
            const std::size_t end = keys.find(u'}', i);
            // map::at throws for a name missing from the table, so an unknown brace name stops the
            // test instead of being sent as some key.
            const auto& key = named.at(keys.substr(i + 1, end - i - 1));
            changes += edit.HandleKey(static_cast<std::uint16_t>(key.first), key.second) ? 1 : 0;
            // Setting i to the closing brace lets the loop's ++i resume just after it.
            i = end;
        } else {
            changes += edit.HandleKey(keys[i], true) ? 1 : 0;
        }
    }
    return changes;
}

std::string Narrow(const std::u16string& text) {
    // Each char16_t is narrowed to a char; the test texts are all ASCII, and the narrow form keeps
    // failure messages readable.
    return std::string(text.begin(), text.end());
}

}  // namespace

TEST(GUIEditText, KeySequencesGiveTextCursorAndView)
{
    // Worked cases: with maxLength 5, "abcdef" stops at "abcde" with the cursor held on 'e' at 4,
    // and Backspace there removes 'e' itself. With visibleWidth 50, ten letters leave firstVisible
    // at 6, so "ghij" (40) plus the 10-wide caret fits. maxWidth 30 refuses a fourth letter and a
    // 20-wide 'w' after "ab", yet overwriting 'a' with 'w' is accepted at 40 wide.
    struct Case {
        const char* name;
        std::uint32_t maxLength;
        float maxWidth;
        float visibleWidth;
        std::u16string keys;
        std::u16string text;
        std::int32_t cursor;
        // A visibleWidth of 5 is narrower than the 10-wide caret; firstVisible then stops at the
        // cursor, 3, rather than passing it.
        std::int32_t firstVisible;
        int changes;
    } cases[] = {
        {"typing appends", 10, 1000, 1000, u"abc", u"abc", 3, 0, 3},
        {"a full text keeps the cursor on its last character", 5, 1000, 1000, u"abcdef", u"abcde", 4, 0, 5},
        {"backspace on a full text removes the last character", 5, 1000, 1000, u"abcdef{BS}", u"abcd", 4, 0, 6},
        {"backspace removes the character before the cursor", 10, 1000, 1000, u"abcd{L}{BS}", u"abd", 2, 0, 5},
        {"backspace at the end", 10, 1000, 1000, u"abcd{BS}", u"abc", 3, 0, 5},
        {"backspace at the start does nothing", 10, 1000, 1000, u"ab{HOME}{BS}", u"ab", 0, 0, 2},
        {"delete in the middle keeps the cursor", 10, 1000, 1000, u"abcd{HOME}{R}{DEL}", u"acd", 1, 0, 5},
        {"delete at the end does nothing", 10, 1000, 1000, u"ab{DEL}", u"ab", 2, 0, 2},
        {"insert in the middle", 10, 1000, 1000, u"ac{L}b", u"abc", 2, 0, 3},
        {"overwrite replaces", 10, 1000, 1000, u"abc{HOME}{INS}xy", u"xyc", 2, 0, 5},
        {"overwrite at the end appends", 10, 1000, 1000, u"ab{INS}c", u"abc", 3, 0, 3},
        {"overwrite in a full text", 3, 1000, 1000, u"abc{HOME}{INS}xyz", u"xyz", 2, 0, 6},
        {"overwrite takes no width test", 10, 30, 1000, u"abcd{HOME}{INS}w", u"wbc", 1, 0, 4},
        {"insert toggled back", 10, 1000, 1000, u"ab{HOME}{INS}{INS}x", u"xab", 1, 0, 3},
        {"the maximum width refuses a character", 10, 30, 1000, u"abcd", u"abc", 3, 0, 3},
        {"a wide glyph may not fit where a narrow one does", 10, 30, 1000, u"abwc", u"abc", 3, 0, 3},
        {"characters without glyph are not typed, a space is", 10, 1000, 1000, u"aQ b", u"a b", 3, 0, 3},
        {"control characters and unknown keys are ignored", 10, 1000, 1000, u"a{TAB}{F1}b", u"ab", 2, 0, 2},
        {"a maximum length of 0 accepts nothing", 0, 1000, 1000, u"abc{BS}{R}{END}", u"", 0, 0, 0},
        {"left at the start and right at the end stay", 10, 1000, 1000, u"ab{R}{HOME}{L}", u"ab", 0, 0, 2},
        {"home and end", 10, 1000, 1000, u"abcdef{HOME}{END}", u"abcdef", 6, 0, 6},
        {"right stops before the maximum", 3, 1000, 1000, u"abc{HOME}{R}{R}{R}{R}", u"abc", 2, 0, 3},
        {"typing past the visible width scrolls", 100, 1000, 50, u"abcdefghij", u"abcdefghij", 10, 6, 10},
        {"right running off the view jumps five", 100, 1000, 50, u"abcdefghij{HOME}{R}{R}{R}{R}", u"abcdefghij",
         4, 5, 10},
        {"left onto the first shown character shows five more", 100, 1000, 50, u"abcdefghij{L}{L}{L}{L}",
         u"abcdefghij", 6, 2, 10},
        {"backspace onto the first shown character", 100, 1000, 50, u"abcdefghij{L}{L}{L}{BS}", u"abcdefhij", 6,
         2, 11},
        {"end scrolls to the end", 100, 1000, 50, u"abcdefghij{HOME}{END}", u"abcdefghij", 10, 6, 10},
        {"a caret wider than the view stops at the cursor", 100, 1000, 5, u"abc", u"abc", 3, 3, 3},
    };
    const GUIFontLayout font = EditFont();
    for (const Case& c : cases) {
        // A new editor per case, so no cursor, view or insert mode carries over between cases.
        GUIEditText edit(&font, c.maxLength, c.maxWidth, c.visibleWidth, u'|');
        const int changes = Feed(edit, c.keys);
        EXPECT_EQ(Narrow(edit.GetText()), Narrow(c.text)) << c.name;
        EXPECT_EQ(edit.GetCursor(), c.cursor) << c.name;
        EXPECT_EQ(edit.GetFirstVisible(), c.firstVisible) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
    }
}

TEST(GUIEditText, SetTextKeepsTheWholeTextAndPinsTheCursor)
{
    const GUIFontLayout font = EditFont();
    GUIEditText edit(&font, 5, 1000, 50, u'|');
    // SetText keeps all eight characters although the maximum length is 5, pins the cursor at 4,
    // the maximum minus one, and leaves the view at 0.
    edit.SetText(u"abcdefgh");
    EXPECT_EQ(Narrow(edit.GetText()), "abcdefgh");
    EXPECT_EQ(edit.GetCursor(), 4);
    EXPECT_EQ(edit.GetFirstVisible(), 0);
    // End leaves the cursor at 4, so Backspace removes 'd', the character before it, and the
    // cursor moves back to 3.
    Feed(edit, u"{END}{BS}");
    EXPECT_EQ(Narrow(edit.GetText()), "abcefgh") << "the text is longer than its maximum: nothing is pinned";
    EXPECT_EQ(edit.GetCursor(), 3);

    GUIEditText wide(&font, 100, 1000, 50, u'|');
    wide.SetText(u"abcdefghij");
    // With room for the whole text, the cursor goes to the end and the view scrolls to 6, just as
    // typing the same ten letters does.
    EXPECT_EQ(wide.GetCursor(), 10);
    EXPECT_EQ(wide.GetFirstVisible(), 6);
}

TEST(GUIEditText, ShowsTheLongestStartThatFitsAndPlacesTheCaret)
{
    const GUIFontLayout font = EditFont();
    GUIEditText edit(&font, 100, 1000, 50, u'|');
    Feed(edit, u"abcdefghij");
    // From index 6 only "ghij" remains, 40 wide, and the caret after its fourth glyph sits at 40.
    EXPECT_EQ(Narrow(edit.GetShownText()), "ghij");
    EXPECT_FLOAT_EQ(edit.GetCaretOffset(), 40.0f);
    Feed(edit, u"{HOME}");
    // At index 0 the longest start that fits within 50 is five 10-wide letters.
    EXPECT_EQ(Narrow(edit.GetShownText()), "abcde");
    EXPECT_FLOAT_EQ(edit.GetCaretOffset(), 0.0f);
    Feed(edit, u"{R}{R}");
    EXPECT_FLOAT_EQ(edit.GetCaretOffset(), 20.0f);
    Feed(edit, u"{R}{R}");
    // Moving right from 3 to 4 scrolls the view to 5, past the cursor, which the offset check
    // below relies on.
    ASSERT_GT(edit.GetFirstVisible(), edit.GetCursor());
    EXPECT_EQ(Narrow(edit.GetShownText()), "fghij");
    EXPECT_FLOAT_EQ(edit.GetCaretOffset(), 0.0f) << "a cursor before the first shown character counts as 0";
}

TEST(GUIEditText, WithoutFontNothingIsTyped)
{
    GUIEditText edit(nullptr, 10, 1000, 50, u'|');
    // Without a font no letter can be typed but the space can, so one key reports a change.
    EXPECT_EQ(Feed(edit, u"ab c"), 1) << "a space needs no glyph";
    EXPECT_EQ(Narrow(edit.GetText()), " ");
}
