/*
 * Implements a slider whose thumb is a child button dragged along a straight track from trackStart
 * to trackEnd. It also implements a scroll bar that adds two arrow buttons, which step the value
 * while held. The value is a step index from 0 to stepCount - 1, with stepCount kept at 2 or more.
 * ProcessInput turns the cursor into the nearest step while the thumb is held; Render turns the
 * step back into a place on the track and positions the thumb model itself. The constructors make
 * the thumb and the arrows, so the methods that use them always find them.
 */
#include "engine/gui/GUISlider.h"

#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUISoundManager.h"
#include "engine/render/Model.h"
#include "engine/render/ShaderUser.h"

#include <algorithm>
#include <cmath>

namespace Brassmoth {

namespace {

// Repeat steps go on while more than this remains of the held time.
constexpr float RepeatThreshold = 0.0001f;

}  // namespace

GUISlider::GUISlider(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags,
                     const Vector2& position, const Vector2& size, const Model* track, std::uint32_t orientation,
                     const Vector2& trackStart, const Vector2& trackEnd, std::uint32_t stepCount, GUIWindow* parent)
    : GUIWindow(services, flags, position, size, track, parent),
      sounds(sounds),
      orientation(orientation),
      trackStart(trackStart),
      trackEnd(trackEnd),
      stepCount(std::max<std::uint32_t>(2, stepCount)) {
    // Makes a thumb of zero size with no model, so thumb is never null for SetEnabled, IsDragging
    // and ProcessInput.
    GUISlider::SetThumb(Vector2(), static_cast<const Model*>(nullptr));
}

GUISlider::~GUISlider() = default;

Vector2 GUISlider::ThumbArea(const Vector2& newSize) const {
    // The thumb button's area spans every place the thumb can reach: a track from (10, 0) to (110,
    // 0) with a 20 x 16 thumb gives 120 x 16, starting at trackStart.
    return Vector2(trackEnd.x - trackStart.x + newSize.x, trackEnd.y - trackStart.y + newSize.y);
}

std::uint32_t GUISlider::ButtonFlags() const {
    // Thumbs and arrows are shown and take only the slider's Colored flag.
    return GUIWindowFlag::Shown | (GetFlags() & GUIWindowFlag::Colored);
}

void GUISlider::SetThumb(const Vector2& newSize, const std::u16string& modelFileName) {
    thumb.reset();
    AdoptThumb(std::make_unique<GUIButton>(services, sounds, ButtonFlags(), trackStart,
                                           ThumbArea(newSize),
                                           ToNarrow(modelFileName), this),
               newSize);
}

void GUISlider::SetThumb(const Vector2& newSize, const Model* source) {
    thumb.reset();
    AdoptThumb(std::make_unique<GUIButton>(services, sounds, ButtonFlags(), trackStart,
                                           ThumbArea(newSize),
                                           source, this),
               newSize);
}

void GUISlider::SetThumb(const Vector2& newSize, const ShaderDescriptor* material, const Vector2& textureExtent) {
    thumb.reset();
    AdoptThumb(std::make_unique<GUIButton>(services, sounds, ButtonFlags(), trackStart,
                                           ThumbArea(newSize),
                                           material, this, textureExtent),
               newSize);
}

void GUISlider::AdoptThumb(std::unique_ptr<GUIButton> newThumb, const Vector2& newSize) {
    thumbSize = newSize;
    thumb = std::move(newThumb);
    // Switched off because Render sets the thumb model's world matrix from the step.
    thumb->autoTransform = false;
    thumb->hoverEvent = GUISoundEvent::SliderThumbHovered;
    thumb->pressEvent = GUISoundEvent::SliderThumbPressed;
    SetPosition(position);
}

void GUISlider::SetPosition(std::uint32_t newPosition) {
    // With 5 steps, a request for 9 becomes 4.
    position = std::min(newPosition, stepCount - 1);
}

void GUISlider::SetStepCount(std::uint32_t count) {
    if (count == stepCount)
        return;
    // A count of 0 or 1 becomes 2. The step is then clamped, so step 7 with a new count of 4
    // becomes 3.
    stepCount = std::max<std::uint32_t>(count, 2);
    SetPosition(position);
}

void GUISlider::SetEnabled(bool enabled) {
    if (IsEnabled() == enabled)
        return;
    state = enabled ? GUISliderState::Normal : GUISliderState::Disabled;
    thumb->SetEnabled(enabled);
}

bool GUISlider::IsDragging() const {
    return thumb->held;
}

void GUISlider::SetColor(const Vector4& color) {
    GUIWindow::SetColor(color);
    thumb->SetColor(color);
}

void GUISlider::UpdateVisibility() {
    const bool wasVisible = IsVisible();
    GUIWindow::UpdateVisibility();
    // Coming back into view clears a stale Hovered state; a disabled slider stays disabled.
    if (IsVisible() && !wasVisible && state != GUISliderState::Disabled)
        state = GUISliderState::Normal;
}

bool GUISlider::ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) {
    // The slider acts only when its window and then its thumb accept the input and it is not
    // disabled. Each refusal passes false up, which GUIScroll relies on.
    if (!GUIWindow::ProcessInput(cursor, mouseDown, mousePressed))
        return false;
    if (!thumb->ProcessInput(cursor, mouseDown, mousePressed))
        return false;
    if (state == GUISliderState::Disabled)
        return false;
    state = hovered ? GUISliderState::Hovered : GUISliderState::Normal;
    if (thumb->held) {
        const Vector2 origin = GetAbsolutePosition();
        float t;
        // Orientation 0 follows x, and any other value follows y. The cursor is taken relative to
        // the track start less half the thumb. The span is at least 1, so a zero-length track
        // never divides by zero.
        if (orientation == 0)
            t = (cursor.x - origin.x - trackStart.x - thumbSize.x * 0.5f) /
                std::max(1.0f, trackEnd.x - trackStart.x);
        else
            t = (cursor.y - origin.y - trackStart.y - thumbSize.y * 0.5f) /
                std::max(1.0f, trackEnd.y - trackStart.y);
        t = std::min(std::max(t, 0.0f), 1.0f);
        if (inverted)
            t = 1.0f - t;
        // Rounds to the nearest step, with halves going up: with 5 steps, t = 0.6 gives f = 2.4
        // and step 2, while t = 0.65 gives 2.6 and step 3.
        const float f = static_cast<float>(stepCount - 1) * t;
        const float whole = std::floor(f);
        SetPosition(static_cast<std::uint32_t>(whole) + (f - whole >= 0.5f ? 1u : 0u));
    }
    return true;
}

