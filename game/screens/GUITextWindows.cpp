/*
 * Implements four simple menu windows: exit confirmation, help, introduction and relax mode. Each
 * window builds its buttons in the constructor, opens or closes its menu frame in Show and Hide,
 * and in Update calls GUIMenuWindow::Update, returns while the frame is hidden, turns clicks into
 * a screen result and prints its text and button labels every frame. The introduction and relax
 * windows reset result to None at the start of each Update, so their answers last one frame. The
 * other two windows leave that reset to their base classes.
 */
#include "game/screens/GUITextWindows.h"

#include "engine/TimerManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/GameData.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/MenuButton.h"

namespace Quillmoor {

using Brassmoth::Vector2;

namespace {

// Lines are centred across the frame in the body font, as on every menu
// screen; the help's headings take the rows font.
constexpr std::uint32_t TextLineAlignment = 1;
// Font index used for ordinary text lines; headings use HeadingFont.
constexpr std::uint32_t TextLineFont = 2;
constexpr std::uint32_t HeadingFont = 3;

// Wraps AddMenuButton so that the constructors' member initialisers can create each button in one
// expression.
GUIControl* Button(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                   GUIMenuWindow& window) {
    return AddMenuButton(engine, resources, animated, window);
}

const MenuModels& Models(const GameData* resources) { return resources->GetMenuModels(); }

}  // namespace

// --- Exit ------------------------------------------------------------------

GUIExitWindow::GUIExitWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                             GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUIExitWindowBase(engine),
      GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      noControl(Button(engine, resources, Models(resources).smallWindow.buttons[0], *this)),
      yesControl(Button(engine, resources, Models(resources).smallWindow.buttons[1], *this)) {
    SetTitleByKey("EXIT_TITLE");
}

GUIExitWindow::~GUIExitWindow() {
    delete yesControl;
    delete noControl;
}

void GUIExitWindow::Show(std::uint32_t from) {
    GUIExitWindowBase::Show(from);
    SetOpen(true);
}

void GUIExitWindow::Hide() {
    GUIExitWindowBase::Hide();
    SetOpen(false);
}

void GUIExitWindow::Update() {
    GUIExitWindowBase::Update();
    GUIMenuWindow::Update();
    // The quit waits for the frame to close and hand the turn back, also
    // while the frame is hidden.
    if (quitPending && menuManager->turn != 0)
        result = GameFramework::ScreenResultQuit;
    if (!frameWindow->IsVisible())
        return;
    // Yes closes the frame and only marks the quit as pending; result is set once the menu
    // manager's turn is no longer 0.
    if (IsClicked(yesControl)) {
        quitPending = true;
        Hide();
    }
    // No returns to whichever screen opened the exit window. Any other origin leaves result
    // unchanged.
    if (IsClicked(noControl)) {
        switch (origin) {
        case GameFramework::ExitFromWelcome:
            result = GameFramework::ScreenResultWelcome;
            break;
        case GameFramework::ExitFromMainMenu:
            result = GameFramework::ScreenResultMainMenu;
            break;
        case GameFramework::ExitFromNewProfile:
            result = GameFramework::ScreenResultNewProfile;
            break;
        default:
            break;
        }
    }
    // Two lines, at heights 147 and 124.
    for (std::int32_t i = 0; i < 2; ++i)
        frame->GetContentWindow()->PrintTextByKey(TextLineAlignment, TextLineFont,
                                                  Vector2(0, 147.0f - 23.0f * float(i)), color, "EXIT_TEXT_", i);
    PrintButtonLabel(noControl, color, "NO");
    PrintButtonLabel(yesControl, color, "YES");
}

// --- Help ------------------------------------------------------------------

GUIHelpWindow::GUIHelpWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                             GameData* resources, GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      backControl(Button(engine, resources, Models(resources).bigWindow.buttons[0], *this)) {
    SetTitleByKey("HELP_TITLE");
}

GUIHelpWindow::~GUIHelpWindow() { delete backControl; }

void GUIHelpWindow::Show() {
    GUIHelpWindowBase::Show();
    SetOpen(true);
}

void GUIHelpWindow::Hide() {
    GUIHelpWindowBase::Hide();
    SetOpen(false);
}

bool GUIHelpWindow::IsHeading(std::uint32_t line) {
    return line == 0 || line == 4 || line == 6 || line == 8 || line == 10;
}

float GUIHelpWindow::LineHeight(std::uint32_t line) {
    // A heading is followed by 19 units, the last line of a paragraph by 24,
    // the other lines by 18.
    float y = 250.0f;
    for (std::uint32_t i = 0; i < line; ++i) {
        if (IsHeading(i))
            y -= 19.0f;
        else if (i == 3 || i == 5 || i == 7 || i == 9)
            y -= 24.0f;
        else
            y -= 18.0f;
    }
    return y;
}

void GUIHelpWindow::Update() {
    GUIHelpWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    if (IsClicked(backControl))
        result = GameFramework::ScreenResultMainMenu;
    // Headings and body lines share one key sequence, HELP_TEXT_0 up to LineCount-1.
    for (std::uint32_t i = 0; i < LineCount; ++i)
        frame->GetContentWindow()->PrintTextByKey(TextLineAlignment, IsHeading(i) ? HeadingFont : TextLineFont,
                                                  Vector2(0, LineHeight(i)), color, "HELP_TEXT_", std::int32_t(i));
    PrintButtonLabel(backControl, color, "BACK");
}

// --- Introduction ----------------------------------------------------------

GUIIntroductionWindow::GUIIntroductionWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                             GameData* resources, GUIMenuWindowManager* menuManager,
                                             Brassmoth::GUIWindow* parent)
    : GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      continueControl(Button(engine, resources, Models(resources).bigWindow.buttons[0], *this)) {
    SetTitleByKey("INTRODUCTION_TITLE");
}

