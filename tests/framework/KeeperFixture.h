#pragma once

// An engine as the framework builds it, drawing through the recording
// Direct3D backend (no GL, every present counted), over a fresh folder whose
// data files the test writes. For the resource keepers and the loading
// screen, which create engine objects on their workers.

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "platform/D3D7.h"
#include "platform/D3D7_Recording.h"
#include "platform/Window.h"
#include "tests/support/EngineFixture.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport {

class KeeperFixture : public EngineFixture {
protected:
    // Nothing is drawn through GL, so the windows skip loading the GL driver.
    KeeperFixture() {
        Platform::D3D7::InstallDriver(&driver);
        Platform::SetWindowsOpenGLCapable(false);
    }
    ~KeeperFixture() override {
        engine.reset();
        Platform::SetWindowsOpenGLCapable(true);
        Platform::D3D7::InstallDriver(nullptr);
    }

    // The engine; an engine error that stops its construction fails the
    // test with its text instead of leaving an unnamed exception.
    Brassmoth::Engine& Build() {
        try {
            return EngineFixture::Build();
        } catch (const Brassmoth::Error& error) {
            throw std::runtime_error("the engine could not be built: " + error.GetMessage());
        }
    }

    // Writes data\\<name> (slashes for the folder separators).
    void WriteData(const std::string& name, const std::string& bytes) { dir.Write("data/" + name, bytes); }

    // The kept log lines of a type, without their framing blanks.
    std::vector<std::string> LogLines(std::uint32_t type) const {
        std::vector<std::string> lines;
        Brassmoth::MessageManager* log = engine->GetMessageManager();
        for (std::int32_t i = 0; i < log->GetMessageCount(); ++i) {
            Brassmoth::LogEntry entry = log->GetMessage(i);
            if (entry.type != type)
                continue;
            std::string text = entry.text;
            text.erase(0, text.find_first_not_of('\n'));
            text.erase(text.find_last_not_of('\n') + 1);
            lines.push_back(text);
        }
        return lines;
    }
    // How many kept lines hold text.
    std::size_t LinesHolding(const std::string& text) const {
        std::vector<std::string> lines = Kept();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    // One frame that draws a shown GUI window: the GUI's camera is then the
    // last one applied (scene models made next must still take the scene's).
    void DrawAGUIWindow() {
        Brassmoth::GUIManager* gui = engine->GetGUIManager();
        Brassmoth::GUIWindow* window = gui->CreateWindow(Brassmoth::GUIWindowFlag::Shown, Brassmoth::Vector2(10, 10),
                                                         Brassmoth::Vector2(100, 50), nullptr, nullptr,
                                                         Brassmoth::Vector2(1, 1));
        window->UpdateVisibility();
        engine->BeginFrame();
        engine->EndFrame(0);
        gui->DestroyWindow(window);
    }

    Platform::D3D7::RecordingDriver driver;
};

}  // namespace TestSupport
