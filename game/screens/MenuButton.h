#pragma once

// A push button of a menu screen: the animated model of the screen's own
// folder over one of the resource set's button looks (its content, hit-area
// and text-area models), made as a GUIControl of kind 1. The caller owns the
// control.

namespace Brassmoth {
class Engine;
class GUIWindow;
class Model;
}  // namespace Brassmoth

namespace Quillmoor {

class GameData;
class GUIControl;
struct ButtonModels;

GUIControl* CreateMenuButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                             const ButtonModels& look, Brassmoth::GUIWindow* parent);

}  // namespace Quillmoor
