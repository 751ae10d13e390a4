/*
 * Builds and runs the game-over and game-complete menu windows. Each joins a framework end-screen
 * base with a GUIMenuWindow that holds one Continue button. Each Update first runs both bases'
 * updates. Then, while the frame window is visible, it checks Continue, prints the window's text
 * and prints the Continue label last. Game over answers done only after Continue has closed the
 * window and the menu manager's transition has finished. Game complete answers done when the paged
 * text's Turn returns true, or on the first Update after a Show that was skipped because the text
 * is off.
 */
#include "game/screens/GUIEndWindows.h"

#include "engine/TimerManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/GameData.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/MenuButton.h"


namespace Quillmoor {

using Brassmoth::Vector2;

namespace {

// The small and big windows pass their own first button model. Each window keeps the returned
// control and deletes it in its destructor.
GUIControl* ContinueButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                           GUIMenuWindow& window) {
    return AddMenuButton(engine, resources, animated, window);
}

// Draws the CONTINUE text key on the button in the colour the caller holds this frame.
void PrintContinue(GUIControl* control, const Brassmoth::Vector4& color) {
    PrintButtonLabel(control, color, "CONTINUE");
}

}  // namespace

// --- Game over --------------------------------------------------------------

GUIGameOverWindow::GUIGameOverWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                     GameData* resources, GUIMenuWindowManager* menuManager,
                                     Brassmoth::GUIWindow* parent)
    : GUIGameOverWindowBase(engine),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      continueControl(ContinueButton(engine, resources, resources->GetMenuModels().smallWindow.buttons[0], *this)) {
    SetTitleByKey("GAME_OVER_TITLE");
}

GUIGameOverWindow::~GUIGameOverWindow() { delete continueControl; }

void GUIGameOverWindow::Show() {
    GUIGameOverWindowBase::Show();
    // withBackground keeps the menu backdrop on. Clearing closing lets a window reopened after an
    // earlier Continue take a click again.
    SetOpen(true);
    withBackground = 1;
    closing = false;
}

void GUIGameOverWindow::Hide() {
    GUIGameOverWindowBase::Hide();
    closing = false;
}

void GUIGameOverWindow::Update() {
    GUIGameOverWindowBase::Update();
    GUIMenuWindow::Update();
    // Once the frame is hidden, only a closing window can answer, and only after the menu manager
    // reports its transition done. A window hidden without Continue never answers here.
    if (!frameWindow->IsVisible()) {
        if (closing && menuManager->IsTransitionDone())
            result = GameFramework::ScreenResultDone;
        return;
    }
    // The closing flag stops a second click during the roll-up, so the window is closed and the
    // scene shown only once.
    if (!closing && IsClicked(continueControl)) {
        SetOpen(false);
        menuManager->ShowScene();
        closing = true;
    }
    // Two lines from the key prefix with index 0 and 1, at y 134 and at 111 (134 - 23).
    for (std::int32_t i = 0; i < 2; ++i)
        frame->GetContentWindow()->PrintTextByKey(1, 2, Vector2(0, 134.0f - 23.0f * float(i)), color,
                                                  "GAME_OVER_TEXT_", i);
    PrintContinue(continueControl, color);
}

// --- Game complete -----------------------------------------------------------

GUIGameCompleteWindow::GUIGameCompleteWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                             GameData* resources, GUIMenuWindowManager* menuManager,
                                             Brassmoth::GUIWindow* parent)
    : GUIGameCompleteWindowBase(engine),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      continueControl(ContinueButton(engine, resources, resources->GetMenuModels().bigWindow.buttons[0], *this)) {
    SetTitleByKey("GAME_COMPLETE_TITLE");
}

GUIGameCompleteWindow::~GUIGameCompleteWindow() { delete continueControl; }

void GUIGameCompleteWindow::Show() {
    // With the text turned off the window never opens. skipPending makes the next Update answer
    // done at once.
    if (!showText) {
        skipPending = true;
        return;
    }
    GUIGameCompleteWindowBase::Show();
    SetOpen(true);
    // Each Show starts the pages from the line count read under GAME_COMPLETE_TEXT_SIZE.
    text.Start(ReadLineCount(texts, "GAME_COMPLETE_TEXT_SIZE"));
}

void GUIGameCompleteWindow::Hide() {
    // A window skipped by the text flag has nothing to close unless its frame is still visible.
    if (!showText && !frameWindow->IsVisible())
        return;
    GUIGameCompleteWindowBase::Hide();
    SetOpen(false);
}

void GUIGameCompleteWindow::Update() {
    // The pending skip is used once, so the answer is not set again on later frames.
    if (!showText && skipPending) {
        result = GameFramework::ScreenResultDone;
        skipPending = false;
        return;
    }
    GUIGameCompleteWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    // Each Continue click turns the page, and the screen answers done when Turn returns true, as
    // it does on the last page.
    if (IsClicked(continueControl) && text.Turn())
        result = GameFramework::ScreenResultDone;
    // The fade advances by this frame's timer delta before printing, so the page is drawn with the
    // current alpha.
    text.Fade(GUIMenuWindow::timers->GetDelta());
    text.Print(frame->GetContentWindow(), color);
    PrintContinue(continueControl, color);
}

}  // namespace Quillmoor
