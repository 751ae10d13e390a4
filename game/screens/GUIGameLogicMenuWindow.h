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

#include <cstdint>

namespace Brassmoth {
class GUIButton;
class GUICheckBox;
class GUIScroll;
}  // namespace Brassmoth

namespace Quillmoor {

class ProfileManager;

class GUIGameLogicMenuWindow : public GameFramework::GUIGameLogicMenuWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 1;
    static constexpr std::uint32_t SliderSteps = 1001;
    // A volume follows a slider only past this difference.
    static constexpr float VolumeTolerance = 0.001f;
    // Game sound 0, looping while the sound slider is dragged.
    static constexpr std::uint32_t VolumeSliderSound = 0;

    GUIGameLogicMenuWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                           GameData* resources, GUIMenuWindowManager* menuManager, ProfileManager* profileManager,
                           Brassmoth::GUIWindow* parent);
    ~GUIGameLogicMenuWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;

    GUIControl* GetSoundSliderControl() const { return soundSliderControl; }
    GUIControl* GetMusicSliderControl() const { return musicSliderControl; }
    GUIControl* GetFullscreenBoxControl() const { return fullscreenBoxControl; }
    GUIControl* GetRelaxBoxControl() const { return relaxBoxControl; }
    GUIControl* GetExitControl() const { return exitControl; }
    GUIControl* GetReturnControl() const { return returnControl; }

private:
    ProfileManager* profileManager;
    GUIControl* soundSliderControl;
    GUIControl* musicSliderControl;
    GUIControl* fullscreenBoxControl;
    GUIControl* relaxBoxControl;
    GUIControl* exitControl;
    GUIControl* returnControl;
    Brassmoth::GUIScroll* soundSlider;
    Brassmoth::GUIScroll* musicSlider;
    Brassmoth::GUICheckBox* fullscreenBox;
    Brassmoth::GUICheckBox* relaxBox;
    Brassmoth::GUIButton* exitButton;
    Brassmoth::GUIButton* returnButton;
};

}  // namespace Quillmoor
