#pragma once

// Push buttons, check boxes and radio buttons.
//
// A GUIButton has four looks, chosen by its state: 0 normal, 1 hovered, 2
// pressed, 3 disabled. A click needs the press to start over the button and
// the release to happen over it; clicked is true for exactly one frame, from
// one input pass to the next. A check box toggles checked on every click and
// has eight looks; a radio button is selected by a click and clears the
// others of its named group. The look's frame number selects a cell of the
// material's texture grid or a frame of the model's animation. Hover and
// press play the button's GUI sound events.
//
// Owners read clicked, held, state, checked and selected directly (and set
// checked or selected to show a stored option). Made and destroyed by the
// GUIManager, apart from radio buttons, which their owner makes and
// registers in the GUIRadioGroupManager. Main thread only.

#include "engine/gui/GUIWindow.h"

#include <map>
#include <string>
#include <vector>

namespace Brassmoth {

class GUIRadioButton;
class GUISoundManager;

namespace GUIButtonState {
constexpr std::uint32_t Normal = 0;
constexpr std::uint32_t Hovered = 1;
constexpr std::uint32_t Pressed = 2;
constexpr std::uint32_t Disabled = 3;
}  // namespace GUIButtonState

class GUIButton : public GUIWindow {
public:
    // The three window constructors, with the GUI's sound manager added.
    GUIButton(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags, const Vector2& position,
              const Vector2& size, const ShaderDescriptor* material, GUIWindow* parent, const Vector2& textureExtent);
    GUIButton(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags, const Vector2& position,
              const Vector2& size, const std::string& modelFileName, GUIWindow* parent);
    GUIButton(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags, const Vector2& position,
              const Vector2& size, const Model* source, GUIWindow* parent);
    ~GUIButton() override;

    bool ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) override;
    // The window's; then the look's frame goes to the material's texture
    // grid or else to the model's animation.
    bool Render() override;
    // The window's; a button turning visible shows its normal look unless
    // it is disabled.
    void UpdateVisibility() override;
    virtual void SetEnabled(bool enabled);
    // The frame of the current look.
    virtual std::uint32_t GetFrame() const;

    bool IsEnabled() const { return state != GUIButtonState::Disabled; }

    std::uint32_t state = GUIButtonState::Normal;
    // Pressed while hovered, and the mouse button is still down.
    bool held = false;
    // Released over the button in this frame's input pass.
    bool clicked = false;
    std::uint32_t hoverEvent;
    std::uint32_t pressEvent;

protected:
    GUISoundManager* sounds;
    // Hovered at the previous input pass; set at construction, so a button
    // made under the cursor plays no hover sound.
    bool wasHovered = true;
};

class GUICheckBox : public GUIButton {
public:
    // The three button constructors; the sound events are those of check boxes.
    GUICheckBox(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags, const Vector2& position,
                const Vector2& size, const ShaderDescriptor* material, GUIWindow* parent,
                const Vector2& textureExtent);
    GUICheckBox(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags, const Vector2& position,
                const Vector2& size, const std::string& modelFileName, GUIWindow* parent);
    GUICheckBox(const GUIServices& services, GUISoundManager* sounds, std::uint32_t flags, const Vector2& position,
                const Vector2& size, const Model* source, GUIWindow* parent);
    ~GUICheckBox() override;

    bool ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) override;
    std::uint32_t GetFrame() const override;

    bool checked = false;
};

// The radio buttons by group name (lower-cased); not owned.
class GUIRadioGroupManager {
public:
    void Register(const std::string& group, GUIRadioButton* button);
    void Unregister(GUIRadioButton* button);
    // Replaces list's content with every button of the group.
    void GetGroup(const std::string& group, std::vector<GUIRadioButton*>& list) const;

private:
    std::multimap<std::string, GUIRadioButton*> groups;
};

class GUIRadioButton : public GUIButton {
public:
    // A button on a copy of source, registered under group in groups for
    // its life.
    GUIRadioButton(const GUIServices& services, GUISoundManager* sounds, GUIRadioGroupManager* groups,
                   const std::string& group, std::uint32_t flags, const Vector2& position, const Vector2& size,
                   const Model* source, GUIWindow* parent);
    ~GUIRadioButton() override;

    bool ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed) override;
    std::uint32_t GetFrame() const override;

    const std::string& GetGroup() const { return group; }

    bool selected = false;

private:
    GUIRadioGroupManager* groups;
    std::string group;
};

}  // namespace Brassmoth
