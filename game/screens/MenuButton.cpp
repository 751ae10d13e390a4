#include "game/screens/MenuButton.h"

#include "engine/gui/GUIButton.h"
#include "game/GameData.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindow.h"

namespace Quillmoor {

GUIControl* CreateMenuButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                             const ButtonModels& look, Brassmoth::GUIWindow* parent) {
    return new GUIControl(engine, resources, GUIControlKind::Button, animated, look.button, look.selectionArea,
                          look.textArea, parent);
}

GUIControl* AddMenuButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                          const ButtonModels& look, GUIMenuWindow& window) {
    GUIControl* control = CreateMenuButton(engine, resources, animated, look, window.GetFrameWindow());
    window.AddControl(control);
    return control;
}

bool IsMenuButtonClicked(const GUIControl* control) {
    return control->GetButton() != nullptr && control->GetButton()->clicked;
}

void PrintMenuButtonLabel(const GUIControl* control, const Brassmoth::Vector4& color, const char* key) {
    if (control->GetButton() != nullptr)
        control->GetButton()->PrintTextByKey(MenuButtonLabelAlignment, MenuButtonLabelFont, Brassmoth::Vector2(0, 0),
                                             color, key);
}

}  // namespace Quillmoor
