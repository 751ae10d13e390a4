#pragma once

// The in-level menu: sound and music volume sliders (1001 positions, applied
// live), a fullscreen check box that follows a pending mode change and
// fires one, a relax-mode check box saved into the profile at once, Exit
// (18: the leave confirmation) and Return (19, with the backdrop release).
// Show raises the backdrop request; Hide saves the configuration and the
// profile's volumes (the framework base's part).
//
// The controls are owned. Main thread only.

#include "framework/screens/GUIGameLogicMenuWindowBase.h"
#include "game/screens/GUIMenuWindow.h"
#include "game/screens/VolumeControls.h"

#include <cstdint>

namespace Brassmoth {
class GUIButton;
class GUICheckBox;
}  // namespace Brassmoth

namespace Quillmoor {

class ProfileManager;

class GUIGameLogicMenuWindow : public GameFramework::GUIGameLogicMenuWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 1;

    GUIGameLogicMenuWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                           GameData* resources, GUIMenuWindowManager* menuManager, ProfileManager* profileManager,
                           Brassmoth::GUIWindow* parent);
    ~GUIGameLogicMenuWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;

    GUIControl* GetSoundSliderControl() const { return volumes.GetSoundSliderControl(); }
    GUIControl* GetMusicSliderControl() const { return volumes.GetMusicSliderControl(); }
    GUIControl* GetFullscreenBoxControl() const { return volumes.GetFullscreenBoxControl(); }
    GUIControl* GetRelaxBoxControl() const { return relaxBoxControl; }
    GUIControl* GetExitControl() const { return exitControl; }
    GUIControl* GetReturnControl() const { return returnControl; }

private:
    ProfileManager* profileManager;
    // The sliders and the fullscreen box, as the options screen has them.
    VolumeControls volumes;
    GUIControl* relaxBoxControl;
    GUIControl* exitControl;
    GUIControl* returnControl;
    Brassmoth::GUICheckBox* relaxBox;
    Brassmoth::GUIButton* exitButton;
    Brassmoth::GUIButton* returnButton;
};

}  // namespace Quillmoor
