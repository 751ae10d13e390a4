#pragma once

// The drop-down text console over the game, drawn with the GUI toolkit: a key
// toggles it, it slides down from the top of the GUI screen, shows every log
// line written since it was made in the colour of its kind, and executes
// typed lines through the console-variable table (ConsoleInput) with Tab
// completion, a history and scrolling back (ConsoleOutput).
//
// The Engine makes it on request (Engine::CreateConsole), calls Update once
// per frame before the log's kept lines are cleared, and deletes it before
// the GUI. It registers "ui_console_alpha", "ui_console_size",
// "ui_console_speed", "ui_console_key" and "say" with storage of its own and
// unregisters them when it dies, so the table never reads freed storage.
// Nothing is thrown or logged. Main thread only.

#include "engine/ConsoleInput.h"
#include "engine/ConsoleOutput.h"
#include "engine/Vector4.h"

#include <cstdint>
#include <string>

namespace Brassmoth {

class Config;
class Controls;
class GUIEditBox;
class GUIFont;
class GUIManager;
class GUIWindow;
class MessageManager;
class ShaderDescriptor;
class ShaderManager;
class TimerManager;

enum ConsoleState : std::uint32_t {
    ConsoleOpening = 0,
    ConsoleOpen = 1,
    ConsoleClosing = 2,
    ConsoleClosed = 3,
};

class Console {
public:
    // keyName is the key (by name) that toggles the console; alpha, size and
    // speed are the defaults of their variables (size in GUI units, speed in
    // GUI units per second). The glyphs are the input line's cursor, the
    // prompt and the scroll marker. The console starts closed.
    Console(MessageManager* log, TimerManager* timers, Config* config, Controls* controls, ShaderManager* shaders,
            GUIManager* gui, const std::string& title, const ShaderDescriptor& background, std::uint32_t fontId,
            char16_t cursorGlyph, char16_t promptGlyph, char16_t scrollMarkerGlyph, const std::string& keyName,
            float alpha, float size, float speed);
    virtual ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void Update();
    // Only while closing or closed: slides down and empties the input line.
    void Open();
    // Only while opening or open: slides up; the input line stops taking keys.
    void Close();
    void Print(const Vector4& color, const std::u16string& text);

    ConsoleState GetState() const { return state; }
    std::uint32_t GetScroll() const { return scroll; }
    const ConsoleOutput& GetOutput() const { return output; }
    const ConsoleInput& GetInput() const { return input; }
    GUIWindow* GetWindow() const { return window; }
    GUIEditBox* GetEditBox() const { return editBox; }
    const std::u16string& GetTitleRow() const { return titleRow; }
    const std::u16string& GetScrollMarkerRow() const { return scrollMarkerRow; }
    float GetMargin() const { return margin; }
    float GetRowHeight() const { return rowHeight; }

    // The text the "say" line shows before the said words.
    static const char16_t* const UserName;

private:
    float Measure(const std::u16string& text) const;
    void ReadLogLines();
    void Slide();
    void PrintRows();
    void HandleKey();

    MessageManager* log;
    TimerManager* timers;
    Config* config;
    Controls* controls;
    [[maybe_unused]] ShaderManager* shaders;
    GUIManager* gui;
    ConsoleState state = ConsoleClosed;
    std::string keyName;  // storage of ui_console_key
    float alpha = 0.0f;   // storage of ui_console_alpha
    float size = 0.0f;    // storage of ui_console_size
    float speed = 0.0f;   // storage of ui_console_speed
    std::u16string prompt;
    std::u16string scrollMarkerRow;
    std::u16string titleRow;
    std::string saidText;  // storage of say
    std::uint32_t fontId;
    GUIFont* font = nullptr;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    float margin = 0.0f;
    float rowHeight = 0.0f;
    GUIWindow* window = nullptr;
    GUIEditBox* editBox = nullptr;
    std::uint32_t scroll = 0;
    ConsoleOutput output;
    ConsoleInput input;
};

}  // namespace Brassmoth
