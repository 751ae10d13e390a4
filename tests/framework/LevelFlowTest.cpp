/*
 * Drives a test game through level transitions and checks how the current profile follows.
 * Completing a level advances the current and furthest positions, moves the logic's score into the
 * profile, saves it and shows the level complete screen. Failing ends the game in progress.
 * Stepping back destroys the logic and reopens the level map. GameFixture supplies the game, an
 * event trace and helpers such as IntoLevel, Report and Frame. Since(mark) returns only the events
 * after a mark, so each check sees just the transition's own events. The catalogue the cases imply
 * has three levels in stage 0 and two in stage 1.
 */
#include "framework/DataKeeper.h"
#include "tests/framework/GameFixture.h"
#include "tests/framework/ProfileFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace FrameworkFixtures;
using namespace GameFramework;

using LevelFlowTest = GameFixture;

// Static cast to the fixture's logic type to reach its setters; usable only while a level is
// running and gameLogic is set.
TestLogic& Logic(TestGame& game) { return static_cast<TestLogic&>(*game.gameLogic); }

struct CompletedCase {
    LevelPosition played;
    LevelPosition next;
    bool last;
};

// Names each parameter by its played stage-level, so a failing case prints as 0-2 instead of raw
// bytes.
void PrintTo(const CompletedCase& c, std::ostream* os) { *os << c.played.stage << "-" << c.played.level; }

class LevelCompleted : public GameFixture, public ::testing::WithParamInterface<CompletedCase> {};

TEST_P(LevelCompleted, MovesTheProfileOnAndShowsTheLevelCompleteScreen) {
    const CompletedCase& c = GetParam();
    IntoLevel(c.played.stage, c.played.level);
    // Seeded so the results can be traced: 1000 plus the logic's 250 gives the expected 1250.
    // Furthest equal to played means completion must raise furthest to the next level.
    Profile().score = 1000;
    Profile().furthestStage = c.played.stage;
    Profile().furthestLevel = c.played.level;
    Logic(*game).SetScore(250);
    Logic(*game).SetCarriedValue(7);
    clock->Advance(0.5);
    const std::size_t mark = trace.events.size();
    // Setting the state alone is not checked; the events and profile changes are read only after
    // Frame has run the game's update.
    game->gameLogic->SetState(GameLogicCompleted);
    Frame();

    ProfileBase& profile = Profile();
    EXPECT_EQ(profile.currentStage, c.next.stage);
    EXPECT_EQ(profile.currentLevel, c.next.level);
    EXPECT_EQ(profile.furthestStage, c.next.stage);
    EXPECT_EQ(profile.furthestLevel, c.next.level);
    // On the last level the next position equals the played one, and the profile is marked
    // completed instead of in progress.
    EXPECT_EQ(profile.gameCompleted, c.last ? 1 : 0);
    EXPECT_EQ(profile.gameInProgress, c.last ? 0 : 1);
    EXPECT_EQ(profile.carriedValue, 7u);
    EXPECT_EQ(profile.score, 1250u);
    // The score is moved, not copied: the profile holds the sum while the logic is back at 0.
    EXPECT_EQ(game->gameLogic->GetScore(), 0u);
    ASSERT_NE(profile.FindLevelResult(0, c.played.stage, c.played.level), nullptr) << "the level's result is kept";
    const std::vector<std::string> events = Since(mark);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "Active hud 0");
    // rfind starting at 0 is a starts-with test: only the prefix naming stage and level is fixed,
    // and the rest of the event text is not compared.
    EXPECT_EQ(events[1].rfind("Show level complete " + std::to_string(c.played.stage) + " " +
                                  std::to_string(c.played.level) + " ",
                              0),
              0u)
        << events[1];

    // Saved: a fresh list reads the same profile back.
    TestProfileManager reread(nullptr, game->GetEngine()->GetFileManager(), nullptr, game->GetUserDirectory());
    // A new manager loads every stored profile in its constructor, so finding the updated values
    // here proves completion also saved them to disk.
    ProfileBase* saved = reread.FindProfile(u"Ada");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->currentStage, c.next.stage);
    EXPECT_EQ(saved->currentLevel, c.next.level);
    EXPECT_EQ(saved->gameInProgress, c.last ? 0 : 1);
    EXPECT_EQ(saved->score, 1250u);
}

// Mid-stage, stage-crossing and last-level cases: 0-0 goes to 0-1, 0-2 rolls over to 1-0, and 1-1
// stays put with last set.
INSTANTIATE_TEST_SUITE_P(Positions, LevelCompleted,
                         ::testing::Values(CompletedCase{{0, 0}, {0, 1}, false}, CompletedCase{{0, 2}, {1, 0}, false},
                                           CompletedCase{{1, 1}, {1, 1}, true}));

