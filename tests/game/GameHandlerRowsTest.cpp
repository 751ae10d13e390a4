// The game's result handlers over its real screens: a table of (screen,
// result, profile flags) giving the calls made, in order, when the result is
// dispatched. Each row starts the game, goes to the main menu or into level
// 1-1, sets the profile's flags, then, step by step, sets a screen's result
// and runs one frame; the calls of that frame are compared with the row's.
//
// The recording game makes the screens the handlers show and hide through
// its own factories, as the game's factories would, each screen a subclass
// of the game's own that writes its Show and Hide into the log before doing
// them. What the flow does to objects the factories do not make (the three
// overlays, the level-complete and game-complete screens, the guide
// character, the level's logic, the cursor's trail, the engine's exit) is
// read from their state at every recorded call and at the end of the
// dispatch: such steps are placed right before the recorded call that follows
// them, among themselves in a fixed order (the character's, screens hidden,
// the logic deleted, screens shown and overlays opened, the logic paused or
// resumed, the trail, the exit). The level-complete screen answers as the
// player makes it answer, by its button: its window has rolled up by then,
// and its Hide shows as the end of its closing.

#include "engine/StringUtils.h"
#include "framework/HighScoresTable.h"
#include "framework/screens/GUIGameLogicWindowBase.h"
#include "game/LevelManager.h"
#include "game/ProfileManager.h"
#include "game/board/Character.h"
#include "game/screens/GUIMapElement.h"
#include "game/screens/GUIStageCompleteWindow.h"
#include "tests/game/GameAppFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>

namespace {

using namespace GameAppFixtures;
using GameFramework::ScreenResult;

class RecordingGame;

// The recorded calls of the running test.
std::vector<std::string>* calls = nullptr;
RecordingGame* recording = nullptr;
void Record(const std::string& call);

// The game's screen with its Hide recorded; the Show of each signature is
// added by the classes below.
template <typename Screen>
class Logged : public Screen {
public:
    template <typename... Args>
    explicit Logged(const char* name, Args&&... args) : Screen(std::forward<Args>(args)...), name(name) {}
    void Hide() override {
        Record("Hide " + name);
        Screen::Hide();
    }

protected:
    std::string name;
};

template <typename Screen>
class LoggedShow : public Logged<Screen> {
public:
    using Logged<Screen>::Logged;
    void Show() override {
        Record("Show " + this->name);
        Screen::Show();
    }
};

class LoggedLevelMap : public Logged<Quillmoor::GUIStartGameLogicWindow> {
public:
    using Logged::Logged;
    void Show(std::uint32_t mode) override {
        Record("Show " + name + " " + std::to_string(mode));
        GUIStartGameLogicWindow::Show(mode);
    }
};

class LoggedHighScores : public Logged<Quillmoor::GUIHighScoresWindow> {
public:
    using Logged::Logged;
    void Show(std::uint32_t from, const GameFramework::HighScoreEntry* entry) override {
        Record("Show " + name + " " + std::to_string(from) + (entry ? " entry" : " none"));
        GUIHighScoresWindow::Show(from, entry);
    }
};

class LoggedStageComplete : public Logged<Quillmoor::GUIStageCompleteWindow> {
public:
    using Logged::Logged;
    void Show(std::uint32_t stage, std::uint32_t level) override {
        Record("Show " + name + " " + std::to_string(stage) + " " + std::to_string(level));
        GUIStageCompleteWindow::Show(stage, level);
    }
};

// What the flow changes on the objects no factory of the base makes.
struct Observed {
    std::vector<std::pair<std::string, bool>> shown;  // menu windows read from their state
    bool levelCompleteClosing = false;
    bool upgradeOpen = false;
    std::uint32_t upgradeMode = 0;
    std::size_t characterRequests = 0;
    bool characterShown = false;
    bool characterLeaving = false;
    std::int32_t characterMode = 0;
    bool logic = false;
    std::uint32_t logicState = 0;
    bool trail = false;
    bool exit = false;
};

class RecordingGame : public TestableGame {
public:
    using GameBase::highScores;

