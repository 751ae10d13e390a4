/*
 * Tests GameLogicBase built directly over a message log, a timer manager and stage and level
 * records, with a manual clock. MakeLogic writes the stage and level into both records and passes
 * 3 as the last argument, which GetCarriedValue then returns. The tests check the lines logged on
 * load, the starting state, that level time leaves out every pause of the timer, and that setting
 * the same state, or pausing an ended level, changes nothing.
 */
#include "framework/GameLogicBase.h"

#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "framework/LevelManagerBase.h"
#include "framework/ScoreKeeper.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using GameFramework::GameLogicBase;
using GameFramework::LevelEntry;
using GameFramework::StageEntry;

class GameLogicBaseTest : public ::testing::Test {
protected:
    std::unique_ptr<GameLogicBase> MakeLogic(std::uint32_t stage, std::uint32_t level) {
        stageRecord.stage = stage;
        levelRecord.stage = stage;
        levelRecord.level = level;
        // The records are fixture members, so they outlive the logic, which each test holds in a
        // local unique_ptr.
        return std::make_unique<GameLogicBase>(&log, &timers, nullptr, nullptr, nullptr, &stageRecord, &levelRecord,
                                               3);
    }

    // Built before the timers and destroyed after them.
    Platform::ScopedManualClock clock;  // before the timers, which read it
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::TimerManager timers;
    StageEntry stageRecord;
    LevelEntry levelRecord;
};

TEST_F(GameLogicBaseTest, LogsTheLevelItLoads) {
    // Positions are 0-based but logged 1-based: {2, 4} gives "Loading level 3-5...".
    for (auto position : {std::pair<std::uint32_t, std::uint32_t>{0, 0}, {2, 4}}) {
        log.ClearMessages();
        std::unique_ptr<GameLogicBase> logic = MakeLogic(position.first, position.second);
        ASSERT_EQ(log.GetMessageCount(), 2);
        EXPECT_EQ(log.GetMessage(0).text.find_first_not_of("\r\n"), std::string::npos) << "a blank line first";
        std::string expected =
            "Loading level " + std::to_string(position.first + 1) + "-" + std::to_string(position.second + 1) + "...";
        EXPECT_NE(log.GetMessage(1).text.find(expected), std::string::npos) << log.GetMessage(1).text;
        EXPECT_EQ(logic->GetStage(), position.first);
        EXPECT_EQ(logic->GetLevel(), position.second);
    }
}

TEST_F(GameLogicBaseTest, StartsPausedAtZeroWithANewScore) {
    std::unique_ptr<GameLogicBase> logic = MakeLogic(0, 0);
    // The state starts as Running, yet the timer starts paused, so the 5 s advanced below leave
    // the level time at 0.
    EXPECT_EQ(logic->GetState(), GameFramework::GameLogicRunning);
    EXPECT_FALSE(logic->IsChanged());
    EXPECT_EQ(logic->GetCarriedValue(), 3u);
    EXPECT_EQ(logic->GetScore(), 0u);
    EXPECT_TRUE(logic->IsTimerPaused());
    clock->Advance(5.0);
    EXPECT_EQ(logic->GetTime(), 0.0f);
    logic->GetScoreKeeper()->AddScore(40);
    // 40 through the score keeper plus 2 through SetScore: both change the one score, 42.
    logic->SetScore(logic->GetScore() + 2);
    EXPECT_EQ(logic->GetScore(), 42u);
}

// Only running time counts: 2 s, then 3 s paused by state, 1 s, then 4 s with only the timer
// paused, then 0.5 s, so 2 + 1 + 0.5 = 3.5.
TEST_F(GameLogicBaseTest, LevelTimeLeavesOutEveryPause) {
    std::unique_ptr<GameLogicBase> logic = MakeLogic(0, 0);
    logic->PauseTimer(false);  // as the derived logic does once it is built
    clock->Advance(2.0);
    logic->SetPaused(true);
    EXPECT_TRUE(logic->IsChanged());
    EXPECT_EQ(logic->GetState(), GameFramework::GameLogicPaused);
    clock->Advance(3.0);
    logic->SetPaused(false);
    clock->Advance(1.0);
    logic->PauseTimer(true);  // the focus-loss pause changes no state
    EXPECT_EQ(logic->GetState(), GameFramework::GameLogicRunning);
    clock->Advance(4.0);
    logic->PauseTimer(false);
    clock->Advance(0.5);
    EXPECT_FLOAT_EQ(logic->GetTime(), 3.5f);
}

TEST_F(GameLogicBaseTest, SameStateChangesNothing) {
    std::unique_ptr<GameLogicBase> logic = MakeLogic(0, 0);
    logic->PauseTimer(false);
    // Setting the state it already has leaves both the changed flag and the timer alone, whether
    // the state is Running or Paused.
    logic->SetState(GameFramework::GameLogicRunning);
    EXPECT_FALSE(logic->IsChanged());
    EXPECT_FALSE(logic->IsTimerPaused());
    logic->SetState(GameFramework::GameLogicPaused);
    logic->ClearChanged();
    logic->PauseTimer(false);
    logic->SetState(GameFramework::GameLogicPaused);
    EXPECT_FALSE(logic->IsChanged());
    EXPECT_FALSE(logic->IsTimerPaused()) << "the timer is not touched";
}

// Completed and Failed each pause the timer and mark a change; after that, SetPaused either way
// changes neither the state, the flag nor the timer.
TEST_F(GameLogicBaseTest, EndedLevelIgnoresPauseAndResume) {
    for (std::uint32_t ending : {GameFramework::GameLogicCompleted, GameFramework::GameLogicFailed}) {
        std::unique_ptr<GameLogicBase> logic = MakeLogic(0, 0);
        logic->PauseTimer(false);
        logic->SetState(ending);
        EXPECT_TRUE(logic->IsChanged());
        EXPECT_TRUE(logic->IsTimerPaused());
        logic->ClearChanged();
        logic->PauseTimer(false);
        for (bool paused : {true, false}) {
            logic->SetPaused(paused);
            EXPECT_EQ(logic->GetState(), ending);
            EXPECT_FALSE(logic->IsChanged());
            EXPECT_FALSE(logic->IsTimerPaused());
        }
    }
}

}  // namespace
