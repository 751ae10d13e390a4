/*
 * Builds the confirmation and pause windows that open over a running level and turns their button
 * clicks into screen results. Each window derives from a framework screen base and from
 * GUIMenuWindow. Its Update runs both bases first. Then, while the frame is visible, it reads
 * clicks into result and prints its texts on every frame. ConfirmationButtons holds the OK and No
 * controls, the shared title and the three text lines used by all three confirmations. The leave
 * and restart windows share one template, which answers OK only after the frame has closed and the
 * menu manager's transition has finished.
 */
#include "game/screens/GUIGameLogicMenus.h"

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "game/GameData.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/MenuButton.h"

namespace Quillmoor {

using Brassmoth::Vector2;
using GameFramework::ScreenResult;

namespace {

// Menu texts: centred lines into the content window.
constexpr std::uint32_t LineAlignment = 1;
constexpr std::uint32_t LineFont = 2;

// Text goes to the content window of the menu window's frame, not to the frame itself.
Brassmoth::GUIWindow* ContentOf(const GUIMenuWindow& window) {
    return window.GetFrame()->GetContentWindow();
}

}  // namespace

// --- The confirmations' buttons and texts --------------------------------

ConfirmationButtons::ConfirmationButtons(Brassmoth::Engine* engine, GameData* resources, GUIMenuWindow& window,
                                         const char* lineKey)
    : window(window),
      lineKey(lineKey),
      okControl(CreateSmallWindowButton(engine, resources, 1, window)),
      noControl(CreateSmallWindowButton(engine, resources, 0, window)) {
    // Every confirmation gets the same title key, whatever its line stem.
    window.SetTitleByKey("GAME_LOGIC_EXIT_TITLE");
}

// Both controls come from CreateSmallWindowButton and are deleted here, so the class owns them;
// the header deletes copying so there is only one owner.
ConfirmationButtons::~ConfirmationButtons() {
    delete noControl;
    delete okControl;
}

// Prints the stem's lines with index i from 0 to 2, stepping down 23 units from 148, so y is 148,
// 125 and 102.
void ConfirmationButtons::PrintTexts() {
    for (std::int32_t i = 0; i < 3; ++i)
        ContentOf(window)->PrintTextByKey(LineAlignment, LineFont, Vector2(0, 148.0f - 23.0f * float(i)),
                                          window.GetColor(), lineKey, i);
    PrintButtonLabel(okControl, window.GetColor(), "GAME_LOGIC_EXIT_OK");
    PrintButtonLabel(noControl, window.GetColor(), "NO");
}

bool ConfirmationButtons::IsOkClicked() const { return IsClicked(okControl); }

bool ConfirmationButtons::IsNoClicked() const { return IsClicked(noControl); }

// --- Pause ----------------------------------------------------------------

GUIGameLogicPauseWindow::GUIGameLogicPauseWindow(Brassmoth::Engine* engine,
                                                 GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                                                 GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUIGameLogicPauseWindowBase(engine),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      resumeControl(CreateSmallWindowButton(engine, resources, 0, *this)) {
    SetTitleByKey("GAME_LOGIC_PAUSED_TITLE");
}

// The resume control is owned and freed here.
GUIGameLogicPauseWindow::~GUIGameLogicPauseWindow() { delete resumeControl; }

void GUIGameLogicPauseWindow::Show() {
    GUIGameLogicPauseWindowBase::Show();
    SetOpen(true);
    withBackground = 1;
}

void GUIGameLogicPauseWindow::Hide() {
    GUIGameLogicPauseWindowBase::Hide();
    SetOpen(false);
    zoomBack = 1;
}

// Both bases update on every frame; clicks are read and texts printed only while the frame window
// is visible.
void GUIGameLogicPauseWindow::Update() {
    GUIGameLogicPauseWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    // Resume only sets the result; the text and the label are still printed on that frame.
    if (IsClicked(resumeControl))
        result = GameFramework::ScreenResultResume;
    ContentOf(*this)->PrintTextByKey(LineAlignment, LineFont, Vector2(0, 110), color, "GAME_LOGIC_PAUSED_TEXT");
    PrintButtonLabel(resumeControl, color, "GAME_LOGIC_PAUSED_RESUME");
}

// --- Menu exit and restart ----------------------------------------------

template <typename Base>
GUIGameLogicLeaveWindow<Base>::GUIGameLogicLeaveWindow(Brassmoth::Engine* engine,
                                                       GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                                                       GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent,
                                                       ScreenResult answer)
    : Base(engine),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, ConfirmationButtons::FrameStyle, parent),
      buttons(engine, resources, *this),
      answer(answer) {}

// Show clears closing, so a window reopened after an OK waits for a new click.
template <typename Base>
void GUIGameLogicLeaveWindow<Base>::Show() {
    Base::Show();
    SetOpen(true);
    closing = false;
}

// Either branch leaves closing false, so the next Show or Update starts from an unanswered state.
template <typename Base>
void GUIGameLogicLeaveWindow<Base>::Hide() {
    Base::Hide();
    // Closing already plays the window's close; it is not asked twice.
    if (closing)
        closing = false;
    else
        SetOpen(false);
}

template <typename Base>
void GUIGameLogicLeaveWindow<Base>::Update() {
    Base::Update();
    GUIMenuWindow::Update();
    // Once OK has rolled the frame up, the answer waits for the menu manager's transition; while
    // closing is unset, a hidden frame answers nothing.
    if (!frameWindow->IsVisible()) {
        if (closing && menuManager->IsTransitionDone())
            this->result = answer;
        return;
    }
    // OK closes the window itself and lets the scene fade in, as game over's
    // Continue does: waiting for a close nobody asks for would never answer,
    // and the menus reached afterwards need the scenery shown.
    if (!closing && buttons.IsOkClicked()) {
        SetOpen(false);
        menuManager->ShowScene();
        closing = true;
    }
    // No is still read after OK while the frame stays visible, and it sets the level-menu result
    // at once.
    if (buttons.IsNoClicked())
        this->result = GameFramework::ScreenResultLevelMenu;
    buttons.PrintTexts();
}

// Explicit instantiations for both bases: the template's members are defined only in this file, so
// the two derived windows link against these.
template class GUIGameLogicLeaveWindow<GameFramework::GUIGameLogicMenuExitWindowBase>;
template class GUIGameLogicLeaveWindow<GameFramework::GUIGameLogicRestartWindowBase>;

// Menu exit answers with the main-menu result and uses the default leave lines.
GUIGameLogicMenuExitWindow::GUIGameLogicMenuExitWindow(Brassmoth::Engine* engine,
                                                       GameFramework::GameSoundPlayer* soundPlayer,
                                                       GameData* resources, GUIMenuWindowManager* menuManager,
                                                       Brassmoth::GUIWindow* parent)
    : GUIGameLogicLeaveWindow(engine, soundPlayer, resources, menuManager, parent,
                              GameFramework::ScreenResultMainMenu) {}

// Restart differs from menu exit only in answering with the start-level result.
GUIGameLogicRestartWindow::GUIGameLogicRestartWindow(Brassmoth::Engine* engine,
                                                     GameFramework::GameSoundPlayer* soundPlayer,
                                                     GameData* resources, GUIMenuWindowManager* menuManager,
                                                     Brassmoth::GUIWindow* parent)
    : GUIGameLogicLeaveWindow(engine, soundPlayer, resources, menuManager, parent,
                              GameFramework::ScreenResultStartLevel) {}

// --- Game exit ------------------------------------------------------------

GUIGameLogicGameExitWindow::GUIGameLogicGameExitWindow(Brassmoth::Engine* engine,
                                                       GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                                                       GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUIGameLogicGameExitWindowBase(engine),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, ConfirmationButtons::FrameStyle, parent),
      buttons(engine, resources, *this, ConfirmationButtons::QuitLines) {}

void GUIGameLogicGameExitWindow::Show() {
    GUIGameLogicGameExitWindowBase::Show();
    SetOpen(true);
    withBackground = 1;
}

void GUIGameLogicGameExitWindow::Hide() {
    GUIGameLogicGameExitWindowBase::Hide();
    SetOpen(false);
    zoomBack = 1;
}

void GUIGameLogicGameExitWindow::Update() {
    GUIGameLogicGameExitWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    // If OK and No register on the same frame, No's resume result is written last and wins.
    if (buttons.IsOkClicked())
        result = GameFramework::ScreenResultQuit;
    if (buttons.IsNoClicked())
        result = GameFramework::ScreenResultResume;
    // Texts are printed on every visible frame, after the results are read.
    buttons.PrintTexts();
}

}  // namespace Quillmoor
