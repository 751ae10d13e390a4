/*
 * Makes up the test game that the framework tests drive. Each overridden start-up step and factory
 * adds its name to the shared Trace before or instead of doing the base work. The screen factories
 * also store the screen they build in a field, so tests can make that screen report results. The
 * recorded result handlers note their names only while trace.recordHandlers is set, and then run
 * the base handler, so dispatch behaves as it does in the real game. The ArgumentText overloads
 * turn screen arguments into the text of trace events such as "Show high scores 10 entry 500".
 */
#include "tests/framework/TestGame.h"

#include "engine/Engine.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/Window.h"
#include "framework/HighScoresTable.h"
#include "tests/framework/ProfileFixtures.h"

#include <algorithm>

namespace FrameworkFixtures {

using namespace GameFramework;

// The slice starts at the first occurrence of from. When from was never recorded, the whole trace
// is returned rather than nothing.
std::vector<std::string> Trace::EventsFrom(const std::string& from) const {
    auto begin = std::find(events.begin(), events.end(), from);
    if (begin == events.end())
        begin = events.begin();
    return std::vector<std::string>(begin, events.end());
}

// Matches whole events only; "Show main" does not match "Show main menu".
bool Trace::Has(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
}

std::string ArgumentText(std::uint32_t value) { return Brassmoth::UnsignedToText(value); }
// Booleans print as 1 or 0, as in "Cursor visible 1".
std::string ArgumentText(bool value) { return value ? "1" : "0"; }
// Floats keep one decimal place.
std::string ArgumentText(float value) { return Brassmoth::FloatToText(value, 1); }
// Text is narrowed and quoted, so an empty name prints as two quote marks, as in the row "Show
// rename 0 \"\"".
std::string ArgumentText(const std::u16string& value) { return "\"" + Brassmoth::ToNarrow(value) + "\""; }
// Null prints "none", a test keeper prints its label such as "level data 0", and any other keeper
// prints "keeper".
std::string ArgumentText(DataKeeper* keeper) {
    if (!keeper)
        return "none";
    auto* test = dynamic_cast<TestKeeper*>(keeper);
    return test ? test->label : "keeper";
}
// An entry prints with its score, so a score of 570 prints "entry 570"; a missing entry prints
// "none".
std::string ArgumentText(const HighScoreEntry* entry) {
    return entry ? "entry " + Brassmoth::UnsignedToText(entry->score) : "none";
}
std::string ArgumentText(GameLogicBase* logic) { return logic ? "logic" : "none"; }

// With failLoad set the keeper reports a fatal error through the log, which lets tests exercise a
// failed game-data load; otherwise loading does nothing.
void TestKeeper::LoadResources() {
    if (failLoad)
        log->Fatal("Incorrect \"data\\levels\\board.blf\" file format");
}

std::unique_ptr<StageEntry> TestLevelManager::CreateStage() { return std::make_unique<StageEntry>(); }
std::unique_ptr<LevelEntry> TestLevelManager::CreateLevel() { return std::make_unique<LevelEntry>(); }
// Adds a single file per level, built from its stage and level numbers: stage 2, level 3 gives
// "level_2_3.xml".
void TestLevelManager::GetLevelResourceFiles(const LevelEntry& level, std::vector<std::string>& fileNames) const {
    fileNames.push_back("level_" + Brassmoth::UnsignedToText(level.stage) + "_" +
                        Brassmoth::UnsignedToText(level.level) + ".xml");
}

namespace {

// The framework's profiles, their deletion recorded.
class TracedProfileManager : public TestProfileManager {
public:
    TracedProfileManager(Trace& trace, Brassmoth::MessageManager* log, Brassmoth::FileManager* files,
                         GameSoundPlayer* soundPlayer, const std::string& userDirectory)
        : TestProfileManager(log, files, soundPlayer, userDirectory), trace(trace) {}
    // Its deletion is traced as "~profile manager", which shows when the game base destroys the
    // profile manager.
    ~TracedProfileManager() override { trace.Add("~profile manager"); }

private:
    Trace& trace;
};

}  // namespace

// Construction can start the game up and then throw. When it throws, the body of ~TestGame does
// not run, so "~TestGame" is never recorded, although the base destructor still runs.
TestGame::TestGame(Trace& trace, const Options& options)
    : GameBase("Harrowlight Games", "Mossgarden", 104), trace(trace), options(options) {
    if (options.startUp)
        StartUp();
    if (options.throwAfterStartUp)
        throw Brassmoth::FatalError("The game could not start");
}

TestGame::~TestGame() { trace.Add("~TestGame"); }

// The base settings are filled in first, so the two options set here override whatever the base
// chose.
void TestGame::GetStartParams(Brassmoth::EngineSettings& settings) {
    trace.Add("GetStartParams");
    GameBase::GetStartParams(settings);
    settings.fullscreen = options.fullscreen;
    settings.minimizeOnFocusLoss = options.minimizeOnFocusLoss;
}
void TestGame::RegisterConsoleEntries() {
    trace.Add("RegisterConsoleEntries");
    GameBase::RegisterConsoleEntries();
}
void TestGame::LoadFonts() {
    trace.Add("LoadFonts");
    GameBase::LoadFonts();
}
void TestGame::LoadTexts() {
    trace.Add("LoadTexts");
    GameBase::LoadTexts();
}
void TestGame::LoadSounds() { trace.Add("LoadSounds"); }
void TestGame::CreateScreens() {
    trace.Add("CreateScreens");
    GameBase::CreateScreens();
}

LevelManagerBase* TestGame::CreateLevelManager() {
    // The window handle is saved as the level manager is created, so tests can compare against the
    // handle of the game window.
    trace.gameWindow = window->GetHandle();
    trace.Add("CreateLevelManager");
    return new TestLevelManager(trace, engine);
}
ProfileManagerBase* TestGame::CreateProfileManager() {
    trace.Add("CreateProfileManager");
    return new TracedProfileManager(trace, log, files, soundPlayer, userDirectory);
}
DataKeeper* TestGame::CreateGameData() {
    trace.Add("CreateGameData");
    auto* keeper = new TestKeeper(trace, engine, "game data");
    // The failure flag is copied from the options, making the game data fail to load when a test
    // asks for it.
    keeper->failLoad = options.failGameDataLoad;
    return keeper;
}
GUIGameCursorBase* TestGame::CreateGameCursor() {
    trace.Add("CreateGameCursor");
    return new TestCursor(trace, engine);
}

// Each factory records itself and keeps the test screen it made.
#define TEST_SCREEN_FACTORY(Factory, Result, field, Type, label, ...) \
    Result* TestGame::Factory() {                                     \
        trace.Add(#Factory);                                          \
        field = new Type(trace, label, __VA_ARGS__);                  \
        return field;                                                 \
    }

// Each use expands to a factory that traces its own name and keeps the new screen in the named
// field. The trailing arguments go to the screen's constructor after the trace and label.
TEST_SCREEN_FACTORY(CreateLogosWindow, GUILogosWindowBase, logos, LogosScreen, "logos", engine)
TEST_SCREEN_FACTORY(CreateGameLoadingWindow, GUILoadingWindowBase, gameLoading, LoadingScreen, "game loading", engine)
TEST_SCREEN_FACTORY(CreateGameLogicLoadingWindow, GUILoadingWindowBase, gameLogicLoading, LoadingScreen,
                    "level loading", engine)
TEST_SCREEN_FACTORY(CreateWelcomeWindow, GUIWelcomeWindowBase, welcome, WelcomeScreen, "welcome", profileManager)
TEST_SCREEN_FACTORY(CreateExitWindow, GUIExitWindowBase, exit, ExitScreen, "exit", engine)
TEST_SCREEN_FACTORY(CreateProfilesWindow, GUIProfilesWindowBase, profiles, ProfilesScreen, "profiles", profileManager)
TEST_SCREEN_FACTORY(CreateNewProfileWindow, GUINewProfileWindowBase, newProfile, NewProfileScreen, "new profile",
                    profileManager)
TEST_SCREEN_FACTORY(CreateRenameProfileWindow, GUIRenameProfileWindowBase, renameProfile, RenameProfileScreen,
                    "rename", profileManager)
TEST_SCREEN_FACTORY(CreateDeleteProfileWindow, GUIDeleteProfileWindowBase, deleteProfile, DeleteProfileScreen,
                    "delete", profileManager)
TEST_SCREEN_FACTORY(CreateContinueGameLogicWindow, GUIContinueGameLogicWindowBase, continueGame, ContinueScreen,
                    "continue", engine)
TEST_SCREEN_FACTORY(CreateHighScoresWindow, GUIHighScoresWindowBase, highScoresScreen, HighScoresScreen,
                    "high scores", highScores)
TEST_SCREEN_FACTORY(CreateOptionsWindow, GUIOptionsWindowBase, options_, OptionsScreen, "options", engine,
                    soundPlayer, profileManager)
TEST_SCREEN_FACTORY(CreateGameLogicWindow, GUIGameLogicWindowBase, hud, TestHud, "hud", engine, profileManager)
TEST_SCREEN_FACTORY(CreateGameLogicPauseWindow, GUIGameLogicPauseWindowBase, pause, PauseScreen, "pause", engine)
TEST_SCREEN_FACTORY(CreateGameLogicMenuWindow, GUIGameLogicMenuWindowBase, levelMenu, LevelMenuScreen, "level menu",
                    engine, soundPlayer, profileManager)
TEST_SCREEN_FACTORY(CreateGameLogicMenuExitWindow, GUIGameLogicMenuExitWindowBase, menuExit, MenuExitScreen,
                    "menu exit", engine)
TEST_SCREEN_FACTORY(CreateGameLogicRestartWindow, GUIGameLogicRestartWindowBase, restart, RestartScreen, "restart",
                    engine)
TEST_SCREEN_FACTORY(CreateGameLogicGameExitWindow, GUIGameLogicGameExitWindowBase, gameExit, GameExitScreen,
                    "game exit", engine)
TEST_SCREEN_FACTORY(CreateLevelCompleteWindow, GUILevelCompleteWindowBase, levelComplete, LevelCompleteScreen,
                    "level complete", engine, levelManager)
TEST_SCREEN_FACTORY(CreateStageCompleteWindow, GUIStageCompleteWindowBase, stageComplete, StageCompleteScreen,
                    "stage complete", engine, levelManager)
TEST_SCREEN_FACTORY(CreateGameCompleteWindow, GUIGameCompleteWindowBase, gameComplete, GameCompleteScreen,
                    "game complete", engine)
TEST_SCREEN_FACTORY(CreateGameOverWindow, GUIGameOverWindowBase, gameOver, GameOverScreen, "game over", engine)

#undef TEST_SCREEN_FACTORY

GUIMainMenuWindowBase* TestGame::CreateMainMenuWindow() {
    // The four screens built here take only the trace and a label. They keep their field through
    // the assignment inside the return.
    trace.Add("CreateMainMenuWindow");
    return mainMenu = new MainMenuScreen(trace, "main menu");
}
GUIProfileNameConflictWindowBase* TestGame::CreateProfileNameConflictWindow() {
    trace.Add("CreateProfileNameConflictWindow");
    return nameConflict = new NameConflictScreen(trace, "name conflict");
}
GUIStartGameLogicWindowBase* TestGame::CreateStartGameLogicWindow() {
    trace.Add("CreateStartGameLogicWindow");
    return levelMap = new LevelMapScreen(trace, "level map");
}
GUIHelpWindowBase* TestGame::CreateHelpWindow() {
    trace.Add("CreateHelpWindow");
    return help = new HelpScreen(trace, "help");
}

DataKeeper* TestGame::CreateGameLogicData(StageEntry* stage, LevelEntry* level) {
    // The count is post-incremented, so the first level data is labelled "level data 0", then
    // "level data 1", and so on. That label is what appears in "Show level loading level data 0".
    const std::string label = "level data " + Brassmoth::UnsignedToText(levelDataCount++);
    trace.Add("CreateGameLogicData " + Brassmoth::UnsignedToText(stage->stage) + "-" +
              Brassmoth::UnsignedToText(level->level) + " as " + label);
    return new TestKeeper(trace, engine, label);
}

GameLogicBase* TestGame::CreateGameLogic(StageEntry* stage, LevelEntry* level, std::uint32_t carriedValue) {
    // The event reads like "CreateGameLogic 1-2 carrying 0"; both numbers of the pair are taken
    // from the level entry.
    trace.Add("CreateGameLogic " + Brassmoth::UnsignedToText(level->stage) + "-" +
              Brassmoth::UnsignedToText(level->level) + " carrying " + Brassmoth::UnsignedToText(carriedValue));
    return new TestLogic(trace, engine, soundPlayer, stage, level, carriedValue);
}

// Records a handler name only while the trace asks for it, so ordinary tests do not fill
// trace.handlers.
void TestGame::Handler(const char* name) {
    if (trace.recordHandlers)
        trace.handlers.push_back(name);
}

// Each recorded handler notes its name and then calls the base handler, so tracing leaves dispatch
// behaviour unchanged.
#define RECORDED_HANDLER(Name)  \
    void TestGame::Name() {     \
        Handler(#Name);         \
        GameBase::Name();       \
    }

// Every result handler the game base dispatches is wrapped here, including OnLevelCompleted, which
// the test with a paused or running logic checks is never called.
RECORDED_HANDLER(OnLogosResult)
RECORDED_HANDLER(OnGameLoadingResult)
RECORDED_HANDLER(OnWelcomeResult)
RECORDED_HANDLER(OnExitResult)
RECORDED_HANDLER(OnMainMenuResult)
RECORDED_HANDLER(OnProfilesResult)
RECORDED_HANDLER(OnGameLogicLoadingResult)
RECORDED_HANDLER(OnNewProfileResult)
RECORDED_HANDLER(OnRenameProfileResult)
RECORDED_HANDLER(OnDeleteProfileResult)
RECORDED_HANDLER(OnProfileNameConflictResult)
RECORDED_HANDLER(OnStartGameLogicResult)
RECORDED_HANDLER(OnContinueGameLogicResult)
RECORDED_HANDLER(OnHighScoresResult)
RECORDED_HANDLER(OnOptionsResult)
RECORDED_HANDLER(OnHelpResult)
RECORDED_HANDLER(OnGameLogicResult)
RECORDED_HANDLER(OnGameLogicPauseResult)
RECORDED_HANDLER(OnGameLogicMenuResult)
RECORDED_HANDLER(OnGameLogicMenuExitResult)
RECORDED_HANDLER(OnGameLogicRestartResult)
RECORDED_HANDLER(OnGameLogicGameExitResult)
RECORDED_HANDLER(OnLevelCompleted)
RECORDED_HANDLER(OnLevelFailed)
RECORDED_HANDLER(OnLevelCompleteResult)
RECORDED_HANDLER(OnStageCompleteResult)
RECORDED_HANDLER(OnGameCompleteResult)
RECORDED_HANDLER(OnGameOverResult)

#undef RECORDED_HANDLER

}  // namespace FrameworkFixtures