    GameFramework::GUIMainMenuWindowBase* CreateMainMenuWindow() override {
        return new LoggedShow<Quillmoor::GUIMainMenuWindow>("main_menu", engine, soundPlayer, GetResourceSet(),
                                                            Profiles(), GetMenuWindowManager(), MenuFrame());
    }
    GameFramework::GUIStartGameLogicWindowBase* CreateStartGameLogicWindow() override {
        return new LoggedLevelMap("start_game", engine, soundPlayer, GetResourceSet(), GetMenuWindowManager(),
                                  static_cast<Quillmoor::LevelManager*>(levelManager), Profiles(), MenuFrame());
    }
    GameFramework::GUIContinueGameLogicWindowBase* CreateContinueGameLogicWindow() override {
        return new LoggedShow<Quillmoor::GUIContinueGameLogicWindow>(
            "continue_game_logic", engine, soundPlayer, GetResourceSet(), Profiles(), GetMenuWindowManager(), MenuFrame());
    }
    GameFramework::GUIHighScoresWindowBase* CreateHighScoresWindow() override {
        return new LoggedHighScores("high_scores", engine, Profiles(), soundPlayer, highScores, GetResourceSet(),
                                    GetMenuWindowManager(), MenuFrame());
    }
    GameFramework::GUIGameLogicPauseWindowBase* CreateGameLogicPauseWindow() override {
        return new LoggedShow<Quillmoor::GUIGameLogicPauseWindow>("game_logic_pause", engine, soundPlayer,
                                                                  GetResourceSet(), GetMenuWindowManager(), MenuFrame());
    }
    GameFramework::GUIGameLogicMenuWindowBase* CreateGameLogicMenuWindow() override {
        return new LoggedShow<Quillmoor::GUIGameLogicMenuWindow>("game_logic_menu", engine, soundPlayer,
                                                                 GetResourceSet(), GetMenuWindowManager(), Profiles(),
                                                                 MenuFrame());
    }
    GameFramework::GUIGameLogicGameExitWindowBase* CreateGameLogicGameExitWindow() override {
        return new LoggedShow<Quillmoor::GUIGameLogicGameExitWindow>("game_logic_game_exit", engine, soundPlayer,
                                                                     GetResourceSet(), GetMenuWindowManager(), MenuFrame());
    }
    GameFramework::GUIStageCompleteWindowBase* CreateStageCompleteWindow() override {
        return new LoggedStageComplete("stage_complete", engine, static_cast<Quillmoor::LevelManager*>(levelManager));
    }
    GameFramework::GUIGameOverWindowBase* CreateGameOverWindow() override {
        return new LoggedShow<Quillmoor::GUIGameOverWindow>("game_over", engine, soundPlayer, GetResourceSet(),
                                                            GetMenuWindowManager(), MenuFrame());
    }

    void DispatchScreenResults() override {
        Game::DispatchScreenResults();
        Observe(true);
    }

    // Reads the observed objects; with emit, records what changed since the
    // last reading.
    void Observe(bool emit) {
        Observed now;
        for (const auto& [name, window] : std::vector<std::pair<std::string, const Quillmoor::GUIMenuWindow*>>{
                 {"introduction", Introduction()},
                 {"relax", Relax()},
                 {"level_complete", LevelComplete()},
                 {"game_complete", GameComplete()}})
            now.shown.push_back({name, window != nullptr && (window->openRequested != 0 || window->IsOpen())});
        now.levelCompleteClosing = LevelComplete() != nullptr && LevelComplete()->IsClosing();
        if (Upgrade() != nullptr) {
            now.upgradeOpen = Upgrade()->IsOpening();
            now.upgradeMode = Upgrade()->GetMode();
        }
        if (const Quillmoor::Character* figure = GetCharacter()) {
            now.characterRequests = figure->GetRequests().size();
            now.characterShown = figure->IsShown();
            now.characterLeaving = figure->IsLeaving();
            now.characterMode = figure->GetMode();
        }
        now.logic = GetGameLogic() != nullptr;
        now.logicState = GetGameLogic() ? GetGameLogic()->GetState() : 0;
        now.trail = GetGameCursor() != nullptr && GetGameCursor()->IsTrailEnabled();
        now.exit = IsExitRequested();
        if (emit && calls != nullptr)
            Emit(last, now);
        last = now;
    }

private:
    Quillmoor::ProfileManager* Profiles() const { return static_cast<Quillmoor::ProfileManager*>(profileManager); }
    Brassmoth::GUIWindow* MenuFrame() const { return GetBackground()->GetMenuFrame(); }

