/*
 * Start resets the page state, Turn advances the page the player asked for, and Fade makes the
 * shown page follow it through a fade-out. Print draws only the shown page, so the text on screen
 * changes only after the old page has faded to zero.
 */
#include "game/screens/PagedText.h"

#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"

#include <algorithm>

namespace Quillmoor {

// Digits are read up to the first non-digit, so "25 lines" gives 25. The value is clamped at
// 0xFFFFFFFF at each step, so a long number saturates instead of wrapping.
std::uint32_t ReadLineCount(const Brassmoth::GUITextManager* texts, const std::string& countKey) {
    std::uint64_t value = 0;
    for (char16_t c : texts->GetText(countKey)) {
        if (c < u'0' || c > u'9')
            break;
        value = std::min<std::uint64_t>(value * 10 + (c - u'0'), 0xFFFFFFFFu);
    }
    return static_cast<std::uint32_t>(value);
}

void PagedText::Start(std::uint32_t lines) {
    lineCount = lines;
    // At least one page, so the button on it ends the text.
    pageCount = std::max<std::uint32_t>(1, lineCount / LinesPerPage + (lineCount % LinesPerPage != 0 ? 1 : 0));
    page = 0;
    shownPage = 0;
    alpha = 1.0f;
}

bool PagedText::Turn() {
    if (page >= pageCount)
        return false;
    ++page;
    return page == pageCount;
}

void PagedText::Fade(float dt) {
    // Once the last page is turned, the fade stops where it is and that page stays shown.
    if (page >= pageCount)
        return;
    if (shownPage == page) {
        alpha = std::min(1.0f, alpha + FadeInRate * dt);
    } else {
        alpha -= FadeOutRate * dt;
        if (alpha < 0.0f) {
            alpha = 0.0f;
            shownPage = page;
        }
    }
}

void PagedText::Print(Brassmoth::GUIWindow* window, const Brassmoth::Vector4& color) const {
    const std::uint32_t first = LinesPerPage * shownPage;
    // This is 0 when the shown page starts past the text, as the one empty page of a text with no
    // lines does.
    const std::uint32_t lines = lineCount > first ? std::min(lineCount - first, LinesPerPage) : 0;
    Brassmoth::Vector4 lineColor = color;
    lineColor.w = alpha * color.w;
    for (std::uint32_t i = 0; i < lines; ++i)
        window->PrintTextByKey(LineAlignment, LineFont,
                               Brassmoth::Vector2(0, FirstLineHeight - LineStep * float(i)), lineColor, lineKey,
                               std::int32_t(first + i));
}

}  // namespace Quillmoor
