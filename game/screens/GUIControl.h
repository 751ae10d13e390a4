#pragma once

// One widget of a menu screen, made from models of the game resource set:
// a plain window, a button, a horizontal or vertical scroll bar, a check box
// or the player-name edit box, optionally with an opening animation played by
// a second, animated model.
//
// The models are authored at their place on the 800 x 600 GUI screen, so the
// control's windows are made at (0, 0) with size (1, 1) and the models' own
// bounds give the layout: the lower-left corner and the size of a model's
// bounds place hit areas, text areas and the scroll bars' parts.
//
// Show plays the opening (range 0, first to last frame, 32 frames per
// second) on the animated window; Update swaps to the usable widget once it
// has stopped. Hide plays the closing (range 1, last to first frame) and
// Update hides the animation at its end. The owning menu window sets the
// colour every frame before Update. Every window is made and destroyed
// through the GUIManager; the models stay the resource set's. Main thread
// only; nothing reports errors.

#include "engine/Vector2.h"
#include "engine/Vector4.h"

#include <cstdint>

namespace Brassmoth {
class Engine;
class GUIButton;
class GUICheckBox;
class GUIEditBox;
class GUIFontManager;
class GUIManager;
class GUIScroll;
class GUITextManager;
class GUIWindow;
class Model;
class ModelManager;
}  // namespace Brassmoth

namespace Quillmoor {

class GameData;

namespace GUIControlKind {
constexpr std::uint32_t Window = 0;
constexpr std::uint32_t Button = 1;
constexpr std::uint32_t ScrollHorizontal = 2;
constexpr std::uint32_t ScrollVertical = 3;
constexpr std::uint32_t CheckBox = 4;
constexpr std::uint32_t NameEditBox = 5;
}  // namespace GUIControlKind

class GUIControl {
public:
    // Frames per second of the opening and closing animations.
    static constexpr float AnimationSpeed = 32.0f;
    // Range ids of the animated window's animation.
    static constexpr std::uint32_t OpeningRange = 0;
    static constexpr std::uint32_t ClosingRange = 1;
    // The name edit box: font, characters, visible width, text offset.
    static constexpr std::uint32_t NameFont = 6;
    static constexpr std::uint32_t NameMaxLength = 20;
    static constexpr float NameVisibleWidth = 300.0f;
    // The font of the main menu's welcome line.
    static constexpr std::uint32_t WelcomeFont = 1;
    // Added to the room the welcome line leaves for the name.
    static constexpr float NameWidthAllowance = 35.0f;

    // hitArea and textArea may be null. The models are the resource set's
    // and are copied, not kept.
    GUIControl(Brassmoth::Engine* engine, GameData* resources, std::uint32_t kind, const Brassmoth::Model* animated,
               const Brassmoth::Model* content, const Brassmoth::Model* hitArea, const Brassmoth::Model* textArea,
               Brassmoth::GUIWindow* parent);
    // Destroys the animated window when it is not the content window, then
    // the widget of the kind.
    virtual ~GUIControl();
    GUIControl(const GUIControl&) = delete;
    GUIControl& operator=(const GUIControl&) = delete;

    // Shows the animated window (and the content window when it follows the
    // animation) and plays the opening from its start.
    void Show();
    // Hides the content window (unless it follows the animation), shows the
    // animated window and plays the closing from its start.
    void Hide();
    // Per frame, after the menu window has set the colour.
    void Update();
    // There is an animated window and its animation is playing.
    bool IsBusy() const;
    // The animated window or the content window is shown.
    bool IsShown() const;
    void SetAnimationSpeed(float framesPerSecond);
    void SetColor(const Brassmoth::Vector4& newColor) { color = newColor; }

    // The lower-left corner of the model's transformed bounds.
    static Brassmoth::Vector2 GetModelCorner(const Brassmoth::Model* model);
    // Twice the model's half extent in x and y.
    static Brassmoth::Vector2 GetModelSize(const Brassmoth::Model* model);
    // Where a model's animation ends: the lower-left corner of its last
    // frame's bounds (of its bounds when it has no frames of its own).
    static Brassmoth::Vector2 GetModelPlace(const Brassmoth::Model* model);
    // The upper-right corner of the model's transformed bounds.
    static Brassmoth::Vector2 GetModelFarCorner(const Brassmoth::Model* model);
    // The widest name the welcome line takes: the width of the resource
    // set's welcome-line model minus the width, in font 1, of the text of
    // "MAIN_MENU_WELCOME" followed by ", !" (0 when that is negative), plus
    // NameWidthAllowance.
    static float GetWidestName(Brassmoth::Engine* engine, GameData* resources);

    std::uint32_t GetKind() const { return kind; }
    Brassmoth::GUIWindow* GetAnimatedWindow() const { return animatedWindow; }
    Brassmoth::GUIWindow* GetContentWindow() const { return contentWindow; }
    Brassmoth::GUIButton* GetButton() const { return button; }
    Brassmoth::GUIScroll* GetScroll() const { return scroll; }
    Brassmoth::GUICheckBox* GetCheckBox() const { return checkBox; }
    Brassmoth::GUIEditBox* GetEditBox() const { return editBox; }
    const Brassmoth::Vector2& GetAnchor() const { return anchor; }
    const Brassmoth::Vector4& GetColor() const { return color; }
    bool FollowsAnimation() const { return followsAnimation != 0; }

private:
    // Builds the scroll bar of kinds 2 and 3 from the resource set's parts.
    void CreateScroll(const Brassmoth::Model* content, Brassmoth::GUIWindow* parent);

    Brassmoth::Engine* engine;
    Brassmoth::ModelManager* models;
    Brassmoth::GUIManager* gui;
    Brassmoth::GUIFontManager* fonts;
    Brassmoth::GUITextManager* texts;
    GameData* resources;
    std::uint32_t kind;
    Brassmoth::GUIWindow* animatedWindow = nullptr;
    Brassmoth::GUIWindow* contentWindow = nullptr;
    Brassmoth::GUIButton* button = nullptr;
    Brassmoth::GUIScroll* scroll = nullptr;
    Brassmoth::GUICheckBox* checkBox = nullptr;
    Brassmoth::GUIEditBox* editBox = nullptr;
    Brassmoth::Vector2 anchor;
    Brassmoth::Vector4 color;
    std::uint8_t followsAnimation = 0;
};

}  // namespace Quillmoor
