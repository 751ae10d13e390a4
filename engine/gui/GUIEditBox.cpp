/*
 * Edits and draws a one-line field on each input pass. The frame's pending keys go through the
 * GUIEditText, then the shown text and, in blink-on phases, the caret are queued with PrintText.
 * The font is looked up once, before the editor that shares it.
 */
#include "engine/gui/GUIEditBox.h"

#include "engine/Controls.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUISoundManager.h"

#include <cmath>

namespace Brassmoth {

GUIEditBox::GUIEditBox(const GUIServices& services, TimerManager* timers, GUISoundManager* sounds,
                       Controls* controls, std::uint32_t flags, const Vector2& position, const Vector2& size,
                       const Model* source, std::uint32_t fontId, const Vector4& color, const Vector2& textOffset,
                       std::uint32_t maxLength, float maxWidth, float visibleWidth, char16_t caret, GUIWindow* parent)
    : GUIWindow(services, flags, position, size, source, parent),
      timers(timers),
      sounds(sounds),
      controls(controls),
      fontId(fontId),
      font(services.fonts->GetFont(fontId)),
      color(color),
      textOffset(textOffset),
      editor(font, maxLength, maxWidth, visibleWidth, caret) {}

GUIEditBox::~GUIEditBox() = default;

bool GUIEditBox::ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) {
    if (!GUIWindow::ProcessInput(cursor, mouseDown, mousePressed) || font == nullptr)
        return false;
    Vector4 drawColor = color;
    // The window's own alpha scales the text, so the text fades with its window.
    drawColor.w *= GetColor().w;

    bool changed = false;
    if (inputEnabled) {
        for (const PendingKey& key : controls->GetPendingKeys())
            changed = editor.HandleKey(key.code, key.isCharacter) || changed;
    }

    PrintText(0, fontId, textOffset, drawColor, editor.GetShownText(), 0.0f, -1.0f);
    const float now = timers->GetFrameTimer()->GetTime();
    // At 0.9 s, floor(2.25) is 2, which is even, so the caret shows; at 0.5 s it is 1 and the
    // caret is hidden.
    if (inputEnabled && static_cast<std::int64_t>(std::floor(now / BlinkPeriod)) % 2 == 0) {
        PrintText(0, fontId, Vector2(textOffset.x + editor.GetCaretOffset(), textOffset.y), drawColor,
                  editor.GetCaret(), 0.0f, -1.0f);
    }
    // One sound per pass, however many keys changed the text.
    if (changed && sounds != nullptr)
        sounds->Play(GUISoundEvent::EditBoxTyped);
    return true;
}

}  // namespace Brassmoth
