#pragma once

// The real game started over the data builder's output: the test program
// lies in <build>/game beside the game's data, so the game's root rule
// finds it there. Each test has a user folder and registry of its own
// (XDG_DATA_HOME, XDG_CONFIG_HOME and the registry hives in a temporary
// folder), a pulled audio backend, the GL device on the test display, the
// window's focus held, and a manual clock advanced 1/30 s per frame; error
// boxes are recorded, not shown. A test of the flow, which reads no picture
// back, may draw through the D3D7 layer's recording backend instead of GL
// (DrawThroughRecording before Start): the window, its input and every
// screen are the same, only nothing is drawn. A test that looks at neither
// the logos nor the menu background's opening may let the clock stride
// through them (StrideThroughStartUp before Start). The screens are driven as a
// player would: the pointer moved to a button's hit area and the left
// button pressed and released through the window layer.

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/FatalRecord.h"
#include "engine/MessageManager.h"
#include "engine/Window.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "framework/GameLogicBase.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ProfileManagerBase.h"
#include "framework/screens/GUIGameCursorBase.h"
#include "game/Game.h"
#include "game/GameLoader.h"
#include "game/Profile.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIContinueGameLogicWindow.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIEndWindows.h"
#include "game/screens/GUIGameCursor.h"
#include "game/screens/GUIGameLogicMenuWindow.h"
#include "game/screens/GUIGameLogicMenus.h"
#include "game/screens/GUIHighScoresWindow.h"
#include "game/screens/GUILevelCompleteWindow.h"
#include "game/screens/GUILogosWindow.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/GUIOptionsWindow.h"
#include "game/screens/GUIProfileWindows.h"
#include "game/screens/GUIProfilesWindow.h"
#include "game/screens/GUIStartGameLogicWindow.h"
#include "game/screens/GUITextWindows.h"
#include "game/screens/GUIUpgradeWindow.h"
#include "platform/AudioBackend.h"
#include "platform/Clock.h"
#include "platform/D3D7.h"
#include "platform/D3D7_Recording.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/WindowTestHooks.h"
#include "tests/support/DisplayLock.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tools/scriptedplay/GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GameAppFixtures {

// The game with the base's screens and services in reach of the tests.
class TestableGame : public Quillmoor::Game {
public:
    TestableGame() : Game(Quillmoor::GameLoader::Maker, Quillmoor::GameLoader::Title, Quillmoor::GameLoader::DefaultVersion) {}

    using GameBase::config;
    using GameBase::continueGameLogicWindow;
    using GameBase::cursor;
    using GameBase::deleteProfileWindow;
    using GameBase::exitWindow;
    using GameBase::gameCompleteWindow;
    using GameBase::gameLoadingWindow;
    using GameBase::gameLogic;
    using GameBase::gameLogicGameExitWindow;
    using GameBase::gameLogicLoadingWindow;
    using GameBase::gameLogicMenuExitWindow;
    using GameBase::gameLogicMenuWindow;
    using GameBase::gameLogicPauseWindow;
    using GameBase::gameLogicRestartWindow;
    using GameBase::gameLogicWindow;
    using GameBase::gameOverWindow;
    using GameBase::guiManager;
    using GameBase::helpWindow;
    using GameBase::highScoresWindow;
    using GameBase::levelCompleteWindow;
    using GameBase::logosWindow;
    using GameBase::mainMenuWindow;
    using GameBase::newProfileWindow;
    using GameBase::optionsWindow;
    using GameBase::profileNameConflictWindow;
    using GameBase::profileManager;
    using GameBase::profilesWindow;
    using GameBase::renameProfileWindow;
    using GameBase::soundManager;
    using GameBase::soundPlayer;
    using GameBase::stageCompleteWindow;
    using GameBase::startGameLogicWindow;
    using GameBase::textManager;
    using GameBase::welcomeWindow;

