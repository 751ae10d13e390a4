/*
 * Runs the press, hover and click logic shared by push buttons, check boxes and radio buttons, and
 * turns each one's state into an animation frame. GUIButton::ProcessInput sets state, held and
 * clicked on each pass. The check box and radio button overrides call it first, then act on
 * clicked: one toggles checked, the other selects itself and clears its group, found through
 * GUIRadioGroupManager. Render asks the virtual GetFrame for the look, so each subclass numbers
 * its own frames.
 */
#include "engine/gui/GUIButton.h"

#include "engine/StringUtils.h"
#include "engine/gui/GUISoundManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/ShaderUser.h"

namespace Brassmoth {

namespace {

// Frames of a two-sided look (check box, radio button) by state.
std::uint32_t TwoSidedFrame(std::uint32_t state, bool on) {
    // Rows are states (normal, hovered, pressed, disabled) and columns are off and on: a hovered
    // checked box gives frame 4, and a disabled unchecked one gives frame 6. A state above 3 falls
    // back to the normal row.
    static const std::uint32_t frames[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
    return frames[state < 4 ? state : 0][on ? 1 : 0];
}

}  // namespace

GUIButton::GUIButton(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags,
                     const Vector2& position, const Vector2& size, const ShaderDescriptor* material,
                     GUIWindow* parent, const Vector2& textureExtent)
    : GUIWindow(services, flags, position, size, material, parent, textureExtent),
      hoverEvent(GUISoundEvent::ButtonHovered),
      pressEvent(GUISoundEvent::ButtonPressed),
      sounds(sounds) {}

GUIButton::GUIButton(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags,
                     const Vector2& position, const Vector2& size, const std::string& modelFileName,
                     GUIWindow* parent)
    : GUIWindow(services, flags, position, size, modelFileName, parent),
      hoverEvent(GUISoundEvent::ButtonHovered),
      pressEvent(GUISoundEvent::ButtonPressed),
      sounds(sounds) {}

GUIButton::GUIButton(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags,
                     const Vector2& position, const Vector2& size, const Model* source, GUIWindow* parent)
    : GUIWindow(services, flags, position, size, source, parent),
      hoverEvent(GUISoundEvent::ButtonHovered),
      pressEvent(GUISoundEvent::ButtonPressed),
      sounds(sounds) {}

GUIButton::~GUIButton() = default;

bool GUIButton::ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) {
    // Cleared first, so a click lasts one pass and a disabled button never reports one.
    clicked = false;
    if (!GUIWindow::ProcessInput(cursor, mouseDown, mousePressed) || state == GUIButtonState::Disabled)
        return false;
    // Only a press that starts over the button arms it; dragging onto it with the mouse already
    // down does nothing.
    if (hovered && mousePressed && !held) {
        held = true;
        if (sounds != nullptr)
            sounds->Play(pressEvent);
    }
    if (held) {
        // The release decides the click: clicked is set only if the cursor is still over the
        // button, so sliding off before releasing cancels it. While the mouse is still down, the
        // button shows pressed only when hovered.
        if (!mouseDown) {
            clicked = hovered;
            held = false;
        } else {
            state = hovered ? GUIButtonState::Pressed : GUIButtonState::Normal;
        }
    }
    // This also runs in the releasing pass, so the look returns at once to hovered or normal. The
    // hover sound plays only on entering, because wasHovered holds the previous pass.
    if (!held) {
        state = hovered ? GUIButtonState::Hovered : GUIButtonState::Normal;
        if (hovered && !wasHovered && sounds != nullptr)
            sounds->Play(hoverEvent);
    }
    wasHovered = hovered;
    return true;
}

bool GUIButton::Render() {
    if (!GUIWindow::Render())
        return false;
    const std::uint32_t frame = GetFrame();
    ShaderUser* user = GetShaderUser();
    // The texture grid wins when stage 0 is grid-animated with more than one cell. Otherwise the
    // frame becomes a time on the model's animation, so frame 4 becomes SetTime(4.0f).
    if (user != nullptr && user->GetStageCount() > 0 &&
        user->GetStage(0).animationType == ShaderStage::AnimationGrid && user->GetStage(0).frameCount > 1) {
        SetTextureFrame(*user, frame);
    } else if (model != nullptr && model->GetAnimationControl() != nullptr &&
               model->GetAnimationControl()->GetFrameCount() > 1) {
        model->GetAnimationControl()->SetTime(static_cast<float>(frame));
    }
    return true;
}

void GUIButton::UpdateVisibility() {
    const bool wasVisible = IsVisible();
    GUIWindow::UpdateVisibility();
    // Drops a hovered or pressed look left from before hiding, but keeps a disabled button
    // disabled.
    if (IsVisible() && !wasVisible && state != GUIButtonState::Disabled)
        state = GUIButtonState::Normal;
}

void GUIButton::SetEnabled(bool enabled) {
    // With no change the state is kept, so enabling an enabled, hovered button keeps its hover
    // look.
    if (IsEnabled() == enabled)
        return;
    state = enabled ? GUIButtonState::Normal : GUIButtonState::Disabled;
}

std::uint32_t GUIButton::GetFrame() const {
    return state;
}

GUICheckBox::GUICheckBox(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags,
                         const Vector2& position, const Vector2& size, const ShaderDescriptor* material,
                         GUIWindow* parent, const Vector2& textureExtent)
    : GUIButton(services, sounds, flags, position, size, material, parent, textureExtent) {
    hoverEvent = GUISoundEvent::CheckBoxHovered;
    pressEvent = GUISoundEvent::CheckBoxPressed;
}

GUICheckBox::GUICheckBox(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags,
                         const Vector2& position, const Vector2& size, const std::string& modelFileName,
                         GUIWindow* parent)
    : GUIButton(services, sounds, flags, position, size, modelFileName, parent) {
    hoverEvent = GUISoundEvent::CheckBoxHovered;
    pressEvent = GUISoundEvent::CheckBoxPressed;
}

GUICheckBox::GUICheckBox(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags,
                         const Vector2& position, const Vector2& size, const Model* source, GUIWindow* parent)
    : GUIButton(services, sounds, flags, position, size, source, parent) {
    hoverEvent = GUISoundEvent::CheckBoxHovered;
    pressEvent = GUISoundEvent::CheckBoxPressed;
}

GUICheckBox::~GUICheckBox() = default;

bool GUICheckBox::ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) {
    if (!GUIButton::ProcessInput(cursor, mouseDown, mousePressed))
        return false;
    if (clicked)
        checked = !checked;
    return true;
}

