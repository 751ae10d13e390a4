/*
 * Draws one animated progress bar and eases its shown value toward a target on each frame. The
 * constructor creates a background control, a label window and a fill window made from the fill
 * model, whose animation is stopped and driven by time. Update moves the value by rate times the
 * frame delta and sets the fill animation's time from it.
 */
#include "game/screens/GUIGameLogicProgress.h"

#include "engine/Engine.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "game/screens/GUIControl.h"

#include <algorithm>

namespace Quillmoor {

namespace {

constexpr std::uint32_t FillFlags = 3;  // shown, coloured
constexpr std::uint32_t FillLayer = 2;
constexpr std::uint32_t LabelLayer = 3;
// The fill's two frames: full and empty.
constexpr std::int32_t FillRange = 0;

}  // namespace

GUIGameLogicProgress::GUIGameLogicProgress(Brassmoth::Engine* engine, GameData* gameData, float rate,
                                           const Brassmoth::Model* backgroundModel,
                                           const Brassmoth::Model* fillModelSource,
                                           const Brassmoth::Model* textAreaModel, Brassmoth::GUIWindow* parent)
    : gui(engine->GetGUIManager()), timers(engine->GetTimerManager()), gameData(gameData), rate(rate),
      parent(parent) {
    backgroundControl = std::make_unique<GUIControl>(engine, gameData, GUIControlKind::Window, backgroundModel,
                                                     backgroundModel, nullptr, nullptr, parent);
    backgroundControl->SetAnimationSpeed(BackgroundAnimationSpeed);
    fillWindow = gui->CreateWindowFromModel(FillFlags, Brassmoth::Vector2(0.0f, 0.0f), Brassmoth::Vector2(1.0f, 1.0f),
                                            fillModelSource, parent);
    fillWindow->SetLayer(FillLayer);
    fillModel = fillWindow->GetModel();
    // A fill model without an animation control still shows, but its fill never moves.
    if (fillModel && fillModel->GetAnimationControl()) {
        Brassmoth::AnimationControl* animation = fillModel->GetAnimationControl();
        // The fill animation gets a range over frames 0 to 1, zero speed and no playing, so only
        // SetTime in Update moves it.
        animation->AddRange(FillRange, 0, 1);
        animation->SetCurrentRange(FillRange);
        animation->SetSpeed(0.0f);
        animation->SetPlaying(false);
        animation->SetTime(0.0f);
    }
    // The label window has no model; it only takes the text area model's rectangle for printing.
    labelWindow = gui->CreateWindowFromModel(1, GUIControl::GetModelCorner(textAreaModel),
                                             GUIControl::GetModelSize(textAreaModel), nullptr, parent);
    labelWindow->SetLayer(LabelLayer);
}

// The background control is released before the two windows are destroyed through the GUI manager.
GUIGameLogicProgress::~GUIGameLogicProgress() {
    backgroundControl.reset();
    gui->DestroyWindow(fillWindow);
    gui->DestroyWindow(labelWindow);
}

void GUIGameLogicProgress::SetValue(float v) {
    value = v;
    fillWindow->AddFlags(Brassmoth::GUIWindowFlag::Shown);
    labelWindow->AddFlags(Brassmoth::GUIWindowFlag::Shown);
}

void GUIGameLogicProgress::Hide() {
    fillWindow->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
    labelWindow->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
}

// When the parent is missing or hidden, the value freezes. Example: rate 2 and delta 0.1 give a
// step of 0.2, and value 0.5 moving toward target 0.6 becomes min(0.7, 0.6) = 0.6, so the value
// never overshoots.
void GUIGameLogicProgress::Update(const Brassmoth::Vector4* color, float target) {
    if (!parent || !parent->IsVisible())
        return;
    if (color)
        fillWindow->SetColor(*color);
    const float step = rate * timers->GetDelta();
    if (value < target)
        value = std::min(value + step, target);
    else
        value = std::max(value - step, target);
    if (fillModel && fillModel->GetAnimationControl())
        fillModel->GetAnimationControl()->SetTime(GetFillPosition());
}

// Value 0.25 gives 0.75. Values outside 0 to 1 are clamped first, so 1.3 gives 0 and -0.2 gives 1.
float GUIGameLogicProgress::GetFillPosition() const { return 1.0f - std::clamp(value, 0.0f, 1.0f); }

// Without a fill model a static empty box is returned, so the reference stays valid.
const Brassmoth::BoundingBox& GUIGameLogicProgress::GetFillBounds() const {
    static const Brassmoth::BoundingBox none;
    return fillModel ? fillModel->GetBox() : none;
}

}  // namespace Quillmoor
