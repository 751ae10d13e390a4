/*
 * Test doubles for the game framework's base classes, all writing into one shared Trace that tests
 * read back as ordered lists of strings. TestGame overrides each factory and hook of GameBase and
 * builds a TestScreen for every screen base. It keeps typed pointers to those screens, so a test
 * can make one report a result with ReportOnNextUpdate and then check which handlers, shows, hides
 * and deletions follow. TestLoader builds a TestGame from its Options, so loader tests reach the
 * same fixture. Every double holds the Trace by reference, and destructors still write to it, so
 * it must outlive the game and everything the game creates.
 */
#pragma once

// A small game on the framework for the tests of the game base and the
// loader: its factories return test screens derived from the screen bases,
// which record their show (with arguments), hide, update and deletion and
// report a result at their next update when told to; a test logic, test
// resource sets, a level list of a few levels and the framework's profiles.
// Every override and factory the base calls is recorded in order.

#include "engine/Error.h"
#include "platform/Window.h"
#include "framework/DataKeeper.h"
#include "framework/GameBase.h"
#include "framework/GameLoaderBase.h"
#include "framework/GameLogicBase.h"
#include "framework/LevelManagerBase.h"
#include "framework/ScreenResult.h"
#include "framework/screens/GUIContinueGameLogicWindowBase.h"
#include "framework/screens/GUIExitWindowBase.h"
#include "framework/screens/GUIGameCompleteWindowBase.h"
#include "framework/screens/GUIGameCursorBase.h"
#include "framework/screens/GUIGameLogicGameExitWindowBase.h"
#include "framework/screens/GUIGameLogicMenuExitWindowBase.h"
#include "framework/screens/GUIGameLogicMenuWindowBase.h"
#include "framework/screens/GUIGameLogicPauseWindowBase.h"
#include "framework/screens/GUIGameLogicRestartWindowBase.h"
#include "framework/screens/GUIGameLogicWindowBase.h"
#include "framework/screens/GUIGameOverWindowBase.h"
#include "framework/screens/GUIHelpWindowBase.h"
#include "framework/screens/GUIHighScoresWindowBase.h"
#include "framework/screens/GUILevelCompleteWindowBase.h"
#include "framework/screens/GUILoadingWindowBase.h"
#include "framework/screens/GUILogosWindowBase.h"
#include "framework/screens/GUIMainMenuWindowBase.h"
#include "framework/screens/GUIOptionsWindowBase.h"
#include "framework/screens/GUIProfileNameConflictWindowBase.h"
#include "framework/screens/GUIProfileWindowBases.h"
#include "framework/screens/GUIStageCompleteWindowBase.h"
#include "framework/screens/GUIStartGameLogicWindowBase.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace FrameworkFixtures {

// The shared record of one test run, read back after the game is driven. The three lists stay
// separate so that a test of ordering is not flooded by per-frame updates unless it asks for them.
struct Trace {
    std::vector<std::string> events;    // overrides, factories, show, hide, deletion
    std::vector<std::string> updates;   // per-frame updates, while recordUpdates
    std::vector<std::string> handlers;  // result handlers called, while recordHandlers
    bool recordUpdates = false;
    bool recordHandlers = false;
    bool updatesAsEvents = false;  // updates go to events as "update <screen>"
    // The game's window, known once the engine is built.
    Platform::WindowHandle gameWindow = Platform::NoWindow;
    // Called with every event as it is recorded (a test may throw from it).
    std::function<void(const std::string& event)> onEvent;

    // The event is stored before onEvent runs, so a test that throws from the callback still finds
    // the triggering event in events.
    void Add(const std::string& event) {
        events.push_back(event);
        if (onEvent)
            onEvent(event);
    }
    // The events from the first one equal to from (all when none is).
    std::vector<std::string> EventsFrom(const std::string& from) const;
    // Matches whole event strings, as Add stored them, not substrings.
    bool Has(const std::string& event) const;
};

// Text of a show argument as the trace writes it.
std::string ArgumentText(std::uint32_t value);
std::string ArgumentText(bool value);
std::string ArgumentText(float value);
std::string ArgumentText(const std::u16string& value);
// Pointer arguments get their own overloads so that Show events can name what was passed, not only
// print an address.
std::string ArgumentText(GameFramework::DataKeeper* keeper);
std::string ArgumentText(const GameFramework::HighScoreEntry* entry);
std::string ArgumentText(GameFramework::GameLogicBase* logic);

