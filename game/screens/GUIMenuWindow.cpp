/*
 * Drives the open and close animation shared by menu windows. The constructor wraps the style's
 * frame model in a GUIControl that heads the controls list, and Update runs Animate each frame.
 * Windows take turns through the manager's turn byte: a window opens only while turn is nonzero,
 * clears it on taking the turn, and sets it again once its frame has rolled up after closing.
 * Animate fades all controls through one colour, fades the frame in over its first animation
 * frames, and zooms the manager's background in and out for a window opened with it.
 */
#include "game/screens/GUIMenuWindow.h"

#include "engine/Engine.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "framework/GameSoundPlayer.h"
#include "game/GameData.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindowManager.h"

#include <algorithm>

namespace Quillmoor {

namespace {

constexpr float MenuGoneAlpha = 0.0001f;

struct MenuFrameModels {
    const Brassmoth::Model* frame = nullptr;
    const Brassmoth::Model* area = nullptr;
};

// Styles 0 to 4: the main menu's, the big, the small, the start-game and
// the level-complete window's frame with its text area.
MenuFrameModels GetMenuFrameModels(const GameData* resources, std::uint32_t style) {
    const MenuModels& menus = resources->GetMenuModels();
    switch (style) {
    case 4:
        return {menus.levelComplete.window, menus.levelComplete.windowArea};
    case 0:
        return {menus.mainMenu.window, menus.mainMenu.windowArea};
    case 1:
        return {menus.bigWindow.window, menus.bigWindow.windowArea};
    case 2:
        return {menus.smallWindow.window, menus.smallWindow.windowArea};
    // Style 3 and any number outside 0 to 4 fall to the start-game frame.
    default:
        return {menus.startGame.window, menus.startGame.windowArea};
    }
}

}  // namespace

GUIMenuWindow::GUIMenuWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                             GameData* resources, GUIMenuWindowManager* menuManager, std::uint32_t frameStyle,
                             Brassmoth::GUIWindow* parent)
    : engine(engine),
      timers(engine->GetTimerManager()),
      config(engine->GetConfig()),
      input(engine->GetControls()),
      gui(engine->GetGUIManager()),
      fonts(gui->GetFontManager()),
      texts(gui->GetTextManager()),
      soundPlayer(soundPlayer),
      resources(resources),
      menuManager(menuManager),
      frameStyle(frameStyle),
      color(1.0f, 1.0f, 1.0f, 0.0f) {
    const MenuFrameModels models = GetMenuFrameModels(resources, frameStyle);
    frame = new GUIControl(engine, resources, GUIControlKind::Window, models.frame, models.frame, nullptr,
                           models.area, parent);
    // frameWindow is the animated window when the control has one, else its content window; step 6
    // reads its model's animation.
    frameWindow = frame->GetAnimatedWindow() != nullptr ? frame->GetAnimatedWindow() : frame->GetContentWindow();
    if (frameStyle == 0) frame->SetAnimationSpeed(StyleZeroFrameSpeed);
    // The frame is the first control, so the busy check and the show, hide and colour passes all
    // include it.
    controls.push_back(frame);
}

GUIMenuWindow::~GUIMenuWindow() { delete frame; }

void GUIMenuWindow::SetTitle(const std::u16string& text) { title = text; }

void GUIMenuWindow::SetTitleByKey(const std::string& key) { title = texts->GetText(key); }

void GUIMenuWindow::SetOpen(bool open) {
    if (open) {
        // Opening is only requested here; Animate starts it once the turn is free.
        openRequested = 1;
        return;
    }
    // Closing a window that is not open does nothing, so the disappear sound plays once per close.
    if (isOpen == 0) return;
    isOpen = 0;
    PlaySound(DisappearSound);
}

bool GUIMenuWindow::AnyControlBusy() const {
    return std::any_of(controls.begin(), controls.end(), [](const GUIControl* control) { return control->IsBusy(); });
}

void GUIMenuWindow::AddControl(GUIControl* control) { controls.push_back(control); }

void GUIMenuWindow::PlaySound(std::uint32_t id) {
    // Style 0 windows, the main menu's, play no sounds.
    if (frameStyle != 0 && soundPlayer != nullptr) soundPlayer->PlaySound(id);
}

