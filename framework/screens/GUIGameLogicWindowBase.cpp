/*
 * Keeps the HUD's view of a running level: Show stores the level and the current profile, Hide
 * forgets both, and Update clears the result and copies the fullscreen flag each frame. GetScore
 * adds up what the two stored pointers give, each of which may be null.
 */
#include "framework/screens/GUIGameLogicWindowBase.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/Window.h"
#include "framework/GameLogicBase.h"
#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"

namespace GameFramework {

GUIGameLogicWindowBase::GUIGameLogicWindowBase(Brassmoth::Engine* engine, ProfileManagerBase* profiles)
    : GUIGameLogicWindowBase(engine->GetConfig(), engine->GetWindow(), profiles) {
    // Set after the delegated constructor, which receives only the services.
    this->engine = engine;
}

GUIGameLogicWindowBase::GUIGameLogicWindowBase(Brassmoth::Config* config, Brassmoth::Window* window,
                                               ProfileManagerBase* profiles)
    : config(config), configFullscreen(&config->fullscreen), window(window), profiles(profiles) {}

void GUIGameLogicWindowBase::Update() {
    result = ScreenResultNone;
    if (config->GetCommandState("v_window_change_mode") == 0)
        fullscreen = *configFullscreen;
}

void GUIGameLogicWindowBase::Show(GameLogicBase* logic) {
    gameLogic = logic;
    profile = profiles->GetCurrentProfile();
    fullscreen = *configFullscreen;
}

void GUIGameLogicWindowBase::Hide() {
    // After this GetScore returns 0 until the next Show.
    profile = nullptr;
    gameLogic = nullptr;
}

void GUIGameLogicWindowBase::SetActive(bool on) {
    active = on ? 1 : 0;
}

std::uint32_t GUIGameLogicWindowBase::GetScore() const {
    // Example: a profile score of 1200 and a level score of 300 give 1500.
    std::uint32_t score = profile ? profile->score : 0;
    if (gameLogic)
        score += gameLogic->GetScore();
    return score;
}

void GUIGameLogicWindowBase::MinimizeWindow() {
    window->Minimize();
}

}  // namespace GameFramework
