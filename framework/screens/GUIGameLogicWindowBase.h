#pragma once

// The in-level HUD: shown with the running level, it keeps the level and the
// current profile, follows the fullscreen flag while the window changes mode,
// and is made inactive by the game base while a pause, menu or question
// covers it. Main thread only; nothing here is owned.

#include "framework/ScreenResult.h"

#include <cstdint>

namespace Brassmoth {
class Config;
class Engine;
class Window;
}

namespace GameFramework {

class GameLogicBase;
class ProfileBase;
class ProfileManagerBase;

class GUIGameLogicWindowBase {
public:
    GUIGameLogicWindowBase(Brassmoth::Engine* engine, ProfileManagerBase* profiles);
    // The same over the engine services the HUD uses.
    GUIGameLogicWindowBase(Brassmoth::Config* config, Brassmoth::Window* window, ProfileManagerBase* profiles);
    virtual ~GUIGameLogicWindowBase() = default;
    GUIGameLogicWindowBase(const GUIGameLogicWindowBase&) = delete;
    GUIGameLogicWindowBase& operator=(const GUIGameLogicWindowBase&) = delete;

    // No result yet; while "v_window_change_mode" is fired the fullscreen
    // copy follows the configuration.
    virtual void Update();
    // Keeps the level, takes the current profile and the fullscreen flag.
    virtual void Show(GameLogicBase* logic);
    // Forgets the profile and the level.
    virtual void Hide();
    virtual void SetActive(bool active);

    // The running game's score: the profile's (earlier levels) + this level's.
    std::uint32_t GetScore() const;
    // Posts the minimise command to the program window.
    void MinimizeWindow();

    ScreenResult GetResult() const { return result; }
    void SetResult(ScreenResult code) { result = code; }
    bool IsActive() const { return active != 0; }
    bool GetFullscreen() const { return fullscreen != 0; }
    GameLogicBase* GetGameLogic() const { return gameLogic; }
    ProfileBase* GetProfile() const { return profile; }

protected:
    Brassmoth::Engine* engine = nullptr;
    Brassmoth::Config* config;
    std::uint8_t* configFullscreen;
    Brassmoth::Window* window;
    ProfileManagerBase* profiles;
    ProfileBase* profile = nullptr;
    GameLogicBase* gameLogic = nullptr;
    std::uint8_t fullscreen = 0;
    std::uint8_t active = 0;
    ScreenResult result = ScreenResultNone;
};

}  // namespace GameFramework
