#pragma once

// The hub screen: greets the current player by name and offers six buttons,
// each ending the screen with a result: start (25 while the profile has not
// seen the introduction, else 23), high scores (10), options (11), change
// profile (5), show place (24, the upgrade scene) and exit (4). No button
// reacts while the frame opens or any control's animation runs.
//
// The controls and the text window are owned. Main thread only.

#include "framework/screens/GUIMainMenuWindowBase.h"
#include "game/screens/GUIMenuWindow.h"

#include <array>
#include <cstdint>

namespace Brassmoth {
class GUIButton;
}

namespace Quillmoor {

class ProfileManager;

class GUIMainMenuWindow : public GameFramework::GUIMainMenuWindowBase, public GUIMenuWindow {
public:
    // In the order the screen treats them.
    enum Button : std::uint32_t { Start, HighScores, Options, ChangeProfile, ShowPlace, Exit, ButtonCount };
    static constexpr std::uint32_t FrameStyle = 0;
    static constexpr float ButtonAnimationSpeed = 42.0f;
    // The profile line's window stands in front of the buttons.
    static constexpr std::uint32_t TextLayer = 10;
    // Fonts of a button's label: normal, hovered, pressed.
    static constexpr std::uint32_t LabelFont = 7;
    static constexpr std::uint32_t HoveredLabelFont = 8;
    static constexpr std::uint32_t PressedLabelFont = 9;

    GUIMainMenuWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                      ProfileManager* profileManager, GUIMenuWindowManager* menuManager,
                      Brassmoth::GUIWindow* parent);
    ~GUIMainMenuWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;

    GUIControl* GetControl(Button button) const { return buttonControls[button]; }
    Brassmoth::GUIButton* GetButton(Button button) const { return buttons[button]; }
    Brassmoth::GUIWindow* GetTextWindow() const { return textWindow; }

private:
    ProfileManager* profileManager;
    std::array<GUIControl*, ButtonCount> buttonControls{};
    std::array<Brassmoth::GUIButton*, ButtonCount> buttons{};
    Brassmoth::GUIWindow* textWindow = nullptr;
};

}  // namespace Quillmoor