bool GUISlider::Render() {
    if (!GUIWindow::Render())
        return false;
    if (Model* thumbModel = thumb->GetModel()) {
        // The inverse of the drag: step 2 of 5 gives t = 0.5, so on a track from x 10 to 110 the
        // thumb goes 60 to the right of the slider's absolute position.
        float t = static_cast<float>(position) / static_cast<float>(stepCount - 1);
        if (inverted)
            t = 1.0f - t;
        Vector2 place = GetAbsolutePosition();
        place.x += trackStart.x + t * (trackEnd.x - trackStart.x);
        place.y += trackStart.y + t * (trackEnd.y - trackStart.y);
        thumbModel->SetWorldMatrix(GUIPlacement(thumb->GetBaseTransform(), thumbSize, place));
        // The box follows the new world matrix, so the thumb's bounds match where it is drawn.
        thumbModel->GetBox().SetMatrix(thumbModel->WorldMatrix());
    }
    thumb->Render();
    if (ShaderUser* user = GetShaderUser())
        SetTextureFrame(*user, state);
    return true;
}

GUIScroll::GUIScroll(const GUIServices& services, GUISoundManager* sounds, TimerManager* timers,
                     std::uint32_t flags, const Vector2& position, const Vector2& size, const Model* track,
                     std::uint32_t orientation, const Vector2& trackStart, const Vector2& trackEnd,
                     std::uint32_t stepCount, GUIWindow* parent)
    : GUISlider(services, sounds, flags, position, size, track, orientation, trackStart, trackEnd, stepCount, parent),
      timers(timers) {
    // The base constructor made the thumb with the slider's events. The arrows start with zero
    // size and no model, so increase and decrease are never null.
    AdoptScrollThumb();
    increase = MakeArrow(Vector2(), Vector2(), nullptr);
    decrease = MakeArrow(Vector2(), Vector2(), nullptr);
}

