#include "game/screens/MenuButton.h"

#include "game/GameData.h"
#include "game/screens/GUIControl.h"

namespace Quillmoor {

GUIControl* CreateMenuButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                             const ButtonModels& look, Brassmoth::GUIWindow* parent) {
    return new GUIControl(engine, resources, GUIControlKind::Button, animated, look.button, look.selectionArea,
                          look.textArea, parent);
}

}  // namespace Quillmoor
