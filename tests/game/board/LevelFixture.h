#pragma once

// A level in play over the board fixture's engine (recording backend, the
// built game's data and resource set) and a manual clock: a camera file, a
// profile manager with one fresh profile, the guide figure and, on
// MakeLevel, the level's data and its GameLogic. The camera's console
// variables are registered as the game registers them. Each Frame runs the
// engine's frame with the figure and the level updated in it.

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "game/GameData.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/board/CameraControl.h"
#include "game/board/GameLogic.h"
#include "game/board/Tutorial.h"
#include "platform/Clock.h"
#include "tests/game/board/BoardFixture.h"
#include "tests/support/FrameSteps.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BoardFixtures {

class LevelFixture : public BoardFixture {
protected:
    // Whole milliseconds, the frame timer's resolution.
    static constexpr double Step = 0.04;
    static constexpr double StridingStep = 0.1;

    LevelFixture() {
        engine->GetGUIManager()->SetScreenSize(800.0f, 600.0f);
        Brassmoth::Config* config = engine->GetConfig();
        config->RegisterVariable("g_camera_type", Brassmoth::ConfigVariableType::Integer, false, true, &cameraType,
                                 "1", false);
        config->RegisterVariable("g_camera_value", Brassmoth::ConfigVariableType::Float, false, true, &cameraValue,
                                 "1", false);
        WriteData("boards/meadow_camera.ini", "400 0 300 0 250");
        level.cameraName = "meadow_camera";
        level.energyFactor = 1.0f;
        profiles = std::make_unique<Quillmoor::ProfileManager>(engine.get(), soundPlayer.get(), dir.Path());
        profile = static_cast<Quillmoor::Profile*>(profiles->AddProfile(u"Tester"));
        profiles->SetCurrentProfile(profile, false);
        figure = std::make_unique<Quillmoor::Character>(engine.get(), nullptr, profiles.get(), soundPlayer.get(),
                                                        gameData.get(), nullptr);
    }
    ~LevelFixture() override {
        logic.reset();
        figure.reset();
        levelData.reset();
        profiles.reset();
        // The variables' storage goes with this fixture, before the engine.
        engine->GetConfig()->UnregisterVariable("g_camera_type");
        engine->GetConfig()->UnregisterVariable("g_camera_value");
    }

    // The board file, the level's data and the level itself.
    void MakeLevel(std::uint32_t width, std::uint32_t height, const std::vector<DataWriters::BoardCellRecord>& cells,
                   std::uint32_t kinds = 3) {
        WriteData("boards/meadow.blf", TestSupport::BoardOf(width, height, cells).Bytes());
        level.itemKinds = kinds;
        levelData = std::make_unique<Quillmoor::GameLogicData>(engine.get(), "en", &stage, &level);
        levelData->Load();
        levelData->WaitLoaded();
        logic = std::make_unique<Quillmoor::GameLogic>(engine.get(), profiles.get(), soundPlayer.get(),
                                                       gameData.get(), levelData.get(), &stage, &level, 3,
                                                       figure.get());
    }

    void Frame() {
        clock->Advance(frameStep);
        engine->BeginFrame();
        figure->Update();
        logic->Update();
        engine->EndFrame(0);
        time += frameStep;
    }
    // Frames until the condition holds; false when seconds run out first.
    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        return TestSupport::RunFramesUntil(condition, seconds, frameStep, [this] { Frame(); });
    }
    void Run(double seconds) { TestSupport::RunFrames(seconds, frameStep, [this] { Frame(); }); }
    // The same waits in frames of the longest step the timers take (their
    // cap), for a wait whose length and frames no check reads.
    bool StrideUntil(const std::function<bool()>& condition, double seconds) {
        frameStep = StridingStep;
        const bool reached = RunUntil(condition, seconds);
        frameStep = Step;
        return reached;
    }
    void StrideThrough(double seconds) {
        frameStep = StridingStep;
        Run(seconds);
        frameStep = Step;
    }

    Quillmoor::Board* Board() const { return logic->GetBoard(); }
    Quillmoor::Tutorial* Lessons() const { return logic->GetTutorial(); }
    Quillmoor::CameraControl* Camera() const { return logic->GetCameraControl(); }

    // Swaps the items of listed swap k as the input would.
    bool PlayListedSwap(std::uint32_t k = 0) {
        return Board()->TrySwap(Board()->GetSwapFirstCell(k), Board()->GetSwapSecondCell(k));
    }

    std::int32_t cameraType = 1;
    float cameraValue = 1.0f;
    std::unique_ptr<Quillmoor::ProfileManager> profiles;
    Quillmoor::Profile* profile = nullptr;
    std::unique_ptr<Quillmoor::Character> figure;
    std::unique_ptr<Quillmoor::GameLogicData> levelData;
    std::unique_ptr<Quillmoor::GameLogic> logic;
    double time = 0.0;
    double frameStep = Step;
};

}  // namespace BoardFixtures
