/*
 * Builds the main menu on top of the shared menu-window animation. The constructor turns each row
 * of the button table into a control registered with the menu base, so the frame's opening, fading
 * and busy checks cover the buttons too. Show asks the frame to open and sets the welcome title.
 * Update runs both bases' updates, then, while the frame is visible, redraws the labels, gates the
 * buttons and maps a click to the screen's result.
 */
#include "game/screens/GUIMainMenuWindow.h"

#include "engine/Engine.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/GameData.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GameScreenParts.h"
#include "game/screens/MenuButton.h"

namespace Quillmoor {

using Brassmoth::Vector2;
using Brassmoth::Vector4;

namespace {

struct MainMenuButton {
    std::uint32_t model;  // main_menu button_<n>
    std::uint32_t layer;
    const char* key;
};

// Rows follow the Button enum order: model indexes the main menu's button models and layer is the
// button's draw layer.
const MainMenuButton MainMenuButtons[GUIMainMenuWindow::ButtonCount] = {
    {6, 1, "MAIN_MENU_START"},          {5, 2, "MAIN_MENU_HIGH_SCORES"}, {4, 3, "MAIN_MENU_OPTIONS"},
    {3, 4, "MAIN_MENU_CHANGE_PROFILE"}, {2, 5, "MAIN_MENU_SHOW_PLACE"},  {0, 7, "MAIN_MENU_EXIT"},
};

const Vector4 LabelWhite(1, 1, 1, 1);

}  // namespace

GUIMainMenuWindow::GUIMainMenuWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                     GameData* resources, ProfileManager* profileManager,
                                     GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent), profileManager(profileManager) {
    const MenuModels& models = resources->GetMenuModels();
    for (std::uint32_t i = 0; i < ButtonCount; ++i) {
        GUIControl* control = CreateMenuButton(engine, resources, models.mainMenu.buttons[MainMenuButtons[i].model],
                                               models.controls.buttonMainMenu, frameWindow);
        control->SetAnimationSpeed(ButtonAnimationSpeed);
        // Registering the control puts it in the base's list, so show, hide, colour and the busy
        // check all include it.
        AddControl(control);
        buttonControls[i] = control;
        buttons[i] = control->GetButton();
        if (buttons[i] != nullptr)
            buttons[i]->SetLayer(MainMenuButtons[i].layer);
    }
    textWindow = gui->CreateWindowFromModel(3, Vector2(396, 7), Vector2(0, 0), nullptr, frameWindow);
    textWindow->SetLayer(TextLayer);
    textWindow->AddFlags(1);
}

GUIMainMenuWindow::~GUIMainMenuWindow() {
    for (GUIControl* control : buttonControls)
        delete control;
    gui->DestroyWindow(textWindow);
}

void GUIMainMenuWindow::Show() {
    GUIMainMenuWindowBase::Show();
    SetOpen(true);
    const GameFramework::ProfileBase* profile = profileManager->GetCurrentProfile();
    // With no current profile the name part is empty, giving the welcome text, a space and "!".
    SetTitle(texts->GetText("MAIN_MENU_WELCOME") + u" " + (profile ? profile->GetDisplayName() : u"") + u"!");
}

void GUIMainMenuWindow::Hide() {
    GUIMainMenuWindowBase::Hide();
    SetOpen(false);
}

void GUIMainMenuWindow::Update() {
    GUIMainMenuWindowBase::Update();
    // The screen base updates first, then the menu animation; labels are drawn only while the
    // frame window is visible.
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;

    // A run of 39 spaces overwrites the text line each frame before the labels are drawn.
    textWindow->PrintText(1, 0, Vector2(0, 0), LabelWhite, std::u16string(39, u' '));
    // Buttons stay disabled until the window has opened and while any control, the frame included,
    // is still animating.
    const bool enabled = IsOpen() && !AnyControlBusy();
    for (std::uint32_t i = 0; i < ButtonCount; ++i) {
        Brassmoth::GUIButton* button = buttons[i];
        const std::uint32_t font = button->state == Brassmoth::GUIButtonState::Hovered   ? HoveredLabelFont
                                   : button->state == Brassmoth::GUIButtonState::Pressed ? PressedLabelFont
                                                                                          : LabelFont;
        button->PrintTextByKey(3, font, Vector2(0, 0), LabelWhite, MainMenuButtons[i].key);
        button->SetEnabled(enabled);
    }

    // The checks run in a fixed order and each one assigns result, so if several clicks land in
    // one frame the last matching check wins, e.g. ShowPlace over Exit.
    if (buttons[ChangeProfile]->clicked)
        result = GameFramework::ScreenResultProfiles;
    if (buttons[Start]->clicked) {
        const auto* profile = static_cast<const Profile*>(profileManager->GetCurrentProfile());
        // The profile is cast to the game's Profile to read introductionPending; a nonzero value
        // sends Start to the introduction instead of play.
        result = profile != nullptr && profile->introductionPending != 0 ? ScreenResultGameIntroduction
                                                                         : GameFramework::ScreenResultPlay;
    }
    if (buttons[HighScores]->clicked)
        result = GameFramework::ScreenResultHighScores;
    if (buttons[Options]->clicked)
        result = GameFramework::ScreenResultOptions;
    if (buttons[Exit]->clicked)
        result = GameFramework::ScreenResultAskExit;
    if (buttons[ShowPlace]->clicked)
        result = ScreenResultGameUpgrade;
}

}  // namespace Quillmoor