// Base is the framework screen base being doubled. ShowArguments must match that base's Show
// parameters exactly, or the Show below would not override it.
template <typename Base, typename... ShowArguments>
class TestScreen : public Base {
public:
    // The trace and name come first; every argument after them goes unchanged to the base
    // constructor.
    template <typename... BaseArguments>
    TestScreen(Trace& trace, std::string name, BaseArguments&&... arguments)
        : Base(std::forward<BaseArguments>(arguments)...), trace(trace), name(std::move(name)) {}
    // Records "~<name>", so a test can check the order in which the base deletes its screens.
    ~TestScreen() override { trace.Add("~" + name); }

    // The base update runs first. Frame recording follows. A pending result is set last, so the
    // result belongs to this frame.
    void Update() override {
        Base::Update();
        if (trace.recordUpdates)
            trace.updates.push_back(name);
        if (trace.updatesAsEvents)
            trace.Add("update " + name);
        // Pending is cleared once it is reported, so a result set by ReportOnNextUpdate is
        // reported on exactly one update.
        if (pending != GameFramework::ScreenResultNone) {
            this->SetResult(pending);
            pending = GameFramework::ScreenResultNone;
        }
    }
    // The fold appends each argument's text after a space, so a screen with two arguments records
    // "Show <name> <first> <second>". The event is added and shown is set before Base::Show runs,
    // so events that the base raises from Show come after it in the trace.
    void Show(ShowArguments... arguments) override {
        std::string event = "Show " + name;
        ((event += " " + ArgumentText(arguments)), ...);
        trace.Add(event);
        shown = true;
        Base::Show(arguments...);
    }
    // Like Show, the event is recorded before the base hides the screen.
    void Hide() override {
        trace.Add("Hide " + name);
        shown = false;
        Base::Hide();
    }

    // The result the screen reports at its next update.
    void ReportOnNextUpdate(GameFramework::ScreenResult code) { pending = code; }

    // Mirrors the last Show or Hide call made through this double. Tests read it directly.
    bool shown = false;

protected:
    Trace& trace;
    std::string name;
    GameFramework::ScreenResult pending = GameFramework::ScreenResultNone;
};

// The in-level screen, whose Show takes the running logic. It also records activation changes,
// which the base toggles when overlay windows open and close.
class TestHud : public TestScreen<GameFramework::GUIGameLogicWindowBase, GameFramework::GameLogicBase*> {
public:
    using TestScreen::TestScreen;
    // Records "Active hud <flag>" and then defers to the game logic window base for the real state
    // change.
    void SetActive(bool active) override {
        trace.Add("Active hud " + ArgumentText(active));
        GUIGameLogicWindowBase::SetActive(active);
    }
};

// Data keeper double used both for the game's data and for per-level data.
class TestKeeper : public GameFramework::DataKeeper {
public:
    // The keeper is built with "en" and false for the base; label is the only thing that tells one
    // instance from another in the trace.
    TestKeeper(Trace& trace, Brassmoth::Engine* engine, std::string label)
        : DataKeeper(engine, "en", false), trace(trace), label(std::move(label)) {}
    // The label shows in the trace as "~<label>", so a test can tell which keeper was destroyed.
    ~TestKeeper() override { trace.Add("~" + label); }
    // Loading ends in the log's fatal error when failLoad is set.
    void LoadResources() override;

    Trace& trace;
    std::string label;
    bool failLoad = false;
};

// Game logic double that only records frames. Its Update never calls the base update, so no level
// rules run during tests.
class TestLogic : public GameFramework::GameLogicBase {
public:
    TestLogic(Trace& trace, Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
              GameFramework::StageEntry* stage, GameFramework::LevelEntry* level, std::uint32_t carriedValue)
        : GameLogicBase(engine, soundPlayer, stage, level, carriedValue), trace(trace) {
        // Unpausing here means the base's level timer is counting as soon as CreateGameLogic
        // returns.
        PauseTimer(false);  // the level clock runs once the logic is built
    }
    ~TestLogic() override { trace.Add("~logic"); }
    // Writes the base's carried value directly, so a test can set what the logic passes on without
    // playing a level.
    void SetCarriedValue(std::uint32_t value) { carriedValue = value; }
    void Update() override {
        if (trace.recordUpdates)
            trace.updates.push_back("logic");
        if (trace.updatesAsEvents)
            trace.Add("update logic");
    }

