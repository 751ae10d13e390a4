#pragma once

// The menu background over the built game's data: an engine on the GL device
// of the test display with a manual clock and a pulled audio backend, the
// fonts and text tables the framework loads, the game sounds the menus play
// (3 "upgrade", 4 and 5 the window sounds), the level list and a profile list
// in a fresh user folder, and the background with its menu window manager.
// Frames run as the game runs them: window messages, the engine's begin-frame
// step, the background, the screens, the manager (so a turn given in one frame
// is taken in the next), the engine's end-frame step.
// Input is real: the cursor is warped through the window layer and mouse
// buttons are pushed as window-system events. The X pointer is the server's,
// so each test holds the display's lock throughout. A test that reads no
// picture back may draw through the D3D7 layer's recording backend instead
// of GL (DrawThroughRecording before Start): the window, its input and every
// screen are the same, nothing is drawn.

#include "engine/Controls.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem_D3D7.h"
#include "framework/GameBase.h"
#include "framework/GameSoundPlayer.h"
#include "framework/LanguageManager.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "platform/Clock.h"
#include "platform/D3D7_Recording.h"
#include "tests/support/DisplayLock.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MenuTest {

const std::string GameRoot = MOSSGARDEN_GAME_ROOT;

class BackgroundFixture : public TestSupport::EngineFixture {
protected:
    static constexpr double FrameSeconds = 0.02;

    BackgroundFixture() {
        settings.rootDirectory = GameRoot;
        settings.videoMode = "800x600x32";
        // The engine drops the log's kept lines at every frame's start: each
        // frame's lines are gathered just before, so a check reads them all.
        Brassmoth::Engine::SetStepObserver([this](const std::string& step) {
            steps.push_back(step);
            if (step == "MessageManager::ClearMessages") GatherLog();
        });
    }
    ~BackgroundFixture() override {
        background.reset();
        data.reset();
        profiles.reset();
        levels.reset();
        sounds.reset();
        engine.reset();
        Platform::D3D7::InstallDriver(nullptr);
    }

    // Before Start: the engine draws through the recording backend, whose
    // log is emptied every frame.
    void DrawThroughRecording() {
        recordingDriver = std::make_unique<Platform::D3D7::RecordingDriver>();
        Platform::D3D7::InstallDriver(recordingDriver.get());
    }

    // The engine and the game's services; the background when withBackground.
    void Start(bool withBackground = true) {
        Build();
        gui = engine->GetGUIManager();
        gui->SetScreenSize(800.0f, 600.0f);
        LoadFonts();
        for (const char* table : {"game_title", "common", "loading", "main_menu"})
            gui->GetTextManager()->LoadFile(std::string("ui\\texts\\en\\") + table + ".ini");
        sounds = std::make_unique<GameFramework::GameSoundPlayer>(engine.get(), 1.0f, 1.0f);
        sounds->AddSound(3, "audio\\menu\\upgrade.wav", false, 1);
        sounds->AddSound(4, "audio\\menu\\window_appear.wav", false, 1);
        sounds->AddSound(5, "audio\\menu\\window_disappear.wav", false, 1);
        levels = std::make_unique<Quillmoor::LevelManager>(engine.get());
        profiles = std::make_unique<Quillmoor::ProfileManager>(engine.get(), sounds.get(), dir.File("user"));
        if (withBackground) MakeBackground();
    }

    void MakeBackground() {
        background = std::make_unique<Quillmoor::GUIBackgroundWindow>(engine.get(), sounds.get(), levels.get(),
                                                                      profiles.get(), "en");
        background->SetProgramDirectory(dir.File("program"));
        manager = std::make_unique<Quillmoor::GUIMenuWindowManager>(background.get());
    }

    // The game resource set, loaded on its worker as the start-up loading screen does.
    void LoadGameData() {
        data = std::make_unique<Quillmoor::GameData>(engine.get(), "en");
        data->Load();
        data->WaitLoaded();
    }

    // The font list as the framework reads it.
    void LoadFonts() {
        std::unique_ptr<Brassmoth::FileTextual> list(engine->GetFileManager()->OpenTextual(
            GameFramework::LanguageManager::GetFontListName("en"), Brassmoth::FileTextual::ModeRead,
            Brassmoth::TextEncoding::Ansi));
        const std::int32_t count = list->ReadInt();
        list->ReadInt();  // the console's font
        std::string reading;
        for (std::int32_t id = 0; id < count; ++id)
            GameFramework::GameBase::LoadListedFont(*list, gui->GetFontManager(), static_cast<std::uint32_t>(id),
                                                    reading);
    }

