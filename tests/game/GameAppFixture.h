#pragma once

// The real game started over the data builder's output: the test program
// lies in <build>/game beside the game's data, so the game's root rule
// finds it there. Each test has a user folder and registry of its own
// (XDG_DATA_HOME, XDG_CONFIG_HOME and the registry hives in a temporary
// folder), a pulled audio backend, the GL device on the test display, the
// window's focus held, and a manual clock advanced 1/30 s per frame; error
// boxes are recorded, not shown.

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/FatalRecord.h"
#include "engine/MessageManager.h"
#include "engine/Window.h"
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
#include "game/screens/GUIGameCursor.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMenuWindow.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/GUITextWindows.h"
#include "platform/AudioBackend.h"
#include "platform/Clock.h"
#include "platform/D3D7.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/WindowTestHooks.h"
#include "tests/support/DisplayLock.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GameAppFixtures {

// The game with the base's screens and services in reach of the tests.
class TestableGame : public Quillmoor::Game {
public:
    TestableGame() : Game(Quillmoor::GameLoader::Maker, Quillmoor::GameLoader::Title, Quillmoor::GameLoader::DefaultVersion) {}

    using GameBase::config;
    using GameBase::cursor;
    using GameBase::gameLoadingWindow;
    using GameBase::gameLogic;
    using GameBase::gameLogicLoadingWindow;
    using GameBase::gameLogicWindow;
    using GameBase::guiManager;
    using GameBase::highScoresWindow;
    using GameBase::mainMenuWindow;
    using GameBase::optionsWindow;
    using GameBase::profileManager;
    using GameBase::soundManager;
    using GameBase::soundPlayer;
    using GameBase::textManager;
};

class GameAppFixture : public ::testing::Test {
protected:
    static constexpr double FrameStep = 1.0 / 30.0;
    // Frames the background's opening may take before the game data loads.
    static constexpr int StartUpBudget = 900;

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
        GameFramework::GameBase::SetFrameDriver(nullptr);
        Platform::SetRegistryHivePath(Platform::RegistryRoot::LocalMachine, "");
        Platform::SetRegistryHivePath(Platform::RegistryRoot::CurrentUser, "");
        Platform::SetErrorBoxRecorder(nullptr);
        Brassmoth::ClearRecordedFatal();
        Platform::ReleaseFocus();
        Platform::ResetKeyState();
        Platform::SetDefaultAudioBackend(previousBackend);
    }

    TestableGame& Start() {
        game = std::make_unique<TestableGame>();
        Platform::ForceFocus(game->GetEngine()->GetWindow()->GetHandle());
        return *game;
    }

    // The waiting messages, then one frame.
    void Frame() {
        Platform::WindowMessage message;
        while (Platform::PeekMessage(message))
            Platform::DispatchMessage(message);
        clock->Advance(FrameStep);
        game->Update();
    }

    // Frames until the condition holds; fails naming the step and what the
    // stand-ins showed last when the budget runs out.
    bool RunUntil(const std::function<bool()>& condition, int budget, const std::string& step) {
        for (int i = 0; i < budget; ++i) {
            if (condition())
                return true;
            Frame();
        }
        if (condition())
            return true;
        const auto& entries = game->GetStandIns().GetEntries();
        std::string last;
        for (std::size_t i = entries.size() > 6 ? entries.size() - 6 : 0; i < entries.size(); ++i)
            last += " [" + entries[i] + "]";
        ADD_FAILURE() << "step \"" << step << "\" not reached in " << budget << " frames; stand-ins:" << last;
        return false;
    }

    // The pointer over the middle of the window's hit area (a point of the
    // GUI screen, turned into the window's client pixels) through the window
    // layer, then MOUSE1 down and up on frames of their own.
    void ClickOn(const Brassmoth::GUIWindow* target) {
        Brassmoth::Vector2 corner = target->GetAbsolutePosition();
        if (target->hasHitRect)
            corner += target->hitRectOffset;
        const Brassmoth::Vector2 size = target->hasHitRect ? target->hitRectSize : target->size;
        const Brassmoth::Window* window = game->GetEngine()->GetWindow();
        const Brassmoth::GUIManager* gui = game->GetEngine()->GetGUIManager();
        const float width = float(window->GetWidth()), height = float(window->GetHeight());
        game->GetEngine()->GetControls()->SetCursorPosition(
            Brassmoth::Vector2((corner.x + size.x / 2) * width / gui->GetScreenWidth(),
                               height - 1.0f - (corner.y + size.y / 2) * height / gui->GetScreenHeight()));
        Frame();
        Platform::PushMouseButton(window->GetHandle(), 0, true);
        Frame();
        Platform::PushMouseButton(window->GetHandle(), 0, false);
        Frame();
    }

    // Frames until the menu window is open with its controls faded in.
    bool RunUntilOpen(const Quillmoor::GUIMenuWindow& menu, const std::string& step) {
        return RunUntil([&] { return menu.IsOpen() && menu.GetColor().w >= 1.0f && !menu.AnyControlBusy(); }, 600,
                        step);
    }

    Quillmoor::GUIIntroductionWindow* Introduction() {
        return dynamic_cast<Quillmoor::GUIIntroductionWindow*>(game->GetIntroductionWindow());
    }
    // The introduction opens (the main menu answered 25) and its CONTINUE is
    // clicked until it answers.
    void ContinueThroughTheIntroduction() {
        Quillmoor::GUIIntroductionWindow* introduction = Introduction();
        ASSERT_NE(introduction, nullptr);
        ASSERT_TRUE(RunUntilOpen(*introduction, "the introduction opens"));
        for (std::uint32_t page = 0; page < introduction->GetText().GetPageCount(); ++page) {
            ASSERT_TRUE(RunUntil([&] { return introduction->GetText().GetAlpha() >= 1.0f; }, 60, "page shown"));
            ClickOn(introduction->GetContinueControl()->GetButton());
        }
    }

    Quillmoor::StandIn* StandIn(const std::string& name) { return game->GetStandIns().Find(name); }
    bool Shown(const std::string& name) {
        Quillmoor::StandIn* standIn = StandIn(name);
        return standIn && standIn->IsShown();
    }

    // From start-up past the logos and the start-up loading, which waits
    // for the menu background's opening to reach its loading state.
    void PastLoading() {
        ASSERT_TRUE(RunUntil([this] { return !Shown("logos"); }, 10, "logos answered"));
        ASSERT_TRUE(RunUntil([this] { return Shown("welcome") || Shown("main_menu"); }, StartUpBudget,
                             "game loaded"));
    }

    Quillmoor::Profile* CurrentProfile() {
        return static_cast<Quillmoor::Profile*>(game->profileManager->GetCurrentProfile());
    }

    // The stand-in book's entries from the mark on.
    std::vector<std::string> Since(std::size_t mark) {
        const auto& entries = game->GetStandIns().GetEntries();
        return std::vector<std::string>(entries.begin() + static_cast<std::ptrdiff_t>(mark), entries.end());
    }
    std::size_t Mark() { return game->GetStandIns().GetEntries().size(); }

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
    std::unique_ptr<TestableGame> game;
};

}  // namespace GameAppFixtures
