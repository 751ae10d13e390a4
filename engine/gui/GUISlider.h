#pragma once

// Sliders and scroll bars.
//
// A GUISlider is a track with a thumb dragged to one of step count evenly
// spaced positions; a GUIScroll adds an increase and a decrease arrow that
// move the position by step at once and then every RepeatPeriod while held.
// The owner reads position every frame and sets it (SetPosition) to show a
// stored value. The thumb and the arrows are GUIButtons owned by the slider,
// its children, and not in the GUIManager's lists: the slider passes input
// and drawing on to them. Only scroll bars are made by the GUIManager.
// Main thread only.

#include "engine/gui/GUIButton.h"

#include <memory>
#include <string>

namespace Brassmoth {

class TimerManager;

namespace GUISliderState {
constexpr std::uint32_t Normal = 0;
constexpr std::uint32_t Hovered = 1;
constexpr std::uint32_t Disabled = 2;
}  // namespace GUISliderState

class GUISlider : public GUIWindow {
public:
    // A window on a copy of the track model; orientation 0 moves along x,
    // any other along y. The thumb's lower-left corner is at trackStart for
    // position 0 and at trackEnd for the last; both are relative to the
    // slider's absolute position. At least two steps.
    GUISlider(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags, const Vector2& position,
              const Vector2& size, const Model* track, std::uint32_t orientation, const Vector2& trackStart,
              const Vector2& trackEnd, std::uint32_t stepCount, GUIWindow* parent);
    ~GUISlider() override;

    bool ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) override;
    bool Render() override;
    void SetColor(const Vector4& color) override;
    void UpdateVisibility() override;
    // A new thumb of size thumbSize on a model file, a model copy or a quad;
    // its hit area is the whole track.
    virtual void SetThumb(const Vector2& thumbSize, const std::u16string& modelFileName);
    virtual void SetThumb(const Vector2& thumbSize, const Model* source);
    virtual void SetThumb(const Vector2& thumbSize, const ShaderDescriptor* material, const Vector2& textureExtent);
    virtual void SetEnabled(bool enabled);
    // The thumb is held.
    virtual bool IsDragging() const;

    // Clamped to the last position.
    void SetPosition(std::uint32_t newPosition);
    // At least two steps; the position is clamped again.
    void SetStepCount(std::uint32_t count);
    bool IsEnabled() const { return state != GUISliderState::Disabled; }
    std::uint32_t GetPosition() const { return position; }
    std::uint32_t GetStepCount() const { return stepCount; }
    std::uint32_t GetState() const { return state; }
    GUIButton* GetThumb() const { return thumb.get(); }

    // Position 0 at the track end instead of its start.
    bool inverted = false;

protected:
    // The thumb's flags, position, size, look placement and sound events.
    void AdoptThumb(std::unique_ptr<GUIButton> newThumb, const Vector2& thumbSize);
    // Flags for the slider's buttons: shown, coloured like the slider.
    std::uint32_t ButtonFlags() const;
    // The thumb's hit area: the whole track and one thumb more.
    Vector2 ThumbArea(const Vector2& newSize) const;

    GUISoundManager* sounds;
    std::uint32_t state = GUISliderState::Normal;
    std::uint32_t orientation;
    Vector2 trackStart;
    Vector2 trackEnd;
    Vector2 thumbSize;
    std::uint32_t stepCount;
    std::uint32_t position = 0;
    std::unique_ptr<GUIButton> thumb;
};

class GUIScroll : public GUISlider {
public:
    static constexpr float RepeatPeriod = 0.15f;

    // The slider's arguments with the timer manager (frame time step) added;
    // a thumb and two arrows without models until set.
    GUIScroll(const GUIServices& services, GUISoundManager* sounds, TimerManager* timers, std::uint32_t flags,
              const Vector2& position, const Vector2& size, const Model* track, std::uint32_t orientation,
              const Vector2& trackStart, const Vector2& trackEnd, std::uint32_t stepCount, GUIWindow* parent);
    ~GUIScroll() override;

    bool ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) override;
    bool Render() override;
    void SetColor(const Vector4& color) override;
    void SetThumb(const Vector2& thumbSize, const std::u16string& modelFileName) override;
    void SetThumb(const Vector2& thumbSize, const Model* source) override;
    void SetThumb(const Vector2& thumbSize, const ShaderDescriptor* material, const Vector2& textureExtent) override;
    void SetEnabled(bool enabled) override;
    // The thumb or either arrow is held.
    bool IsDragging() const override;

    // New arrows on copies of the model, placed relative to the scroll bar.
    void SetIncreaseButton(const Vector2& buttonPosition, const Vector2& buttonSize, const Model* source);
    void SetDecreaseButton(const Vector2& buttonPosition, const Vector2& buttonSize, const Model* source);
    GUIButton* GetIncreaseButton() const { return increase.get(); }
    GUIButton* GetDecreaseButton() const { return decrease.get(); }

    // Positions moved per arrow step.
    std::uint32_t step = 1;

private:
    std::unique_ptr<GUIButton> MakeArrow(const Vector2& buttonPosition, const Vector2& buttonSize,
                                         const Model* source);
    // The thumb in front of the arrows, with the scroll bar's sound events.
    void AdoptScrollThumb();

    TimerManager* timers;
    std::unique_ptr<GUIButton> increase;
    std::unique_ptr<GUIButton> decrease;
    float repeatTime = 0.0f;
};

}  // namespace Brassmoth
