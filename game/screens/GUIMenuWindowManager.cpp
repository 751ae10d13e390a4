/*
 * Forwards the menu screens' requests to the background window, one call each, and in Update gives
 * out the first menu-window turn. The turn and shown flags start at 0 and are set here in the same
 * frame that RequestTurn tells the background.
 */
#include "game/screens/GUIMenuWindowManager.h"

#include "game/screens/GUIBackgroundWindow.h"

namespace Quillmoor {

GUIMenuWindowManager::GUIMenuWindowManager(GUIBackgroundWindow* background) : background(background) {}

GUIMenuWindowManager::~GUIMenuWindowManager() = default;

void GUIMenuWindowManager::Update() {
    // Polled every frame. Until the background reports ready, turn is left untouched, so no menu
    // window gets its first turn.
    if (background->IsReadyToTurn()) {
        // Both flags are only ever written as 1 here, so setting them again in a later ready frame
        // changes nothing.
        turn = 1;
        shown = 1;
        background->RequestTurn();
    }
}

bool GUIMenuWindowManager::IsZoomedIn() const { return background->IsZoomedIn(); }

void GUIMenuWindowManager::SetZoom(bool in) { background->SetZoom(in); }

bool GUIMenuWindowManager::IsAppearDone() const { return background->IsAppearDone(); }

void GUIMenuWindowManager::ClearAppearDone() { background->ClearAppearDone(); }

bool GUIMenuWindowManager::CanAppear() const { return background->CanAppear(); }

void GUIMenuWindowManager::ShowTitle(const std::u16string& title) { background->ShowTitle(title); }

bool GUIMenuWindowManager::IsTransitionDone() const { return background->IsTransitionDone(); }

void GUIMenuWindowManager::ShowScene() { background->ShowScene(); }

void GUIMenuWindowManager::ShowMenus() { background->ShowMenus(); }

void GUIMenuWindowManager::AnnounceNewStage() { background->AnnounceNewStage(); }

void GUIMenuWindowManager::UpdateReachedStage() { background->UpdateReachedStage(); }

void GUIMenuWindowManager::ShowMessageByKey(const std::string& key) { background->ShowMessageByKey(key); }

void GUIMenuWindowManager::ClearMessage() { background->ClearMessage(); }

bool GUIMenuWindowManager::IsMessageDone() const { return background->IsMessageDone(); }

bool GUIMenuWindowManager::IsMessageVisible() const { return background->IsMessageVisible(); }

}  // namespace Quillmoor