TEST_F(LevelFlowTest, AFailedLevelEndsTheGameInProgressAndShowsGameOver) {
    IntoLevel();
    const std::size_t mark = trace.events.size();
    game->gameLogic->SetState(GameLogicFailed);
    Frame();
    // Exactly two events: the hud deactivates and the game over screen shows, with no level
    // complete screen.
    EXPECT_EQ(Since(mark), (std::vector<std::string>{"Active hud 0", "Show game over"}));
    EXPECT_EQ(Profile().gameInProgress, 0);
}

struct StepBackCase {
    LevelPosition from;
    LevelPosition to;
};

void PrintTo(const StepBackCase& c, std::ostream* os) { *os << c.from.stage << "-" << c.from.level; }

class StepBack : public GameFixture, public ::testing::WithParamInterface<StepBackCase> {};

TEST_P(StepBack, GoesOneLevelBackAndShowsTheLevelMap) {
    const StepBackCase& c = GetParam();
    IntoLevel(c.from.stage, c.from.level);
    const std::size_t mark = trace.events.size();
    game->StepBackLevel();
    // The order is fixed: hide the hud, destroy the logic, then open the level map.
    EXPECT_EQ(Since(mark), (std::vector<std::string>{"Hide hud", "~logic", "Show level map 2"}));
    EXPECT_EQ(Profile().currentStage, c.to.stage);
    EXPECT_EQ(Profile().currentLevel, c.to.level);
    EXPECT_EQ(game->gameLogic, nullptr);
}

// 1-0 steps back across the stage boundary to 0-2. 0-0 has no earlier level, so it stays at 0-0.
INSTANTIATE_TEST_SUITE_P(Positions, StepBack,
                         ::testing::Values(StepBackCase{{0, 2}, {0, 1}}, StepBackCase{{1, 0}, {0, 2}},
                                           StepBackCase{{0, 0}, {0, 0}}));

// Play from the main menu and StartLevel from the continue screen both reset the profile;
// StartLevel also clears gameInProgress. ContinueGame keeps the score as it was.
TEST_F(LevelFlowTest, NewGamesResetTheProfileFromTheMainMenuAndTheContinueScreen) {
    Start();
    Report(game->logos, ScreenResultDone);
    game->profileManager->SetCurrentProfile(game->profileManager->AddProfile(u"Ada"), true);
    Report(game->gameLoading, ScreenResultDone);
    Profile().score = 900;
    Profile().carriedValue = 1;
    Report(game->mainMenu, ScreenResultPlay);
    EXPECT_EQ(Profile().score, 0u);
    EXPECT_EQ(Profile().carriedValue, ProfileBase::NewGameCarriedValue);

    Profile().score = 900;
    Profile().gameInProgress = 1;
    Report(game->continueGame, ScreenResultContinueGame);
    EXPECT_EQ(Profile().score, 900u) << "continuing keeps the game";
    Report(game->continueGame, ScreenResultStartLevel);
    EXPECT_EQ(Profile().score, 0u);
    EXPECT_EQ(Profile().gameInProgress, 0);
}

// Level data objects are numbered in creation order. The previous one survives beside the current
// one and is deleted only when a third is created, so at most two live at once.
TEST_F(LevelFlowTest, TwoLevelDataSetsLiveAtOnceAndStartingALevelDeletesTheOneBefore) {
    IntoLevel(0, 1);
    EXPECT_TRUE(trace.Has("CreateGameLogicData 0-1 as level data 0"));
    ASSERT_NE(game->GetLevelData(), nullptr);
    EXPECT_EQ(game->GetLevelData()->GetResourceFiles(), std::vector<std::string>{"level_0_1.xml"});
    EXPECT_EQ(game->GetPreviousLevelData(), nullptr);

    Report(game->levelComplete, ScreenResultStartLevel);
    Report(game->levelMap, ScreenResultPlay);
    EXPECT_EQ(ArgumentText(game->GetLevelData()), "level data 1");
    EXPECT_EQ(ArgumentText(game->GetPreviousLevelData()), "level data 0");
    EXPECT_FALSE(trace.Has("~level data 0"));

    // Starting the third level deletes data 0 and shifts data 1 into the previous slot.
    Report(game->levelMap, ScreenResultPlay);
    EXPECT_TRUE(trace.Has("~level data 0"));
    EXPECT_EQ(ArgumentText(game->GetLevelData()), "level data 2");
    EXPECT_EQ(ArgumentText(game->GetPreviousLevelData()), "level data 1");
}

