/*
 * Checks how the game base turns a screen's reported result into the hiding and showing of
 * screens, read from the trace's recorded events. A parameterised table pairs a starting state, a
 * screen and a result code with the events expected. The other tests pin down timing and order: a
 * result is acted on at the start of the next frame, before any update. Results that arrive during
 * a dispatch pass are dropped. Dispatch and update walk the screens in two different fixed orders,
 * and a paused or running logic calls neither level handler.
 */
#include "engine/Engine.h"
#include "framework/DataKeeper.h"
#include "framework/HighScoresTable.h"
#include "tests/framework/GameFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace FrameworkFixtures;
using namespace GameFramework;

// The dispatch is read from the screens' calls; nothing drawn is looked at.
class ScreenDispatchTest : public GameFixture {
protected:
    ScreenDispatchTest() { DrawThroughRecording(); }

    // Logos and loading done, with profile "Ada" current: the main menu is shown.
    void ToMainMenu() {
        // The profile is made current before game loading reports done, so loading leads to the
        // main menu; with no current profile it leads to the welcome screen instead.
        Start();
        Report(game->logos, ScreenResultDone);
        game->profileManager->SetCurrentProfile(game->profileManager->AddProfile(u"Ada"), true);
        Report(game->gameLoading, ScreenResultDone);
    }

    // The named screen reports the code at its next update.
    void ReportBy(const std::string& screen, ScreenResult code) {
        // The map is rebuilt on each call, and its lambdas capture code by reference; they are
        // only called within this function. at() throws for an unknown name, which fails the test.
        const std::map<std::string, std::function<void()>> screens = {
            {"logos", [&] { game->logos->ReportOnNextUpdate(code); }},
            {"game loading", [&] { game->gameLoading->ReportOnNextUpdate(code); }},
            {"welcome", [&] { game->welcome->ReportOnNextUpdate(code); }},
            {"exit", [&] { game->exit->ReportOnNextUpdate(code); }},
            {"main menu", [&] { game->mainMenu->ReportOnNextUpdate(code); }},
            {"profiles", [&] { game->profiles->ReportOnNextUpdate(code); }},
            {"level loading", [&] { game->gameLogicLoading->ReportOnNextUpdate(code); }},
            {"new profile", [&] { game->newProfile->ReportOnNextUpdate(code); }},
            {"rename", [&] { game->renameProfile->ReportOnNextUpdate(code); }},
            {"delete", [&] { game->deleteProfile->ReportOnNextUpdate(code); }},
            {"name conflict", [&] { game->nameConflict->ReportOnNextUpdate(code); }},
            {"level map", [&] { game->levelMap->ReportOnNextUpdate(code); }},
            {"continue", [&] { game->continueGame->ReportOnNextUpdate(code); }},
            {"high scores", [&] { game->highScoresScreen->ReportOnNextUpdate(code); }},
            {"options", [&] { game->options_->ReportOnNextUpdate(code); }},
            {"help", [&] { game->help->ReportOnNextUpdate(code); }},
            {"hud", [&] { game->hud->ReportOnNextUpdate(code); }},
            {"pause", [&] { game->pause->ReportOnNextUpdate(code); }},
            {"level menu", [&] { game->levelMenu->ReportOnNextUpdate(code); }},
            {"menu exit", [&] { game->menuExit->ReportOnNextUpdate(code); }},
            {"restart", [&] { game->restart->ReportOnNextUpdate(code); }},
            {"game exit", [&] { game->gameExit->ReportOnNextUpdate(code); }},
            {"level complete", [&] { game->levelComplete->ReportOnNextUpdate(code); }},
            {"stage complete", [&] { game->stageComplete->ReportOnNextUpdate(code); }},
            {"game complete", [&] { game->gameComplete->ReportOnNextUpdate(code); }},
            {"game over", [&] { game->gameOver->ReportOnNextUpdate(code); }},
        };
        screens.at(screen)();
        // Two frames are needed: a result set during one frame's update is handled only at the
        // start of the next frame.
        Frame();
        Frame();
    }

    // The events since mark that are not factories.
    std::vector<std::string> ShownSince(std::size_t mark) const {
        // Factory events are left out so that cases compare only the Hide, Show and state events
        // that the handlers cause.
        std::vector<std::string> events;
        for (const std::string& event : Since(mark))
            if (event.rfind("Create", 0) != 0)
                events.push_back(event);
        return events;
    }
};

// One row of the dispatch table: the state to build, the screen that reports, its code, and the
// events that should follow.
struct HandlerCase {
    const char* setup;  // "menu", "in progress" (a game is in progress), "level", "scored level"
    const char* screen;
    ScreenResult code;
    std::vector<std::string> expected;
};

