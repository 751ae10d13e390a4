/*
 * Keeps one map marker's GUI objects in step. CreateWindows builds the marker and its offset
 * shadow from the model picked by type and look. PlaceButton fits the hit button over the marker
 * model, and the shared detecter is told of the button at construction and destruction. The state,
 * visibility, alpha and inactivity setters change frames, flags, colours and button enabling
 * together. ShowCheckPoint rebuilds both windows for the other path look and re-hangs the existing
 * button on the new marker window.
 */
#include "game/screens/GUIMapElement.h"

#include "engine/Engine.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "game/GameData.h"
#include "game/screens/GUIControl.h"
#include "gametools/GUIDoubleClickDetecter.h"

namespace Quillmoor {

using Brassmoth::GUIWindow;
using Brassmoth::Vector2;
using Brassmoth::Vector4;
namespace Flag = Brassmoth::GUIWindowFlag;

namespace {

bool HasShownFlag(const GUIWindow* window) {
    return window != nullptr && (window->GetFlags() & Flag::Shown) != 0;
}

void SetShown(GUIWindow* window, bool shown) {
    if (window == nullptr)
        return;
    if (shown)
        window->AddFlags(Flag::Shown);
    else
        window->RemoveFlags(Flag::Shown);
}

// The model window drawn where the matrix puts it, not where the window lies.
void PlaceModel(GUIWindow* window, const Brassmoth::Matrix4& transform) {
    Brassmoth::Model* model = window->GetModel();
    if (model == nullptr)
        return;
    // The bounding box gets the same world matrix as the model, so bounds read later, as
    // PlaceButton does, match the drawn placement.
    window->autoTransform = false;
    model->SetWorldMatrix(transform);
    model->GetBox().SetMatrix(model->WorldMatrix());
}

}  // namespace

GUIMapElement::GUIMapElement(Brassmoth::Engine* engine, GameData* resources,
                             GameTools::GUIDoubleClickDetecter* detecter, GUIWindow* parent,
                             const LevelMapElement& element)
    : engine(engine),
      gui(engine->GetGUIManager()),
      resources(resources),
      detecter(detecter),
      parent(parent),
      placement(element.placement),
      type(element.type),
      stage(element.stage),
      level(element.level) {
    CreateWindows();
    // Without a model there is nothing to size a button from, so such a marker gets no button and
    // is never added to the detecter.
    if (markerWindow->GetModel() == nullptr)
        return;
    button = gui->CreateButton(0, Vector2(0, 0), Vector2(0, 0), nullptr, markerWindow);
    PlaceButton();
    detecter->AddWindow(button);
}

GUIMapElement::~GUIMapElement() {
    // The button leaves the detecter before it is destroyed, so the shared detecter keeps no
    // pointer to it.
    if (button != nullptr) {
        detecter->RemoveWindow(button);
        gui->DestroyButton(button);
    }
    gui->DestroyWindow(shadowWindow);
    gui->DestroyWindow(markerWindow);
}

const Brassmoth::Model* GUIMapElement::ModelOfLook() const {
    const MapModels& models = resources->GetMapModels();
    switch (type) {
    case MapElementStart:
        return models.start;
    case MapElementFinish:
        return models.finish;
    case MapElementCheckPoint:
        return models.checkPoint;
    case MapElementPath:
        return showsCheckPoint ? models.pathCheckPoint : models.path;
    default:
        return nullptr;
    }
}

void GUIMapElement::CreateWindows() {
    const Brassmoth::Model* model = ModelOfLook();
    markerWindow = gui->CreateWindowFromModel(Flag::Colored, Vector2(0, 0), Vector2(1, 1), model, parent);
    markerWindow->SetLayer(MarkerLayer);
    PlaceModel(markerWindow, placement);
    shadowWindow = gui->CreateWindowFromModel(Flag::Colored, Vector2(0, 0), Vector2(1, 1), model, parent);
    shadowWindow->SetLayer(ShadowLayer);
    Brassmoth::Matrix4 shadowPlacement = placement;
    // The shadow uses a copy of the placement with entry 3 raised by 2 and entry 7 lowered by 2,
    // so only the shadow moves.
    shadowPlacement[3] += ShadowOffsetX;
    shadowPlacement[7] += ShadowOffsetY;
    PlaceModel(shadowWindow, shadowPlacement);
    SetFrame(shadowWindow, ShadowFrame);
    // The shadow always shows frame 5, while the marker shows its current state, so a rebuild
    // keeps the state's frame.
    SetFrame(markerWindow, state);
}

void GUIMapElement::PlaceButton() {
    // The button lies in its parent's space; the model's bounds are absolute.
    const Brassmoth::Model* model = markerWindow->GetModel();
    const Vector2 corner = GUIControl::GetModelCorner(model);
    const Vector2 origin = markerWindow->GetAbsolutePosition();
    // Example: a model corner at (120, 80) and a marker window at (100, 50) give a button position
    // of (20, 30) inside the marker window.
    button->position = Vector2(corner.x - origin.x, corner.y - origin.y);
    button->size = GUIControl::GetModelSize(model);
}

void GUIMapElement::SetFrame(GUIWindow* window, std::uint32_t frame) {
    if (window == nullptr || window->GetModel() == nullptr)
        return;
    Brassmoth::AnimationControl* animation = window->GetModel()->GetAnimationControl();
    if (animation == nullptr)
        return;
    // One range per frame, so the frame shows without any time to run.
    const std::int32_t range = 1000 + static_cast<std::int32_t>(frame);
    // Frame 3, for example, gets range 1003, spanning frames 3 to 3; stopping after selecting it
    // leaves that single frame showing.
    animation->AddRange(range, frame, frame);
    animation->SetRange(range);
    animation->Stop();
}

void GUIMapElement::SetState(std::uint32_t newState) {
    state = newState;
    SetFrame(markerWindow, state);
    // An inactive marker's button stays disabled until SetVisible(true) clears inactive.
    if (!inactive && button != nullptr)
        button->SetEnabled(state < MapMarkerState::Locked);
    if (state < MapMarkerState::Locked)
        SetAlpha(1.0f);
}

void GUIMapElement::SetVisible(bool visible) {
    SetShown(markerWindow, visible);
    SetShown(shadowWindow, visible);
    SetShown(button, visible);
    if (visible) {
        inactive = false;
        if (button != nullptr)
            button->SetEnabled(true);
    }
}

void GUIMapElement::SetAlpha(float alpha) {
    markerWindow->SetColor(Vector4(1, 1, 1, alpha));
    shadowWindow->SetColor(Vector4(1, 1, 1, alpha));
}

void GUIMapElement::SetInactive() {
    inactive = true;
    if (button != nullptr)
        button->SetEnabled(false);
}

void GUIMapElement::UpdateHover(bool may) {
    hovered = false;
    // hovered is cleared first, so it is true only after a call that found the hover; selected and
    // locked markers keep their own frame.
    if (state == MapMarkerState::Selected || state == MapMarkerState::Locked)
        return;
    if (button != nullptr && button->IsHovered() && !inactive && may) {
        SetFrame(markerWindow, MapMarkerState::Hovered);
        hovered = true;
    } else {
        // Any other case restores the state's frame, undoing a hover frame set by an earlier call.
        SetFrame(markerWindow, state);
    }
}

bool GUIMapElement::IsClicked() const {
    return button != nullptr && button->clicked;
}

bool GUIMapElement::IsVisible() const {
    return HasShownFlag(markerWindow);
}

bool GUIMapElement::IsDoubleClicked() const {
    if (button == nullptr || state == MapMarkerState::Locked)
        return false;
    if (inactive && state != MapMarkerState::Selected)
        return false;
    // The detecter reports a double click for one window, and it counts here only if that window
    // is this marker's button.
    return detecter->IsDoubleClicked() && detecter->GetWindow() == button;
}

void GUIMapElement::ShowCheckPoint(bool checkPoint) {
    if (type != MapElementPath || checkPoint == showsCheckPoint)
        return;
    // Visibility and both colours are read before the windows go and are put on the new ones,
    // which are created without the Shown flag.
    const bool visible = IsVisible();
    const Vector4 markerColor = markerWindow->GetColor();
    const Vector4 shadowColor = shadowWindow->GetColor();
    // Destroying the marker window leaves the button without a parent; it is
    // given the new marker window and stays in the detecter's list.
    gui->DestroyWindow(shadowWindow);
    gui->DestroyWindow(markerWindow);
    showsCheckPoint = checkPoint;
    CreateWindows();
    SetShown(markerWindow, visible);
    SetShown(shadowWindow, visible);
    markerWindow->SetColor(markerColor);
    shadowWindow->SetColor(shadowColor);
    if (button != nullptr) {
        button->SetParent(markerWindow);
        // The new look's model can have other bounds, so the button is fitted again.
        PlaceButton();
    }
}

}  // namespace Quillmoor
