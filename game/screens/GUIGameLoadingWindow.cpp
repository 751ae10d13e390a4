#include "game/screens/GUIGameLoadingWindow.h"

#include "engine/Engine.h"
#include "framework/ScreenResult.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIGameCursor.h"

namespace Quillmoor {

GUIGameLoadingWindow::GUIGameLoadingWindow(Brassmoth::Engine* engine, GUIGameCursor* cursor,
                                           GUIBackgroundWindow* background)
    : GUILoadingWindowBase(engine), gui(engine->GetGUIManager()), cursor(cursor), background(background) {}

void GUIGameLoadingWindow::Update() {
    GUILoadingWindowBase::Update();
    if (!keeper || !background || !background->IsWaitingForResources())
        return;
    RunLoader();
    if (cursor)
        cursor->CreateEffects(nullptr, nullptr);
    background->SetResources(nullptr);
    SetResult(GameFramework::ScreenResultDone);
}

}  // namespace Quillmoor
