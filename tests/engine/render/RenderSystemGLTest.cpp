#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "tests/engine/render/RenderSystemFixture.h"

namespace {

using namespace RenderTest;

constexpr uint32_t Red = 0xFFFF0000;

// An orthographic camera over the whole back buffer: world units are pixels.
std::unique_ptr<Camera> PixelCamera(RenderSystem& renderSystem) {
    std::unique_ptr<Camera> camera(renderSystem.CreateCamera(1));
    camera->orthographicWidth = 640;
    camera->orthographicHeight = 480;
    camera->nearPlane = 500;
    camera->farPlane = -500;
    camera->Update();
    return camera;
}

TEST_F(RenderSystemGLTest, ClearsDrawsAQuadAndPresents) {
    MakeRenderSystem();
    ASSERT_TRUE(renderSystem->IsDeviceReady());
    ASSERT_NE(renderSystem->GetDevice(), nullptr);
    EXPECT_GE(renderSystem->GetTextureStages(), 1u);

    renderSystem->SetClearColor(Vector4(0.2f, 0.4f, 0.6f, 1.0f));
    std::unique_ptr<Camera> camera = PixelCamera(*renderSystem);
    renderSystem->BeginScene();
    camera->Apply();
    DrawRect(100, 100, 200, 150, 0, Red);
    renderSystem->EndScene();
    renderSystem->SwapBuffers();

    Image frame;
    Capture(frame);
    ASSERT_EQ(frame.GetWidth(), Width);
    ASSERT_EQ(frame.GetHeight(), Height);
    ASSERT_EQ(frame.GetBitsPerPixel(), 32u);
    EXPECT_TRUE(NearRgb(PixelOf(frame, 20, 20), Rgb{51, 102, 153}, 1));
    EXPECT_TRUE(NearRgb(PixelOf(frame, 150, 125), Rgb{255, 0, 0}));
    // Rows run from the bottom: the quad's top edge is at y 150.
    EXPECT_TRUE(NearRgb(PixelOf(frame, 150, 160), Rgb{51, 102, 153}, 1));
    EXPECT_TRUE(NearRgb(PixelOf(frame, 150, 90), Rgb{51, 102, 153}, 1));
    // The fourth byte is 255 minus the back buffer's (opaque) alpha.
    EXPECT_EQ(frame.GetData()[3], 0);
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));

    std::unique_ptr<Light> light(renderSystem->CreateLight(0));
    EXPECT_EQ(light->GetIndex(), 0u);
    light->Refresh();
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

}  // namespace
