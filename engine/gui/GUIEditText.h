#pragma once

// The editing state of a one-line text field, free of any window: the text,
// the cursor (an index into the text), the first shown character, insert or
// overwrite mode, and the rules by which one key or typed character changes
// them. GUIEditBox feeds it one pending key per frame and draws what it says.
//
// Limits: the text takes at most max length characters and, measured at the
// font's size, at most max width; the cursor never passes max length - 1 (0
// for a maximum of 0, so such a field accepts nothing). The view scrolls so
// that the text from the first shown character up to the cursor, plus the
// caret, fits the visible width, stopping at the cursor when even the caret
// alone is wider.

#include <cstdint>
#include <string>

namespace Brassmoth {

class GUIFontLayout;

class GUIEditText {
public:
    // The characters the view moves back or forward by when the cursor runs
    // off one of its edges.
    static constexpr std::int32_t ScrollStep = 5;

    // font may be null: everything then measures 0 wide and nothing has a glyph.
    GUIEditText(const GUIFontLayout* font, std::uint32_t maxLength, float maxWidth, float visibleWidth,
                char16_t caret);

    // Replaces the text (not shortened) and puts the cursor at its end, as
    // far as the maximum length allows, with the view scrolled to show it.
    void SetText(const std::u16string& newText);
    // c appended would keep the text within max length and max width.
    bool CanInsert(char16_t c) const;
    void ScrollToFit();
    // One pending key: a virtual-key code (isCharacter false: Insert,
    // Delete, Backspace, Left, Right, Home, End; others are ignored) or a
    // typed character. True when the text changed.
    bool HandleKey(std::uint16_t code, bool isCharacter);

    // The text from the first shown character, cut to the longest start that
    // fits the visible width.
    std::u16string GetShownText() const;
    // Where the caret stands: the width of the shown text before the cursor.
    float GetCaretOffset() const;

    const std::u16string& GetText() const { return text; }
    const std::u16string& GetCaret() const { return caret; }
    std::int32_t GetCursor() const { return cursor; }
    std::int32_t GetFirstVisible() const { return firstVisible; }
    bool IsOverwrite() const { return overwrite; }

private:
    float Width(const std::u16string& piece) const;
    std::int32_t Length() const { return static_cast<std::int32_t>(text.size()); }
    // max length - 1, and 0 for a maximum of 0.
    std::int32_t LastCursor() const;
    // The text from index from, up to count characters; a negative count is 0.
    std::u16string Piece(std::int32_t from, std::int32_t count) const;
    // The cursor stepped back onto the first shown character: show up to
    // five more before it.
    void ScrollBackAtCursor();
    void AdvanceCursor();

    const GUIFontLayout* font;
    std::uint32_t maxLength;
    float maxWidth;
    float visibleWidth;
    std::u16string caret;
    std::u16string text;
    std::int32_t cursor = 0;
    std::int32_t firstVisible = 0;
    bool overwrite = false;
};

}  // namespace Brassmoth