    // The game's own screens behind the base's pointers.
    Quillmoor::GUILogosWindow* Logos() const { return static_cast<Quillmoor::GUILogosWindow*>(logosWindow); }
    Quillmoor::GUIMainMenuWindow* MainMenu() const {
        return static_cast<Quillmoor::GUIMainMenuWindow*>(mainMenuWindow);
    }
    Quillmoor::GUIStartGameLogicWindow* LevelMap() const {
        return static_cast<Quillmoor::GUIStartGameLogicWindow*>(startGameLogicWindow);
    }
    Quillmoor::GUIGameLogicPauseWindow* Pause() const {
        return static_cast<Quillmoor::GUIGameLogicPauseWindow*>(gameLogicPauseWindow);
    }
    Quillmoor::GUIGameLogicMenuWindow* LevelMenu() const {
        return static_cast<Quillmoor::GUIGameLogicMenuWindow*>(gameLogicMenuWindow);
    }
    Quillmoor::GUIGameLogicMenuExitWindow* LeaveLevel() const {
        return static_cast<Quillmoor::GUIGameLogicMenuExitWindow*>(gameLogicMenuExitWindow);
    }
    Quillmoor::GUIGameLogicRestartWindow* Restart() const {
        return static_cast<Quillmoor::GUIGameLogicRestartWindow*>(gameLogicRestartWindow);
    }
    Quillmoor::GUIGameLogicGameExitWindow* GameExit() const {
        return static_cast<Quillmoor::GUIGameLogicGameExitWindow*>(gameLogicGameExitWindow);
    }
    Quillmoor::GUILevelCompleteWindow* LevelComplete() const {
        return static_cast<Quillmoor::GUILevelCompleteWindow*>(levelCompleteWindow);
    }
    Quillmoor::GUIGameOverWindow* GameOver() const { return static_cast<Quillmoor::GUIGameOverWindow*>(gameOverWindow); }
    Quillmoor::GUIGameCompleteWindow* GameComplete() const {
        return static_cast<Quillmoor::GUIGameCompleteWindow*>(gameCompleteWindow);
    }
    Quillmoor::GUIUpgradeWindow* Upgrade() const { return static_cast<Quillmoor::GUIUpgradeWindow*>(GetUpgradeWindow()); }
    Quillmoor::GUIWelcomeWindow* Welcome() const { return static_cast<Quillmoor::GUIWelcomeWindow*>(welcomeWindow); }
    Quillmoor::GUIProfilesWindow* Profiles() const {
        return static_cast<Quillmoor::GUIProfilesWindow*>(profilesWindow);
    }
    Quillmoor::GUINewProfileWindow* NewProfile() const {
        return static_cast<Quillmoor::GUINewProfileWindow*>(newProfileWindow);
    }
    Quillmoor::GUIRenameProfileWindow* RenameProfile() const {
        return static_cast<Quillmoor::GUIRenameProfileWindow*>(renameProfileWindow);
    }
    Quillmoor::GUIDeleteProfileWindow* DeleteProfile() const {
        return static_cast<Quillmoor::GUIDeleteProfileWindow*>(deleteProfileWindow);
    }
    Quillmoor::GUIProfileNameConflictWindow* NameConflict() const {
        return static_cast<Quillmoor::GUIProfileNameConflictWindow*>(profileNameConflictWindow);
    }
    Quillmoor::GUIContinueGameLogicWindow* ContinueGame() const {
        return static_cast<Quillmoor::GUIContinueGameLogicWindow*>(continueGameLogicWindow);
    }
    Quillmoor::GUIHighScoresWindow* HighScores() const {
        return static_cast<Quillmoor::GUIHighScoresWindow*>(highScoresWindow);
    }
    Quillmoor::GUIOptionsWindow* Options() const { return static_cast<Quillmoor::GUIOptionsWindow*>(optionsWindow); }
    Quillmoor::GUIHelpWindow* Help() const { return static_cast<Quillmoor::GUIHelpWindow*>(helpWindow); }
    Quillmoor::GUIExitWindow* Exit() const { return static_cast<Quillmoor::GUIExitWindow*>(exitWindow); }
    Quillmoor::GUIIntroductionWindow* Introduction() const {
        return static_cast<Quillmoor::GUIIntroductionWindow*>(GetIntroductionWindow());
    }
    Quillmoor::GUIRelaxWindow* Relax() const { return static_cast<Quillmoor::GUIRelaxWindow*>(GetRelaxWindow()); }

