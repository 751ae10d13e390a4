#pragma once

// The second base of the game's menu screens (welcome, main menu, options,
// profiles, the in-level menus, the result screens): a decorated frame of
// one of five styles that unrolls with its model animation, a title handed
// to the menu background, a fade-in of the screen's controls once the frame
// has opened, a fade-out on closing, the appear and disappear sounds (game
// sounds 4 and 5, every style but 0), and the turn rule: only one menu window
// opens at a time, none before the background has started, and the next
// one opens once the last has rolled its frame up.
//
// A window opened with withBackground waits for the background's zoom and
// opens over it; the screen sets zoomBack when it closes such a window so
// that the background zooms out again.
//
// The screen decides when to open and close (SetOpen) and calls Update every
// frame; the frame control is owned, the controls the screen adds are not.
// Main thread only; nothing reports errors.

#include "engine/Vector4.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {
class Config;
class Controls;
class Engine;
class GUIFontManager;
class GUIManager;
class GUITextManager;
class GUIWindow;
class TimerManager;
}  // namespace Brassmoth

namespace GameFramework {
class GameSoundPlayer;
}

namespace Quillmoor {

class GameData;
class GUIControl;
class GUIMenuWindowManager;

class GUIMenuWindow {
public:
    // Game sounds played by every style but 0.
    static constexpr std::uint32_t AppearSound = 4;
    static constexpr std::uint32_t DisappearSound = 5;
    // Frame animation speed of style 0, frames per second.
    static constexpr float StyleZeroFrameSpeed = 42.0f;
    // Fade rates of the controls per second: in over 0.25 s, out over 0.125 s.
    static constexpr float FadeInRate = 4.0f;
    static constexpr float FadeOutRate = 8.0f;
    // The frame becomes opaque over this many of its frames.
    static constexpr float FrameOpaqueFrames = 15.0f;

    // The frame: a window control whose animated and content model are the
    // style's frame model, its text area the style's second model.
    GUIMenuWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                  GUIMenuWindowManager* menuManager, std::uint32_t frameStyle, Brassmoth::GUIWindow* parent);
    virtual ~GUIMenuWindow();
    GUIMenuWindow(const GUIMenuWindow&) = delete;
    GUIMenuWindow& operator=(const GUIMenuWindow&) = delete;

    virtual void Update();

    void SetTitle(const std::u16string& text);
    void SetTitleByKey(const std::string& key);
    // true asks to open (Update starts it when the turn allows); false
    // closes an open window, playing the disappear sound for every style but 0.
    void SetOpen(bool open);
    // Any control's opening or closing animation runs.
    bool AnyControlBusy() const;
    // Added after the frame; not owned.
    void AddControl(GUIControl* control);

    const std::u16string& GetTitle() const { return title; }
    std::uint32_t GetFrameStyle() const { return frameStyle; }
    GUIControl* GetFrame() const { return frame; }
    Brassmoth::GUIWindow* GetFrameWindow() const { return frameWindow; }
    const std::vector<GUIControl*>& GetControls() const { return controls; }
    const Brassmoth::Vector4& GetColor() const { return color; }
    bool IsOpen() const { return isOpen != 0; }

protected:
    Brassmoth::Engine* engine;
    Brassmoth::TimerManager* timers;
    Brassmoth::Config* config;
    Brassmoth::Controls* input;
    Brassmoth::GUIManager* gui;
    Brassmoth::GUIFontManager* fonts;
    Brassmoth::GUITextManager* texts;
    GameFramework::GameSoundPlayer* soundPlayer;
    GameData* resources;
    GUIMenuWindowManager* menuManager;
    std::uint32_t frameStyle;
    GUIControl* frame = nullptr;
    Brassmoth::GUIWindow* frameWindow = nullptr;

public:
    std::uint8_t openRequested = 0;
    // Set by the screen: open together with the background's zoom.
    std::uint8_t withBackground = 0;
    std::uint8_t isOpen = 0;
    // (1, 1, 1, a): a is the controls' fade.
    Brassmoth::Vector4 color;
    std::u16string title;
    // The frame first, then the screen's controls.
    std::vector<GUIControl*> controls;
    std::uint8_t zoomStarted = 0;
    // Set by the screen when it closes a window opened with the background.
    std::uint8_t zoomBack = 0;

private:
    void PlaySound(std::uint32_t id);
    // Update's steps: the opening, the zoom, the fades and the closing.
    void Animate();
};

}  // namespace Quillmoor
