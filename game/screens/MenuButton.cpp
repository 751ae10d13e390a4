/*
 * Builds menu buttons as Button-kind controls and registers them with a menu window. Also tests a
 * control for a click and prints a centred label on it.
 */
#include "game/screens/MenuButton.h"

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIFontLayout.h"
#include "game/GameData.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindow.h"

namespace Quillmoor {

GUIControl* CreateMenuButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                             const ButtonModels& look, Brassmoth::GUIWindow* parent) {
    // Leaves the control unregistered; AddMenuButton is the path that hangs it under a menu
    // window's frame.
    return new GUIControl(engine, resources, GUIControlKind::Button, animated, look.button, look.selectionArea,
                          look.textArea, parent);
}

GUIControl* AddMenuButton(Brassmoth::Engine* engine, GameData* resources, const Brassmoth::Model* animated,
                          GUIMenuWindow& window) {
    GUIControl* control =
        CreateMenuButton(engine, resources, animated, resources->GetMenuModels().controls.buttonBig,
                         window.GetFrameWindow());
    // Registered after it is created under the frame window, and returned so the caller can keep
    // it as a member.
    window.AddControl(control);
    return control;
}

GUIControl* CreateSmallWindowButton(Brassmoth::Engine* engine, GameData* resources, std::uint32_t index,
                                    GUIMenuWindow& window) {
    // The index picks the small window's button model; it is not range-checked here.
    return AddMenuButton(engine, resources, resources->GetMenuModels().smallWindow.buttons[index], window);
}

bool IsClicked(const GUIControl* control) {
    // A control without a button never counts as clicked.
    return control->GetButton() != nullptr && control->GetButton()->clicked;
}

void PrintButtonLabel(const GUIControl* control, const Brassmoth::Vector4& color, const char* key) {
    // Prints nothing for a control without a button; otherwise the label is centred on both axes
    // with no offset.
    if (Brassmoth::GUIButton* button = control->GetButton())
        button->PrintTextByKey(Brassmoth::GUIAlign::CenterX | Brassmoth::GUIAlign::CenterY, 1,
                               Brassmoth::Vector2(0, 0), color, key);
}

}  // namespace Quillmoor
