/*
 * The constructor builds the three GUIControls and keeps two sets of pointers: the controls, which
 * the destructor deletes, and the scroll and check-box objects they expose. Every member tests
 * those objects for null and skips any that is missing. SetVolumes and SetFullscreen push settings
 * into the widgets. ApplyVolumes and the two queries read them back, typically once per frame.
 */
#include "game/screens/VolumeControls.h"

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUISlider.h"
#include "framework/GameSoundPlayer.h"
#include "game/GameData.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindow.h"

#include <cmath>

namespace Quillmoor {

namespace {

std::uint32_t SliderPosition(float volume) {
    // Truncation maps a volume of 0.4567 to 456.7 and then to 456, and a volume of 1.0 maps to
    // 1000, the last position.
    return static_cast<std::uint32_t>(std::trunc(volume * VolumeControls::SliderScale));
}

}  // namespace

VolumeControls::VolumeControls(Brassmoth::Engine* engine, GameData* resources, GUIMenuWindow& window,
                               const Brassmoth::Model* soundSliderModel, const Brassmoth::Model* musicSliderModel,
                               const Brassmoth::Model* fullscreenBoxModel) {
    const ControlsModels& parts = resources->GetMenuModels().controls;
    // Each control is added to the window as soon as it is made, so the window lists them in the
    // order sound, music, box.
    auto control = [&](std::uint32_t kind, const Brassmoth::Model* animated, const Brassmoth::Model* content,
                       const Brassmoth::Model* hitArea) {
        auto* made = new GUIControl(engine, resources, kind, animated, content, hitArea, nullptr,
                                    window.GetFrameWindow());
        window.AddControl(made);
        return made;
    };
    // The track as the sliders' content, the check box model as the box's
    // content and hit area.
    soundSliderControl = control(GUIControlKind::ScrollHorizontal, soundSliderModel, parts.scrollH.track, nullptr);
    musicSliderControl = control(GUIControlKind::ScrollHorizontal, musicSliderModel, parts.scrollH.track, nullptr);
    fullscreenBoxControl = control(GUIControlKind::CheckBox, fullscreenBoxModel, parts.checkBox, parts.checkBox);
    soundSlider = soundSliderControl->GetScroll();
    musicSlider = musicSliderControl->GetScroll();
    fullscreenBox = fullscreenBoxControl->GetCheckBox();
    // With 1001 steps the positions run from 0 to 1000, one for each thousandth of volume.
    for (Brassmoth::GUIScroll* slider : {soundSlider, musicSlider})
        if (slider != nullptr)
            slider->SetStepCount(SliderSteps);
}

VolumeControls::~VolumeControls() {
    // The controls are deleted in the reverse of the order they were made.
    delete fullscreenBoxControl;
    delete musicSliderControl;
    delete soundSliderControl;
}

void VolumeControls::SetArrowStep(std::uint32_t positions) {
    for (Brassmoth::GUIScroll* slider : {soundSlider, musicSlider})
        if (slider != nullptr)
            slider->step = positions;
}

void VolumeControls::SetVolumes(float soundVolume, float musicVolume) {
    if (soundSlider != nullptr)
        soundSlider->SetPosition(SliderPosition(soundVolume));
    if (musicSlider != nullptr)
        musicSlider->SetPosition(SliderPosition(musicVolume));
}

void VolumeControls::SetFullscreen(bool checked) {
    if (fullscreenBox != nullptr)
        fullscreenBox->checked = checked;
}

void VolumeControls::ApplyVolumes(GameFramework::GameSoundPlayer* player) {
    if (soundSlider != nullptr) {
        const float sound = float(soundSlider->GetPosition()) / SliderScale;
        // The tolerance stops a slider at 456 from rewriting a volume of 0.4567 every frame,
        // because their difference of 0.0007 is below 0.001.
        if (std::fabs(sound - player->GetSoundVolume()) > VolumeTolerance)
            player->SetSoundVolume(sound);
    }
    if (musicSlider != nullptr) {
        const float music = float(musicSlider->GetPosition()) / SliderScale;
        if (std::fabs(music - player->GetMusicVolume()) > VolumeTolerance)
            player->SetMusicVolume(music);
    }
    if (soundSlider != nullptr) {
        // A sound state of 0 counts as playing here. The sample starts when dragging begins and
        // stops when it ends, so PlaySound is not called again on every frame of a drag.
        const bool playing = player->GetSoundState(VolumeSliderSound) == 0;
        if (soundSlider->IsDragging() && !playing)
            player->PlaySound(VolumeSliderSound);
        else if (!soundSlider->IsDragging() && playing)
            player->StopSound(VolumeSliderSound);
    }
}

bool VolumeControls::IsFullscreenChecked() const { return fullscreenBox != nullptr && fullscreenBox->checked; }

bool VolumeControls::IsFullscreenClicked() const { return fullscreenBox != nullptr && fullscreenBox->clicked; }

}  // namespace Quillmoor
