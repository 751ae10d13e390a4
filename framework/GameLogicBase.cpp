/*
 * Holds the base state of one level's logic: a level clock made by the timer manager, a score
 * keeper, and the state value that SetState and SetPaused change. The engine constructor delegates
 * to the service constructor and stores the engine only afterwards, so the base's own work goes
 * through the separate service pointers. The clock starts paused at 0. SetState runs it only on
 * entering the running state, and PauseTimer holds or runs it without touching the state.
 */
#include "framework/GameLogicBase.h"

#include "engine/Engine.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/Timer.h"
#include "engine/TimerManager.h"
#include "framework/LevelManagerBase.h"
#include "framework/ScoreKeeper.h"

namespace GameFramework {

using namespace Brassmoth;

GameLogicBase::GameLogicBase(Engine* engine, GameSoundPlayer* soundPlayer, StageEntry* stage, LevelEntry* level,
                             std::uint32_t carriedValue)
    : GameLogicBase(engine->GetMessageManager(), engine->GetTimerManager(), engine->GetModelManager(),
                    engine->GetControls(), soundPlayer, stage, level, carriedValue) {
    // Set after delegation, because the service constructor leaves engine null; an object built
    // through that constructor directly has no engine.
    this->engine = engine;
}

GameLogicBase::GameLogicBase(MessageManager* log, TimerManager* timers, ModelManager* modelManager,
                             Controls* controls, GameSoundPlayer* soundPlayer, StageEntry* stage, LevelEntry* level,
                             std::uint32_t carriedValue)
    : log(log), timers(timers), modelManager(modelManager), controls(controls), soundPlayer(soundPlayer),
      stageRecord(stage), levelRecord(level), carriedValue(carriedValue) {
    log->Message("");
    // Stage and level are zero-based but shown one-based: stage 0 and level 2 log "Loading level
    // 1-3...", and with no level record both are 0, giving "1-1".
    log->Message("Loading level " + UnsignedToText(GetStage() + 1) + "-" + UnsignedToText(GetLevel() + 1) + "...");
    levelTimer = timers->CreateTimer(0.0f, false);
    scoreKeeper = std::make_unique<ScoreKeeper>(0);
    // Reset to 0 and held, so no play time counts until the derived logic runs the clock.
    levelTimer->SetTime(0.0f);
    levelTimer->SetPaused(true);
}

GameLogicBase::~GameLogicBase() {
    // The score keeper goes first, then the clock is handed back to the timer manager that made
    // it.
    scoreKeeper.reset();
    timers->RemoveTimer(levelTimer);
}

void GameLogicBase::Update() {}

void GameLogicBase::SetState(std::uint32_t newState) {
    // Comparing first keeps a repeated state from touching the clock or the flag. For example,
    // going from paused to completed keeps the clock held and sets changed.
    if (newState != state) {
        levelTimer->SetPaused(newState != GameLogicRunning);
        changed = 1;
    }
    state = newState;
}

void GameLogicBase::SetPaused(bool paused) {
    // Completed and failed stay final, so a resume after a focus loss cannot restart a finished
    // level's clock.
    if (state == GameLogicCompleted || state == GameLogicFailed)
        return;
    SetState(paused ? GameLogicPaused : GameLogicRunning);
}

std::uint32_t GameLogicBase::GetScore() const {
    return scoreKeeper->GetScore();
}

void GameLogicBase::SetScore(std::uint32_t score) {
    scoreKeeper->SetScore(score);
}

float GameLogicBase::GetTime() const {
    return levelTimer->GetTime();
}

bool GameLogicBase::IsTimerPaused() const {
    return levelTimer->IsPaused();
}

void GameLogicBase::PauseTimer(bool paused) {
    levelTimer->SetPaused(paused);
}

std::uint32_t GameLogicBase::GetStage() const {
    // A null level record answers 0.
    return levelRecord ? levelRecord->stage : 0;
}

std::uint32_t GameLogicBase::GetLevel() const {
    return levelRecord ? levelRecord->level : 0;
}

}  // namespace GameFramework
