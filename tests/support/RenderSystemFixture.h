#pragma once

// A render system on a real window (the GL backend under the test display),
// with the log, files and configuration it needs, and helpers that draw
// quads through the engine's buffers and read the back buffer through
// CaptureScreen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Config.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/RenderSystem_D3D7.h"
#include "engine/render/VertexBuffer.h"
#include "platform/D3D7_GL.h"
#include "platform/D3D7_Recording.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFailure.h"

namespace RenderTest {

using namespace Brassmoth;

struct Rgb {
    int r, g, b;
};

inline ::testing::AssertionResult NearRgb(Rgb actual, Rgb expected, int tolerance = 3) {
    if (std::abs(actual.r - expected.r) > tolerance || std::abs(actual.g - expected.g) > tolerance ||
        std::abs(actual.b - expected.b) > tolerance)
        return ::testing::AssertionFailure() << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b
                                             << "), expected (" << expected.r << ", " << expected.g << ", "
                                             << expected.b << ")";
    return ::testing::AssertionSuccess();
}

// The lines the log kept, each without its line breaks around it.
inline std::vector<std::string> LogLines(const MessageManager& log) {
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i) {
        std::string text = log.GetMessage(i).text;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        while (!text.empty() && text.front() == '\n') text.erase(text.begin());
        lines.push_back(text);
    }
    return lines;
}

inline bool LogHas(const MessageManager& log, const std::string& text) {
    for (const std::string& line : LogLines(log))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class RenderSystemGLTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t Width = 640;
    static constexpr std::uint32_t Height = 480;

    void SetUp() override {
        Platform::D3D7::InstallDriver(nullptr);
        Platform::D3D7::GetGLDriver().ClearHooks();
        config.videoMode = "640x480x32";
        config.fullscreen = 0;
        config.vsync = 0;
        TestSupport::MakeOrReport(log, [&] {
            window = std::make_unique<Window>(&log, &config, "Render test", Platform::NoWindow, 0, false, Width,
                                              Height, false, true, WindowPosition{});
        });
    }

    void TearDown() override {
        renderSystem.reset();
        window.reset();
        Platform::D3D7::GetGLDriver().ClearHooks();
    }

    void MakeRenderSystem(bool stencil = true) {
        renderSystem = std::make_unique<RenderSystem_D3D7>(&log, &config, window.get(), stencil, false);
    }

    // The presented frame, bottom row first, as CaptureScreen gives it.
    void Capture(Image& image) { renderSystem->CaptureScreen(image); }

    // (x, y) counted from the bottom-left corner.
    static Rgb PixelOf(const Image& image, std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = image.GetData() + (size_t(y) * image.GetWidth() + x) * image.GetBytesPerPixel();
        return Rgb{p[2], p[1], p[0]};
    }

    Rgb Pixel(std::uint32_t x, std::uint32_t y) {
        Image image;
        Capture(image);
        return PixelOf(image, x, y);
    }

    // An orthographic camera over the whole back buffer whose world units are
    // pixels: x right, y up from the bottom-left corner.
    std::unique_ptr<Camera> MakePixelCamera() {
        std::unique_ptr<Camera> camera(renderSystem->CreateCamera(1));
        camera->orthographicWidth = float(Width);
        camera->orthographicHeight = float(Height);
        camera->nearPlane = 500;
        camera->farPlane = -500;
        camera->Update();
        return camera;
    }

    // A quad of coloured vertices with the corners and normal given, counter-
    // clockwise seen from the side the normal points to, textured from (0, 0)
    // at a to (1, 1) at c.
    void DrawQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& normal,
                  std::uint32_t argb) {
        std::unique_ptr<VertexBuffer> vertices(renderSystem->CreateVertexBuffer(true, VertexFormatColorVertex, 4));
        std::unique_ptr<IndexBuffer> indices(renderSystem->CreateIndexBuffer(true, 6));
        ColorVertex* v = vertices->LockColorVertices(0, 4);
        const Vector3 corners[4] = {a, b, c, d};
        const float u[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            v[i].position = corners[i];
            v[i].normal = normal;
            v[i].color = argb;
            v[i].u = u[i];
            v[i].v = vs[i];
        }
        vertices->Unlock();
        const std::uint32_t order[6] = {0, 1, 2, 0, 2, 3};
        indices->SetIndices(0, 6, order);
        renderSystem->DrawIndexedPrimitive(false, indices.get(), vertices.get(), 2);
    }

    // An axis-aligned quad in the plane z, facing +z.
    void DrawRect(float x0, float y0, float x1, float y1, float z, std::uint32_t argb) {
        DrawQuad(Vector3(x0, y0, z), Vector3(x1, y0, z), Vector3(x1, y1, z), Vector3(x0, y1, z), Vector3(0, 0, 1),
                 argb);
    }

    TestSupport::TempDir dir;
    MessageManager log{"Test", false, false, "", ""};
    FileManager files{&log, dir.Path(), "data"};
    Config config{&log, &files, dir.Path(), "test", false, "", false, false};
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem_D3D7> renderSystem;
};

// Opens the cache's force flag to the tests.
class ForcedRenderSystem : public RenderSystem_D3D7 {
public:
    using RenderSystem_D3D7::RenderSystem_D3D7;
    void SetForce(bool on) { force = on; }
};

class RenderSystemRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::D3D7::InstallDriver(&driver);
        config.videoMode = "800x600x32";
        config.fullscreen = 0;
        config.vsync = 0;
    }
    void TearDown() override {
        renderSystem.reset();
        Platform::D3D7::InstallDriver(nullptr);
    }

    void Make(bool stencil = true) {
        renderSystem = std::make_unique<ForcedRenderSystem>(&log, &config, nullptr, stencil, false);
    }
    // The construction's fatal text, or "" when it succeeded.
    std::string MakeFails(bool stencil = true) {
        try {
            Make(stencil);
        } catch (const FatalError& error) {
            return error.GetMessage();
        }
        return "";
    }

    Platform::D3D7::RecordingDriver::Adapter& Primary() { return driver.adapters[0]; }
    const ModeInfo& CurrentMode() const { return *renderSystem->GetCurrentAdapter()->currentDevice->currentMode; }
    std::string CurrentDeviceName() const {
        return static_cast<DeviceInfo_D3D7*>(renderSystem->GetCurrentAdapter()->currentDevice)->name;
    }

    Platform::D3D7::RecordingDriver driver;
    TestSupport::TempDir dir;
    MessageManager log{"Test", false, false, "", ""};
    FileManager files{&log, dir.Path(), "data"};
    Config config{&log, &files, dir.Path(), "test", false, "", false, false};
    std::unique_ptr<ForcedRenderSystem> renderSystem;
};

}  // namespace RenderTest
