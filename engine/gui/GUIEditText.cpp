/*
 * Keeps a one-line field's text, cursor and scroll position consistent as keys arrive, measuring
 * every piece of text through the font at its own size and angle 0. HandleKey is the single entry
 * point for editing: it changes the text or cursor and then calls AdvanceCursor or
 * ScrollBackAtCursor, which call ScrollToFit to move firstVisible. GetShownText and GetCaretOffset
 * only read that state for drawing. Piece clamps every slice, so the scroll loops can run past the
 * end of the text without failing.
 */
#include "engine/gui/GUIEditText.h"

#include "engine/gui/GUIFontLayout.h"
#include "platform/Keys.h"

#include <algorithm>
#include <limits>

namespace Brassmoth {

GUIEditText::GUIEditText(const GUIFontLayout* font, std::uint32_t maxLength, float maxWidth, float visibleWidth,
                         char16_t caret)
    : font(font), maxLength(maxLength), maxWidth(maxWidth), visibleWidth(visibleWidth), caret(1, caret) {}

float GUIEditText::Width(const std::u16string& piece) const {
    return font == nullptr ? 0.0f : font->GetTextSize(piece, 0.0f, -1.0f).x;
}

// The int32 clamp keeps a huge maxLength from wrapping to a negative cursor limit.
std::int32_t GUIEditText::LastCursor() const {
    if (maxLength == 0)
        return 0;
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(maxLength - 1, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
}

std::u16string GUIEditText::Piece(std::int32_t from, std::int32_t count) const {
    if (from < 0 || from >= Length() || count <= 0)
        return std::u16string();
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
}

void GUIEditText::SetText(const std::u16string& newText) {
    text = newText;
    cursor = std::min(Length(), LastCursor());
    firstVisible = 0;
    ScrollToFit();
}

bool GUIEditText::CanInsert(char16_t c) const {
    // The width test appends c at the end whatever the cursor position, so a middle insertion is
    // measured as if typed at the end.
    if (text.size() + 1 > maxLength)
        return false;
    return Width(text + c) <= maxWidth;
}

void GUIEditText::ScrollToFit() {
    // Moves the view one character at a time and never past the cursor, so a caret wider than
    // visibleWidth leaves firstVisible equal to cursor.
    while (firstVisible < cursor && Width(Piece(firstVisible, cursor - firstVisible) + caret) > visibleWidth)
        ++firstVisible;
}

void GUIEditText::ScrollBackAtCursor() {
    if (cursor == firstVisible) {
        // Steps back at most ScrollStep but never below 0; with firstVisible 3 it goes to 0. The
        // ScrollToFit call then moves forward again if the wider view no longer fits.
        firstVisible -= std::min(firstVisible, ScrollStep);
        ScrollToFit();
    }
}

void GUIEditText::AdvanceCursor() {
    const std::int32_t oldCursor = cursor, oldFirst = firstVisible;
    // Trial scroll with the cursor at the end, only to learn the firstVisible that would show the
    // end of the text; cursor and view are overwritten right after.
    cursor = std::min(Length(), LastCursor());
    firstVisible = 0;
    ScrollToFit();
    const std::int32_t firstAtEnd = firstVisible;
    cursor = std::min(oldCursor + 1, LastCursor());
    // The piece includes the character under the new cursor. If it fits, the view stays; otherwise
    // it jumps ScrollStep forward but never past firstAtEnd, e.g. oldFirst 10 and firstAtEnd 12
    // give 12.
    if (Width(Piece(oldFirst, cursor - oldFirst + 1) + caret) <= visibleWidth)
        firstVisible = oldFirst;
    else
        firstVisible = std::min(oldFirst + ScrollStep, firstAtEnd);
}

bool GUIEditText::HandleKey(std::uint16_t code, bool isCharacter) {
    namespace Key = Platform::VirtualKey;
    const std::int32_t length = Length();
    if (!isCharacter) {
        switch (code) {
        case Key::Insert:
            overwrite = !overwrite;
            return false;
        case Key::Delete:
            if (cursor >= length)
                return false;
            // The cursor and view stay put; the character after the cursor moves under it.
            text.erase(static_cast<std::size_t>(cursor), 1);
            return true;
        case Key::Back:
            if (cursor <= 0)
                return false;
            // With maxLength 8, text length 8 and cursor 7, index 7 is erased and the cursor stays
            // at 7, now at the end of the shorter text.
            if (cursor + 1 == length && static_cast<std::uint32_t>(length) == maxLength) {
                // The text is full and the cursor pinned on its last character.
                text.erase(static_cast<std::size_t>(cursor), 1);
            } else {
                text.erase(static_cast<std::size_t>(cursor - 1), 1);
                --cursor;
                ScrollBackAtCursor();
            }
            return true;
        case Key::Left:
            if (cursor > 0) {
                --cursor;
                ScrollBackAtCursor();
            }
            return false;
        case Key::Right:
            if (cursor < length)
                AdvanceCursor();
            return false;
        case Key::Home:
            cursor = 0;
            firstVisible = 0;
            return false;
        case Key::End:
            // ScrollToFit only scrolls forward, so End keeps the current view when the tail
            // already fits.
            cursor = std::min(length, LastCursor());
            ScrollToFit();
            return false;
        default:
            return false;
        }
    }
    const char16_t c = static_cast<char16_t>(code);
    // Control units below 32 are refused, and so is any character without a glyph except the
    // space.
    if (c < 32 || (c != u' ' && (font == nullptr || !font->HasGlyph(c))))
        return false;
    const bool atEnd = cursor >= length;
    if (!overwrite) {
        if (!CanInsert(c))
            return false;
        text.insert(static_cast<std::size_t>(std::min(cursor, length)), 1, c);
    } else {
        if (atEnd && !CanInsert(c))
            return false;
        if (atEnd)
            text += c;
        else
            text[static_cast<std::size_t>(cursor)] = c;
    }
    AdvanceCursor();
    return true;
}

std::u16string GUIEditText::GetShownText() const {
    // Empty when firstVisible is at or past the end.
    std::u16string shown = Piece(firstVisible, Length() - firstVisible);
    while (!shown.empty() && Width(shown) > visibleWidth)
        shown.pop_back();
    return shown;
}

float GUIEditText::GetCaretOffset() const {
    // substr clamps, so a cursor beyond the shown text measures the whole shown text.
    return Width(GetShownText().substr(0, static_cast<std::size_t>(std::max(cursor - firstVisible, 0))));
}

}  // namespace Brassmoth
