// Presenting on the GL backend: a frame drawn straight into the window and
// swapped, and one drawn into the back buffer's framebuffer and copied (a
// capture running, the last frame kept), are the same picture; a kept frame
// is shown again by a present with nothing drawn. The backend clears the
// window's back buffer to a sentinel colour right after each swap of a frame
// drawn into the window, so a read-back or re-present that relied on the old
// back buffer shows the sentinel. Pixels are read through the window picture
// the present registered.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/CameraManager.h"
#include "platform/WindowPicture.h"
#include "tests/support/RenderSystemFixture.h"

namespace {

using namespace RenderTest;
using Platform::D3D7::GetGLDriver;

constexpr std::uint32_t Sentinel = 0xFFFF00FF;
const Rgb SentinelRgb{255, 0, 255};

class PresentGLTest : public RenderSystemGLTest {
protected:
    void SetUp() override {
        RenderSystemGLTest::SetUp();
        Make(true);
    }
    void TearDown() override {
        cameras.reset();
        RenderSystemGLTest::TearDown();
    }

    // A render system with or without stencil bits in its depth buffer, and
    // a camera whose world units are pixels.
    void Make(bool stencil) {
        cameras.reset();
        renderSystem.reset();
        GetGLDriver().ClearHooks();
        MakeRenderSystem(stencil);
        GetGLDriver().ClearWindowAfterSwap(true, Sentinel);
        cameras = std::make_unique<CameraManager>(&log, window.get(), renderSystem.get());
        pixelCamera = cameras->CreateCamera(1);
        pixelCamera->orthographicWidth = float(Width);
        pixelCamera->orthographicHeight = float(Height);
        pixelCamera->nearPlane = 500;
        pixelCamera->farPlane = -500;
    }

    // Overlapping rectangles on a clear colour, all shifted by `shift`
    // pixels, so that each frame's picture is its own.
    void Draw(int shift, bool present = true) {
        renderSystem->SetClearColor(Vector4(0.1f * float(shift % 5), 0.2f, 0.6f, 1));
        cameras->Update();
        renderSystem->BeginScene();
        cameras->ApplyCamera(pixelCamera, 0);
        const float s = float(shift * 7);
        DrawRect(40 + s, 30, 300 + s, 200, 0, 0xFFFF0000);
        DrawRect(200 + s, 120, 420 + s, 400, 10, 0xFF00FF00);
        DrawQuad(Vector3(450, 50 + s, 5), Vector3(620, 80 + s, 5), Vector3(560, 300 + s, 5), Vector3(470, 260 + s, 5),
                 Vector3(0, 0, 1), 0xFFFFFF80);
        renderSystem->EndScene();
        if (present)
            renderSystem->SwapBuffers();
    }

    // The window's picture as the last present registered it, bottom row
    // first, B, G, R, A.
    Platform::WindowPicture Shown() {
        Platform::WindowPicture picture;
        EXPECT_TRUE(Platform::GetWindowPicture(window->GetHandle(), picture));
        return picture;
    }
    static Rgb At(const Platform::WindowPicture& picture, std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = picture.pixels.data() + (std::size_t(y) * picture.width + x) * 4;
        return Rgb{p[2], p[1], p[0]};
    }
    // The pixels of a capture as the window picture lays them out.
    static std::vector<Rgb> Pixels(const Image& image) {
        std::vector<Rgb> out;
        for (std::uint32_t y = 0; y < image.GetHeight(); ++y)
            for (std::uint32_t x = 0; x < image.GetWidth(); ++x) out.push_back(PixelOf(image, x, y));
        return out;
    }
    static std::vector<Rgb> Pixels(const Platform::WindowPicture& picture) {
        std::vector<Rgb> out;
        for (std::uint32_t y = 0; y < picture.height; ++y)
            for (std::uint32_t x = 0; x < picture.width; ++x) out.push_back(At(picture, x, y));
        return out;
    }
    static int Differences(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
        if (a.size() != b.size()) return -1;
        int count = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) ++count;
        return count;
    }
    static bool AllSentinel(const Platform::WindowPicture& picture) {
        for (const Rgb& p : Pixels(picture))
            if (p.r != SentinelRgb.r || p.g != SentinelRgb.g || p.b != SentinelRgb.b) return false;
        return !picture.pixels.empty();
    }

    std::uint32_t InWindow() const { return GetGLDriver().PresentsInWindow(); }
    std::uint32_t Copied() const { return GetGLDriver().PresentsCopied(); }

    std::unique_ptr<CameraManager> cameras;
    Camera* pixelCamera = nullptr;
};