struct ClampCase {
    const char* name;
    LevelPosition current;
    LevelPosition furthest;
    LevelPosition clampedCurrent;
    const char* catalogueFile;  // named by the warning; none when inside
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class ProfilePastTheCatalogue : public GameFixture, public ::testing::WithParamInterface<ClampCase> {};

// The level played is the last existing one; the furthest level reached is
// the player's progress and stays, in memory and on disk, even when the
// level played is won.
TEST_P(ProfilePastTheCatalogue, PlaysTheLastExistingLevelAndKeepsTheFurthestLevel) {
    const ClampCase& c = GetParam();
    Start();
    Report(game->logos, ScreenResultDone);
    game->profileManager->SetCurrentProfile(game->profileManager->AddProfile(u"Ada"), true);
    Report(game->gameLoading, ScreenResultDone);
    Profile().currentStage = c.current.stage;
    Profile().currentLevel = c.current.level;
    Profile().furthestStage = c.furthest.stage;
    Profile().furthestLevel = c.furthest.level;
    Profile().carriedValue = 5;
    // Saved so the copy on disk also holds the out-of-range positions before play starts.
    Profile().Save();
    // Starting play clamps the current position to the last existing level and warns, naming the
    // file whose count was overrun. Furthest is left as stored.
    Report(game->levelMap, ScreenResultPlay);
    const std::string position =
        std::to_string(c.clampedCurrent.stage) + "-" + std::to_string(c.clampedCurrent.level);
    EXPECT_TRUE(trace.Has("CreateGameLogicData " + position + " as level data 0"));
    EXPECT_EQ(Profile().currentStage, c.clampedCurrent.stage);
    EXPECT_EQ(Profile().currentLevel, c.clampedCurrent.level);
    EXPECT_EQ(Profile().furthestStage, c.furthest.stage);
    EXPECT_EQ(Profile().furthestLevel, c.furthest.level);
    if (*c.catalogueFile != '\0')
        EXPECT_TRUE(LogHas(std::string("past the levels of \"") + c.catalogueFile + "\"")) << c.catalogueFile;
    else
        EXPECT_FALSE(LogHas("past the levels of"));
    Report(game->gameLogicLoading, ScreenResultDone);
    // The logic receives the clamped position, not the stored one, together with the carried
    // value.
    EXPECT_TRUE(trace.Has("CreateGameLogic " + position + " carrying 5"));

    game->gameLogic->SetState(GameLogicCompleted);
    Frame();
    TestProfileManager reread(nullptr, game->GetEngine()->GetFileManager(), nullptr, game->GetUserDirectory());
    ASSERT_NE(reread.GetCurrentProfile(), nullptr);
    const ProfileBase& stored = *reread.GetCurrentProfile();
    // Furthest is checked only when it lies past the level after the clamped one. For
    // StagePastTheCatalogue the clamped 1-1 has next 1-1 and furthest 9-9 lies beyond it. So
    // furthest must survive, and gameCompleted stays 0 although 1-1 is the last level. For Inside,
    // next is 1-1, equal to furthest, so the check is skipped.
    const LevelPosition next = game->levelManager->GetNextLevel(c.clampedCurrent.stage, c.clampedCurrent.level);
    if (c.furthest.stage > next.stage || (c.furthest.stage == next.stage && c.furthest.level > next.level)) {
        EXPECT_EQ(stored.furthestStage, c.furthest.stage);
        EXPECT_EQ(stored.furthestLevel, c.furthest.level);
        EXPECT_EQ(stored.gameCompleted, 0) << "a level short of the furthest one completes no game";
    }
}

// A level past its stage is blamed on that stage's levels_info.ini, and a stage past the catalogue
// on stages_info.ini. Inside expects no warning at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfilePastTheCatalogue,
    ::testing::Values(
        ClampCase{"Inside", {1, 0}, {1, 1}, {1, 0}, ""},
        ClampCase{"LevelPastItsStage", {0, 7}, {0, 9}, {0, 2}, "data\\levels\\stage0\\levels_info.ini"},
        ClampCase{"StagePastTheCatalogue", {5, 0}, {9, 9}, {1, 1}, "data\\levels\\stages_info.ini"},
        ClampCase{
            "StoredAtTwoThreeInAStageOfTwoLevels", {1, 2}, {1, 2}, {1, 1}, "data\\levels\\stage1\\levels_info.ini"}),
    [](const ::testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

}  // namespace