// Lets gtest name a failing row by its screen, code and setup, rather than printing raw bytes.
void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.screen << " " << c.code << " (" << c.setup << ")"; }

class ScreenHandlers : public ScreenDispatchTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(ScreenHandlers, HideTheScreenAndShowTheNextWithItsArguments) {
    const HandlerCase& c = GetParam();
    const std::string setup = c.setup;
    // A "scored level" row gives the profile 500 points and the logic 70. Game complete then shows
    // the profile's 500, and game over shows 500 + 70 = 570.
    if (setup == "level" || setup == "scored level") {
        IntoLevel();
        if (setup == "scored level") {
            Profile().score = 500;
            game->gameLogic->SetScore(70);
        }
    } else {
        ToMainMenu();
        // The in-progress flag decides where main menu code 23 leads: with no game in progress it
        // shows the level map, and with one it shows the continue screen.
        Profile().gameInProgress = setup == "in progress" ? 1 : 0;
        // "Bo" is the selected name that the rename and delete screens receive as their argument.
        game->profiles->SetSelectedName(u"Bo");
    }
    // Events before the mark come from setup and are left out of the comparison.
    const std::size_t mark = trace.events.size();
    ReportBy(c.screen, c.code);
    EXPECT_EQ(ShownSince(mark), c.expected);
}

// An empty expectation: for these codes nothing is hidden or shown. For exit code 22 the exit
// screen stays up while the game marks exit as requested.
const std::vector<std::string> None;

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenHandlers,
    ::testing::Values(
        HandlerCase{"menu", "welcome", 3, {"Hide welcome", "Show main menu"}},
        HandlerCase{"menu", "welcome", 4, {"Hide welcome", "Show exit 1"}},
        HandlerCase{"menu", "welcome", 5, None},
        HandlerCase{"menu", "exit", 2, {"Hide exit", "Show welcome"}},
        HandlerCase{"menu", "exit", 3, {"Hide exit", "Show main menu"}},
        HandlerCase{"menu", "exit", 6, {"Hide exit", "Show new profile 0"}},
        HandlerCase{"menu", "exit", 22, None},
        HandlerCase{"menu", "main menu", 5, {"Hide main menu", "Show profiles"}},
        HandlerCase{"menu", "main menu", 23, {"Hide main menu", "Show level map 2"}},
        HandlerCase{"in progress", "main menu", 23, {"Hide main menu", "Show continue"}},
        HandlerCase{"menu", "main menu", 10, {"Hide main menu", "Show high scores 2 none"}},
        HandlerCase{"menu", "main menu", 11, {"Hide main menu", "Show options"}},
        HandlerCase{"menu", "main menu", 12, {"Hide main menu", "Show help"}},
        HandlerCase{"menu", "main menu", 4, {"Hide main menu", "Show exit 2"}},
        HandlerCase{"menu", "profiles", 6, {"Hide profiles", "Show new profile 1"}},
        HandlerCase{"menu", "profiles", 7, {"Hide profiles", "Show rename 1 \"Bo\""}},
        HandlerCase{"menu", "profiles", 8, {"Hide profiles", "Show delete \"Bo\""}},
        HandlerCase{"menu", "profiles", 3, {"Hide profiles", "Show main menu"}},
        HandlerCase{"menu", "level loading", 1, {"Hide level loading", "Cursor visible 1", "Show hud logic"}},
        HandlerCase{"menu", "new profile", 9, {"Hide new profile", "Show name conflict 3"}},
        HandlerCase{"menu", "new profile", 5, {"Hide new profile", "Show profiles"}},
        HandlerCase{"menu", "new profile", 4, {"Hide new profile", "Show exit 3"}},
        HandlerCase{"menu", "rename", 9, {"Hide rename", "Show name conflict 4"}},
        HandlerCase{"menu", "rename", 5, {"Hide rename", "Show profiles"}},
        HandlerCase{"menu", "delete", 5, {"Hide delete", "Show profiles"}},
        HandlerCase{"menu", "delete", 6, {"Hide delete", "Show new profile 1"}},
        HandlerCase{"menu", "name conflict", 6, {"Hide name conflict", "Show new profile 0"}},
        HandlerCase{"menu", "name conflict", 7, {"Hide name conflict", "Show rename 0 \"\""}},
        HandlerCase{"menu", "level map", 3, {"Hide level map", "Show main menu"}},
        HandlerCase{"menu", "level map", 23, {"Hide level map", "Show level loading level data 0"}},
        HandlerCase{"menu", "continue", 14, {"Hide continue", "Show level map 7"}},
        HandlerCase{"menu", "continue", 13, {"Hide continue", "Show level map 7"}},
        HandlerCase{"menu", "continue", 3, {"Hide continue", "Show main menu"}},
        HandlerCase{"menu", "high scores", 3, {"Hide high scores", "Show main menu"}},
        HandlerCase{"menu", "options", 3, {"Hide options", "Show main menu"}},
        HandlerCase{"menu", "help", 3, {"Hide help", "Show main menu"}},
        HandlerCase{"level", "hud", 16, {"Active hud 0", "Show level menu"}},
        HandlerCase{"level", "hud", 15, {"Active hud 0", "Show pause"}},
        HandlerCase{"level", "hud", 4, {"Active hud 0", "Show game exit"}},
        HandlerCase{"level", "pause", 19, {"Hide pause", "Active hud 1"}},
        HandlerCase{"level", "level menu", 19, {"Hide level menu", "Active hud 1"}},
        HandlerCase{"level", "level menu", 18, {"Hide level menu", "Show menu exit"}},
        HandlerCase{"level", "level menu", 17, {"Hide level menu", "Show restart"}},
        HandlerCase{"level", "menu exit", 16, {"Hide menu exit", "Show level menu"}},
        HandlerCase{"level", "menu exit", 3, {"Hide menu exit", "Hide hud", "~logic", "Show main menu"}},
        HandlerCase{"level", "restart", 16, {"Hide restart", "Show level menu"}},
        HandlerCase{"level", "restart", 13, {"Hide restart", "Hide hud", "~logic", "Show level map 6"}},
        HandlerCase{"level", "game exit", 19, {"Hide game exit", "Active hud 1"}},
        HandlerCase{"level", "game exit", 22, None},
        HandlerCase{"level", "level complete", 13, {"Hide level complete", "Hide hud", "~logic", "Show level map 8"}},
        HandlerCase{"level", "level complete", 20, {"Hide level complete", "Show stage complete 0 0"}},
        HandlerCase{"level", "stage complete", 13, {"Hide stage complete", "Hide hud", "~logic", "Show level map 9"}},
        HandlerCase{"level", "stage complete", 21, {"Hide stage complete", "Hide hud", "~logic", "Show game complete"}},
        HandlerCase{"level", "game complete", 1, {"Hide game complete", "Show main menu"}},
        HandlerCase{"scored level", "game complete", 1, {"Hide game complete", "Show high scores 10 entry 500"}},
        HandlerCase{"level", "game over", 1, {"Hide game over", "Show main menu", "Hide hud", "~logic"}},
        HandlerCase{"scored level", "game over", 1,
                    {"Hide game over", "Show high scores 11 entry 570", "Hide hud", "~logic"}}));