    Trace& trace;
};

// Cursor double that records each visibility change as "Cursor visible <flag>" before applying it.
class TestCursor : public GameFramework::GUIGameCursorBase {
public:
    TestCursor(Trace& trace, Brassmoth::Engine* engine) : GUIGameCursorBase(engine), trace(trace) {}
    ~TestCursor() override { trace.Add("~cursor"); }
    void SetVisible(bool visible) override {
        trace.Add("Cursor visible " + ArgumentText(visible));
        GUIGameCursorBase::SetVisible(visible);
    }

    Trace& trace;
};

// Stages and levels of the base's files, each level naming one extra
// resource file "level_<stage>_<level>.xml".
class TestLevelManager : public GameFramework::LevelManagerBase {
public:
    // Load runs in this constructor body rather than in the base constructor. By this point the
    // overrides of CreateStage and CreateLevel are in effect, so loading builds this class's
    // entries.
    TestLevelManager(Trace& trace, Brassmoth::Engine* engine) : LevelManagerBase(engine), trace(trace) { Load(); }
    ~TestLevelManager() override { trace.Add("~level manager"); }
    std::unique_ptr<GameFramework::StageEntry> CreateStage() override;
    std::unique_ptr<GameFramework::LevelEntry> CreateLevel() override;
    // Appends to fileNames rather than replacing them, following the naming in the class comment.
    void GetLevelResourceFiles(const GameFramework::LevelEntry& level,
                               std::vector<std::string>& fileNames) const override;

    Trace& trace;
};

using LogosScreen = TestScreen<GameFramework::GUILogosWindowBase>;
using LoadingScreen = TestScreen<GameFramework::GUILoadingWindowBase, GameFramework::DataKeeper*>;
using WelcomeScreen = TestScreen<GameFramework::GUIWelcomeWindowBase>;
using ExitScreen = TestScreen<GameFramework::GUIExitWindowBase, std::uint32_t>;
using MainMenuScreen = TestScreen<GameFramework::GUIMainMenuWindowBase>;
using ProfilesScreen = TestScreen<GameFramework::GUIProfilesWindowBase>;
using NewProfileScreen = TestScreen<GameFramework::GUINewProfileWindowBase, std::uint32_t>;
using RenameProfileScreen = TestScreen<GameFramework::GUIRenameProfileWindowBase, bool, const std::u16string&>;
using DeleteProfileScreen = TestScreen<GameFramework::GUIDeleteProfileWindowBase, const std::u16string&>;
using NameConflictScreen = TestScreen<GameFramework::GUIProfileNameConflictWindowBase, std::uint32_t>;
using LevelMapScreen = TestScreen<GameFramework::GUIStartGameLogicWindowBase, std::uint32_t>;
using ContinueScreen = TestScreen<GameFramework::GUIContinueGameLogicWindowBase>;
using HighScoresScreen =
    TestScreen<GameFramework::GUIHighScoresWindowBase, std::uint32_t, const GameFramework::HighScoreEntry*>;
using OptionsScreen = TestScreen<GameFramework::GUIOptionsWindowBase>;
using HelpScreen = TestScreen<GameFramework::GUIHelpWindowBase>;
using PauseScreen = TestScreen<GameFramework::GUIGameLogicPauseWindowBase>;
using LevelMenuScreen = TestScreen<GameFramework::GUIGameLogicMenuWindowBase>;
using MenuExitScreen = TestScreen<GameFramework::GUIGameLogicMenuExitWindowBase>;
using RestartScreen = TestScreen<GameFramework::GUIGameLogicRestartWindowBase>;
using GameExitScreen = TestScreen<GameFramework::GUIGameLogicGameExitWindowBase>;
using LevelCompleteScreen =
    TestScreen<GameFramework::GUILevelCompleteWindowBase, std::uint32_t, std::uint32_t, float>;
using StageCompleteScreen = TestScreen<GameFramework::GUIStageCompleteWindowBase, std::uint32_t, std::uint32_t>;
using GameCompleteScreen = TestScreen<GameFramework::GUIGameCompleteWindowBase>;
using GameOverScreen = TestScreen<GameFramework::GUIGameOverWindowBase>;

