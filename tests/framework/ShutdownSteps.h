#pragma once

// The game base's shutdown as its deletion observer reports it: the steps of
// a game with every object set, in the order they must come, and a recorder
// that hands each step to a test while it lives. Shared by the test game's
// shutdown tests and the real game's.

#include "engine/Engine.h"
#include "framework/GameBase.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace FrameworkFixtures {

// The event added once the engine, deleted, deletes its first manager: it
// follows "~engine" when the engine went at that step and no earlier.
inline const char* const EngineManagersGoing = "engine deletes its managers";

// The level logic first; the screens from level complete back to the logos;
// the cursor, the high-score table, the profile and level managers, the game
// data, the newer level data then the older; the language manager, the sound
// player, and the engine last.
inline std::vector<std::string> ShutdownSteps() {
    return {
        "~gameLogic",
        "~levelCompleteWindow",
        "~stageCompleteWindow",
        "~gameCompleteWindow",
        "~gameOverWindow",
        "~gameLogicGameExitWindow",
        "~gameLogicRestartWindow",
        "~gameLogicMenuExitWindow",
        "~gameLogicMenuWindow",
        "~gameLogicPauseWindow",
        "~gameLogicWindow",
        "~helpWindow",
        "~optionsWindow",
        "~highScoresWindow",
        "~continueGameLogicWindow",
        "~startGameLogicWindow",
        "~profileNameConflictWindow",
        "~profilesWindow",
        "~newProfileWindow",
        "~renameProfileWindow",
        "~deleteProfileWindow",
        "~mainMenuWindow",
        "~exitWindow",
        "~welcomeWindow",
        "~gameLogicLoadingWindow",
        "~gameLoadingWindow",
        "~logosWindow",
        "~cursor",
        "~highScores",
        "~profileManager",
        "~levelManager",
        "~gameData",
        "~levelData",
        "~previousLevelData",
        "~languageManager",
        "~soundPlayer",
        "~engine",
    };
}

// The steps without those of the objects not set.
inline std::vector<std::string> ShutdownStepsWithout(const std::vector<std::string>& unset) {
    std::vector<std::string> steps = ShutdownSteps();
    steps.erase(std::remove_if(steps.begin(), steps.end(),
                               [&](const std::string& step) {
                                   return std::find(unset.begin(), unset.end(), step) != unset.end();
                               }),
                steps.end());
    return steps;
}

// The events of a shutdown, one to a line (gtest prints only the first 32
// entries of a vector).
inline std::string InFull(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& event : events)
        text += "\n  " + event;
    return text;
}

// While it lives: every step the game base reports, and EngineManagersGoing
// at the engine's first deletion of its own, go to add.
class ShutdownRecorder {
public:
    explicit ShutdownRecorder(std::function<void(const std::string& event)> add) : add(std::move(add)) {
        GameFramework::GameBase::SetDeletionObserver([this](const std::string& step) { this->add(step); });
        Brassmoth::Engine::SetStepObserver([this](const std::string& step) {
            if (!engineGoing && step.front() == '~') {
                engineGoing = true;
                this->add(EngineManagersGoing);
            }
        });
    }
    ~ShutdownRecorder() {
        GameFramework::GameBase::SetDeletionObserver(nullptr);
        Brassmoth::Engine::SetStepObserver(nullptr);
    }
    ShutdownRecorder(const ShutdownRecorder&) = delete;
    ShutdownRecorder& operator=(const ShutdownRecorder&) = delete;

private:
    std::function<void(const std::string& event)> add;
    bool engineGoing = false;
};

}  // namespace FrameworkFixtures
