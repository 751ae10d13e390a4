#pragma once

// Shows one line of text on a GUI window as if typed: characters appear at a
// fixed rate, and a new text first erases the old one backwards at the same
// rate. The partial text is placed where the complete text will stand, so
// typing never shifts it. The owner calls Update once per frame; the window's
// text queue draws the result. Main thread only.

#include "engine/Vector2.h"
#include "engine/Vector4.h"

#include <cstdint>
#include <string>

namespace Brassmoth {
class Engine;
class GUIFontManager;
class GUITextManager;
class GUIWindow;
class TimerManager;
}  // namespace Brassmoth

namespace GameTools {

class GUITextPrinter {
public:
    // window none disables the printer; alignment takes the GUI text
    // alignment flags; rate is in characters per second.
    GUITextPrinter(Brassmoth::Engine* engine, Brassmoth::GUIWindow* window, std::uint32_t alignment, float rate,
                   std::uint32_t fontId, const Brassmoth::Vector2& position, const Brassmoth::Vector4& colour);
    GUITextPrinter(const GUITextPrinter&) = delete;
    GUITextPrinter& operator=(const GUITextPrinter&) = delete;

    void Clear();
    // The same text again does not restart the typing.
    void SetText(const std::u16string& text);
    void SetTextByKey(const std::string& key);
    void SetColor(const Brassmoth::Vector4& newColour) { colour = newColour; }
    void Update();

    // True once the visible text equals the text asked for.
    bool IsFinished() const { return finished; }
    const std::u16string& GetText() const { return target; }
    // The characters visible after the last Update.
    const std::u16string& GetVisibleText() const { return visible; }
    // The text being typed or erased: the old text until a new one has
    // erased it, then the new one (GetVisibleText is its beginning).
    const std::u16string& GetShownText() const { return shown; }

private:
    Brassmoth::TimerManager* timers;
    Brassmoth::GUIFontManager* fonts;
    Brassmoth::GUITextManager* texts;
    Brassmoth::GUIWindow* window;
    std::uint32_t alignment;
    float rate;
    std::uint32_t fontId;
    Brassmoth::Vector2 position;
    Brassmoth::Vector4 colour;
    float count = 0.0f;
    std::u16string target;
    std::u16string shown;
    std::u16string visible;
    bool finished = true;
};

}  // namespace GameTools