std::uint32_t GUICheckBox::GetFrame() const {
    return TwoSidedFrame(state, checked);
}

void GUIRadioGroupManager::Register(const std::string& group, GUIRadioButton* button) {
    // Register and GetGroup both lower-case the name, so "Audio" and "audio" are one group.
    groups.emplace(ToLowerCopy(group), button);
}

void GUIRadioGroupManager::Unregister(GUIRadioButton* button) {
    for (auto entry = groups.begin(); entry != groups.end();) {
        if (entry->second == button)
            entry = groups.erase(entry);
        else
            ++entry;
    }
}

void GUIRadioGroupManager::GetGroup(const std::string& group, std::vector<GUIRadioButton*>& list) const {
    list.clear();
    const auto range = groups.equal_range(ToLowerCopy(group));
    for (auto entry = range.first; entry != range.second; ++entry)
        list.push_back(entry->second);
}

GUIRadioButton::GUIRadioButton(const GUIServices& services, GUISoundManager* sounds, GUIRadioGroupManager* groups,
                               const std::string& group, std::uint32_t flags, const Vector2& position,
                               const Vector2& size, const Model* source, GUIWindow* parent)
    : GUIButton(services, sounds, flags, position, size, source, parent), groups(groups), group(group) {
    if (groups != nullptr)
        groups->Register(group, this);
}

GUIRadioButton::~GUIRadioButton() {
    if (groups != nullptr)
        groups->Unregister(this);
}

bool GUIRadioButton::ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) {
    if (!GUIButton::ProcessInput(cursor, mouseDown, mousePressed))
        return false;
    // Clicking an already selected button changes nothing, so a click never deselects.
    if (clicked && !selected) {
        selected = true;
        std::vector<GUIRadioButton*> members;
        if (groups != nullptr)
            groups->GetGroup(group, members);
        // The clicked button is in its own group's list, so it is skipped and stays selected.
        for (GUIRadioButton* member : members) {
            if (member != this)
                member->selected = false;
        }
    }
    return true;
}

std::uint32_t GUIRadioButton::GetFrame() const {
    return TwoSidedFrame(state, selected);
}

}  // namespace Brassmoth