    // The menu screens by name, each with its window (null before the
    // screens are made).
    std::vector<std::pair<std::string, const Quillmoor::GUIMenuWindow*>> MenuWindows() const {
        return {{"main_menu", MainMenu()},           {"start_game", LevelMap()},
                {"game_logic_pause", Pause()},       {"game_logic_menu", LevelMenu()},
                {"game_logic_menu_exit", LeaveLevel()}, {"game_logic_restart", Restart()},
                {"game_logic_game_exit", GameExit()}, {"level_complete", LevelComplete()},
                {"game_over", GameOver()},           {"game_complete", GameComplete()},
                {"welcome", Welcome()},              {"profiles", Profiles()},
                {"new_profile", NewProfile()},       {"rename_profile", RenameProfile()},
                {"delete_profile", DeleteProfile()}, {"profile_name_conflict", NameConflict()},
                {"continue_game_logic", ContinueGame()}, {"high_scores", HighScores()},
                {"options", Options()},              {"help", Help()},
                {"exit", Exit()},                    {"introduction", Introduction()},
                {"relax", Relax()}};
    }
};

class GameAppFixture : public ::testing::Test {
protected:
    static constexpr double FrameStep = 1.0 / 30.0;
    // Frames the background's opening may take before the game data loads.
    static constexpr int StartUpBudget = 900;
    // The logos' two splashes (8 s) and a margin.
    static constexpr int LogosBudget = 300;
    // A menu window's turn, its frame's unrolling and its controls' fade.
    static constexpr int MenuBudget = 600;

