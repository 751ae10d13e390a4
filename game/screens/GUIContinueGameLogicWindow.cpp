/*
 * Shows a big menu window that asks whether to continue the saved game, start a new one or cancel.
 * The constructor builds one menu button per row of the Buttons table, plus two empty text windows
 * in the frame: captions at x 294 and values at x 505. Show opens the window and takes a copy of
 * the current profile's score. Update runs every frame while the frame is visible. It turns clicks
 * into the screen result and draws all the text again: three explanation lines, the level and
 * score captions with their values, and the button labels.
 */
#include "game/screens/GUIContinueGameLogicWindow.h"

#include "engine/StringUtils.h"
#include "engine/gui/GUIFontLayout.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "framework/ProfileBase.h"
#include "game/GameData.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/MenuButton.h"

namespace Quillmoor {

using Brassmoth::Vector2;

namespace {

// One row per Button enum value, in enum order; model indexes the big window's button models.
struct ButtonSpec {
    std::uint32_t model;  // big_window button_<n>
    const char* key;
    GameFramework::ScreenResult answer;
};

// Row i belongs to Button i, both in the click loop and in the label loop, so reordering rows
// changes which button returns which result.
const ButtonSpec Buttons[GUIContinueGameLogicWindow::ButtonCount] = {
    {2, "CONTINUE_GAME_LOGIC_CONTINUE_GAME", GameFramework::ScreenResultContinueGame},
    {1, "CONTINUE_GAME_LOGIC_NEW_GAME", GameFramework::ScreenResultStartLevel},
    {0, "CANCEL", GameFramework::ScreenResultMainMenu},
};

constexpr std::uint32_t TextFont = 2;
constexpr std::uint32_t ValueFont = 4;
constexpr float LevelHeight = 276.0f;
constexpr float ScoreHeight = 253.0f;

}  // namespace

GUIContinueGameLogicWindow::GUIContinueGameLogicWindow(Brassmoth::Engine* engine,
                                                       GameFramework::GameSoundPlayer* soundPlayer,
                                                       GameData* resources, ProfileManager* profileManager,
                                                       GUIMenuWindowManager* menuManager,
                                                       Brassmoth::GUIWindow* parent)
    : GUIContinueGameLogicWindowBase(engine),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      profileManager(profileManager) {
    const MenuModels& models = resources->GetMenuModels();
    for (std::uint32_t i = 0; i < ButtonCount; ++i) {
        // All buttons share the big button control model and differ only by the model picked from
        // the table.
        buttonControls[i] = CreateMenuButton(engine, resources, models.bigWindow.buttons[Buttons[i].model],
                                             models.controls.buttonBig, frameWindow);
        AddControl(buttonControls[i]);
    }
    SetTitleByKey("CONTINUE_GAME_LOGIC_TITLE");
    captionsWindow = gui->CreateWindowFromModel(1, Vector2(294, 0), Vector2(0, 0), nullptr, frameWindow);
    valuesWindow = gui->CreateWindowFromModel(1, Vector2(505, 0), Vector2(0, 0), nullptr, frameWindow);
}

GUIContinueGameLogicWindow::~GUIContinueGameLogicWindow() {
    for (GUIControl* control : buttonControls)
        delete control;
    // The button controls are deleted above; the two text windows created in the constructor are
    // released here.
    gui->DestroyWindow(valuesWindow);
    gui->DestroyWindow(captionsWindow);
}

void GUIContinueGameLogicWindow::Show() {
    GUIContinueGameLogicWindowBase::Show();
    SetOpen(true);
    const GameFramework::ProfileBase* profile = profileManager->GetCurrentProfile();
    // The score is read only here; without a current profile it is 0.
    score = profile != nullptr ? profile->score : 0;
}

void GUIContinueGameLogicWindow::Hide() {
    GUIContinueGameLogicWindowBase::Hide();
    SetOpen(false);
}

void GUIContinueGameLogicWindow::Update() {
    GUIContinueGameLogicWindowBase::Update();
    GUIMenuWindow::Update();
    // The base classes always update; a hidden frame skips the click handling and the drawing.
    if (!frameWindow->IsVisible())
        return;

    // Clicks are checked in table order and each one overwrites result, so if several register in
    // the same frame the later row wins.
    for (std::uint32_t i = 0; i < ButtonCount; ++i)
        if (IsClicked(buttonControls[i]))
            result = Buttons[i].answer;

    // The three explanation lines sit at y 238, 215 and 192; the key prefix is passed together
    // with the index i.
    for (std::int32_t i = 0; i < 3; ++i)
        frameWindow->PrintTextByKey(Brassmoth::GUIAlign::CenterX, TextFont, Vector2(0, 238.0f - 23.0f * float(i)),
                                    color, "CONTINUE_GAME_LOGIC_TEXT_", i);
    captionsWindow->PrintText(Brassmoth::GUIAlign::Left, TextFont, Vector2(0, LevelHeight), color,
                              texts->GetText("CONTINUE_GAME_LOGIC_LEVEL") + u":");
    captionsWindow->PrintText(Brassmoth::GUIAlign::Left, TextFont, Vector2(0, ScoreHeight), color,
                              texts->GetText("CONTINUE_GAME_LOGIC_SCORE") + u":");
    const GameFramework::ProfileBase* profile = profileManager->GetCurrentProfile();
    // Stage and level are stored from zero and shown from one, so stage 0, level 4 prints "1-5";
    // with no profile the level value is left out.
    if (profile != nullptr)
        valuesWindow->PrintText(Brassmoth::GUIAlign::Right, ValueFont, Vector2(0, LevelHeight), color,
                                Brassmoth::UnsignedToTextW(profile->currentStage + 1) + u"-" +
                                    Brassmoth::UnsignedToTextW(profile->currentLevel + 1));
    // The score comes from the copy taken at Show, so it stays the same while the window is open.
    valuesWindow->PrintText(Brassmoth::GUIAlign::Right, ValueFont, Vector2(0, ScoreHeight), color,
                            Brassmoth::UnsignedToTextW(score));
    for (std::uint32_t i = 0; i < ButtonCount; ++i)
        PrintButtonLabel(buttonControls[i], color, Buttons[i].key);
}

}  // namespace Quillmoor
