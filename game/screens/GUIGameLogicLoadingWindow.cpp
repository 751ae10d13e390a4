/*
 * Level-loading screen. Each Update asks the menu manager for the LOADING message until the
 * message is visible. The load then runs on the following Update, after which the screen answers
 * done.
 */
#include "game/screens/GUIGameLogicLoadingWindow.h"

#include "framework/ScreenResult.h"
#include "game/screens/GUIMenuWindowManager.h"

namespace Quillmoor {

GUIGameLogicLoadingWindow::GUIGameLogicLoadingWindow(Brassmoth::Engine* engine,
                                                     GUIMenuWindowManager* menuWindowManager)
    : GUILoadingWindowBase(engine), menuWindowManager(menuWindowManager) {}

void GUIGameLogicLoadingWindow::Show(GameFramework::DataKeeper* keeperToLoad) {
    GUILoadingWindowBase::Show(keeperToLoad);
    // Clearing ready makes each Show wait for the caption again.
    active = true;
    ready = false;
}

void GUIGameLogicLoadingWindow::Hide() {
    GUILoadingWindowBase::Hide();
    // An inactive screen ignores Update, so a hidden screen never loads.
    active = false;
}

void GUIGameLogicLoadingWindow::Update() {
    GUILoadingWindowBase::Update();
    if (!active)
        return;
    // The load runs one Update after ready was set, so the caption has been drawn before the load
    // blocks.
    if (ready) {
        RunLoader();
        SetResult(GameFramework::ScreenResultDone);
        return;
    }
    // The message is requested every frame until it is visible. Without a manager, or while it is
    // not shown, the screen keeps waiting.
    if (menuWindowManager && menuWindowManager->shown) {
        menuWindowManager->ShowMessageByKey("LOADING");
        if (menuWindowManager->IsMessageVisible())
            ready = true;
    }
}

}  // namespace Quillmoor
