#pragma once

// A push button of a menu screen: the animated model of the screen's own
// folder over one of the resource set's button looks (its content, hit-area
// and text-area models), made as a GUIControl of kind 1. The caller owns the
// control. The helpers read and label such a button (nothing when the
// control has no button).

#include "engine/Vector4.h"

#include <cstdint>

namespace Brassmoth {
class Engine;
class GUIWindow;
class Model;
}  // namespace Brassmoth

namespace Quillmoor {

class GameData;
class GUIControl;
class GUIMenuWindow;
struct ButtonModels;

GUIControl* CreateMenuButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                             const ButtonModels& look, Brassmoth::GUIWindow* parent);

// The same on the menu window's frame, added to the window's controls.
GUIControl* AddMenuButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                          const ButtonModels& look, GUIMenuWindow& window);

// The button was clicked in this frame.
bool IsMenuButtonClicked(const GUIControl* control);

// The label of the key centred on the button in the label font.
void PrintMenuButtonLabel(const GUIControl* control, const Brassmoth::Vector4& color, const char* key);
constexpr std::uint32_t MenuButtonLabelAlignment = 3;
constexpr std::uint32_t MenuButtonLabelFont = 1;

}  // namespace Quillmoor
