#pragma once

// The question, when the player starts while the current profile holds a
// game in progress, whether to continue it or to start anew: three lines of
// explanation, the saved position as stage and level counted from 1 ("1-5")
// with the profile's score as it was when the screen opened, and three
// buttons: continue (14), new game (13) and cancel (3). A big menu window.
//
// The controls and the two text windows are owned. Main thread only.

#include "framework/screens/GUIContinueGameLogicWindowBase.h"
#include "game/screens/GUIMenuWindow.h"

#include <array>
#include <cstdint>

namespace Quillmoor {

class ProfileManager;

class GUIContinueGameLogicWindow : public GameFramework::GUIContinueGameLogicWindowBase, public GUIMenuWindow {
public:
    // In the order their clicks are read, each overwriting the one before.
    enum Button : std::uint32_t { Continue, NewGame, Cancel, ButtonCount };
    static constexpr std::uint32_t FrameStyle = 1;

    GUIContinueGameLogicWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                               GameData* resources, ProfileManager* profileManager,
                               GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent);
    ~GUIContinueGameLogicWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;

    GUIControl* GetControl(Button button) const { return buttonControls[button]; }
    Brassmoth::GUIWindow* GetCaptionsWindow() const { return captionsWindow; }
    Brassmoth::GUIWindow* GetValuesWindow() const { return valuesWindow; }
    // The score taken at Show.
    std::uint32_t GetScore() const { return score; }

private:
    ProfileManager* profileManager;
    std::array<GUIControl*, ButtonCount> buttonControls{};
    Brassmoth::GUIWindow* valuesWindow = nullptr;
    Brassmoth::GUIWindow* captionsWindow = nullptr;
    std::uint32_t score = 0;
};

}  // namespace Quillmoor
