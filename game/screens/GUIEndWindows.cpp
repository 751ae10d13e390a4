#include "game/screens/GUIEndWindows.h"

#include "engine/TimerManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/GameData.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/MenuButton.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Quillmoor {

using Brassmoth::Vector2;

namespace {

GUIControl* ContinueButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                           GUIMenuWindow& window) {
    GUIControl* control = CreateMenuButton(engine, resources, animated,
                                           resources->GetMenuModels().controls.buttonBig, window.GetFrameWindow());
    window.AddControl(control);
    return control;
}

bool Clicked(const GUIControl* control) {
    return control->GetButton() != nullptr && control->GetButton()->clicked;
}

void PrintContinue(GUIControl* control, const Brassmoth::Vector4& color) {
    if (control->GetButton() != nullptr)
        control->GetButton()->PrintTextByKey(3, 1, Vector2(0, 0), color, "CONTINUE");
}

// The unsigned decimal number a text begins with; 0 when it has none.
std::uint32_t DecimalOf(const std::u16string& text) {
    std::uint64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = std::min<std::uint64_t>(value * 10 + (c - u'0'), 0xFFFFFFFFu);
    }
    return static_cast<std::uint32_t>(value);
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
    if (!frameWindow->IsVisible()) {
        if (closing && menuManager->IsTransitionDone())
            result = GameFramework::ScreenResultDone;
        return;
    }
    if (!closing && Clicked(continueControl)) {
        SetOpen(false);
        menuManager->ShowScene();
        closing = true;
    }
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
    if (!showText) {
        skipPending = true;
        return;
    }
    GUIGameCompleteWindowBase::Show();
    SetOpen(true);
    lineCount = DecimalOf(texts->GetText("GAME_COMPLETE_TEXT_SIZE"));
    // At least one page, so the Continue on it ends the screen.
    pageCount = std::max<std::uint32_t>(1, lineCount / LinesPerPage + (lineCount % LinesPerPage != 0 ? 1 : 0));
    page = 0;
    shownPage = 0;
    pageAlpha = 1.0f;
}

void GUIGameCompleteWindow::Hide() {
    if (!showText && !frameWindow->IsVisible())
        return;
    GUIGameCompleteWindowBase::Hide();
    SetOpen(false);
}

void GUIGameCompleteWindow::Update() {
    if (!showText && skipPending) {
        result = GameFramework::ScreenResultDone;
        skipPending = false;
        return;
    }
    GUIGameCompleteWindowBase::Update();
    GUIMenuWindow::Update();
    if (!frameWindow->IsVisible())
        return;
    const float dt = GUIMenuWindow::timers->GetDelta();
    if (Clicked(continueControl) && page < pageCount) {
        ++page;
        if (page == pageCount)
            result = GameFramework::ScreenResultDone;
    }
    if (page < pageCount) {
        if (shownPage == page) {
            pageAlpha = std::min(1.0f, pageAlpha + PageFadeInRate * dt);
        } else {
            pageAlpha -= PageFadeOutRate * dt;
            if (pageAlpha < 0.0f) {
                pageAlpha = 0.0f;
                shownPage = page;
            }
        }
    }
    const std::uint32_t first = LinesPerPage * shownPage;
    const std::uint32_t lines = lineCount > first ? std::min(lineCount - first, LinesPerPage) : 0;
    Brassmoth::Vector4 lineColor = color;
    lineColor.w = pageAlpha * color.w;
    for (std::uint32_t i = 0; i < lines; ++i)
        frame->GetContentWindow()->PrintTextByKey(1, 2, Vector2(0, 247.0f - 20.0f * float(i)), lineColor,
                                                  "GAME_COMPLETE_TEXT_", std::int32_t(first + i));
    PrintContinue(continueControl, color);
}

}  // namespace Quillmoor
