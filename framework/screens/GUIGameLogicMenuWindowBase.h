#pragma once

// The in-level menu: the fullscreen choice and the two volumes while a level
// is paused. The choice is carried out by the game base through
// "v_window_change_mode"; hiding the menu saves the configuration and the
// current profile's volumes. Main thread only; nothing here is owned.

#include "framework/ScreenResult.h"

#include <cstdint>

namespace Brassmoth {
class Config;
class Engine;
}

namespace GameFramework {

class GameSoundPlayer;
class ProfileManagerBase;

class GUIGameLogicMenuWindowBase {
public:
    GUIGameLogicMenuWindowBase(Brassmoth::Engine* engine, GameSoundPlayer* soundPlayer, ProfileManagerBase* profiles);
    // The same over the configuration, the one engine service it uses.
    GUIGameLogicMenuWindowBase(Brassmoth::Config* config, GameSoundPlayer* soundPlayer, ProfileManagerBase* profiles);
    virtual ~GUIGameLogicMenuWindowBase() = default;
    GUIGameLogicMenuWindowBase(const GUIGameLogicMenuWindowBase&) = delete;
    GUIGameLogicMenuWindowBase& operator=(const GUIGameLogicMenuWindowBase&) = delete;

    // No result yet; while "v_window_change_mode" is fired the choice follows
    // the configuration.
    virtual void Update();
    // The choice and the volumes as they are now.
    virtual void Show();
    // Saves the configuration, and the sound player's volumes into the
    // current profile, which is saved.
    virtual void Hide();
    // A choice other than the configuration's is written there, saved, and
    // "v_window_change_mode" fired.
    void ApplyFullscreen();

    ScreenResult GetResult() const { return result; }
    void SetResult(ScreenResult code) { result = code; }
    bool GetFullscreenChoice() const { return fullscreenChoice != 0; }
    void SetFullscreenChoice(bool on) { fullscreenChoice = on ? 1 : 0; }
    float GetSoundVolume() const { return soundVolume; }
    float GetMusicVolume() const { return musicVolume; }

protected:
    Brassmoth::Engine* engine = nullptr;
    Brassmoth::Config* config;
    std::uint8_t* configFullscreen;
    GameSoundPlayer* soundPlayer;
    ProfileManagerBase* profiles;
    std::uint8_t fullscreenChoice = 0;
    float soundVolume = 0.0f;
    float musicVolume = 0.0f;
    ScreenResult result = ScreenResultNone;
};

}  // namespace GameFramework