GUIIntroductionWindow::~GUIIntroductionWindow() { delete continueControl; }

void GUIIntroductionWindow::Show() {
    SetOpen(true);
    text.Start(ReadLineCount(texts, "INTRODUCTION_TEXT_SIZE"));
}

void GUIIntroductionWindow::Hide() { SetOpen(false); }

void GUIIntroductionWindow::Update() {
    // Reset each frame so that Play is reported only in the frame the last page is passed.
    result = GameFramework::ScreenResultNone;
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    // Continue turns the page, and only when Turn reports true does the window answer Play.
    if (IsClicked(continueControl) && text.Turn())
        result = GameFramework::ScreenResultPlay;
    text.Fade(timers->GetDelta());
    text.Print(frame->GetContentWindow(), color);
    // The way on stays readable while the menu and the pages fade.
    PrintButtonLabel(continueControl, Brassmoth::Vector4(1.0f, 1.0f, 1.0f, 1.0f), "CONTINUE");
}

// --- Relax -----------------------------------------------------------------

GUIRelaxWindow::GUIRelaxWindow(Brassmoth::Engine* engine, ProfileManager* profileManager,
                               GameFramework::GameSoundPlayer* soundPlayer, GameData* resources,
                               GUIMenuWindowManager* menuManager, Brassmoth::GUIWindow* parent)
    : GUIMenuWindow(engine, soundPlayer, resources, menuManager, FrameStyle, parent),
      profileManager(profileManager),
      yesControl(Button(engine, resources, Models(resources).bigWindow.buttons[1], *this)),
      noControl(Button(engine, resources, Models(resources).bigWindow.buttons[0], *this)) {
    SetTitleByKey("RELAX_TITLE");
}

GUIRelaxWindow::~GUIRelaxWindow() {
    delete noControl;
    delete yesControl;
}

void GUIRelaxWindow::Show() {
    SetOpen(true);
    lineCount = ReadLineCount(texts, "RELAX_TEXT_SIZE");
}

void GUIRelaxWindow::Hide() { SetOpen(false); }

void GUIRelaxWindow::Update() {
    result = GameFramework::ScreenResultNone;
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    if (IsClicked(yesControl)) {
        // Yes turns relax mode on and saves it, but only when there is a current profile. Either
        // answer returns to the main menu.
        if (auto* profile = static_cast<Profile*>(profileManager->GetCurrentProfile())) {
            profile->relaxMode = 1;
            profile->Save();
        }
        result = GameFramework::ScreenResultMainMenu;
    }
    if (IsClicked(noControl))
        result = GameFramework::ScreenResultMainMenu;
    // Lines follow PagedText's layout: line i sits at FirstLineHeight minus LineStep×i, with
    // lineCount read at Show.
    for (std::uint32_t i = 0; i < lineCount; ++i)
        frame->GetContentWindow()->PrintTextByKey(PagedText::LineAlignment, PagedText::LineFont,
                                                  Vector2(0, PagedText::FirstLineHeight - PagedText::LineStep * float(i)),
                                                  color, "RELAX_TEXT_", std::int32_t(i));
    PrintButtonLabel(yesControl, color, "YES");
    PrintButtonLabel(noControl, color, "NO");
}

}  // namespace Quillmoor
