// Screenshots of a frame drawn and presented by the render system: a red
// quad on a blue clear, saved in each picture format and checked by pixel.

#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "tests/support/RenderSystemFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace RenderTest;

class ScreenCaptureRenderTest : public RenderSystemGLTest {
protected:
    // Blue clear, and a red quad over x 100..200, y 100..150 from the
    // bottom-left corner (an orthographic camera whose units are pixels).
    void DrawFrame() {
        renderSystem->SetClearColor(Vector4(0.0f, 0.0f, 1.0f, 1.0f));
        std::unique_ptr<Camera> camera = MakePixelCamera();
        renderSystem->BeginScene();
        camera->Apply();
        DrawRect(100, 100, 200, 150, 0, 0xFFFF0000);
        renderSystem->EndScene();
        renderSystem->SwapBuffers();
    }
};

TEST_F(ScreenCaptureRenderTest, ScreenshotsOfARedQuadOnBlue) {
    MakeRenderSystem();
    ASSERT_TRUE(renderSystem->IsDeviceReady());
    DrawFrame();
    ScreenCapture capture(&log, &files, &config, window.get());
    struct Case {
        std::int32_t format;
        const char* name;
        int tolerance;
    } cases[] = {{0, "picture000.bmp", 1}, {1, "picture000.tga", 1}, {2, "picture000.jpg", 16}};
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    struct Probe {
        std::uint32_t x, y;
        Rgb colour;
    } probes[] = {{150, 125, red}, {110, 110, red}, {190, 140, red}, {20, 20, blue},
                  {150, 160, blue}, {150, 90, blue}, {600, 400, blue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.screenshotFormat = c.format;
        config.SetCommandState("sc_take_screenshot", 0);
        capture.Update();
        Image picture;
        ASSERT_TRUE(picture.Load(&log, &files, std::string("ScreenCaptures\\") + c.name));
        ASSERT_EQ(picture.GetWidth(), Width);
        ASSERT_EQ(picture.GetHeight(), Height);
        ASSERT_EQ(picture.GetBitsPerPixel(), 24u);
        for (const Probe& probe : probes) {
            const std::uint8_t* p = picture.GetData() + (std::size_t(probe.y) * Width + probe.x) * 3;
            EXPECT_TRUE(NearRgb(Rgb{p[0], p[1], p[2]}, probe.colour, c.tolerance)) << probe.x << ", " << probe.y;
        }
    }
    EXPECT_FALSE(LogHas(log, "Error"));
}

}  // namespace
