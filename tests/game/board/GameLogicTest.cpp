// One level in play over a written board on a manual clock: the objects it
// builds and the greeting, the hint after 11 s without a removal (none while
// no swap is listed), a pause that holds everything but the floating texts,
// the end of the level in state 2 or 3 once the items are at rest with the
// camera's swing-out started once, and a level whose camera file is missing
// failing in its constructor without leaving anything behind.

#include "engine/Error.h"
#include "framework/ScoreKeeper.h"
#include "game/board/Environment.h"
#include "tests/game/board/LevelFixture.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

using namespace BoardFixtures;
using Quillmoor::CharacterRequest;

namespace {

class GameLogicTest : public LevelFixture {
protected:
    // Plays listed swaps, one whenever the board is at rest, until the
    // condition holds or seconds run out.
    bool PlayUntil(const std::function<bool()>& condition, double seconds) {
        for (double waited = 0; waited < seconds; waited += Step) {
            if (condition())
                return true;
            if (Board()->GetPendingRemovals().empty() && Board()->GetSwapCount() > 0 && !Board()->IsComplete() &&
                !Board()->IsFailed() && !Camera()->IsIntroActive())
                PlayListedSwap();
            Frame();
        }
        return condition();
    }
};

TEST_F(GameLogicTest, BuildsTheLevelGreetsAndSwingsTheCameraIn) {
    for (const std::uint8_t relax : {0, 1}) {
        SCOPED_TRACE(int(relax));
        profile->relaxMode = relax;
        MakeLevel(4, 4, HexCells(4, 4));
        const std::uint32_t points[7] = {10, 100, 200, 150, 250, 500, 1000};
        for (std::uint32_t event = 0; event < 7; ++event)
            EXPECT_EQ(logic->GetScoreKeeper()->GetPoints(event), points[event]);
        EXPECT_EQ(logic->IsRelax(), relax != 0);
        EXPECT_EQ(Board()->IsRelax(), relax != 0);
        EXPECT_NE(logic->GetBonusManager(), nullptr);
        EXPECT_NE(logic->GetItemManager(), nullptr);
        EXPECT_NE(logic->GetTextManager(), nullptr);
        EXPECT_GT(logic->GetEnvironment()->GetBorderCount(), 0u);
        EXPECT_NE(Lessons(), nullptr);
        EXPECT_TRUE(Camera()->IsIntroActive());
        EXPECT_FALSE(logic->IsTimerPaused());
        EXPECT_EQ(logic->GetState(), 0u);
        EXPECT_TRUE(figure->IsShown());
        EXPECT_EQ(figure->GetMode(), 5);
        EXPECT_EQ(sounds.front(), 25u) << "level_begin";
        Run(0.5);
        EXPECT_GT(logic->GetTime(), 0.4f);
        logic.reset();
    }
}

TEST_F(GameLogicTest, HintsAListedSwapAfterElevenIdleSecondsAndAgainElevenLater) {
    MakeLevel(6, 6, HexCells(6, 6));
    ASSERT_GT(Board()->GetSwapCount(), 0u);
    std::vector<double> hints;
    float lastIdle = 0.0f;
    for (int frame = 0; frame < 600 && hints.size() < 2; ++frame) {
        Frame();
        ASSERT_EQ(Board()->GetRemovedThisFrame(), 0u);
        if (logic->GetIdleTime() < lastIdle) {
            EXPECT_GT(lastIdle + Step, 11.0) << "the first frame past 11 s";
            EXPECT_LE(lastIdle, 11.0);
            hints.push_back(time);
        }
        lastIdle = logic->GetIdleTime();
    }
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_NEAR(hints[1] - hints[0], 11.0 + Step, Step + 1e-6);
}

TEST_F(GameLogicTest, NoHintWhileNoSwapIsListed) {
    MakeLevel(1, 3, {TestSupport::BoardCell(0, 0), TestSupport::BoardCell(0, 2)});
    Run(13.0);
    EXPECT_EQ(Board()->GetSwapCount(), 0u);
    EXPECT_GT(logic->GetIdleTime(), 12.5f);
}

TEST_F(GameLogicTest, APauseHoldsTheBoardAndTheCamera) {
    MakeLevel(4, 4, HexCells(4, 4));
    Run(0.5);
    logic->SetPaused(true);
    const float transition = Camera()->GetTransition();
    const float levelTime = logic->GetTime();
    Run(1.0);
    EXPECT_EQ(logic->GetState(), 1u);
    EXPECT_FLOAT_EQ(Camera()->GetTransition(), transition);
    EXPECT_FLOAT_EQ(logic->GetTime(), levelTime);
    logic->SetPaused(false);
    Run(0.2);
    EXPECT_GT(Camera()->GetTransition(), transition);
}

TEST_F(GameLogicTest, ACompletedLevelEndsInStateTwoAfterOneSwingOut) {
    profile->relaxMode = 1;  // free swaps: the level is played to its end
    profile->tutorialSwapPending = 0;
    MakeLevel(4, 4, HexCells(4, 4));
    ASSERT_TRUE(PlayUntil([&] { return Board()->IsComplete(); }, 240.0));
    EXPECT_EQ(figure->GetRequests().back().call, Quillmoor::CharacterLevelEnd);
    // The swing-out starts in the frame the board completes and is never
    // restarted: its progress only grows until the level's state changes.
    float transition = -1.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (logic->GetState() != 0)
                return true;
            EXPECT_TRUE(Camera()->IsOutroActive());
            EXPECT_GE(Camera()->GetTransition(), transition);
            transition = Camera()->GetTransition();
            return false;
        },
        20.0));
    EXPECT_EQ(logic->GetState(), 2u);
    EXPECT_FALSE(logic->GetItemManager()->IsBusy());
    const float held = Camera()->GetTransition();
    Run(1.0);
    EXPECT_FLOAT_EQ(Camera()->GetTransition(), held) << "the camera stands once the level has ended";
}

