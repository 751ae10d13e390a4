#include "gametools/GUITextPrinter.h"

#include "engine/Engine.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"

#include <algorithm>

namespace GameTools {

namespace {
// Keeps a complete text complete against rounding of count.
constexpr float CountMargin = 0.0001f;
}  // namespace

GUITextPrinter::GUITextPrinter(Brassmoth::Engine* engine, Brassmoth::GUIWindow* window, std::uint32_t alignment,
                               float rate, std::uint32_t fontId, const Brassmoth::Vector2& position,
                               const Brassmoth::Vector4& colour)
    : timers(engine->GetTimerManager()),
      fonts(engine->GetGUIManager()->GetFontManager()),
      texts(engine->GetGUIManager()->GetTextManager()),
      window(window),
      alignment(alignment),
      rate(rate),
      fontId(fontId),
      position(position),
      colour(colour) {}

void GUITextPrinter::Clear() {
    target.clear();
    shown.clear();
    visible.clear();
    count = 0.0f;
    finished = true;
}

void GUITextPrinter::SetText(const std::u16string& text) {
    finished = finished && text == target;
    target = text;
}

void GUITextPrinter::SetTextByKey(const std::string& key) {
    SetText(texts->GetText(key));
}

void GUITextPrinter::Update() {
    if (window == nullptr)
        return;
    const float step = rate * timers->GetDelta();
    if (target == shown) {
        count = std::min(count + step, static_cast<float>(target.size()) + CountMargin);
    } else {
        // A new text waits until the old one is erased.
        count -= step;
        if (count < CountMargin) {
            count = 0.0f;
            shown = target;
        }
    }
    const std::u16string& full = shown;

    // Where the complete text starts with its alignment, as an offset from
    // where unaligned text starts: the visible part printed unaligned there
    // puts every character where it stands in the complete text.
    const Brassmoth::Vector2 aligned = fonts->GetAlignedPosition(alignment, fontId, window, position, 0.0f, full);
    const Brassmoth::Vector2 origin =
        fonts->GetAlignedPosition(0, fontId, window, Brassmoth::Vector2(), 0.0f, full);
    const Brassmoth::Vector2 placement(aligned.x - origin.x, aligned.y - origin.y);

    visible = full.substr(0, static_cast<std::size_t>(count));
    window->PrintText(0, fontId, placement, colour, visible, 0.0f);
    finished = visible == target;
}

}  // namespace GameTools
