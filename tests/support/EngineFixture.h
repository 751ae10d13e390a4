#pragma once

// An engine built as the framework builds it, from a settings record over a
// fresh folder (root, log and configuration all in it), with a pulled audio
// backend so sound starts without a sound card. Every construction,
// destruction and frame step is recorded in order.

#include "engine/Engine.h"
#include "engine/MessageManager.h"
#include "platform/AudioBackend.h"
#include "platform/D3D7.h"
#include "platform/WindowTestHooks.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : previousBackend(Platform::SetDefaultAudioBackend(&audio)) {
        settings.title = "Mossgarden";
        settings.version = 104;
        settings.rootDirectory = dir.Path();
        settings.saveConfigOnExit = true;
        settings.configName = "Mossgarden";
        settings.logEnabled = true;
        settings.logDirectory = dir.Path();
        settings.logName = "";
        settings.configDirectory = dir.Path();
        settings.packDirectory = "data";
        settings.minimizeOnFocusLoss = true;
        settings.videoMode = "640x480x32";
        settings.fullscreen = false;
        settings.centerWindow = true;
        Platform::D3D7::InstallDriver(nullptr);  // the GL device on the test display
        Brassmoth::Engine::SetStepObserver([this](const std::string& step) { steps.push_back(step); });
    }
    ~EngineFixture() override {
        engine.reset();
        Brassmoth::Engine::SetStepObserver(nullptr);
        Platform::ReleaseFocus();
        Platform::SetDefaultAudioBackend(previousBackend);
    }

    Brassmoth::Engine& Build() {
        engine = std::make_unique<Brassmoth::Engine>(settings);
        Platform::ForceFocus(engine->GetWindow()->GetHandle());
        return *engine;
    }

    // The log's kept lines (since the last BeginFrame).
    std::vector<std::string> Kept() const {
        std::vector<std::string> lines;
        Brassmoth::MessageManager* log = engine->GetMessageManager();
        for (std::int32_t i = 0; i < log->GetMessageCount(); ++i)
            lines.push_back(log->GetMessage(i).text);
        return lines;
    }

    // The recorded steps from the first one named from up to, not including,
    // the first one after it named to (every step when to is empty).
    std::vector<std::string> StepsBetween(const std::string& from, const std::string& to) const {
        auto begin = std::find(steps.begin(), steps.end(), from);
        auto end = to.empty() ? steps.end() : std::find(begin, steps.end(), to);
        return std::vector<std::string>(begin, end);
    }

    TempDir dir;
    Platform::PulledAudioBackend audio;
    Platform::AudioBackend* previousBackend;
    Brassmoth::EngineSettings settings;
    std::vector<std::string> steps;
    std::unique_ptr<Brassmoth::Engine> engine;
};

}  // namespace TestSupport