// Game under test. Each factory returns a recording double and stores a typed pointer to it in the
// matching field. Each result hook is declared here so its calls can be observed. The using
// declarations below make protected base state public so tests can inspect or adjust it.
class TestGame : public GameFramework::GameBase {
public:
    // Chosen before construction and copied into the game, so later changes to the caller's copy
    // have no effect.
    struct Options {
        bool fullscreen = false;
        // Passed through to the base's start parameters; defaults to true.
        bool minimizeOnFocusLoss = true;
        // Thrown from the game's own constructor after start-up.
        bool throwAfterStartUp = false;
        // Off: only the folders are chosen; no engine is built.
        bool startUp = true;
        // The game data's load ends in a fatal error.
        bool failGameDataLoad = false;
    };

    // The trace must outlive the game, since the destructor and every double created by the game
    // write to it.
    TestGame(Trace& trace, const Options& options);
    ~TestGame() override;

    void GetStartParams(Brassmoth::EngineSettings& settings) override;
    void RegisterConsoleEntries() override;
    void LoadFonts() override;
    void LoadTexts() override;
    void LoadSounds() override;
    void CreateScreens() override;

    // Each Create* factory hands the new object to the base, which owns and later deletes it. The
    // deletion shows in the trace through the doubles' destructors.
    GameFramework::LevelManagerBase* CreateLevelManager() override;
    GameFramework::ProfileManagerBase* CreateProfileManager() override;
    GameFramework::DataKeeper* CreateGameData() override;
    GameFramework::GUIGameCursorBase* CreateGameCursor() override;
    GameFramework::GUILogosWindowBase* CreateLogosWindow() override;
    GameFramework::GUILoadingWindowBase* CreateGameLoadingWindow() override;
    GameFramework::GUILoadingWindowBase* CreateGameLogicLoadingWindow() override;
    GameFramework::GUIWelcomeWindowBase* CreateWelcomeWindow() override;
    GameFramework::GUIExitWindowBase* CreateExitWindow() override;
    GameFramework::GUIMainMenuWindowBase* CreateMainMenuWindow() override;
    GameFramework::GUIProfilesWindowBase* CreateProfilesWindow() override;
    GameFramework::GUINewProfileWindowBase* CreateNewProfileWindow() override;
    GameFramework::GUIRenameProfileWindowBase* CreateRenameProfileWindow() override;
    GameFramework::GUIDeleteProfileWindowBase* CreateDeleteProfileWindow() override;
    GameFramework::GUIProfileNameConflictWindowBase* CreateProfileNameConflictWindow() override;
    GameFramework::GUIStartGameLogicWindowBase* CreateStartGameLogicWindow() override;
    GameFramework::GUIContinueGameLogicWindowBase* CreateContinueGameLogicWindow() override;
    GameFramework::GUIHighScoresWindowBase* CreateHighScoresWindow() override;
    GameFramework::GUIOptionsWindowBase* CreateOptionsWindow() override;
    GameFramework::GUIHelpWindowBase* CreateHelpWindow() override;
    GameFramework::GUIGameLogicWindowBase* CreateGameLogicWindow() override;
    GameFramework::GUIGameLogicPauseWindowBase* CreateGameLogicPauseWindow() override;
    GameFramework::GUIGameLogicMenuWindowBase* CreateGameLogicMenuWindow() override;
    GameFramework::GUIGameLogicMenuExitWindowBase* CreateGameLogicMenuExitWindow() override;
    GameFramework::GUIGameLogicRestartWindowBase* CreateGameLogicRestartWindow() override;
    GameFramework::GUIGameLogicGameExitWindowBase* CreateGameLogicGameExitWindow() override;
    GameFramework::GUILevelCompleteWindowBase* CreateLevelCompleteWindow() override;
    GameFramework::GUIStageCompleteWindowBase* CreateStageCompleteWindow() override;
    GameFramework::GUIGameCompleteWindowBase* CreateGameCompleteWindow() override;
    GameFramework::GUIGameOverWindowBase* CreateGameOverWindow() override;
    // Called per level before the logic is built. levelDataCount can be used to tell these keepers
    // apart.
    GameFramework::DataKeeper* CreateGameLogicData(GameFramework::StageEntry* stage,
                                                   GameFramework::LevelEntry* level) override;
    GameFramework::GameLogicBase* CreateGameLogic(GameFramework::StageEntry* stage, GameFramework::LevelEntry* level,
                                                  std::uint32_t carriedValue) override;

