#pragma once

// A GUI over the scene the render tests use (log, files, configuration, frame
// clock, window, render system, cameras, lights, shaders, models), with input
// on top, on the recording backend of the Direct3D 7 layer (no pixels) or the
// GL backend (pixels read back from the presented frame). BeginFrame and
// EndFrame run the engine's per-frame steps around the screens' update.

#include "engine/Controls_DI7.h"
#include "engine/gui/GUIManager.h"
#include "tests/support/SceneFixture.h"

#include <memory>
#include <optional>

namespace GUITest {

using namespace Brassmoth;

class GUIScene : public SceneTest::Scene {
public:
    // driver null: the GL backend on a real window. sounds: the engine's
    // sound manager, none for a silent GUI.
    GUIScene(Platform::D3D7::Driver* driver, SoundManager* sounds = nullptr, std::uint32_t width = Width,
             std::uint32_t height = Height)
        : Scene(driver, false, width, height)
    {
        Platform::ForceFocus(window->GetHandle());
        controls = std::make_unique<Controls_DI7>(&log, timers.get(), &config, window.get(), 1);
        gui = std::make_unique<GUIManager>(&log, &files, window.get(), timers.get(), cameras.get(), shaders.get(),
                                           models.get(), controls.get(), sounds);
        gui->SetScreenSize(static_cast<float>(width), static_cast<float>(height));
    }

    ~GUIScene()
    {
        gui.reset();
        controls.reset();
        Platform::ReleaseFocus();
    }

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

    std::unique_ptr<Controls_DI7> controls;
    std::unique_ptr<GUIManager> gui;

private:
    std::optional<bool> mouseButton;
};

}  // namespace GUITest
