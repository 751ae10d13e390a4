#include "game/screens/GUIBackgroundWindow.h"

#include "engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "gametools/GUITextPrinter.h"
#include "engine/StringUtils.h"

namespace Quillmoor {

GUIBackgroundWindow::GUIBackgroundWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                                         GameFramework::LevelManagerBase* levelManager,
                                         GameFramework::ProfileManagerBase* profileManager,
                                         const std::string& language)
    : engine(engine),
      files(engine->GetFileManager()),
      timers(engine->GetTimerManager()),
      gui(engine->GetGUIManager()),
      texts(gui->GetTextManager()),
      controls(engine->GetControls()),
      models(engine->GetModelManager()),
      particles(engine->GetParticleSystemManager()),
      soundPlayer(soundPlayer),
      levelManager(levelManager),
      profileManager(profileManager) {
    (void)language;
}

GUIBackgroundWindow::~GUIBackgroundWindow() = default;

void GUIBackgroundWindow::Update() {}
void GUIBackgroundWindow::Start() { started = 1; }
void GUIBackgroundWindow::SetResources(GameData* resourceSet) {
    resources = resourceSet;
    resourcesReady = 1;
}
bool GUIBackgroundWindow::IsWaitingForResources() const {
    return state == 3 && resourcesWaiting != 0 && resourcesReady == 0;
}
bool GUIBackgroundWindow::IsReadyToTurn() const { return state == 4; }
void GUIBackgroundWindow::RequestTurn() { turnRequested = 1; }
void GUIBackgroundWindow::SetZoom(bool in) {
    zoomInRequested = in ? 1 : 0;
    zoomOutRequested = in ? 0 : 1;
}
bool GUIBackgroundWindow::IsZoomedIn() const { return zoomedIn != 0; }
bool GUIBackgroundWindow::IsAppearDone() const { return appearDone != 0; }
void GUIBackgroundWindow::ClearAppearDone() { appearDone = 0; }
bool GUIBackgroundWindow::CanAppear() const { return zoomedIn == 0; }
bool GUIBackgroundWindow::IsTransitionDone() const { return false; }
void GUIBackgroundWindow::ShowMessage(const std::u16string& text) { (void)text; }
void GUIBackgroundWindow::ShowMessageByKey(const std::string& key) { (void)key; }
void GUIBackgroundWindow::ClearMessage() {}
bool GUIBackgroundWindow::IsMessageDone() const { return true; }
bool GUIBackgroundWindow::IsMessageVisible() const { return false; }
void GUIBackgroundWindow::ShowTitle(const std::u16string& title) { ShowMessage(title); }
void GUIBackgroundWindow::ShowMenus() {}
void GUIBackgroundWindow::ShowScene() {}
void GUIBackgroundWindow::FadeOut() {}
void GUIBackgroundWindow::AnnounceNewStage() {}
void GUIBackgroundWindow::UpdateReachedStage() {}

}  // namespace Quillmoor
