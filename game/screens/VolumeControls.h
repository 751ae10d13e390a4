#pragma once

// The sound and music volume sliders and the fullscreen check box that the
// options screen and the in-level menu share: made from the screen's own
// animated models over the resource set's horizontal scroll bar and check
// box, added to the menu window first, in that order. The sliders have 1001
// positions (position = volume x 1000); a volume follows its slider only
// past a difference of 0.001, and game sound 0, the looping volume sample,
// plays while the sound slider's thumb or one of its arrows is held.
//
// The controls are owned. Main thread only; nothing reports errors.

#include <cstdint>

namespace Brassmoth {
class Engine;
class GUICheckBox;
class GUIScroll;
class Model;
}  // namespace Brassmoth

namespace GameFramework {
class GameSoundPlayer;
}

namespace Quillmoor {

class GameData;
class GUIControl;
class GUIMenuWindow;

class VolumeControls {
public:
    static constexpr std::uint32_t SliderSteps = 1001;
    static constexpr float SliderScale = 1000.0f;
    // A volume follows a slider only past this difference.
    static constexpr float VolumeTolerance = 0.001f;
    // Game sound 0, looping while the sound slider is dragged.
    static constexpr std::uint32_t VolumeSliderSound = 0;

    VolumeControls(Brassmoth::Engine* engine, GameData* resources, GUIMenuWindow& window,
                   const Brassmoth::Model* soundSliderModel, const Brassmoth::Model* musicSliderModel,
                   const Brassmoth::Model* fullscreenBoxModel);
    ~VolumeControls();
    VolumeControls(const VolumeControls&) = delete;
    VolumeControls& operator=(const VolumeControls&) = delete;

    // Positions moved by one click on a slider's arrow.
    void SetArrowStep(std::uint32_t positions);
    // Each slider at its volume x 1000, truncated toward zero.
    void SetVolumes(float soundVolume, float musicVolume);
    void SetFullscreen(bool checked);
    // The sliders' volumes into the sound player, and the sample sound.
    void ApplyVolumes(GameFramework::GameSoundPlayer* player);

    bool IsFullscreenChecked() const;
    bool IsFullscreenClicked() const;
    GUIControl* GetSoundSliderControl() const { return soundSliderControl; }
    GUIControl* GetMusicSliderControl() const { return musicSliderControl; }
    GUIControl* GetFullscreenBoxControl() const { return fullscreenBoxControl; }

private:
    GUIControl* soundSliderControl;
    GUIControl* musicSliderControl;
    GUIControl* fullscreenBoxControl;
    Brassmoth::GUIScroll* soundSlider;
    Brassmoth::GUIScroll* musicSlider;
    Brassmoth::GUICheckBox* fullscreenBox;
};

}  // namespace Quillmoor
