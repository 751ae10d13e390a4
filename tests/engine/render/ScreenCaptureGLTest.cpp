// Screenshots and movies of a frame drawn and presented by the GL backend of
// the Direct3D 7 layer into the game window: the backend's read-back after
// presenting is what the capture saves.

#include "engine/render/ScreenCapture.h"

#include "engine/render/Image.h"
#include "platform/Avi.h"
#include "platform/WindowPicture.h"
#include "tests/platform/D3D7TestDevice.h"
#include "tests/support/AviParser.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Platform::D3D7;
using Brassmoth::Image;
using Brassmoth::ScreenCapture;
using D3D7Test::ColouredVertex;
using D3D7Test::NearColor;

// The window and the back buffer share this size, so a capture of the presented frame is expected
// to be exactly 64 by 48.
constexpr std::uint32_t Width = 64;
constexpr std::uint32_t Height = 48;
// Both colours carry a full alpha byte; the probes and NearColor compare only the low 24 colour
// bits.
constexpr std::uint32_t CaptureRed = 0xFFFF0000, Blue = 0xFF0000FF;

// Points (x, y from the bottom) and the colour drawn there: the red quad
// covers x 16..31 and y 24..35.
struct Probe {
    // y counts rows from the bottom, which is how both the loaded image rows and the movie frame
    // rows are indexed below.
    std::uint32_t x, y, colour;
};
// With identity transforms, clip x -0.5..0 maps over 64 pixels to (−0.5+1)/2·64 = 16 up to 32, and
// y 0..0.5 over 48 to 24 up to 36. (17, 25) and (30, 34) sit one pixel inside opposite corners of
// the quad, (24, 30) in its middle, and the blue probes lie below, left, right and above it.
const Probe Probes[] = {{24, 30, CaptureRed}, {17, 25, CaptureRed}, {30, 34, CaptureRed}, {24, 17, Blue},
                        {5, 40, Blue},        {50, 5, Blue},        {40, 30, Blue}};

// Builds one windowed Direct3D 7 chain on the GL driver: DirectDraw, a primary surface for the
// window, an off-screen 3D back buffer and a TnL device on it. The ScreenCapture under test is
// built on the same window.
class ScreenCaptureGLTest : public TestSupport::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Set before OpenOrReport so the window it opens is made with this setting.
        Platform::SetWindowsOpenGLCapable(true);
        Options options;
        options.width = Width;
        options.height = Height;
        OpenOrReport(options);
        // The driver is reached through a global accessor, so hooks are cleared here and again in
        // TearDown to keep one test's hooks from reaching the next.
        GetGLDriver().ClearHooks();
        ASSERT_EQ(GetGLDriver().CreateDirectDraw(nullptr, &directDraw), Ok);
        // Normal cooperative level on the window's handle keeps rendering windowed; presenting is
        // then a blit into the primary (see DrawAndPresent).
        ASSERT_EQ(directDraw->SetCooperativeLevel(window->GetHandle(), CooperativeNormal), Ok);
        SurfaceDesc primaryDesc;
        primaryDesc.flags = DescCaps;
        primaryDesc.caps.caps = CapsPrimarySurface;
        ASSERT_EQ(directDraw->CreateSurface(primaryDesc, &primary), Ok);
        SurfaceDesc back;
        back.flags = DescCaps | DescWidth | DescHeight | DescPixelFormat;
        // The device renders into this surface, not the primary, so its size and X8R8G8B8 format
        // must match the window for the blit to cover it one to one.
        back.caps.caps = CapsOffscreenPlain | Caps3DDevice;
        back.width = Width;
        back.height = Height;
        back.pixelFormat = MakeFormatX8R8G8B8();
        ASSERT_EQ(directDraw->CreateSurface(back, &backBuffer), Ok);
        ASSERT_EQ(directDraw->QueryDirect3D(&direct3D), Ok);
        // Needs the back buffer made with Caps3DDevice above.
        ASSERT_EQ(direct3D->CreateDevice(TnLHalDeviceGuid, backBuffer, &device), Ok);
        Viewport7 viewport;
        viewport.width = Width;
        viewport.height = Height;
        ASSERT_EQ(device->SetViewport(viewport), Ok);
        Matrix16 identity;
        // With world, view and projection all set to this matrix, the vertex positions in
        // DrawAndPresent act directly as clip coordinates.
        device->SetTransform(TransformState::World, identity);
        device->SetTransform(TransformState::View, identity);
        device->SetTransform(TransformState::Projection, identity);
        // Lighting off keeps the vertex colour as drawn, and no culling makes the quad visible
        // whatever its winding.
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetRenderState(RenderState::CullMode, CullNone);
        // Made last, after the device exists and with the window it will grab from.
        capture = std::make_unique<ScreenCapture>(&log, &files, &config, window.get());
    }

    void TearDown() override {
        // The capture goes first; the D3D objects are then released in reverse order of creation.
        // Each is null-checked because an ASSERT in SetUp can stop before it is made, and
        // ReleasedDirectDrawLeavesNoPicture releases and nulls them itself.
        capture.reset();
        if (device)
            device->Release();
        if (direct3D)
            direct3D->Release();
        if (backBuffer)
            backBuffer->Release();
        if (primary)
            primary->Release();
        if (directDraw)
            directDraw->Release();
        GetGLDriver().ClearHooks();
        WindowFixture::TearDown();
    }

    // A red quad on a blue clear, presented into the window.
    void DrawAndPresent() {
        ASSERT_EQ(device->BeginScene(), Ok);
        // Clears to blue with depth 1.0, so every pixel the quad does not cover is Blue.
        ASSERT_EQ(device->Clear(ClearTarget, Blue, 1.0f, 0), Ok);
        const float x0 = -0.5f, x1 = 0.0f, y0 = 0.0f, y1 = 0.5f;
        // Each vertex is position, a normal facing -z, the colour and a texture coordinate; z 0.5
        // lies between the near and far planes.
        std::vector<ColouredVertex> v = {{x0, y0, 0.5f, 0, 0, -1, CaptureRed, 0, 0},
                                         {x1, y0, 0.5f, 0, 0, -1, CaptureRed, 1, 0},
                                         {x1, y1, 0.5f, 0, 0, -1, CaptureRed, 1, 1},
                                         {x0, y1, 0.5f, 0, 0, -1, CaptureRed, 0, 1}};
        // Two triangles, 0-1-2 and 0-2-3, over the four corners.
        std::vector<std::uint16_t> indices = {0, 1, 2, 0, 2, 3};
        ASSERT_EQ(device->DrawIndexedPrimitive(Primitive::TriangleList, FvfColorVertex, v.data(), 4, indices.data(),
                                               6, 2, 0),
                  Ok);
        ASSERT_EQ(device->EndScene(), Ok);
        // Copying the whole back buffer into the primary is the present; the capture reads the
        // window only after this.
        ASSERT_EQ(primary->Blt(nullptr, backBuffer, nullptr, BltWait), Ok);
    }

    // All start null so TearDown can tell which objects were made.
    DirectDraw* directDraw = nullptr;
    Surface* primary = nullptr;
    Surface* backBuffer = nullptr;
    Direct3D* direct3D = nullptr;
    Device* device = nullptr;
    std::unique_ptr<ScreenCapture> capture;
};