GUIScroll::~GUIScroll() {
    increase.reset();
    decrease.reset();
}

void GUIScroll::AdoptScrollThumb() {
    // Layer 2 and the scroll sound events. This is needed after every thumb replacement because
    // the base class builds a fresh button with the slider's events.
    thumb->SetLayer(2);
    thumb->hoverEvent = GUISoundEvent::ScrollThumbHovered;
    thumb->pressEvent = GUISoundEvent::ScrollThumbPressed;
}

void GUIScroll::SetThumb(const Vector2& newSize, const std::u16string& modelFileName) {
    GUISlider::SetThumb(newSize, modelFileName);
    AdoptScrollThumb();
}

void GUIScroll::SetThumb(const Vector2& newSize, const Model* source) {
    GUISlider::SetThumb(newSize, source);
    AdoptScrollThumb();
}

void GUIScroll::SetThumb(const Vector2& newSize, const ShaderDescriptor* material, const Vector2& textureExtent) {
    GUISlider::SetThumb(newSize, material, textureExtent);
    AdoptScrollThumb();
}

std::unique_ptr<GUIButton> GUIScroll::MakeArrow(const Vector2& buttonPosition, const Vector2& buttonSize,
                                                const Model* source) {
    auto arrow = std::make_unique<GUIButton>(services, sounds, ButtonFlags(), buttonPosition, buttonSize, source, this);
    arrow->hoverEvent = GUISoundEvent::ScrollArrowHovered;
    arrow->pressEvent = GUISoundEvent::ScrollArrowPressed;
    return arrow;
}

void GUIScroll::SetIncreaseButton(const Vector2& buttonPosition, const Vector2& buttonSize, const Model* source) {
    increase.reset();
    increase = MakeArrow(buttonPosition, buttonSize, source);
}

void GUIScroll::SetDecreaseButton(const Vector2& buttonPosition, const Vector2& buttonSize, const Model* source) {
    decrease.reset();
    decrease = MakeArrow(buttonPosition, buttonSize, source);
}

void GUIScroll::SetEnabled(bool enabled) {
    if (IsEnabled() == enabled)
        return;
    GUISlider::SetEnabled(enabled);
    increase->SetEnabled(enabled);
    decrease->SetEnabled(enabled);
}

bool GUIScroll::IsDragging() const {
    return GUISlider::IsDragging() || increase->held || decrease->held;
}

void GUIScroll::SetColor(const Vector4& color) {
    GUISlider::SetColor(color);
    increase->SetColor(color);
    decrease->SetColor(color);
}

bool GUIScroll::ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) {
    if (!GUISlider::ProcessInput(cursor, mouseDown, mousePressed)) {
        // A refused frame drops the accumulated time, so the next hold starts with an immediate
        // step.
        repeatTime = 0.0f;
        return false;
    }
    increase->ProcessInput(cursor, mouseDown, mousePressed);
    decrease->ProcessInput(cursor, mouseDown, mousePressed);
    // An arrow steps only while it is held and under the cursor; sliding off it stops the repeat
    // without releasing it.
    const bool up = increase->held && increase->IsHovered();
    const bool down = decrease->held && decrease->IsHovered();
    if (!up && !down) {
        repeatTime = 0.0f;
        return true;
    }
    repeatTime += timers->GetDelta();
    // The first frame of a hold takes one step at once and leaves repeatTime at delta minus
    // RepeatPeriod. Later steps come each time the sum climbs back past the threshold, about one
    // per RepeatPeriod, and a long frame can take several steps.
    while (repeatTime > RepeatThreshold) {
        repeatTime -= RepeatPeriod;
        if (up)
            SetPosition(std::min(position + step, stepCount - 1));
        // The guard keeps the unsigned step from wrapping below 0; the step going up is capped at
        // the last step.
        if (down)
            SetPosition(position > step ? position - step : 0);
    }
    return true;
}

bool GUIScroll::Render() {
    if (!GUISlider::Render())
        return false;
    increase->Render();
    decrease->Render();
    return true;
}

}  // namespace Brassmoth