void GUIMenuWindow::Update() {
    Animate();
}

void GUIMenuWindow::Animate() {
    const float t = timers->GetDelta();
    std::uint8_t& turn = menuManager->turn;

    // 1. Whether the opening may start now.
    if (isOpen == 0 && turn != 0 && openRequested != 0) {
        // A window without background opens as soon as the turn is free. One with background must
        // also be allowed by CanAppear the first time. A window whose zoom is still running may
        // reopen without asking.
        const bool plain = withBackground == 0;
        const bool zoomFirst = withBackground != 0 && zoomStarted == 0 && zoomBack == 0 && menuManager->CanAppear();
        const bool zoomAgain = zoomStarted != 0 && zoomBack == 0;
        if (plain || zoomFirst || zoomAgain) {
            isOpen = 1;
            openRequested = 0;
            if (withBackground != 0) {
                zoomStarted = 1;
                withBackground = 0;
            }
        }
    }

    // 2. The background's zoom around a window that opens with it.
    if (zoomStarted != 0) {
        if (isOpen != 0 && !menuManager->IsZoomedIn() && turn != 0) {
            turn = 0;
            menuManager->SetZoom(true);
        }
        if (isOpen != 0 && menuManager->IsZoomedIn() && menuManager->IsAppearDone()) {
            menuManager->ClearAppearDone();
            turn = 1;
        }
        if (isOpen == 0 && turn != 0 && zoomBack != 0 && menuManager->IsZoomedIn()) {
            menuManager->SetZoom(false);
            zoomStarted = 0;
            zoomBack = 0;
        }
        // While a zoom runs and the background is not zoomed in, the rest of the update is
        // skipped, so controls neither update nor fade.
        if (!menuManager->IsZoomedIn()) return;
    }

    // 3. Taking the turn, then the controls' fade-in once the frame is open.
    if (isOpen != 0) {
        // Taking the turn happens once per opening: clearing it stops other windows from opening
        // meanwhile, and alpha restarts from 0.
        if (turn != 0) {
            for (GUIControl* control : controls) control->Show();
            turn = 0;
            color.w = 0.0f;
            menuManager->ShowTitle(title);
            PlaySound(AppearSound);
        }
        // The fade-in waits until every control, the frame included, has finished animating, then
        // adds FadeInRate per second up to 1.
        if (!AnyControlBusy()) color.w = std::min(1.0f, color.w + FadeInRate * t);
    }

    // 4. The controls follow the window's colour.
    const bool wasShown = frame->IsShown();
    // wasShown is read before the controls update, so the update in which the frame becomes hidden
    // is the one that returns the turn.
    for (GUIControl* control : controls) {
        control->SetColor(color);
        control->Update();
    }

    // 5. Closing: fade out, roll the frame up, then hand the turn on.
    if (isOpen == 0) {
        const float before = color.w;
        color.w = std::max(0.0f, color.w - FadeOutRate * t);
        // Controls are hidden only in the update where alpha crosses below 0.0001, not again on
        // later closed frames.
        if (before >= MenuGoneAlpha && color.w < MenuGoneAlpha) {
            for (GUIControl* control : controls) control->Hide();
        }
        if (wasShown && !frame->IsShown()) turn = 1;
    }

    // 6. The frame turns opaque over its first frames.
    if (frameWindow != nullptr && frameWindow->IsVisible()) {
        const Brassmoth::AnimationControl* animation = frameWindow->GetModel()->GetAnimationControl();
        // The frame with its fraction toward the next one, whichever way the range runs.
        const float frameNow = static_cast<float>(animation->GetFrame());
        // Frame 2, next frame 3 and blend 0.5 give a position of 2.5; a range running backwards
        // with frame 3, next frame 2 and blend 0.5 also gives 2.5.
        const float position = frameNow + (static_cast<float>(animation->GetNextFrame()) - frameNow) * animation->GetBlend();
        const float alpha = std::clamp(position / FrameOpaqueFrames, 0.0f, 1.0f);
        frameWindow->SetColor(Brassmoth::Vector4(1.0f, 1.0f, 1.0f, alpha));
    }
}

}  // namespace Quillmoor