    // One frame of the game: messages, the engine's begin-frame step, the
    // background, the screens, the manager, the engine's end-frame step.
    // Given no length, the frame is frameSeconds long.
    void Frame(const std::function<void()>& screens = nullptr) { Frame(screens, frameSeconds); }
    void Frame(const std::function<void()>& screens, double seconds) {
        Platform::WindowMessage message;
        while (Platform::PeekMessage(message)) Platform::DispatchMessage(message);
        if (recordingDriver) recordingDriver->ClearLog();
        clock->Advance(seconds);
        engine->BeginFrame();
        if (background) background->Update();
        if (screens) screens();
        if (manager) manager->Update();
        engine->EndFrame(0);
    }

    // Frames until done() holds after one; false when it never did within limit frames.
    bool FramesUntil(const std::function<bool()>& done, int limit = 1000,
                     const std::function<void()>& screens = nullptr, double seconds = FrameSeconds) {
        for (int i = 0; i < limit; ++i) {
            Frame(screens, seconds);
            if (done()) return true;
        }
        return false;
    }

    // From Start to the first turn, with the resource set handed over when
    // the background asks for it; frames of the given length (a test that
    // looks at nothing of the opening may stride through it).
    void RunToFirstTurn(double seconds = FrameSeconds) {
        background->Start();
        ASSERT_TRUE(FramesUntil([this] { return background->IsWaitingForResources(); }, 1000, nullptr, seconds))
            << "state " << background->state;
        LoadGameData();
        background->SetResources(data.get());
        ASSERT_TRUE(FramesUntil([this] { return manager->shown != 0; }, 1000, nullptr, seconds))
            << "state " << background->state;
    }

    // The cursor at a point of the GUI screen (origin bottom-left), through the window layer.
    void MoveCursor(float x, float y) {
        engine->GetControls()->SetCursorPosition(Brassmoth::Vector2(x, 599.0f - y));
    }
    void PushLeftButton(bool down) { Platform::PushMouseButton(engine->GetWindow()->GetHandle(), 0, down); }

    // The presented frame, bottom row first. The recording backend draws
    // nothing: a picture read back from it fails the test.
    const Brassmoth::Image& Capture() {
        if (recordingDriver)
            ADD_FAILURE() << "a picture read back while the engine draws through the recording backend: the "
                             "suite's fixture must draw on GL";
        static_cast<Brassmoth::RenderSystem_D3D7*>(engine->GetRenderSystem())->CaptureScreen(captured);
        return captured;
    }

    // Every line of the type the log was given since the engine was built.
    std::vector<std::string> LinesOfType(std::uint32_t type) const {
        std::vector<std::string> lines;
        for (const Brassmoth::LogEntry& entry : logged)
            if (entry.type == type) lines.push_back(entry.text);
        Brassmoth::MessageManager* log = engine->GetMessageManager();
        for (std::int32_t i = 0; i < log->GetMessageCount(); ++i)
            if (log->GetMessage(i).type == type) lines.push_back(log->GetMessage(i).text);
        return lines;
    }

    void GatherLog() {
        Brassmoth::MessageManager* log = engine->GetMessageManager();
        for (std::int32_t i = 0; i < log->GetMessageCount(); ++i) logged.push_back(log->GetMessage(i));
    }

    // The length of a frame given none: a suite that checks only states
    // the screens settle in may stride, up to LongestFrame.
    double frameSeconds = FrameSeconds;
    static constexpr double LongestFrame = 0.1;  // the most the engine's timers take in one frame

    TestSupport::DisplayLock displayLock;
    std::unique_ptr<Platform::D3D7::RecordingDriver> recordingDriver;  // outlives the engine
    Platform::ScopedManualClock clock;
    Brassmoth::GUIManager* gui = nullptr;
    std::unique_ptr<GameFramework::GameSoundPlayer> sounds;
    std::unique_ptr<Quillmoor::LevelManager> levels;
    std::unique_ptr<Quillmoor::ProfileManager> profiles;
    std::unique_ptr<Quillmoor::GameData> data;
    std::unique_ptr<Quillmoor::GUIBackgroundWindow> background;
    std::unique_ptr<Quillmoor::GUIMenuWindowManager> manager;
    Brassmoth::Image captured;
    std::vector<Brassmoth::LogEntry> logged;  // the lines of the frames before the current one
};

}  // namespace MenuTest
