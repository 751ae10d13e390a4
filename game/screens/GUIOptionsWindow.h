#pragma once

// The options screen of the main menu: the sound and music volumes on two
// sliders (heard at once while they move, the sample sound looping while
// the sound slider is held), the screen size picked from the mode list with
// a previous and a next button (no wrap-around), the fullscreen box, and
// three buttons: Apply (the mode and fullscreen choice written when changed,
// the configuration and the profile's volumes saved; answers 3), Defaults
// (the default mode, fullscreen on and the default volumes chosen; the
// screen stays open, nothing is written) and Cancel (the volumes of Show
// back; answers 3). Buttons clicked in one frame are all honoured, in that
// order. The fullscreen box follows a mode change made elsewhere while it
// is pending.
//
// The controls are owned. Main thread only.

#include "framework/screens/GUIOptionsWindowBase.h"
#include "game/screens/GUIMenuWindow.h"
#include "game/screens/VolumeControls.h"

#include <cstdint>

namespace Quillmoor {

class ProfileManager;

class GUIOptionsWindow : public GameFramework::GUIOptionsWindowBase, public GUIMenuWindow {
public:
    static constexpr std::uint32_t FrameStyle = 1;
    // Slider positions moved by one arrow click.
    static constexpr std::uint32_t ArrowStep = 30;

    GUIOptionsWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                     ProfileManager* profileManager, GameData* resources, GUIMenuWindowManager* menuManager,
                     Brassmoth::GUIWindow* parent);
    ~GUIOptionsWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;

    const VolumeControls& GetVolumes() const { return volumes; }
    GUIControl* GetResolutionTextControl() const { return resolutionTextControl; }
    GUIControl* GetPreviousControl() const { return previousControl; }
    GUIControl* GetNextControl() const { return nextControl; }
    GUIControl* GetApplyControl() const { return applyControl; }
    GUIControl* GetDefaultsControl() const { return defaultsControl; }
    GUIControl* GetCancelControl() const { return cancelControl; }

private:
    VolumeControls volumes;
    GUIControl* resolutionTextControl;
    GUIControl* previousControl;
    GUIControl* nextControl;
    GUIControl* applyControl;
    GUIControl* cancelControl;
    GUIControl* defaultsControl;
};

}  // namespace Quillmoor