    // Result hooks, one for each screen and level outcome. The base calls them when a screen
    // reports a result or a level ends.
    void OnLogosResult() override;
    void OnGameLoadingResult() override;
    void OnWelcomeResult() override;
    void OnExitResult() override;
    void OnMainMenuResult() override;
    void OnProfilesResult() override;
    void OnGameLogicLoadingResult() override;
    void OnNewProfileResult() override;
    void OnRenameProfileResult() override;
    void OnDeleteProfileResult() override;
    void OnProfileNameConflictResult() override;
    void OnStartGameLogicResult() override;
    void OnContinueGameLogicResult() override;
    void OnHighScoresResult() override;
    void OnOptionsResult() override;
    void OnHelpResult() override;
    void OnGameLogicResult() override;
    void OnGameLogicPauseResult() override;
    void OnGameLogicMenuResult() override;
    void OnGameLogicMenuExitResult() override;
    void OnGameLogicRestartResult() override;
    void OnGameLogicGameExitResult() override;
    void OnLevelCompleted() override;
    void OnLevelFailed() override;
    void OnLevelCompleteResult() override;
    void OnStageCompleteResult() override;
    void OnGameCompleteResult() override;
    void OnGameOverResult() override;

    using GameBase::ClampProfilePosition;
    using GameBase::config;
    using GameBase::controls;
    using GameBase::cursor;
    using GameBase::focusPause;
    using GameBase::gameLogic;
    using GameBase::highScores;
    using GameBase::languageManager;
    using GameBase::levelManager;
    using GameBase::log;
    using GameBase::profileManager;
    using GameBase::renderSystem;
    using GameBase::showStatistics;
    using GameBase::soundPlayer;
    using GameBase::textureManager;
    using GameBase::window;

    // Referenced, not owned.
    Trace& trace;
    // The copy these options were built from.
    Options options;
    // The screen pointers stay null until the matching factory runs. They point into objects the
    // base owns, so they are only valid while those screens live.
    LogosScreen* logos = nullptr;
    LoadingScreen* gameLoading = nullptr;
    LoadingScreen* gameLogicLoading = nullptr;
    WelcomeScreen* welcome = nullptr;
    ExitScreen* exit = nullptr;
    MainMenuScreen* mainMenu = nullptr;
    ProfilesScreen* profiles = nullptr;
    NewProfileScreen* newProfile = nullptr;
    RenameProfileScreen* renameProfile = nullptr;
    DeleteProfileScreen* deleteProfile = nullptr;
    NameConflictScreen* nameConflict = nullptr;
    LevelMapScreen* levelMap = nullptr;
    ContinueScreen* continueGame = nullptr;
    HighScoresScreen* highScoresScreen = nullptr;
    // Named with a trailing underscore because options already names the Options field.
    OptionsScreen* options_ = nullptr;
    HelpScreen* help = nullptr;
    // The in-level screen, typed as TestHud so tests can reach its activation recording.
    TestHud* hud = nullptr;
    PauseScreen* pause = nullptr;
    LevelMenuScreen* levelMenu = nullptr;
    MenuExitScreen* menuExit = nullptr;
    RestartScreen* restart = nullptr;
    GameExitScreen* gameExit = nullptr;
    LevelCompleteScreen* levelComplete = nullptr;
    StageCompleteScreen* stageComplete = nullptr;
    GameCompleteScreen* gameComplete = nullptr;
    GameOverScreen* gameOver = nullptr;
    std::uint32_t levelDataCount = 0;

private:
    void Handler(const char* name);
};

// Loader double that leaves the base with null pointers, an empty string and 1, and only supplies
// the game to build.
class TestLoader : public GameFramework::GameLoaderBase {
public:
    TestLoader(Trace& trace, const TestGame::Options& options)
        : GameLoaderBase(nullptr, nullptr, "", 1), trace(trace), options(options) {}
    // The new game is stored in the loader base's game member. Options are copied in from this
    // loader, so set them before CreateGame runs.
    void CreateGame() override { game = new TestGame(trace, options); }
    // The static cast assumes game still holds the object made by CreateGame.
    TestGame* GetTestGame() const { return static_cast<TestGame*>(game); }

    Trace& trace;
    // Kept by value, so the caller's Options need not outlive the loader.
    TestGame::Options options;
};

}  // namespace FrameworkFixtures
