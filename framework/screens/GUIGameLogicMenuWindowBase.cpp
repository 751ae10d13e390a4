/*
 * Holds the in-level menu's copies of the fullscreen flag and both volumes, taken by Show, and
 * writes them back to the configuration and the current profile. ApplyFullscreen changes the
 * configuration only when the choice differs, and then sets the v_window_change_mode command state
 * to 0.
 */
#include "framework/screens/GUIGameLogicMenuWindowBase.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ProfileManagerBase.h"

namespace GameFramework {

GUIGameLogicMenuWindowBase::GUIGameLogicMenuWindowBase(Brassmoth::Engine* engine, GameSoundPlayer* soundPlayer,
                                                       ProfileManagerBase* profiles)
    : GUIGameLogicMenuWindowBase(engine->GetConfig(), soundPlayer, profiles) {
    // Set after the delegated constructor, which receives only the configuration.
    this->engine = engine;
}

GUIGameLogicMenuWindowBase::GUIGameLogicMenuWindowBase(Brassmoth::Config* config, GameSoundPlayer* soundPlayer,
                                                       ProfileManagerBase* profiles)
    : config(config), configFullscreen(&config->fullscreen), soundPlayer(soundPlayer), profiles(profiles) {}

void GUIGameLogicMenuWindowBase::Update() {
    result = ScreenResultNone;
    // While the command state reads 0, a choice not yet applied is overwritten from the
    // configuration each frame.
    if (config->GetCommandState("v_window_change_mode") == 0)
        fullscreenChoice = *configFullscreen;
}

void GUIGameLogicMenuWindowBase::Show() {
    fullscreenChoice = *configFullscreen;
    soundVolume = soundPlayer->GetSoundVolume();
    musicVolume = soundPlayer->GetMusicVolume();
}

void GUIGameLogicMenuWindowBase::Hide() {
    config->Save();
    // Without a current profile only the configuration is saved.
    if (ProfileBase* profile = profiles->GetCurrentProfile()) {
        profile->GetVolumes().musicVolume = soundPlayer->GetMusicVolume();
        profile->GetVolumes().soundVolume = soundPlayer->GetSoundVolume();
        profile->Save();
    }
}

void GUIGameLogicMenuWindowBase::ApplyFullscreen() {
    // An unchanged choice saves nothing and leaves the command state alone.
    if (fullscreenChoice == *configFullscreen)
        return;
    *configFullscreen = fullscreenChoice;
    config->Save();
    config->SetCommandState("v_window_change_mode", 0);
}

}  // namespace GameFramework
