#pragma once

// A GUI over the whole engine stack it needs (log, files, configuration,
// frame clock, window, render system, cameras, lights, shaders, models,
// input), on the recording backend of the Direct3D 7 layer (no pixels) or
// the GL backend (pixels read back from the presented frame). BeginFrame and
// EndFrame run the engine's per-frame steps around the screens' update.

#include "engine/Config.h"
#include "engine/Controls_DI7.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "engine/Window.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Image.h"
#include "engine/render/LightManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/RenderSystem_D3D7.h"
#include "engine/render/ShaderManager.h"
#include "platform/Clock.h"
#include "platform/D3D7.h"
#include "platform/D3D7_Recording.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/WindowTestHooks.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <optional>
#include <string>

namespace GUITest {

using namespace Brassmoth;

class GUIScene {
public:
    // driver null: the GL backend on a real window. sounds: the engine's
    // sound manager, none for a silent GUI.
    GUIScene(Platform::D3D7::Driver* driver, SoundManager* sounds = nullptr, std::uint32_t width = 640,
             std::uint32_t height = 480)
    {
        Platform::D3D7::InstallDriver(driver);
        Platform::SetWindowsOpenGLCapable(driver == nullptr);
        Platform::ResetInput();
        Platform::ResetKeyState();
        clock->SetTimerPeriodsAvailable(false);
        timers = std::make_unique<TimerManager>();
        timers->Update();
        config.videoMode = std::to_string(width) + "x" + std::to_string(height) + "x32";
        config.fullscreen = 0;
        config.vsync = 0;
        window = std::make_unique<Window>(&log, &config, "GUI test", Platform::NoWindow, 0, false, width, height,
                                          false, true, WindowPosition{});
        Platform::ForceFocus(window->GetHandle());
        renderSystem = std::make_unique<RenderSystem_D3D7>(&log, &config, window.get(), false, false);
        cameras = std::make_unique<CameraManager>(&log, window.get(), renderSystem.get());
        lights = std::make_unique<LightManager>(&log, renderSystem.get());
        shaders = std::make_unique<ShaderManager>(&log, &files, timers.get(), &config, renderSystem.get());
        models = std::make_unique<ModelManager>(&log, &files, timers.get(), renderSystem.get(), cameras.get(),
                                                lights.get(), shaders.get());
        controls = std::make_unique<Controls_DI7>(&log, timers.get(), &config, window.get(), 1);
        gui = std::make_unique<GUIManager>(&log, &files, window.get(), timers.get(), cameras.get(), shaders.get(),
                                           models.get(), controls.get(), sounds);
        gui->SetScreenSize(static_cast<float>(width), static_cast<float>(height));
    }

    ~GUIScene()
    {
        gui.reset();
        controls.reset();
        models.reset();
        shaders.reset();
        lights.reset();
        cameras.reset();
        renderSystem.reset();
        window.reset();
        Platform::ReleaseFocus();
        Platform::ResetInput();
        Platform::ResetKeyState();
        Platform::SetWindowsOpenGLCapable(true);
        Platform::D3D7::InstallDriver(nullptr);
    }

    GUIScene(const GUIScene&) = delete;
    GUIScene& operator=(const GUIScene&) = delete;

    // The engine's begin-frame step: clock, window messages, input (with the
    // left button as set by SetMouseButton), then the GUI's input pass.
    void BeginFrame(double seconds = 0.01)
    {
        clock->Advance(seconds);
        timers->Update();
        Platform::WindowMessage message;
        while (Platform::PeekMessage(message))
            Platform::DispatchMessage(message);
        controls->Update();
        if (mouseButton) {
            controls->SetKeyState("MOUSE1", *mouseButton);
            mouseButton.reset();
        }
        gui->Update();
    }

    // The engine's end-frame step: the managers, the GUI's drawing pass, the
    // one scene, the present, the end of the frame's input.
    void EndFrame()
    {
        renderSystem->Refresh();
        cameras->Update();
        lights->Update();
        shaders->Update();
        gui->Render();
        models->Render();
        models->Present();
        controls->ClearPressedKeys();
    }

    void Frame(double seconds = 0.01)
    {
        BeginFrame(seconds);
        EndFrame();
    }

    // The left button goes down or up at the next frame's input.
    void SetMouseButton(bool down) { mouseButton = down; }

    // The presented frame, bottom row first.
    void Capture(Image& image) { renderSystem->CaptureScreen(image); }

    int ErrorCount() const
    {
        int count = 0;
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
            if (log.GetMessage(i).type == LogError)
                ++count;
        return count;
    }

    Platform::ScopedManualClock clock;
    TestSupport::TempDir dir;
    MessageManager log{"GUI test", false, false, "", ""};
    FileManager files{&log, dir.Path(), ""};
    Config config{&log, &files, dir.Path(), "test", false, "", false, false};
    std::unique_ptr<TimerManager> timers;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem_D3D7> renderSystem;
    std::unique_ptr<CameraManager> cameras;
    std::unique_ptr<LightManager> lights;
    std::unique_ptr<ShaderManager> shaders;
    std::unique_ptr<ModelManager> models;
    std::unique_ptr<Controls_DI7> controls;
    std::unique_ptr<GUIManager> gui;

private:
    std::optional<bool> mouseButton;
};

}  // namespace GUITest