    GameAppFixture()
        : previousBackend(Platform::SetDefaultAudioBackend(&audio)),
          dataHome("XDG_DATA_HOME", dir.Path() + "/xdg"),
          configHome("XDG_CONFIG_HOME", dir.Path() + "/config") {
        Platform::D3D7::InstallDriver(nullptr);
        Platform::SetRegistryHivePath(Platform::RegistryRoot::LocalMachine, dir.File("machine.ini"));
        Platform::SetRegistryHivePath(Platform::RegistryRoot::CurrentUser, dir.File("user.ini"));
        Platform::SetErrorBoxRecorder(
            [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
        Brassmoth::ClearRecordedFatal();
    }
    ~GameAppFixture() override {
        game.reset();
        Platform::D3D7::InstallDriver(nullptr);
        recordingDriver.reset();
        GameFramework::GameBase::SetFrameDriver(nullptr);
        Platform::SetRegistryHivePath(Platform::RegistryRoot::LocalMachine, "");
        Platform::SetRegistryHivePath(Platform::RegistryRoot::CurrentUser, "");
        Platform::SetErrorBoxRecorder(nullptr);
        Brassmoth::ClearRecordedFatal();
        Platform::ReleaseFocus();
        Platform::ResetKeyState();
        Platform::SetDefaultAudioBackend(previousBackend);
    }

    // Before Start: the game draws through the recording backend, whose log
    // is emptied every frame.
    void DrawThroughRecording() {
        recordingDriver = std::make_unique<Platform::D3D7::RecordingDriver>();
        Platform::D3D7::InstallDriver(recordingDriver.get());
    }

    // Before Start: the game in a window of the engine's smallest mode,
    // 640 x 480, instead of filling the screen (the player's configuration
    // in the test's user folder): for a test that reads its pictures for
    // what they show, not for their size.
    void DrawInASmallWindow() {
        dir.Write("xdg/Harrowlight Games/Mossgarden/Mossgarden.ini", "v_mode 640x480x32\nv_fullscreen 0\n");
    }

    // Before Start: until the game data has loaded (the logos and the menu
    // background's opening, timed animation the test does not look at),
    // each frame advances the clock by the scripted runs' largest stride.
    void StrideThroughStartUp() { strideThroughStartUp = true; }

    TestableGame& Start() {
        game = std::make_unique<TestableGame>();
        Platform::ForceFocus(game->GetEngine()->GetWindow()->GetHandle());
        return *game;
    }

    // The manual clock's time.
    double Seconds() { return static_cast<double>(clock->Counter()) / 1e9; }

    // The waiting messages, then one frame.
    void Frame() {
        Platform::WindowMessage message;
        while (Platform::PeekMessage(message))
            Platform::DispatchMessage(message);
        if (recordingDriver != nullptr)
            recordingDriver->ClearLog();
        clock->Advance(FrameStep * clockStride);
        game->Update();
    }

    // Frames until the condition holds; fails naming the step and the
    // screens shown when the budget runs out.
    bool RunUntil(const std::function<bool()>& condition, int budget, const std::string& step) {
        for (int i = 0; i < budget; ++i) {
            if (condition())
                return true;
            Frame();
        }
        if (condition())
            return true;
        std::string screens;
        for (const auto& [name, window] : game->MenuWindows())
            if (window != nullptr && (window->openRequested != 0 || window->IsOpen()))
                screens += " " + name;
        if (game->Upgrade() != nullptr && (game->Upgrade()->IsOpening() || game->Upgrade()->IsAnswerPending()))
            screens += " upgrade";
        ADD_FAILURE() << "step \"" << step << "\" not reached in " << budget << " frames; screens shown:" << screens;
        return false;
    }

    // A menu screen asked to open or open; the logos while a splash stands.
    bool Shown(const std::string& name) {
        if (name == "logos")
            return game->Logos()->GetFirstSplash() != nullptr || game->Logos()->GetSecondSplash() != nullptr;
        for (const auto& [screen, window] : game->MenuWindows())
            if (screen == name)
                return window != nullptr && (window->openRequested != 0 || window->IsOpen());
        ADD_FAILURE() << "no screen named " << name;
        return false;
    }
    // A menu window open, its controls faded in and still.
    static bool Settled(const Quillmoor::GUIMenuWindow* window) {
        return window != nullptr && window->IsOpen() && window->GetColor().w > 0.999f && !window->AnyControlBusy();
    }

    // The pointer over the GUI point (origin bottom-left, the GUI's virtual
    // screen), as the window layer reports it in the window's pixels.
    void PointAt(float x, float y) {
        Brassmoth::Engine* engine = game->GetEngine();
        const float w = static_cast<float>(engine->GetWindow()->GetWidth());
        const float h = static_cast<float>(engine->GetWindow()->GetHeight());
        const float guiWidth = engine->GetGUIManager()->GetScreenWidth();
        const float guiHeight = engine->GetGUIManager()->GetScreenHeight();
        engine->GetControls()->SetCursorPosition(Brassmoth::Vector2(x * w / guiWidth + 0.5f,
                                                                    h - 1.0f - y * h / guiHeight + 0.5f));
    }
    void PushLeftButton(bool down) { Platform::PushMouseButton(game->GetEngine()->GetWindow()->GetHandle(), 0, down); }

    // Frames until the window shows (and, a button, is enabled); then the
    // pointer moves to the centre of its hit area for a frame, and the left
    // button goes down for a frame and up for a frame.
    bool ClickOn(const Brassmoth::GUIWindow* window, const std::string& step, int budget = 300) {
        const auto* button = dynamic_cast<const Brassmoth::GUIButton*>(window);
        if (!RunUntil([&] { return window->IsVisible() && (button == nullptr || button->IsEnabled()); }, budget,
                      step + ": clickable"))
            return false;
        const Brassmoth::Vector2 origin = window->GetAbsolutePosition();
        const Brassmoth::Vector2 corner =
            window->hasHitRect ? Brassmoth::Vector2(origin.x + window->hitRectOffset.x, origin.y + window->hitRectOffset.y)
                               : origin;
        const Brassmoth::Vector2 size = window->hasHitRect ? window->hitRectSize : window->size;
        PointAt(corner.x + size.x / 2, corner.y + size.y / 2);
        Frame();
        PushLeftButton(true);
        Frame();
        PushLeftButton(false);
        Frame();
        return true;
    }
    bool ClickOn(const Quillmoor::GUIControl* control, const std::string& step, int budget = 300) {
        return ClickOn(control->GetButton() != nullptr ? static_cast<const Brassmoth::GUIWindow*>(control->GetButton())
                                                       : control->GetCheckBox(),
                       step, budget);
    }
    // Frames until the menu window is settled, then a click on its control.
    bool ClickWhenSettled(const Quillmoor::GUIMenuWindow* window, const Quillmoor::GUIControl* control,
                          const std::string& step, int budget = 600) {
        return RunUntil([&] { return Settled(window); }, budget, step + ": window open") &&
               ClickOn(control, step, budget);
    }

    // From start-up past the logos (two splashes of 4 s) and the start-up
    // loading, which waits for the menu background's opening to reach its
    // loading state.
    void PastLoading() {
        clockStride = strideThroughStartUp ? ScriptedPlay::MaxClockStride : 1;
        const bool loaded =
            RunUntil([this] { return game->GetBackground()->started != 0; }, LogosBudget, "logos answered") &&
            RunUntil([this] { return Shown("welcome") || Shown("main_menu"); }, StartUpBudget, "game loaded");
        clockStride = 1;
        ASSERT_TRUE(loaded);
    }
    // Frames until the name screen is settled; then each character as a
    // text event of its own, one frame each, and ENTER down and up.
    bool TypeName(const Quillmoor::GUIMenuWindow* window, const std::string& name, const std::string& step) {
        if (!RunUntil([&] { return Settled(window); }, MenuBudget, step + ": window open"))
            return false;
        const Platform::WindowHandle handle = game->GetEngine()->GetWindow()->GetHandle();
        for (char c : name) {
            Platform::PushTextEvent(handle, std::string(1, c));
            Frame();
        }
        PushKey("Return");
        return true;
    }
    // The key (SDL's name) down for a frame and up for a frame.
    void PushKey(const std::string& key) {
        const Platform::WindowHandle window = game->GetEngine()->GetWindow()->GetHandle();
        Platform::PushKeyEvent(window, key, true);
        Frame();
        Platform::PushKeyEvent(window, key, false);
        Frame();
    }

    // Past the loading to the open main menu; a fresh user folder has no
    // profile, so "Player" is typed into the welcome screen first.
    void ToMainMenu() {
        ASSERT_NO_FATAL_FAILURE(PastLoading());
        if (Shown("welcome")) {
            ASSERT_TRUE(TypeName(game->Welcome(), "Player", "welcome"));
        }
        ASSERT_TRUE(RunUntil([this] { return Settled(game->MainMenu()); }, MenuBudget, "main menu open"));
    }
    // Frames until the introduction is open; then, page by page, once the
    // page has faded in, a click on its CONTINUE, until it answers.
    void ContinueThroughTheIntroduction() {
        Quillmoor::GUIIntroductionWindow* introduction = game->Introduction();
        ASSERT_NE(introduction, nullptr);
        ASSERT_TRUE(RunUntil([&] { return Settled(introduction); }, MenuBudget, "the introduction opens"));
        for (std::uint32_t page = 0; page < introduction->GetText().GetPageCount(); ++page) {
            ASSERT_TRUE(RunUntil([&] { return introduction->GetText().GetAlpha() >= 1.0f; }, 60, "page shown"));
            ASSERT_TRUE(ClickOn(introduction->GetContinueControl(), "introduction continue"));
        }
    }
    // The main menu's start through the introduction (a fresh profile has not
    // seen it) to the open level map, which waits for the player; the pointer
    // goes back to the window's corner, away from the map's markers and
    // buttons.
    void ToLevelMap() {
        ASSERT_NO_FATAL_FAILURE(ToMainMenu());
        const bool introduction = CurrentProfile() != nullptr && CurrentProfile()->introductionPending != 0;
        ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::Start), "main menu start"));
        if (introduction) {
            ASSERT_NO_FATAL_FAILURE(ContinueThroughTheIntroduction());
        }
        ASSERT_TRUE(RunUntil([this] { return Settled(game->LevelMap()); }, MenuBudget, "level map open"));
        game->GetEngine()->GetControls()->SetCursorPosition(Brassmoth::Vector2(0.0f, 0.0f));
    }

    Quillmoor::Profile* CurrentProfile() {
        return static_cast<Quillmoor::Profile*>(game->profileManager->GetCurrentProfile());
    }

    // The track on the channel, or -1.
    int ChannelTrack(std::uint32_t channel) {
        GameFramework::MusicTrack* track = game->soundPlayer->FindChannelTrack(channel);
        return track ? static_cast<int>(track->GetId()) : -1;
    }

    TestSupport::DisplayLock displayLock;
    Platform::ScopedManualClock clock;
    TestSupport::TempDir dir;
    Platform::PulledAudioBackend audio;
    Platform::AudioBackend* previousBackend;
    TestSupport::ScopedEnvironment dataHome;
    TestSupport::ScopedEnvironment configHome;
    std::vector<std::string> boxes;
    bool strideThroughStartUp = false;
    std::uint32_t clockStride = 1;
    std::unique_ptr<Platform::D3D7::RecordingDriver> recordingDriver;
    std::unique_ptr<TestableGame> game;
};

}  // namespace GameAppFixtures