TEST_F(GameLogicTest, ALevelOutOfEnergyEndsInStateThreeAndTheFigureLeaves) {
    profile->tutorialSwapPending = 0;
    level.energyFactor = 0.2f;  // 16 layers: 2 swaps
    MakeLevel(8, 4, HexCells(8, 4));
    ASSERT_EQ(Board()->GetEnergy(), 2u);
    ASSERT_TRUE(PlayUntil([&] { return Board()->IsFailed(); }, 60.0));
    ASSERT_TRUE(RunUntil([&] { return logic->GetState() != 0; }, 20.0));
    EXPECT_EQ(logic->GetState(), 3u);
    EXPECT_FALSE(logic->GetItemManager()->IsBusy());
    EXPECT_EQ(figure->GetRequests().back(), (CharacterRequest{Quillmoor::CharacterLeave, 0}));
    EXPECT_FALSE(Camera()->IsOutroActive());
    ASSERT_TRUE(RunUntil([&] { return !figure->IsShown(); }, 10.0)) << "the figure leaves in a level after 1.1 s";
}

TEST_F(GameLogicTest, AMissingCameraFileStopsTheLevelInItsConstructor) {
    level.cameraName = "nowhere_camera";
    const std::string text = TestSupport::ErrorText<Brassmoth::FatalError>([&] { MakeLevel(4, 4, HexCells(4, 4)); });
    EXPECT_NE(text.find("nowhere_camera"), std::string::npos) << "the fatal error names the file: " << text;
    EXPECT_EQ(logic, nullptr);
    // What the constructor had built is gone: the board's borders and the
    // light were given back (a leak would fail the sanitized run).
    level.cameraName = "meadow_camera";
    MakeLevel(4, 4, HexCells(4, 4));
    EXPECT_EQ(logic->GetEnvironment()->GetLights().size(), 1u);
}

}  // namespace
