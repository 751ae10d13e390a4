/*
 * Drives the upgrade prompt one frame at a time. Open arms the window, and Update waits until the
 * menu manager reports something shown before it shows the prompt. While the prompt shows, Update
 * runs a clock and fades the prompt in. A key press after InputDelay starts the scene transition
 * and leaves an answer pending, which becomes the result only when that transition is done. Close
 * hides the prompt and disarms the window.
 */
#include "game/screens/GUIUpgradeWindow.h"

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/board/Character.h"
#include "game/screens/GUIMenuWindowManager.h"

#include <algorithm>

namespace Quillmoor {

using Brassmoth::Vector2;
namespace Flag = Brassmoth::GUIWindowFlag;

GUIUpgradeWindow::GUIUpgradeWindow(Brassmoth::Engine* engine, Character* character,
                                   GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : engine(engine),
      timers(engine->GetTimerManager()),
      controls(engine->GetControls()),
      gui(engine->GetGUIManager()),
      character(character),
      menuManager(menuManager) {
    // Flags 0 leave the prompt hidden; Update adds Shown once the menus are up.
    promptWindow = gui->CreateWindowFromModel(0, Vector2(0, 0), Vector2(800, 0), nullptr, parent);
}

GUIUpgradeWindow::~GUIUpgradeWindow() { gui->DestroyWindow(promptWindow); }

void GUIUpgradeWindow::Open(std::uint32_t openMode) {
    // Every field is reset, so a reopened window starts its delays again and drops any unanswered
    // press.
    opening = true;
    clock = 0.0f;
    result = GameFramework::ScreenResultNone;
    mode = openMode;
    answerPending = 0;
}

void GUIUpgradeWindow::Close() {
    promptWindow->RemoveFlags(Flag::Shown);
    opening = false;
    clock = 0.0f;
    answerPending = 0;
}

bool GUIUpgradeWindow::PromptShown() const {
    return (promptWindow->GetFlags() & Flag::Shown) != 0;
}

void GUIUpgradeWindow::Update() {
    // Cleared first so that a result lasts exactly one frame.
    result = GameFramework::ScreenResultNone;
    if (!PromptShown()) {
        // In mode FromMainMenu the menus are shown as well; for any other mode, only the prompt.
        if (opening && menuManager->shown != 0) {
            if (mode == FromMainMenu)
                menuManager->ShowMenus();
            promptWindow->AddFlags(Flag::Shown);
        }
    } else {
        // The clock stands still while a guide figure is shown, which also holds back the fade-in
        // and the input delay.
        if (character == nullptr || !character->IsShown())
            clock += timers->GetDelta();
        if (opening) {
            if (menuManager->IsTransitionDone())
                menuManager->ClearMessage();
            // For example, a clock of 3.0 s gives alpha 0.5, and alpha reaches 1 at 3.5 s.
            promptAlpha = std::clamp(clock - PromptDelay, 0.0f, 1.0f);
            if (controls->IsAnyKeyPressed() && clock >= InputDelay) {
                menuManager->ShowScene();
                opening = false;
                answerPending = 1;
            }
        } else {
            promptAlpha = std::clamp(1.0f - FadeOutRate * clock, 0.0f, 1.0f);
        }
        promptWindow->PrintTextByKey(1, 1, Vector2(0, 12), Brassmoth::Vector4(1, 1, 1, promptAlpha),
                                     "HIT_MOUSE_BUTTON_TO_CONTINUE");
    }
    // The answer is given once, as soon as the background has finished the
    // transition the player started, whether or not the prompt still shows.
    if (answerPending != 0 && menuManager->IsTransitionDone()) {
        // Mode 2 answers MainMenu and any other mode answers StageComplete; clearing the flag
        // stops a second answer.
        result = mode == FromMainMenu ? GameFramework::ScreenResultMainMenu : GameFramework::ScreenResultStageComplete;
        answerPending = 0;
    }
}

}  // namespace Quillmoor
