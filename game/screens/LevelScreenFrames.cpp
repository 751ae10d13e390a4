#include "game/screens/LevelScreenFrames.h"

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"

namespace Quillmoor {

using Brassmoth::Vector2;

LevelScreenFrames::LevelScreenFrames(Brassmoth::GUIManager* gui, Brassmoth::GUIWindow* hudLayer,
                                     Brassmoth::GUIWindow* menuFrame)
    : gui(gui) {
    front = gui->CreateWindowFromModel(Brassmoth::GUIWindowFlag::Shown, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f),
                                       nullptr, hudLayer);
    front->SetLayer(FrontLayer);
    levelComplete = gui->CreateWindowFromModel(Brassmoth::GUIWindowFlag::Shown, Vector2(LevelCompleteShift, 0.0f),
                                               Vector2(0.0f, 0.0f), nullptr, menuFrame);
    levelComplete->SetLayer(LevelCompleteLayer);
}

LevelScreenFrames::~LevelScreenFrames() {
    gui->DestroyWindow(levelComplete);
    gui->DestroyWindow(front);
}

}  // namespace Quillmoor