// The 28 events are the loading screen's hide, CreateScreens, 24 screen factories from level
// loading to game over, then the welcome screen and the cursor.
TEST_F(ScreenDispatchTest, TheLogosAndTheGameDataLeadToTheWelcomeScreenOrTheMainMenu) {
    Start();
    std::size_t mark = trace.events.size();
    Report(game->logos, ScreenResultDone);
    EXPECT_EQ(Since(mark), (std::vector<std::string>{"Hide logos", "Show game loading game data"}));
    mark = trace.events.size();
    Report(game->gameLoading, ScreenResultDone);
    const std::vector<std::string> events = Since(mark);
    // 2 + 24 + 2 is 28. The factories occupy indexes 2 through 25, which places the welcome screen
    // at 26 and the cursor at 27.
    ASSERT_EQ(events.size(), 2u + 24u + 2u);
    EXPECT_EQ(events[0], "Hide game loading");
    EXPECT_EQ(events[1], "CreateScreens");
    EXPECT_EQ(events[2], "CreateGameLogicLoadingWindow");
    EXPECT_EQ(events[25], "CreateGameOverWindow");
    EXPECT_EQ(events[26], "Show welcome") << "no profile yet";
    EXPECT_EQ(events[27], "Cursor visible 1");
}

// Code 4 from the main menu shows the exit screen without requesting exit. Only code 22 from that
// screen sets the request, and the screen is left shown.
TEST_F(ScreenDispatchTest, QuittingLeavesTheExitScreenShownAndEndsAtTheNextExitTest) {
    ToMainMenu();
    ReportBy("main menu", 4);
    ASSERT_TRUE(game->exit->shown);
    EXPECT_FALSE(game->IsExitRequested());
    ReportBy("exit", 22);
    EXPECT_TRUE(game->IsExitRequested());
    EXPECT_TRUE(game->exit->shown);
}

