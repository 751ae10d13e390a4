#pragma once

// The small faces through which the game's flow reaches its own three
// overlay windows (upgrade, introduction, relax) and the two fields it
// writes into the level-complete and game-complete screens. The game's
// screens implement them beside their framework base; the flow keeps the
// pointer the factory gave it, never casts a base pointer to reach them.
//
// Main thread only.

#include "framework/ScreenResult.h"

#include <cstdint>

namespace Quillmoor {

// The game's own screen results, after the framework's codes.
constexpr GameFramework::ScreenResult ScreenResultGameUpgrade = 24;       // open the upgrade scene
constexpr GameFramework::ScreenResult ScreenResultGameIntroduction = 25;  // the story introduction first
constexpr GameFramework::ScreenResult ScreenResultGameRelax = 26;         // explain the relax mode

// What every overlay keeps: the result of this frame, cleared by the game
// after each dispatch pass and by the overlay's own update.
class GameOverlay {
public:
    virtual ~GameOverlay() = default;
    virtual void Update() = 0;
    virtual GameFramework::ScreenResult GetResult() const = 0;
    virtual void SetResult(GameFramework::ScreenResult code) = 0;
};

// The upgrade scene over the menu background. Opened in mode 2 (from the
// main menu) it ends with 3, in mode 8 (after a stage's last level) with 20.
class UpgradeOverlay : public GameOverlay {
public:
    static constexpr std::uint32_t FromMainMenu = 2;
    static constexpr std::uint32_t AfterStage = 8;
    virtual void Open(std::uint32_t mode) = 0;
    virtual void Close() = 0;
};

// The story introduction (ends with 23) and the relax-mode explanation (3).
class ShownOverlay : public GameOverlay {
public:
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The two values the flow hands the level-complete screen before it shows.
class LevelCompleteDetails {
public:
    virtual ~LevelCompleteDetails() = default;
    virtual void SetMaximumScore(std::uint32_t score) = 0;
    virtual void SetRelaxMode(bool relax) = 0;
};

// Whether the game-complete screen lets the character speak its closing text.
class GameCompleteDetails {
public:
    virtual ~GameCompleteDetails() = default;
    virtual void SetShowText(bool show) = 0;
};

}  // namespace Quillmoor