    void Emit(const Observed& before, const Observed& now) {
        if (const Quillmoor::Character* figure = GetCharacter()) {
            for (std::size_t i = before.characterRequests; i < now.characterRequests; ++i)
                if (figure->GetRequests()[i].call == Quillmoor::CharacterLeave)
                    calls->push_back("Character Leave");
            if (now.characterMode == Quillmoor::Character::UpgradeMode &&
                before.characterMode != Quillmoor::Character::UpgradeMode)
                calls->push_back("Character StartUpgrade");
            else if (now.characterShown && !now.characterLeaving &&
                     (!before.characterShown || before.characterLeaving || now.characterMode != before.characterMode))
                calls->push_back("Character Show " + std::to_string(now.characterMode));
        }
        for (std::size_t i = 0; i < now.shown.size(); ++i)
            if (before.shown.size() == now.shown.size() && before.shown[i].second && !now.shown[i].second)
                calls->push_back("Hide " + now.shown[i].first);
        // The level-complete screen has rolled its window up before it
        // answers; its Hide ends the closing.
        if (before.levelCompleteClosing && !now.levelCompleteClosing)
            calls->push_back("Hide level_complete");
        if (before.upgradeOpen && !now.upgradeOpen)
            calls->push_back("Close upgrade");
        if (before.logic && !now.logic)
            calls->push_back("Delete logic");
        for (std::size_t i = 0; i < now.shown.size(); ++i)
            if (now.shown[i].second && (before.shown.size() != now.shown.size() || !before.shown[i].second))
                calls->push_back("Show " + now.shown[i].first);
        if (now.upgradeOpen && !before.upgradeOpen)
            calls->push_back("Open upgrade " + std::to_string(now.upgradeMode));
        if (now.logic && before.logic && now.logicState != before.logicState) {
            if (now.logicState == GameFramework::GameLogicPaused)
                calls->push_back("Pause logic");
            else if (before.logicState == GameFramework::GameLogicPaused)
                calls->push_back("Resume logic");
        }
        if (now.trail != before.trail)
            calls->push_back(now.trail ? "Trail on" : "Trail off");
        if (now.exit && !before.exit)
            calls->push_back("Exit");
    }

    Observed last;
};

void Record(const std::string& call) {
    if (calls == nullptr)
        return;
    if (recording != nullptr)
        recording->Observe(true);
    calls->push_back(call);
}

enum class Setup { MainMenu, Level, LevelComplete, LevelFailed };

struct Step {
    const char* screen;
    ScreenResult result;
    std::vector<std::string> expected;
    // The screen has given the result on its own in the frame before.
    bool byItself = false;
};

struct HandlerRow {
    const char* name;
    Setup setup;
    // The level played (stage 1) in the level setups.
    std::uint32_t level;
    // Profile flags set before the first step.
    std::uint8_t gameInProgress;
    std::uint8_t gameCompleteSpeechPending;
    std::vector<Step> steps;
};

void PrintTo(const HandlerRow& row, std::ostream* os) { *os << row.name; }

class GameHandlerTest : public GameAppFixture {
protected:
    // The flow is read from the calls and the screens' states: nothing drawn
    // is looked at.
    GameHandlerTest() {
        DrawThroughRecording();
        StrideThroughStartUp();
    }
    ~GameHandlerTest() override {
        calls = nullptr;
        recording = nullptr;
        GameFramework::GameBase::SetFrameDriver(nullptr);
    }

    RecordingGame& StartRecording() {
        auto made = std::make_unique<RecordingGame>();
        recording = made.get();
        game = std::move(made);
        Platform::ForceFocus(game->GetEngine()->GetWindow()->GetHandle());
        // What the screens' and objects' own updates change between two
        // dispatches is no call of the flow.
        GameFramework::GameBase::SetFrameDriver([](GameFramework::GameBase&) {
            if (recording != nullptr)
                recording->Observe(false);
        });
        return *recording;
    }

    // Sets the screen's result for the next dispatch.
    void SetResult(const std::string& screen, ScreenResult result) {
        const std::map<std::string, std::function<void()>> screens = {
            {"main_menu", [&] { game->MainMenu()->SetResult(result); }},
            {"high_scores", [&] { game->HighScores()->SetResult(result); }},
            {"introduction", [&] { game->Introduction()->SetResult(result); }},
            {"relax", [&] { game->Relax()->SetResult(result); }},
            {"upgrade", [&] { game->Upgrade()->SetResult(result); }},
            {"game_logic", [&] { game->gameLogicWindow->SetResult(result); }},
            {"game_logic_pause", [&] { game->Pause()->SetResult(result); }},
            {"game_logic_menu", [&] { game->LevelMenu()->SetResult(result); }},
            {"game_logic_game_exit", [&] { game->GameExit()->SetResult(result); }},
            {"level_complete", [&] { game->LevelComplete()->SetResult(result); }},
            {"stage_complete", [&] { game->stageCompleteWindow->SetResult(result); }},
            {"game_complete", [&] { game->GameComplete()->SetResult(result); }},
            {"game_over", [&] { game->GameOver()->SetResult(result); }},
        };
        screens.at(screen)();
    }

