#pragma once

#include <cstdint>
#include <memory>

namespace Brassmoth {
class Controls;
class Engine;
class MessageManager;
class ModelManager;
class Timer;
class TimerManager;
}

// The framework's view of one level in play. The game's level class derives
// from it and plays; the base owns the level clock and the running score and
// carries the level's state, which the game base watches to move between
// screens: 0 running, 1 paused, 2 completed, 3 failed (2 and 3 are final).
// Every change of state sets the changed flag, which the game base clears
// after each dispatch pass.
//
// The level clock starts paused at 0 s; the derived logic starts it when its
// own construction is done. It runs only in state 0 and can also be held
// without a change of state (the focus-loss pause). Main thread only.
namespace GameFramework {

class GameSoundPlayer;
class ScoreKeeper;
struct LevelEntry;
struct StageEntry;

enum GameLogicState : std::uint32_t {
    GameLogicRunning = 0,
    GameLogicPaused = 1,
    GameLogicCompleted = 2,
    GameLogicFailed = 3,
};

class GameLogicBase {
public:
    // stage and level: the level list's records of the level (not owned);
    // carriedValue: the profile's value carried from level to level. Logs a
    // blank line and "Loading level <stage + 1>-<level + 1>...".
    GameLogicBase(Brassmoth::Engine* engine, GameSoundPlayer* soundPlayer, StageEntry* stage, LevelEntry* level,
                  std::uint32_t carriedValue);
    // The same over the engine services the base uses.
    GameLogicBase(Brassmoth::MessageManager* log, Brassmoth::TimerManager* timers,
                  Brassmoth::ModelManager* modelManager, Brassmoth::Controls* controls, GameSoundPlayer* soundPlayer,
                  StageEntry* stage, LevelEntry* level, std::uint32_t carriedValue);
    virtual ~GameLogicBase();
    GameLogicBase(const GameLogicBase&) = delete;
    GameLogicBase& operator=(const GameLogicBase&) = delete;

    // Once per frame; nothing in the base.
    virtual void Update();
    // A different state holds the clock (any state but running) or runs it
    // (running) and sets the changed flag; the same state changes nothing.
    virtual void SetState(std::uint32_t state);
    // Pause (state 1) or resume (state 0); ignored once the level has ended.
    void SetPaused(bool paused);

    std::uint32_t GetScore() const;
    void SetScore(std::uint32_t score);
    // Seconds of play, paused spans excluded.
    float GetTime() const;
    bool IsTimerPaused() const;
    // Holds or runs the clock without a change of state.
    void PauseTimer(bool paused);

    std::uint32_t GetState() const { return state; }
    bool IsChanged() const { return changed != 0; }
    void ClearChanged() { changed = 0; }
    StageEntry* GetStageRecord() const { return stageRecord; }
    LevelEntry* GetLevelRecord() const { return levelRecord; }
    std::uint32_t GetStage() const;
    std::uint32_t GetLevel() const;
    std::uint32_t GetCarriedValue() const { return carriedValue; }
    ScoreKeeper* GetScoreKeeper() const { return scoreKeeper.get(); }

protected:
    Brassmoth::Engine* engine = nullptr;
    Brassmoth::MessageManager* log;
    Brassmoth::TimerManager* timers;
    Brassmoth::ModelManager* modelManager;
    Brassmoth::Controls* controls;
    GameSoundPlayer* soundPlayer;
    Brassmoth::Timer* levelTimer = nullptr;
    std::unique_ptr<ScoreKeeper> scoreKeeper;
    StageEntry* stageRecord;
    LevelEntry* levelRecord;
    std::uint32_t carriedValue;
    float spare = 0.0f;  // for the derived logic
    std::uint32_t state = GameLogicRunning;
    std::uint8_t changed = 0;
};

}  // namespace GameFramework