TEST_F(ScreenCaptureGLTest, ScreenshotsHoldThePresentedFrame) {
    DrawAndPresent();
    struct Case {
        std::int32_t format;
        const char* name;
        int tolerance;
    } cases[] = {{0, "picture000.bmp", 3}, {1, "picture000.tga", 3}, {2, "picture000.jpg", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.screenshotFormat = c.format;
        // Setting the command's state to 0 fires it; Update performs the screenshot.
        config.SetCommandState("sc_take_screenshot", 0);
        capture->Update();
        Image image;
        ASSERT_TRUE(image.Load(&log, &files, std::string("ScreenCaptures\\") + c.name));
        ASSERT_EQ(image.GetWidth(), Width);
        ASSERT_EQ(image.GetHeight(), Height);
        const std::uint32_t bytes = image.GetBytesPerPixel();
        for (const Probe& probe : Probes) {
            SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
            // The row index is probe.y itself, so the check holds only while the loaded image
            // keeps its bottom row first, as the probes' y does.
            const std::uint8_t* p = image.GetData() + (std::size_t(probe.y) * Width + probe.x) * bytes;
            // Loaded pixels are read in R, G, B byte order, unlike the movie frames below.
            std::uint32_t rgb = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            EXPECT_TRUE(NearColor(rgb, probe.colour, c.tolerance));
        }
    }
}

TEST_F(ScreenCaptureGLTest, MovieFramesHoldThePresentedFrames) {
    DrawAndPresent();
    config.SetCommandState("sc_start_movie_record", 0);
    // The starting Update already writes one frame, and the next Update writes the second; the
    // stopping Update adds none, hence 2 frames.
    capture->Update();
    DrawAndPresent();
    capture->Update();
    config.SetCommandState("sc_stop_movie_record", 0);
    capture->Update();
    TestSupport::ParsedAvi avi;
    ASSERT_TRUE(TestSupport::ParseAvi(dir.Read("ScreenCaptures/movie000.avi"), avi));
    TestSupport::ExpectUncompressedMovie(avi, Width, Height, ScreenCapture::FramesPerSecond, 2);
    for (const std::string& frame : avi.frames) {
        // Four bytes per pixel, uncompressed: 64 · 48 · 4 = 12288 bytes per frame.
        ASSERT_EQ(frame.size(), std::size_t(Width) * Height * 4);
        for (const Probe& probe : Probes) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(frame.data()) + (std::size_t(probe.y) * Width + probe.x) * 4;
            // Movie frames hold B, G, R, X bytes, so red is p[2].
            std::uint32_t rgb = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            EXPECT_TRUE(NearColor(rgb, probe.colour)) << probe.x << "," << probe.y;
        }
    }
}

TEST_F(ScreenCaptureGLTest, NothingPresentedYetIsAFailedGrab) {
    // No frame has been presented in this test, so the read-back has nothing and the screenshot
    // fails with a logged error and no file.
    config.SetCommandState("sc_take_screenshot", 0);
    capture->Update();
    EXPECT_FALSE(dir.Exists("ScreenCaptures/picture000.bmp"));
    bool logged = false;
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
        logged |= log.GetMessage(i).text.find("Failed to print image from screen") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ScreenCaptureGLTest, ReleasedDirectDrawLeavesNoPicture) {
    DrawAndPresent();
    Platform::WindowPicture picture;
    // A picture exists once a frame was presented; after the whole chain is released none can be
    // read from the window.
    EXPECT_TRUE(Platform::GetWindowPicture(window->GetHandle(), picture));
    device->Release();
    device = nullptr;
    direct3D->Release();
    direct3D = nullptr;
    backBuffer->Release();
    backBuffer = nullptr;
    primary->Release();
    primary = nullptr;
    directDraw->Release();
    directDraw = nullptr;
    EXPECT_FALSE(Platform::GetWindowPicture(window->GetHandle(), picture));
}

}  // namespace