    // From a clean user folder into the level of stage 1 through the main
    // menu and the level map, clicked.
    void IntoLevel(std::uint32_t level = 0) {
        ASSERT_NO_FATAL_FAILURE(ToMainMenu());
        Quillmoor::Profile* profile = CurrentProfile();
        profile->introductionPending = 0;
        profile->currentLevel = profile->furthestLevel = level;
        ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::Start), "main menu start"));
        ASSERT_TRUE(RunUntil([this] { return Settled(game->LevelMap()); }, MenuBudget, "level map open"));
        game->GetEngine()->GetControls()->SetCursorPosition(Brassmoth::Vector2(0.0f, 0.0f));
        ASSERT_TRUE(ClickOn(game->LevelMap()->GetStartControl(), "level map start"));
        ASSERT_TRUE(RunUntil(
            [this] {
                return game->GetGameLogic() != nullptr &&
                       game->GetGameLogic()->GetState() == GameFramework::GameLogicRunning;
            },
            600, "the level running"));
    }

    // The menu window of the screen, or null.
    const Quillmoor::GUIMenuWindow* MenuWindow(const std::string& screen) {
        for (const auto& [name, window] : game->MenuWindows())
            if (name == screen)
                return window;
        return nullptr;
    }
};

// Entries of the high-score table as text, and the saved file's bytes.
std::string TableText(const GameFramework::HighScoresTable& table) {
    std::string text;
    for (const auto& entry : table.GetEntries())
        text += Brassmoth::ToNarrow(entry->name) + " " + std::to_string(entry->tableKey) + " " +
                std::to_string(entry->score) + " " + std::to_string(entry->sequence) + "\n";
    std::ifstream file(table.GetPath(), std::ios::binary);
    if (file)
        text += "file: " + std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return text;
}

// A game lost with no score at all, neither banked by the profile nor made
// in the level, goes to the main menu and leaves the table as it was.
TEST_F(GameHandlerTest, AGameOverWithoutAScoreLeavesTheHighScoreTableAsItWas) {
    StartRecording();
    ASSERT_NO_FATAL_FAILURE(IntoLevel());
    recording->highScores->AddScore(u"Ada", CurrentProfile()->mode, 700);
    recording->highScores->Save();
    const std::string before = TableText(*recording->highScores);
    ASSERT_EQ(CurrentProfile()->score, 0u);
    ASSERT_EQ(game->GetGameLogic()->GetScore(), 0u);
    game->GetGameLogic()->SetState(GameFramework::GameLogicFailed);
    ASSERT_TRUE(RunUntil([&] { return Settled(game->GameOver()); }, MenuBudget, "game over open"));
    ASSERT_TRUE(ClickOn(game->GameOver()->GetContinueControl(), "game over continue"));
    ASSERT_TRUE(RunUntil([&] { return Settled(game->MainMenu()); }, MenuBudget, "main menu after the game over"));
    EXPECT_FALSE(Shown("high_scores"));
    EXPECT_EQ(TableText(*recording->highScores), before);
}


// A profile whose current level is past its furthest (a kill between the two
// saves of a won level leaves it so): the main menu's start opens the level
// map with the furthest level reached selected, the only later marker it
// shows, and its start plays that level.
TEST_F(GameHandlerTest, AProfilePastItsFurthestLevelOpensTheLevelMapAndPlaysTheFurthest) {
    Start();
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    Quillmoor::Profile* profile = CurrentProfile();
    profile->introductionPending = 0;
    profile->gameInProgress = 0;
    profile->currentStage = profile->furthestStage = 0;
    profile->currentLevel = 2;
    profile->furthestLevel = 1;
    ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::Start), "main menu start"));
    ASSERT_TRUE(RunUntil([this] { return Settled(game->LevelMap()); }, MenuBudget, "level map open"));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> selected;
    for (const auto& element : game->LevelMap()->GetElements())
        if (element->GetState() == Quillmoor::MapMarkerState::Selected)
            selected.push_back({element->GetStage(), element->GetLevel()});
    EXPECT_EQ(selected, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}}));
    game->GetEngine()->GetControls()->SetCursorPosition(Brassmoth::Vector2(0.0f, 0.0f));
    ASSERT_TRUE(ClickOn(game->LevelMap()->GetStartControl(), "level map start"));
    ASSERT_TRUE(RunUntil(
        [this] {
            return game->GetGameLogic() != nullptr &&
                   game->GetGameLogic()->GetState() == GameFramework::GameLogicRunning;
        },
        600, "the level running"));
    EXPECT_EQ(game->GetGameLogic()->GetStage(), 0u);
    EXPECT_EQ(game->GetGameLogic()->GetLevel(), 1u);
    EXPECT_EQ(profile->currentLevel, 1u);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(game->GetGameLogic()->GetState(), GameFramework::GameLogicRunning) << "the level plays on";
}

