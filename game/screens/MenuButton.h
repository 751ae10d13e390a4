#pragma once

// A push button of a menu screen: the animated model of the screen's own
// folder over one of the resource set's button looks (its content, hit-area
// and text-area models), made as a GUIControl of kind 1. The caller owns the
// control. With the helpers the menu screens add, read and label their
// buttons by (reading and labelling do nothing when the control has no button).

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
// The animated model in the big button's look on the menu window's frame,
// added to the window's controls.
GUIControl* AddMenuButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                          GUIMenuWindow& window);
// The same for the small window's button_<index>.
GUIControl* CreateSmallWindowButton(Brassmoth::Engine* engine, GameData* resources, std::uint32_t index,
                                    GUIMenuWindow& window);
// The control is a button clicked in this frame.
bool IsClicked(const GUIControl* control);
// The key's text centred in the button, in font 1.
void PrintButtonLabel(const GUIControl* control, const Brassmoth::Vector4& color, const char* key);

}  // namespace Quillmoor
