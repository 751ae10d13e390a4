#pragma once

// The test game started over a fresh folder that stands for the executable's
// folder (the root folder, without a pack) with its application-data folder
// inside, empty registry hives, a pulled audio backend, the GL device on the
// test display and a manual clock; error boxes are recorded, not shown. A test
// that reads no picture back may draw through the D3D7 layer's recording
// backend instead of GL (DrawThroughRecording before Start): the window, its
// input and every screen are the same, only nothing is drawn.

#include "engine/Engine.h"
#include "engine/FatalRecord.h"
#include "engine/MessageManager.h"
#include "engine/Window.h"
#include "platform/AudioBackend.h"
#include "platform/Clock.h"
#include "platform/D3D7.h"
#include "platform/D3D7_Recording.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/WindowTestHooks.h"
#include "framework/ProfileManagerBase.h"
#include "tests/framework/TestGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace FrameworkFixtures {

struct ShownBox {
    std::string caption;
    std::string text;
    bool windowGone = true;  // no window of the game was left when it showed
};

class GameFixture : public ::testing::Test {
protected:
    GameFixture() : previousBackend(Platform::SetDefaultAudioBackend(&audio)) {
        Platform::D3D7::InstallDriver(nullptr);
        GameFramework::GameBase::SetExecutableDirectoryForTests(dir.Path());
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            previousDataHome = data;
        setenv("XDG_DATA_HOME", (dir.Path() + "/xdg").c_str(), 1);
        Platform::SetRegistryHivePath(Platform::RegistryRoot::LocalMachine, dir.File("machine.ini"));
        Platform::SetRegistryHivePath(Platform::RegistryRoot::CurrentUser, dir.File("user.ini"));
        Platform::SetErrorBoxRecorder([this](const std::string& caption, const std::string& text) {
            boxes.push_back({caption, text, trace.gameWindow == Platform::NoWindow || !Platform::IsWindow(trace.gameWindow)});
        });
        Brassmoth::ClearRecordedFatal();
        WriteGameFiles();
    }
    ~GameFixture() override {
        game.reset();
        Platform::D3D7::InstallDriver(nullptr);
        recordingDriver.reset();
        GameFramework::GameBase::SetFrameDriver(nullptr);
        GameFramework::GameBase::SetExecutableDirectoryForTests("");
        Platform::SetRegistryHivePath(Platform::RegistryRoot::LocalMachine, "");
        Platform::SetRegistryHivePath(Platform::RegistryRoot::CurrentUser, "");
        Platform::SetErrorBoxRecorder(nullptr);
        Brassmoth::ClearRecordedFatal();
        Platform::ReleaseFocus();
        Platform::ResetKeyState();
        if (previousDataHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", previousDataHome.c_str(), 1);
        Platform::SetDefaultAudioBackend(previousBackend);
    }

    // Fonts (none), the two text files, two stages of three and two levels.
    void WriteGameFiles() {
        dir.Write("data/ui/fonts/en.ini", "0 0\r\n");
        dir.Write("ui/texts/en/game_title.ini", "[GAME_TITLE]\r\nMossgarden Test\r\n");
        dir.Write("ui/texts/en/common.ini", "[OK]\r\nOK\r\n");
        dir.Write("data/levels/stages_info.ini", "2\r\n");
        dir.Write("data/levels/stage0/levels_info.ini", "3\r\n");
        dir.Write("data/levels/stage1/levels_info.ini", "2\r\n");
    }

    // Before Start: the game draws through the recording backend, whose log
    // is emptied every frame.
    void DrawThroughRecording() {
        recordingDriver = std::make_unique<Platform::D3D7::RecordingDriver>();
        Platform::D3D7::InstallDriver(recordingDriver.get());
    }

    TestGame& Start(const TestGame::Options& options = TestGame::Options()) {
        game = std::make_unique<TestGame>(trace, options);
        gameWindow = game->GetEngine()->GetWindow()->GetHandle();
        Platform::ForceFocus(gameWindow);
        return *game;
    }

    // The waiting messages, then one frame of 20 ms, as the main loop runs them.
    void Frame() {
        Platform::WindowMessage message;
        while (Platform::PeekMessage(message))
            Platform::DispatchMessage(message);
        if (recordingDriver != nullptr)
            recordingDriver->ClearLog();
        clock->Advance(0.02);
        game->Update();
    }

    // The screen reports the result at its next update, which is handled in
    // the frame after.
    template <typename Screen>
    void Report(Screen* screen, GameFramework::ScreenResult code) {
        ASSERT_NE(screen, nullptr);
        screen->ReportOnNextUpdate(code);
        Frame();
        Frame();
    }

    // Logos, then the game data: to the welcome screen without profiles, to
    // the main menu with one.
    void PastLoading() {
        Report(game->logos, GameFramework::ScreenResultDone);
        Report(game->gameLoading, GameFramework::ScreenResultDone);
    }

    // A profile made current through the welcome screen.
    void MakeProfile(const std::u16string& name) { game->welcome->CreateProfile(name); }

    // From start-up into level (stage, level) of a new game of profile "Ada".
    void IntoLevel(std::uint32_t stage = 0, std::uint32_t level = 0);

    GameFramework::ProfileBase& Profile() { return *game->profileManager->GetCurrentProfile(); }

    bool LogHas(const std::string& text) const {
        Brassmoth::MessageManager* log = game->GetEngine()->GetMessageManager();
        for (std::int32_t i = 0; i < log->GetMessageCount(); ++i)
            if (log->GetMessage(i).text.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> Since(std::size_t mark) const {
        return std::vector<std::string>(trace.events.begin() + static_cast<std::ptrdiff_t>(mark), trace.events.end());
    }

    Platform::ScopedManualClock clock;
    TestSupport::TempDir dir;
    Platform::PulledAudioBackend audio;
    Platform::AudioBackend* previousBackend;
    std::string previousDataHome;
    std::vector<ShownBox> boxes;
    Platform::WindowHandle gameWindow = Platform::NoWindow;
    Trace trace;
    std::unique_ptr<Platform::D3D7::RecordingDriver> recordingDriver;
    std::unique_ptr<TestGame> game;
};

inline void GameFixture::IntoLevel(std::uint32_t stage, std::uint32_t level) {
    Start();
    PastLoading();
    MakeProfile(u"Ada");
    Profile().currentStage = stage;
    Profile().currentLevel = level;
    Profile().gameInProgress = 1;
    Report(game->mainMenu, GameFramework::ScreenResultPlay);
    Report(game->continueGame, GameFramework::ScreenResultContinueGame);
    Report(game->levelMap, GameFramework::ScreenResultPlay);
    Report(game->gameLogicLoading, GameFramework::ScreenResultDone);
}

}  // namespace FrameworkFixtures