class GameHandlerRows : public GameHandlerTest, public ::testing::WithParamInterface<HandlerRow> {};

TEST_P(GameHandlerRows, TheResultGivesTheCallsInOrder) {
    const HandlerRow& row = GetParam();
    StartRecording();
    if (row.setup == Setup::MainMenu) {
        ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    } else {
        ASSERT_NO_FATAL_FAILURE(IntoLevel(row.level));
        if (row.setup == Setup::LevelComplete || row.setup == Setup::LevelFailed) {
            const bool won = row.setup == Setup::LevelComplete;
            game->GetGameLogic()->SetState(won ? GameFramework::GameLogicCompleted : GameFramework::GameLogicFailed);
            ASSERT_TRUE(RunUntil([&] { return Settled(won ? static_cast<const Quillmoor::GUIMenuWindow*>(game->LevelComplete())
                                                          : game->GameOver()); },
                                 MenuBudget, won ? "level complete open" : "game over open"));
        }
    }
    ASSERT_NE(CurrentProfile(), nullptr);
    CurrentProfile()->gameInProgress = row.gameInProgress;
    CurrentProfile()->gameCompleteSpeechPending = row.gameCompleteSpeechPending;
    for (const Step& step : row.steps) {
        SCOPED_TRACE(testing::Message() << step.screen << " answers " << step.result);
        // A menu window answers once it is open, as a player's click would.
        const Quillmoor::GUIMenuWindow* window = MenuWindow(step.screen);
        if (window != nullptr && !step.byItself) {
            ASSERT_TRUE(RunUntil([&] { return Settled(window); }, MenuBudget, std::string(step.screen) + " open"));
        }
        // Only the game-complete screen without its speech answers by itself.
        if (step.byItself) {
            ASSERT_EQ(game->GameComplete()->GetResult(), step.result);
        }
        if (std::string(step.screen) == "level_complete") {
            ASSERT_TRUE(ClickOn(game->LevelComplete()->GetButtonControl(), "level complete button"));
            ASSERT_TRUE(RunUntil([&] { return game->LevelComplete()->GetResult() == step.result; }, MenuBudget,
                                 "level complete answers"));
        }
        std::vector<std::string> made;
        recording->Observe(false);
        calls = &made;
        if (std::string(step.screen) != "level_complete" && !step.byItself)
            SetResult(step.screen, step.result);
        Frame();
        calls = nullptr;
        EXPECT_EQ(made, step.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GameHandlerRows,
    ::testing::Values(
        HandlerRow{"MainMenuIntroductionThenANewGame",
                   Setup::MainMenu, 0, 0, 0,
                   {{"main_menu", Quillmoor::ScreenResultGameIntroduction,
                     {"Hide main_menu", "Character Show 2", "Show introduction"}},
                    {"introduction", GameFramework::ScreenResultPlay,
                     {"Character Leave", "Hide introduction", "Show start_game 2"}}}},
        HandlerRow{"MainMenuIntroductionThenTheGameInProgress",
                   Setup::MainMenu, 0, 1, 0,
                   {{"main_menu", Quillmoor::ScreenResultGameIntroduction,
                     {"Hide main_menu", "Character Show 2", "Show introduction"}},
                    {"introduction", GameFramework::ScreenResultPlay,
                     {"Character Leave", "Hide introduction", "Show continue_game_logic"}}}},
        HandlerRow{"MainMenuUpgradeBackToTheMainMenu",
                   Setup::MainMenu, 0, 0, 0,
                   {{"main_menu", Quillmoor::ScreenResultGameUpgrade, {"Hide main_menu", "Open upgrade 2"}},
                    {"upgrade", GameFramework::ScreenResultMainMenu, {"Close upgrade", "Show main_menu"}}}},
        HandlerRow{"HighScoresRelaxBackToTheMainMenu",
                   Setup::MainMenu, 0, 0, 0,
                   {{"main_menu", GameFramework::ScreenResultHighScores,
                     {"Hide main_menu", "Show high_scores 2 none"}},
                    {"high_scores", Quillmoor::ScreenResultGameRelax,
                     {"Character Show 2", "Hide high_scores", "Show relax"}},
                    {"relax", GameFramework::ScreenResultMainMenu,
                     {"Character Leave", "Hide relax", "Show main_menu"}}}},
        HandlerRow{"LevelMenuPausesAndResumeGoesOn",
                   Setup::Level, 0, 1, 0,
                   {{"game_logic", GameFramework::ScreenResultLevelMenu,
                     {"Trail on", "Show game_logic_menu", "Pause logic"}},
                    {"game_logic_menu", GameFramework::ScreenResultResume,
                     {"Trail off", "Hide game_logic_menu", "Resume logic"}}}},
        HandlerRow{"PauseScreenPausesAndResumeGoesOn",
                   Setup::Level, 0, 1, 0,
                   {{"game_logic", GameFramework::ScreenResultPause,
                     {"Trail on", "Show game_logic_pause", "Pause logic"}},
                    {"game_logic_pause", GameFramework::ScreenResultResume,
                     {"Trail off", "Hide game_logic_pause", "Resume logic"}}}},
        HandlerRow{"ExitQuestionPausesAndResumeGoesOn",
                   Setup::Level, 0, 1, 0,
                   {{"game_logic", GameFramework::ScreenResultAskExit,
                     {"Trail on", "Show game_logic_game_exit", "Pause logic"}},
                    {"game_logic_game_exit", GameFramework::ScreenResultResume,
                     {"Trail off", "Hide game_logic_game_exit", "Resume logic"}}}},
        HandlerRow{"ExitQuestionQuitsTheGame",
                   Setup::Level, 0, 1, 0,
                   {{"game_logic", GameFramework::ScreenResultAskExit,
                     {"Trail on", "Show game_logic_game_exit", "Pause logic"}},
                    {"game_logic_game_exit", GameFramework::ScreenResultQuit, {"Exit"}}}},
        HandlerRow{"LevelCompleteToTheNextLevel",
                   Setup::LevelComplete, 0, 1, 0,
                   {{"level_complete", GameFramework::ScreenResultStartLevel,
                     {"Character Leave", "Hide level_complete", "Delete logic", "Show start_game 8"}}}},
        HandlerRow{"AStagesEndThroughTheUpgradeToGameCompleteWithTheClosingSpeech",
                   Setup::LevelComplete, 4, 1, 1,
                   {{"level_complete", Quillmoor::ScreenResultGameUpgrade,
                     {"Character StartUpgrade", "Hide level_complete", "Open upgrade 8"}},
                    {"upgrade", GameFramework::ScreenResultStageComplete, {"Close upgrade", "Show stage_complete 0 4"}},
                    {"stage_complete", GameFramework::ScreenResultGameComplete,
                     {"Character Show 2", "Hide stage_complete", "Delete logic", "Show game_complete"}},
                    {"game_complete", GameFramework::ScreenResultDone,
                     {"Hide game_complete", "Show high_scores 10 entry", "Character Leave"}}}},
        HandlerRow{"AStagesEndThroughTheUpgradeToGameCompleteWithoutTheSpeech",
                   Setup::LevelComplete, 4, 1, 0,
                   {{"level_complete", Quillmoor::ScreenResultGameUpgrade,
                     {"Character StartUpgrade", "Hide level_complete", "Open upgrade 8"}},
                    {"upgrade", GameFramework::ScreenResultStageComplete, {"Close upgrade", "Show stage_complete 0 4"}},
                    // Without the speech the screen does not open and answers
                    // at once.
                    {"stage_complete", GameFramework::ScreenResultGameComplete,
                     {"Hide stage_complete", "Delete logic"}},
                    {"game_complete", GameFramework::ScreenResultDone, {"Show high_scores 10 entry"}, true}}},
        HandlerRow{"AGameOverWithoutAScoreToTheMainMenu",
                   Setup::LevelFailed, 0, 1, 0,
                   {{"game_over", GameFramework::ScreenResultDone,
                     {"Hide game_over", "Show main_menu", "Delete logic"}}}}),
    [](const ::testing::TestParamInfo<HandlerRow>& info) { return std::string(info.param.name); });

}  // namespace
