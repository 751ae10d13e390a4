/*
 * Waits frame by frame until the menu background asks for resources. It then loads the game's
 * resource set, gives it to the cursor's effects and to the background, and answers done.
 */
#include "game/screens/GUIGameLoadingWindow.h"

#include "engine/Engine.h"
#include "framework/ScreenResult.h"
#include "game/GameData.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIGameCursor.h"

namespace Quillmoor {

GUIGameLoadingWindow::GUIGameLoadingWindow(Brassmoth::Engine* engine, GUIGameCursor* cursor,
                                           GUIBackgroundWindow* background)
    : GUILoadingWindowBase(engine), gui(engine->GetGUIManager()), cursor(cursor), background(background) {}

void GUIGameLoadingWindow::Update() {
    GUILoadingWindowBase::Update();
    // With no keeper, no background, or a background not yet waiting, the screen simply waits
    // another frame.
    if (!keeper || !background || !background->IsWaitingForResources())
        return;
    // The load finishes before the cursor and background receive the set, so both get loaded data.
    RunLoader();
    // The game shows this screen with its own resource set only.
    auto* resources = static_cast<GameData*>(keeper);
    if (cursor)
        cursor->CreateEffects(resources->GetCursorTrainParticles(), resources->GetCursorClickParticles());
    background->SetResources(resources);
    SetResult(GameFramework::ScreenResultDone);
}

}  // namespace Quillmoor
