#include "game/screens/GUIGameLogicMenuWindow.h"

#include "engine/Config.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUIWindow.h"
#include "framework/GameSoundPlayer.h"
#include "game/GameData.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/MenuButton.h"

#include <cmath>

namespace Quillmoor {

using Brassmoth::Vector2;

namespace {

constexpr float SliderScale = 1000.0f;

GUIControl* Made(GUIMenuWindow& window, GUIControl* control) {
    window.AddControl(control);
    return control;
}

std::uint32_t SliderPosition(float volume) {
    return static_cast<std::uint32_t>(std::trunc(volume * SliderScale));
}

}  // namespace

GUIGameLogicMenuWindow::GUIGameLogicMenuWindow(Brassmoth::Engine* engine,
                                               GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                                               GUIMenuWindowManager* menuManager, ProfileManager* profileManager,
                                               Brassmoth::GUIWindow* parent)
    : GUIGameLogicMenuWindowBase(engine, soundPlayer, profileManager),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      profileManager(profileManager) {
    const MenuModels& models = resources->GetMenuModels();
    const GameLogicMenuModels& own = models.gameLogicMenu;
    auto control = [&](std::uint32_t kind, const Brassmoth::Model* animated, const Brassmoth::Model* content,
                       const Brassmoth::Model* hitArea) {
        return Made(*this, new GUIControl(engine, resources, kind, animated, content, hitArea, nullptr, frameWindow));
    };
    // As in the options screen: the track as the sliders' content, the check
    // box model as the boxes' content and hit area.
    const Brassmoth::Model* track = models.controls.scrollH.track;
    const Brassmoth::Model* box = models.controls.checkBox;
    soundSliderControl = control(GUIControlKind::ScrollHorizontal, own.sliderSound, track, nullptr);
    musicSliderControl = control(GUIControlKind::ScrollHorizontal, own.sliderMusic, track, nullptr);
    fullscreenBoxControl = control(GUIControlKind::CheckBox, own.fullscreenCheckBox, box, box);
    relaxBoxControl = control(GUIControlKind::CheckBox, own.relaxCheckBox, box, box);
    exitControl = Made(*this, CreateMenuButton(engine, resources, models.bigWindow.buttons[0],
                                               models.controls.buttonBig, frameWindow));
    returnControl = Made(*this, CreateMenuButton(engine, resources, models.bigWindow.buttons[1],
                                                 models.controls.buttonBig, frameWindow));
    soundSlider = soundSliderControl->GetScroll();
    musicSlider = musicSliderControl->GetScroll();
    fullscreenBox = fullscreenBoxControl->GetCheckBox();
    relaxBox = relaxBoxControl->GetCheckBox();
    exitButton = exitControl->GetButton();
    returnButton = returnControl->GetButton();
    for (Brassmoth::GUIScroll* slider : {soundSlider, musicSlider})
        if (slider != nullptr)
            slider->SetStepCount(SliderSteps);
    SetTitleByKey("GAME_LOGIC_MENU_TITLE");
}

GUIGameLogicMenuWindow::~GUIGameLogicMenuWindow() {
    delete returnControl;
    delete exitControl;
    delete relaxBoxControl;
    delete fullscreenBoxControl;
    delete musicSliderControl;
    delete soundSliderControl;
}

void GUIGameLogicMenuWindow::Show() {
    GUIGameLogicMenuWindowBase::Show();
    SetOpen(true);
    withBackground = 1;
    if (soundSlider != nullptr)
        soundSlider->SetPosition(SliderPosition(soundVolume));
    if (musicSlider != nullptr)
        musicSlider->SetPosition(SliderPosition(musicVolume));
    if (fullscreenBox != nullptr)
        fullscreenBox->checked = fullscreenChoice != 0;
    const auto* profile = static_cast<const Profile*>(profileManager->GetCurrentProfile());
    if (relaxBox != nullptr && profile != nullptr)
        relaxBox->checked = profile->relaxMode != 0;
}

void GUIGameLogicMenuWindow::Hide() {
    GUIGameLogicMenuWindowBase::Hide();
    SetOpen(false);
}

void GUIGameLogicMenuWindow::Update() {
    GUIGameLogicMenuWindowBase::Update();
    GUIMenuWindow::Update();
    GameFramework::GameSoundPlayer* player = GUIMenuWindow::soundPlayer;
    if (GUIGameLogicMenuWindowBase::config->GetCommandState("v_window_change_mode") == 0 && fullscreenBox != nullptr)
        fullscreenBox->checked = fullscreenChoice != 0;
    if (!frameWindow->IsVisible())
        return;

    if (soundSlider != nullptr) {
        const float sound = float(soundSlider->GetPosition()) / SliderScale;
        if (std::fabs(sound - player->GetSoundVolume()) > VolumeTolerance)
            player->SetSoundVolume(sound);
        const bool playing = player->GetSoundState(VolumeSliderSound) == 0;
        if (soundSlider->IsDragging() && !playing)
            player->PlaySound(VolumeSliderSound);
        else if (!soundSlider->IsDragging() && playing)
            player->StopSound(VolumeSliderSound);
    }
    if (musicSlider != nullptr) {
        const float music = float(musicSlider->GetPosition()) / SliderScale;
        if (std::fabs(music - player->GetMusicVolume()) > VolumeTolerance)
            player->SetMusicVolume(music);
    }
    if (fullscreenBox != nullptr && fullscreenBox->clicked) {
        SetFullscreenChoice(fullscreenBox->checked);
        ApplyFullscreen();
    }
    if (relaxBox != nullptr && relaxBox->clicked) {
        if (auto* profile = static_cast<Profile*>(profileManager->GetCurrentProfile())) {
            profile->relaxMode = relaxBox->checked ? 1 : 0;
            profile->Save();
        }
    }
    if (exitButton != nullptr && exitButton->clicked)
        result = GameFramework::ScreenResultAskLeaveLevel;
    if (returnButton != nullptr && returnButton->clicked) {
        result = GameFramework::ScreenResultResume;
        zoomBack = 1;
    }

    Brassmoth::GUIWindow* content = frame->GetContentWindow();
    content->PrintTextByKey(1, 2, Vector2(0, 234), color, "OPTIONS_MUSIC_VOLUME");
    content->PrintTextByKey(1, 2, Vector2(0, 172), color, "OPTIONS_SOUND_VOLUME");
    content->PrintTextByKey(0, 2, Vector2(88, 96), color, "OPTIONS_FULLSCREEN");
    content->PrintTextByKey(0, 2, Vector2(88, 60), color, "OPTIONS_RELAX_MODE");
    if (exitButton != nullptr)
        exitButton->PrintTextByKey(3, 1, Vector2(0, 0), color, "GAME_LOGIC_MENU_EXIT");
    if (returnButton != nullptr)
        returnButton->PrintTextByKey(3, 1, Vector2(0, 0), color, "GAME_LOGIC_MENU_RETURN");
}

}  // namespace Quillmoor
