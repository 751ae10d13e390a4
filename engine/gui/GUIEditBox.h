#pragma once

// A one-line field for wide text (a profile name, the console's command
// line). While it and its parents are shown and input is enabled it takes
// every key and typed character of the frame, in order, from
// Controls::GetPendingKeys (a quick typist's taps share a frame), edits
// by GUIEditText's rules, draws the shown part of the text and a caret that
// blinks 0.4 s on and 0.4 s off as queued text on itself, and plays GUI
// sound event 12 whenever the text changes. The mouse plays no part.
//
// Made and destroyed by the GUIManager; the owner reads GetText and sets
// inputEnabled and the text. Main thread only.

#include "engine/gui/GUIEditText.h"
#include "engine/gui/GUIWindow.h"

#include <string>

namespace Brassmoth {

class Controls;
class GUIFont;
class GUISoundManager;
class TimerManager;

class GUIEditBox : public GUIWindow {
public:
    static constexpr float BlinkPeriod = 0.4f;
    static constexpr std::uint32_t NoFont = 0xFFFFFFFF;

    // A window on a copy of source (none: no look of its own). The text is
    // drawn in fontId's font and colour from textOffset, at most maxLength
    // characters and maxWidth wide, visibleWidth of it shown; caret is the
    // character drawn as the caret.
    GUIEditBox(const GUIServices& services, TimerManager* timers, GUISoundManager* sounds, Controls* controls,
               std::uint32_t flags, const Vector2& position, const Vector2& size, const Model* source,
               std::uint32_t fontId, const Vector4& color, const Vector2& textOffset, std::uint32_t maxLength,
               float maxWidth, float visibleWidth, char16_t caret, GUIWindow* parent);
    ~GUIEditBox() override;

    // Takes this frame's key, queues the text and the caret, plays the
    // typing sound.
    bool ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) override;

    // The whole text, not shortened; the cursor goes to its end.
    void SetText(const std::u16string& text) { editor.SetText(text); }
    const std::u16string& GetText() const { return editor.GetText(); }
    const GUIEditText& GetEditor() const { return editor; }
    GUIFont* GetFont() const { return font; }

    // Keys are taken and the caret is shown.
    bool inputEnabled = true;

private:
    TimerManager* timers;
    GUISoundManager* sounds;
    Controls* controls;
    std::uint32_t fontId;
    GUIFont* font;
    Vector4 color;
    Vector2 textOffset;
    GUIEditText editor;
};

}  // namespace Brassmoth