TEST_F(PresentGLTest, AFrameSwappedFromTheWindowAndACapturedFrameAreTheSamePicture) {
    Draw(0);  // the first present of a back buffer is a copy: it names the buffer presented
    ASSERT_EQ(Copied(), 1u);

    // Drawn into the window: its picture is read where it was drawn, before
    // the swap; after the swap only the sentinel is left.
    Draw(1, false);
    Image inWindow;
    Capture(inWindow);
    renderSystem->SwapBuffers();
    EXPECT_EQ(InWindow(), 1u);
    EXPECT_TRUE(AllSentinel(Shown())) << "the frame was not drawn into the window";

    // The same frame captured, the capture told before drawing (a running
    // recording) or only before the present (a screenshot command fired
    // during the frame): presented by the copy, readable afterwards.
    struct Case {
        const char* what;
        bool toldBeforeDrawing;
    } cases[] = {{"told before drawing", true}, {"told before the present", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Draw(3);  // a different picture in between
        const std::uint32_t copied = Copied(), inWindowBefore = InWindow();
        if (c.toldBeforeDrawing) renderSystem->MarkFrameCaptured();
        Draw(1, false);
        if (!c.toldBeforeDrawing) renderSystem->MarkFrameCaptured();
        renderSystem->SwapBuffers();
        EXPECT_EQ(InWindow(), inWindowBefore);
        EXPECT_EQ(Copied(), copied + 1);
        const Platform::WindowPicture shown = Shown();
        ASSERT_EQ(shown.width, Width);
        ASSERT_EQ(shown.height, Height);
        EXPECT_EQ(Differences(Pixels(shown), Pixels(inWindow)), 0);
        Image captured;
        Capture(captured);
        EXPECT_EQ(Differences(Pixels(captured), Pixels(inWindow)), 0);
        // Captured once: the next frame goes straight into the window again.
        Draw(2);
        EXPECT_EQ(InWindow(), inWindowBefore + 1);
    }
    EXPECT_TRUE(NearRgb(PixelOf(inWindow, 100 + 7, 100), Rgb{255, 0, 0}));
    EXPECT_TRUE(NearRgb(PixelOf(inWindow, 350 + 7, 300), Rgb{0, 255, 0}));
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem"));
}

TEST_F(PresentGLTest, AKeptFrameIsShownAgainByAPresentWithNothingDrawn) {
    Draw(0);
    Draw(1);
    ASSERT_EQ(InWindow(), 1u);

    // Without keeping, a present with nothing drawn swaps whatever the
    // window's back buffer holds: the sentinel, here.
    renderSystem->SwapBuffers();
    EXPECT_TRUE(AllSentinel(Shown()));

    // A loading screen keeps the last frame from its Show: the frames it
    // draws, and every present with nothing drawn, show that frame.
    renderSystem->SetKeepLastFrame(true);
    Draw(4, false);
    Image drawn;
    Capture(drawn);
    renderSystem->SwapBuffers();
    const std::uint32_t inWindow = InWindow();
    for (int again = 0; again < 3; ++again) {
        SCOPED_TRACE("present " + std::to_string(again + 1) + " with nothing drawn");
        renderSystem->SwapBuffers();
        const Platform::WindowPicture shown = Shown();
        EXPECT_EQ(Differences(Pixels(shown), Pixels(drawn)), 0);
        EXPECT_FALSE(AllSentinel(shown));
    }
    EXPECT_EQ(InWindow(), inWindow);

    // From its Hide the frames go straight into the window again.
    renderSystem->SetKeepLastFrame(false);
    Draw(2);
    EXPECT_EQ(InWindow(), inWindow + 1);
    EXPECT_TRUE(AllSentinel(Shown()));
}

TEST_F(PresentGLTest, ALetterboxedPictureIsCopiedEveryFrame) {
    // A window larger than the back buffer: never drawn into the window,
    // each frame scaled into it and readable afterwards.
    window->SetMode(800, 600, false, 1280, 1024);
    Draw(0);
    Draw(1);
    EXPECT_EQ(InWindow(), 0u);
    EXPECT_EQ(Copied(), 2u);
    const Platform::WindowPicture shown = Shown();
    ASSERT_EQ(shown.width, Width);
    EXPECT_FALSE(AllSentinel(shown));
    EXPECT_TRUE(NearRgb(At(shown, 100 + 7, 100), Rgb{255, 0, 0}));
}

TEST_F(PresentGLTest, EveryFrameDrawnIntoTheWindowStartsFromClearedDepth) {
    // The window's depth buffer has stencil bits whether or not the render
    // system asked for them; either way a frame must not inherit the last
    // frame's depths.
    for (bool stencil : {true, false}) {
        SCOPED_TRACE(stencil ? "with stencil" : "without stencil");
        Make(stencil);
        Draw(0);  // the first present names the back buffer
        auto frame = [&](float z, std::uint32_t argb) {
            renderSystem->SetClearColor(Vector4(0, 0, 1, 1));
            cameras->Update();
            renderSystem->BeginScene();
            cameras->ApplyCamera(pixelCamera, 0);
            renderSystem->SetZ(true);
            renderSystem->SetZWrite(true);
            DrawRect(100, 100, 300, 300, z, argb);
            renderSystem->EndScene();
        };
        const std::uint32_t inWindow = InWindow();
        frame(100, 0xFF00FF00);  // near
        renderSystem->SwapBuffers();
        frame(-100, 0xFFFF0000);  // far, where the near one was
        Image drawn;
        Capture(drawn);
        renderSystem->SwapBuffers();
        EXPECT_EQ(InWindow(), inWindow + 2) << "the frames were not drawn into the window";
        EXPECT_TRUE(NearRgb(PixelOf(drawn, 200, 200), Rgb{255, 0, 0}));
        EXPECT_TRUE(NearRgb(PixelOf(drawn, 50, 50), Rgb{0, 0, 255}));
    }
}

}  // namespace
