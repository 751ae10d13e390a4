/*
 * Builds the two shown, modelless parent windows for in-level screens. Each Update polls their
 * children's visibility and hands the answer to the background's plaque and to the figure.
 */
#include "game/screens/LevelScreenFrames.h"

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/board/Character.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/InLevelLayers.h"

#include <algorithm>

namespace Quillmoor {

using Brassmoth::GUIWindow;
using Brassmoth::Vector2;

LevelScreenFrames::LevelScreenFrames(Brassmoth::GUIManager* gui, GUIWindow* hudLayer, GUIBackgroundWindow* background,
                                     Character* figure)
    : gui(gui), background(background), figure(figure) {
    // A shown, zero-sized window works only as a parent; it hides nothing itself, and its children
    // show by their own flags.
    front = gui->CreateWindowFromModel(Brassmoth::GUIWindowFlag::Shown, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f),
                                       nullptr, hudLayer);
    front->SetLayer(InLevelLayers::FrontFrame);
    levelComplete = gui->CreateWindowFromModel(Brassmoth::GUIWindowFlag::Shown, Vector2(LevelCompleteShift, 0.0f),
                                               Vector2(0.0f, 0.0f), nullptr,
                                               background != nullptr ? background->GetMenuFrame() : hudLayer);
    levelComplete->SetLayer(InLevelLayers::LevelCompleteFrame);
}

LevelScreenFrames::~LevelScreenFrames() {
    // Destroyed in the reverse order of creation.
    gui->DestroyWindow(levelComplete);
    gui->DestroyWindow(front);
}

bool LevelScreenFrames::IsScreenOpen() const {
    const auto shown = [](const GUIWindow* frame) {
        const std::vector<GUIWindow*>& screens = frame->GetChildren();
        // Only direct children are tested, and any visible one counts as open.
        return std::any_of(screens.begin(), screens.end(), [](const GUIWindow* window) { return window->IsVisible(); });
    };
    return shown(front) || shown(levelComplete);
}

void LevelScreenFrames::Update() {
    const bool open = IsScreenOpen();
    // Both receivers are optional, so each is checked for null.
    if (background != nullptr)
        background->RaisePlaque(open);
    if (figure != nullptr)
        figure->SetLevelScreenOpen(open);
}

}  // namespace Quillmoor
