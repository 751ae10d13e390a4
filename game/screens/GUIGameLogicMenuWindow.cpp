/*
 * Builds and runs the in-level menu window. The constructor makes the volume controls, the relax
 * check box and the Exit and Return buttons, and keeps their widgets. Show loads the base's
 * volumes, the fullscreen choice and the profile's relax mode into those controls. Each Update
 * syncs the fullscreen box and, while visible, applies the sliders, acts on clicks and prints the
 * labels. Exit answers the leave request, and Return answers resume with zoomBack set.
 */
#include "game/screens/GUIGameLogicMenuWindow.h"

#include "engine/Config.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "framework/GameSoundPlayer.h"
#include "game/GameData.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/MenuButton.h"

namespace Quillmoor {

using Brassmoth::Vector2;

namespace {

// Adds the control to the window and returns it, so each member is set in one expression. This
// class still deletes the controls in its destructor.
GUIControl* Made(GUIMenuWindow& window, GUIControl* control) {
    window.AddControl(control);
    return control;
}

}  // namespace

GUIGameLogicMenuWindow::GUIGameLogicMenuWindow(Brassmoth::Engine* engine,
                                               GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                                               GUIMenuWindowManager* menuManager, ProfileManager* profileManager,
                                               Brassmoth::GUIWindow* parent)
    : GUIGameLogicMenuWindowBase(engine, soundPlayer, profileManager),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      profileManager(profileManager),
      volumes(engine, resources, *this, resources->GetMenuModels().gameLogicMenu.sliderSound,
              resources->GetMenuModels().gameLogicMenu.sliderMusic,
              resources->GetMenuModels().gameLogicMenu.fullscreenCheckBox) {
    const MenuModels& models = resources->GetMenuModels();
    // The relax box as the fullscreen box: the check box model as its
    // content and hit area.
    const Brassmoth::Model* box = models.controls.checkBox;
    relaxBoxControl = Made(*this, new GUIControl(engine, resources, GUIControlKind::CheckBox,
                                                 models.gameLogicMenu.relaxCheckBox, box, box, nullptr, frameWindow));
    // Exit and Return take the big window's first and second button models, both drawn with the
    // big button model.
    exitControl = Made(*this, CreateMenuButton(engine, resources, models.bigWindow.buttons[0],
                                               models.controls.buttonBig, frameWindow));
    returnControl = Made(*this, CreateMenuButton(engine, resources, models.bigWindow.buttons[1],
                                                 models.controls.buttonBig, frameWindow));
    // The widgets are cached for Update, which checks each one for null before use.
    relaxBox = relaxBoxControl->GetCheckBox();
    exitButton = exitControl->GetButton();
    returnButton = returnControl->GetButton();
    SetTitleByKey("GAME_LOGIC_MENU_TITLE");
}

GUIGameLogicMenuWindow::~GUIGameLogicMenuWindow() {
    // The controls are deleted in the reverse order of their creation.
    delete returnControl;
    delete exitControl;
    delete relaxBoxControl;
}

void GUIGameLogicMenuWindow::Show() {
    GUIGameLogicMenuWindowBase::Show();
    SetOpen(true);
    withBackground = 1;
    // Each opening refreshes the controls from the values the base holds, so earlier changes show.
    volumes.SetVolumes(soundVolume, musicVolume);
    volumes.SetFullscreen(fullscreenChoice != 0);
    const auto* profile = static_cast<const Profile*>(profileManager->GetCurrentProfile());
    // Without a current profile, the box keeps whatever state it had.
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
    // The box is reset from the stored choice only while v_window_change_mode's command state is
    // 0. This runs before the visibility check, so it also happens while the frame is hidden.
    if (GUIGameLogicMenuWindowBase::config->GetCommandState("v_window_change_mode") == 0)
        volumes.SetFullscreen(fullscreenChoice != 0);
    if (!frameWindow->IsVisible())
        return;

    // Slider values reach the sound player on every visible frame, so volume changes are heard
    // live.
    volumes.ApplyVolumes(player);
    if (volumes.IsFullscreenClicked()) {
        // A click first records the new choice and then applies the mode change.
        SetFullscreenChoice(volumes.IsFullscreenChecked());
        ApplyFullscreen();
    }
    // The relax mode is saved into the profile on each click, not on Hide. Without a current
    // profile, the click is ignored.
    if (relaxBox != nullptr && relaxBox->clicked) {
        if (auto* profile = static_cast<Profile*>(profileManager->GetCurrentProfile())) {
            profile->relaxMode = relaxBox->checked ? 1 : 0;
            profile->Save();
        }
    }
    // Return is tested after Exit, so its answer wins if both report clicked in one frame.
    if (exitButton != nullptr && exitButton->clicked)
        result = GameFramework::ScreenResultAskLeaveLevel;
    if (returnButton != nullptr && returnButton->clicked) {
        result = GameFramework::ScreenResultResume;
        zoomBack = 1;
    }

    Brassmoth::GUIWindow* content = frame->GetContentWindow();
    // The labels are printed every visible frame in the current colour: music above sound, then
    // the two check box captions at x 88.
    content->PrintTextByKey(1, 2, Vector2(0, 234), color, "OPTIONS_MUSIC_VOLUME");
    content->PrintTextByKey(1, 2, Vector2(0, 172), color, "OPTIONS_SOUND_VOLUME");
    content->PrintTextByKey(0, 2, Vector2(88, 96), color, "OPTIONS_FULLSCREEN");
    content->PrintTextByKey(0, 2, Vector2(88, 60), color, "OPTIONS_RELAX_MODE");
    // Button captions are printed at the button's own origin.
    if (exitButton != nullptr)
        exitButton->PrintTextByKey(3, 1, Vector2(0, 0), color, "GAME_LOGIC_MENU_EXIT");
    if (returnButton != nullptr)
        returnButton->PrintTextByKey(3, 1, Vector2(0, 0), color, "GAME_LOGIC_MENU_RETURN");
}

}  // namespace Quillmoor