// With updates recorded, the options screen is not shown in the frame whose update set the result.
// In the next frame the hide and the show come first, before "update logos", the first screen
// updated.
TEST_F(ScreenDispatchTest, AResultIsHandledAtTheStartOfTheNextFrameBeforeAnyUpdate) {
    ToMainMenu();
    trace.updatesAsEvents = true;
    game->mainMenu->ReportOnNextUpdate(ScreenResultOptions);
    Frame();
    EXPECT_FALSE(trace.Has("Show options")) << "not in the frame that set it";
    const std::size_t mark = trace.events.size();
    Frame();
    const std::vector<std::string> events = Since(mark);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "Hide main menu");
    EXPECT_EQ(events[1], "Show options");
    EXPECT_EQ(events[2], "update logos");
}

// The hook runs while the exit screen's handler is showing the main menu. By then the welcome
// screen has already been passed in dispatch order, so its new result must be cleared, not handled
// on a later pass.
TEST_F(ScreenDispatchTest, ResultsSetDuringADispatchAreClearedWithoutAction) {
    ToMainMenu();
    // The welcome screen is visited before the exit screen: a result it gets
    // while the exit screen's handler runs is cleared before the next pass.
    trace.onEvent = [this](const std::string& event) {
        if (event == "Show main menu")
            game->welcome->SetResult(ScreenResultAskExit);
    };
    const std::size_t mark = trace.events.size();
    ReportBy("exit", ScreenResultMainMenu);
    EXPECT_EQ(ShownSince(mark), (std::vector<std::string>{"Hide exit", "Show main menu"}));
    EXPECT_EQ(game->welcome->GetResult(), ScreenResultNone);
}

// A pause from the HUD changes the logic's state during dispatch. The changed flag that this
// raises is cleared, so it does not trigger a handler in the next pass.
TEST_F(ScreenDispatchTest, TheChangedFlagOfAPauseMadeDuringDispatchIsCleared) {
    IntoLevel();
    ReportBy("hud", ScreenResultPause);
    EXPECT_EQ(game->gameLogic->GetState(), GameLogicPaused);
    EXPECT_FALSE(game->gameLogic->IsChanged());
}

// Failed is set directly and dispatch is called without a frame, so OnLevelFailed appears in the
// handler list between the game-exit and level-complete handlers.
TEST_F(ScreenDispatchTest, DispatchAndUpdateVisitTheScreensInTheirOwnOrders) {
    IntoLevel();
    trace.recordHandlers = true;
    game->gameLogic->SetState(GameLogicFailed);
    game->DispatchScreenResults();
    const std::vector<std::string> dispatched = {
        "OnLogosResult",          "OnGameLoadingResult",         "OnWelcomeResult",
        "OnExitResult",           "OnMainMenuResult",            "OnProfilesResult",
        "OnGameLogicLoadingResult", "OnNewProfileResult",        "OnRenameProfileResult",
        "OnDeleteProfileResult",  "OnProfileNameConflictResult", "OnStartGameLogicResult",
        "OnContinueGameLogicResult", "OnHighScoresResult",       "OnOptionsResult",
        "OnHelpResult",           "OnGameLogicResult",           "OnGameLogicPauseResult",
        "OnGameLogicMenuResult",  "OnGameLogicMenuExitResult",   "OnGameLogicRestartResult",
        "OnGameLogicGameExitResult", "OnLevelFailed",            "OnLevelCompleteResult",
        "OnStageCompleteResult",  "OnGameCompleteResult",        "OnGameOverResult",
    };
    EXPECT_EQ(trace.handlers, dispatched);

    trace.recordUpdates = true;
    game->UpdateScreens();
    // Update order differs from dispatch order: level loading comes after the profile dialogs
    // rather than before them, and the logic itself is updated after the game-exit screen.
    const std::vector<std::string> updated = {
        "logos",      "game loading", "welcome",   "exit",       "main menu",     "profiles",
        "new profile", "rename",      "delete",    "name conflict", "level loading", "level map",
        "continue",   "high scores",  "options",   "help",       "hud",           "pause",
        "level menu", "menu exit",    "restart",   "game exit",  "logic",         "level complete",
        "stage complete", "game complete", "game over",
    };
    EXPECT_EQ(trace.updates, updated);
}

// Both Paused and Running are set with a dispatch after each. Neither state may reach the
// level-completed or level-failed handlers.
TEST_F(ScreenDispatchTest, ALogicChangedToPausedOrRunningDispatchesNothing) {
    IntoLevel();
    trace.recordHandlers = true;
    game->gameLogic->SetState(GameLogicPaused);
    game->DispatchScreenResults();
    game->gameLogic->SetState(GameLogicRunning);
    game->DispatchScreenResults();
    for (const std::string& handler : trace.handlers) {
        EXPECT_NE(handler, "OnLevelCompleted");
        EXPECT_NE(handler, "OnLevelFailed");
    }
}

}  // namespace
