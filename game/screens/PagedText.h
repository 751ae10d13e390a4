#pragma once

// A text of numbered lines shown a page of twelve lines at a time on a menu
// window (the game-complete speech, the story introduction): the player turns
// the pages with the window's button, the shown page fades out over 0.25 s
// and the next one fades in over 0.5 s. A text with no lines still has one
// (empty) page, so the button on it always ends the text.
//
// The lines are "<key><index>" of the text tables; their count is the
// unsigned decimal number of the text of a count key (a missing or
// non-numeric text counts 0). Main thread only; nothing reports errors.

#include "engine/Vector4.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Brassmoth {
class GUITextManager;
class GUIWindow;
}  // namespace Brassmoth

namespace Quillmoor {

// The unsigned decimal number the key's text begins with; 0 when it has none.
std::uint32_t ReadLineCount(const Brassmoth::GUITextManager* texts, const std::string& countKey);

class PagedText {
public:
    static constexpr std::uint32_t LinesPerPage = 12;
    // Per second: a page fades out over 0.25 s and the next in over 0.5 s.
    static constexpr float FadeOutRate = 4.0f;
    static constexpr float FadeInRate = 2.0f;
    // The first line's height and the step down to the next.
    static constexpr float FirstLineHeight = 247.0f;
    static constexpr float LineStep = 20.0f;
    static constexpr std::uint32_t LineAlignment = 1;
    static constexpr std::uint32_t LineFont = 2;

    explicit PagedText(std::string lineKey) : lineKey(std::move(lineKey)) {}

    // From the first page, fully shown.
    void Start(std::uint32_t lines);
    // The player asks for the next page; true when that ends the text (the
    // last page was turned). Turning past the end does nothing.
    bool Turn();
    // The fades of one frame of dt seconds.
    void Fade(float dt);
    // The shown page's lines on the window, in the colour with its alpha
    // multiplied by the page's fade.
    void Print(Brassmoth::GUIWindow* window, const Brassmoth::Vector4& color) const;

    std::uint32_t GetLineCount() const { return lineCount; }
    std::uint32_t GetPageCount() const { return pageCount; }
    // Pages turned by the player.
    std::uint32_t GetPage() const { return page; }
    std::uint32_t GetShownPage() const { return shownPage; }
    float GetAlpha() const { return alpha; }

private:
    std::string lineKey;
    std::uint32_t lineCount = 0;
    std::uint32_t pageCount = 1;
    std::uint32_t page = 0;
    std::uint32_t shownPage = 0;
    float alpha = 1.0f;
};

}  // namespace Quillmoor
