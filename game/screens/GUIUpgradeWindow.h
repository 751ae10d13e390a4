#pragma once

// The upgrade scene: while the menu background plays its upgrade view this
// window shows only the prompt "HIT_MOUSE_BUTTON_TO_CONTINUE", which appears
// after 2.5 s of prompt time (standing still while the guide figure shows)
// and fades in over 1 s. A key or click, taken once the prompt has been up
// for 1 s, starts the background's closing transition; once that is done the
// window answers, exactly once: 3 when opened from the main menu (mode 2),
// 20 after the last level of a stage (mode 8).
//
// The game owns and updates it (it is none of the framework's screens) and
// reads its result. The prompt window is owned; the figure, the manager and
// the parent are not. Main thread only.

#include "game/screens/GameScreenParts.h"

#include <cstdint>

namespace Brassmoth {
class Controls;
class Engine;
class GUIManager;
class GUIWindow;
class TimerManager;
}  // namespace Brassmoth

namespace Quillmoor {

class Character;
class GUIMenuWindowManager;

class GUIUpgradeWindow : public UpgradeOverlay {
public:
    static constexpr float PromptDelay = 2.5f;
    static constexpr float InputDelay = 1.0f;
    static constexpr float FadeOutRate = 1.5f;

    GUIUpgradeWindow(Brassmoth::Engine* engine, Character* character, GUIMenuWindowManager* menuManager,
                     Brassmoth::GUIWindow* parent);
    ~GUIUpgradeWindow() override;
    GUIUpgradeWindow(const GUIUpgradeWindow&) = delete;
    GUIUpgradeWindow& operator=(const GUIUpgradeWindow&) = delete;

    void Open(std::uint32_t openMode) override;
    void Close() override;
    void Update() override;
    GameFramework::ScreenResult GetResult() const override { return result; }
    void SetResult(GameFramework::ScreenResult code) override { result = code; }

    Brassmoth::GUIWindow* GetPromptWindow() const { return promptWindow; }
    bool IsOpening() const { return opening; }
    bool IsAnswerPending() const { return answerPending != 0; }
    float GetClock() const { return clock; }
    float GetPromptAlpha() const { return promptAlpha; }
    std::uint32_t GetMode() const { return mode; }

private:
    bool PromptShown() const;

    Brassmoth::Engine* engine;
    Brassmoth::TimerManager* timers;
    Brassmoth::Controls* controls;
    Brassmoth::GUIManager* gui;
    Character* character;
    GUIMenuWindowManager* menuManager;
    Brassmoth::GUIWindow* promptWindow = nullptr;
    bool opening = false;
    float clock = 0.0f;
    std::uint32_t mode = 0;
    GameFramework::ScreenResult result = GameFramework::ScreenResultNone;
    // Set by the player's key or click; the answer waits for the background.
    std::uint8_t answerPending = 0;
    float promptAlpha = 0.0f;
};

}  // namespace Quillmoor
