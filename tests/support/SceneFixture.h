#pragma once

// The engine services a scene is made of (log, files, configuration, frame
// clock, window, render system, cameras, lights, shaders, models, sprite
// groups, particle systems), over either the recording backend of the
// Direct3D 7 layer (the draw trace, no pixels) or the GL backend (pixels read
// back from the presented frame). Frame() runs the managers in the engine's
// per-frame order. The GUI tests' scene adds input and the GUI on top.

#include "engine/Config.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "engine/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Image.h"
#include "engine/render/LightManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/RenderSystem_D3D7.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteGroupManager.h"
#include "platform/Clock.h"
#include "platform/D3D7.h"
#include "platform/D3D7_Recording.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/WindowTestHooks.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFailure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace SceneTest {

using namespace Brassmoth;

class Scene {
public:
    static constexpr std::uint32_t Width = 640;
    static constexpr std::uint32_t Height = 480;

    // driver null: the GL backend on a real window.
    explicit Scene(Platform::D3D7::Driver* driver, bool stencil = true, std::uint32_t width = Width,
                   std::uint32_t height = Height) {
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
        TestSupport::MakeOrReport(log, [&] {
            window = std::make_unique<Window>(&log, &config, "Scene test", Platform::NoWindow, 0, false, width,
                                              height, false, true, WindowPosition{});
        });
        renderSystem = std::make_unique<RenderSystem_D3D7>(&log, &config, window.get(), stencil, false);
        cameras = std::make_unique<CameraManager>(&log, window.get(), renderSystem.get());
        lights = std::make_unique<LightManager>(&log, renderSystem.get());
        shaders = std::make_unique<ShaderManager>(&log, &files, timers.get(), &config, renderSystem.get());
        models = std::make_unique<ModelManager>(&log, &files, timers.get(), renderSystem.get(), cameras.get(),
                                                lights.get(), shaders.get());
        spriteGroups = std::make_unique<SpriteGroupManager>(&log, cameras.get(), shaders.get(), models.get());
        particles = std::make_unique<ParticleSystemManager>(&log, &files, timers.get(), shaders.get(),
                                                            spriteGroups.get());
        // The default camera ten units up the Z axis, looking at the origin.
        Camera* camera = cameras->GetDefaultCamera();
        camera->SetPosition(Vector3(0, 0, 10));
        cameras->Update();
    }

    ~Scene() {
        particles.reset();
        spriteGroups.reset();
        models.reset();
        shaders.reset();
        lights.reset();
        cameras.reset();
        renderSystem.reset();
        window.reset();
        Platform::ResetInput();
        Platform::ResetKeyState();
        Platform::SetWindowsOpenGLCapable(true);
        Platform::D3D7::InstallDriver(nullptr);
    }

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Camera* GetCamera() const { return cameras->GetDefaultCamera(); }

    // One frame of `seconds`: the clock, then the managers in the engine's
    // order, the one scene and the present.
    void Frame(double seconds = 1.0 / 16.0) {
        clock->Advance(seconds);
        timers->Update();
        renderSystem->Refresh();
        cameras->Update();
        particles->Update();
        spriteGroups->Update();
        lights->Update();
        shaders->Update();
        models->Render();
        models->Present();
    }

    // The presented frame, bottom row first (valid until the next capture).
    const Image& Capture() {
        renderSystem->CaptureScreen(captured);
        return captured;
    }

    // Pixel (x, y) of an image, counted from its bottom-left corner.
    struct Rgb {
        int r, g, b;
    };
    static Rgb PixelOf(const Image& image, std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p =
            image.GetData() + (std::size_t(y) * image.GetWidth() + x) * image.GetBytesPerPixel();
        return Rgb{p[2], p[1], p[0]};
    }

    // The log lines that contain text.
    int LogCount(const std::string& text) const {
        int count = 0;
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
            if (log.GetMessage(i).text.find(text) != std::string::npos)
                ++count;
        return count;
    }
    int ErrorCount() const {
        int count = 0;
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
            if (log.GetMessage(i).type == LogError)
                ++count;
        return count;
    }

    TestSupport::TempDir dir;
    MessageManager log{"Test", false, false, "", ""};
    FileManager files{&log, dir.Path(), ""};
    Config config{&log, &files, dir.Path(), "test", false, "", false, false};
    Platform::ScopedManualClock clock;
    std::unique_ptr<TimerManager> timers;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem_D3D7> renderSystem;
    std::unique_ptr<CameraManager> cameras;
    std::unique_ptr<LightManager> lights;
    std::unique_ptr<ShaderManager> shaders;
    std::unique_ptr<ModelManager> models;
    std::unique_ptr<SpriteGroupManager> spriteGroups;
    std::unique_ptr<ParticleSystemManager> particles;
    Image captured;
};

// A scene over the recording backend.
class RecordedScene : public ::testing::Test {
protected:
    Platform::D3D7::RecordingDriver driver;
    Scene scene{&driver};
    ModelManager& models = *scene.models;

    // Makes the device test fail once, as a lost device does; true when the
    // render system no longer reports the device ready.
    bool LoseDevice() {
        driver.FailNext("TestCooperativeLevel", Platform::D3D7::ErrorSurfaceLost);
        scene.renderSystem->Refresh();
        return !scene.renderSystem->IsDeviceReady();
    }

    // The log lines that begin with one of the prefixes, in order.
    std::vector<std::string> Trace(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> lines;
        for (const std::string& line : driver.Log()) {
            for (const std::string& prefix : prefixes) {
                if (line.compare(0, prefix.size(), prefix) == 0) {
                    lines.push_back(line);
                    break;
                }
            }
        }
        return lines;
    }
};

}  // namespace SceneTest
