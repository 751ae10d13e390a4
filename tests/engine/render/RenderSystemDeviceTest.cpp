// The render system's device life over the recording backend: loss and
// restore, resets with registered textures, presentation, indexed drawing,
// the screen copy, the result texts and the log lines.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/FatalRecord.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/VertexBuffer.h"
#include "tests/support/RenderSystemFixture.h"

namespace {

using namespace RenderTest;
namespace D3D7 = Platform::D3D7;

// A row of 56 dots that the render system writes as a separator line before and after each group
// of device steps, matched here as one whole log line.
const std::string Points(56, '.');

// A registered texture that only notes what the render system asked of it.
class NotingTexture : public DeviceTexture {
public:
    // Keeps a reference to the caller's vector, so that vector must outlive the texture; each
    // release or restore call appends one line of the form "release <name>" or "restore <name>",
    // which lets the tests check both which textures were touched and the order.
    NotingTexture(std::string name, std::vector<std::string>& events) : name(std::move(name)), events(events) {}
    void ReleaseSurface() override { events.push_back("release " + name); }
    void RestoreSurface() override { events.push_back("restore " + name); }
    std::string GetDeviceTextureName() const override { return name; }

private:
    std::string name;
    std::vector<std::string>& events;
};

using RenderSystemDeviceTest = RenderSystemRecordingTest;

// Window procedure for the host class registered below; it hands every message to the platform's
// default procedure, so the host only serves as a parent for the child window.
std::intptr_t HostProcedure(Platform::WindowHandle window, Platform::Message message, std::uintptr_t wParam,
                            std::intptr_t lParam) {
    return Platform::DefaultWindowProcedure(window, message, wParam, lParam);
}

// ---- Log lines -------------------------------------------------------------------------------

TEST_F(RenderSystemDeviceTest, ConstructionLogsEveryStepAndTheCapabilities) {
    // Cleared before Make so the expected list holds only the lines the constructor writes,
    // starting with the subsystem banner and ending with the capability lines and a single-space
    // line.
    log.ClearMessages();
    Make();
    const std::vector<std::string> expected = {
        "Initialization of Direct3D subsystem...", "...Level device list...", "...Creating DirectDraw...",
        "......Setting cooperative level...", "......Creating screen buffers...", "...Creating Direct3D...",
        "...Creating Direct3D device...", "......Setting viewport...", "......Creating Z Buffer...", Points,
        "......Capabilities:", ".........Maximal texture units: 4", ".........Maximal texture size: 2048x2048",
        ".........Maximal texture anisotropy: 8", " "};
    EXPECT_EQ(LogLines(log), expected);
}

// CheckVideoMode leaves the surfaces lost, and only then does a reset release and restore the
// registered textures; the cull mode set beforehand shows that the reset puts the new device back
// on its defaults.
TEST_F(RenderSystemDeviceTest, ResetReleasesAndRemakesTheDeviceAroundTheRegisteredTextures) {
    Make();
    std::vector<std::string> events;
    NotingTexture a("a", events), b("b", events);
    renderSystem->RegisterTexture(&a);
    renderSystem->RegisterTexture(&b);
    renderSystem->CheckVideoMode();  // surfaces lost
    renderSystem->SetCullMode(CullModeClockwise);
    log.ClearMessages();
    driver.ClearLog();

    // The argument 3 is passed as it stands; the expected log shows the teardown running device,
    // surfaces, Direct3D, DirectDraw in that order, then the same creation steps the constructor
    // logs, each group fenced by Points.
    renderSystem->ResetDevice(3);
    const std::vector<std::string> expected = {
        "Reseting Direct3D device:", Points, "...Releasing device...", "...Releasing surfaces...",
        "...Releasing Direct3D...", "...Releasing DirectDraw...", Points, "...Creating DirectDraw...",
        "......Setting cooperative level...", "......Creating screen buffers...", "...Creating Direct3D...",
        "...Creating Direct3D device...", "......Setting viewport...", "......Creating Z Buffer...", Points};
    EXPECT_EQ(LogLines(log), expected);
    // Every release comes before any restore, and both follow the order the textures were
    // registered.
    EXPECT_EQ(events, (std::vector<std::string>{"release a", "release b", "restore a", "restore b"}));
    // Exactly one DirectDraw object is left alive, so the reset freed the old one before creating
    // the new one.
    EXPECT_EQ(driver.LiveDirectDraws(), 1);
    EXPECT_EQ(driver.Count("CreateDevice Recording T&L HAL"), 1u);
    EXPECT_EQ(driver.Count("RS 22=1"), 1u) << "the defaults go to the new device";
    EXPECT_EQ(renderSystem->GetCullMode(), std::uint32_t(CullModeNone));
    EXPECT_TRUE(renderSystem->IsDeviceReady());
    EXPECT_FALSE(renderSystem->AreSurfacesLost());

    // Without lost surfaces the textures keep theirs.
    events.clear();
    // The first reset cleared the lost state, so this second reset must leave the textures'
    // surfaces alone.
    renderSystem->ResetDevice(3);
    EXPECT_TRUE(events.empty());
    renderSystem->UnregisterTexture(&a);
    renderSystem->UnregisterTexture(&b);
}

// The size is read through a const reference to the base class, so the test covers what callers
// see through the abstract interface; changing the configured mode and calling CheckVideoMode is
// what raises IsResetNeeded.
TEST_F(RenderSystemDeviceTest, TheRenderTargetSizeFollowsTheModeAcrossAReset) {
    Make();
    const RenderSystem& abstract = *renderSystem;
    EXPECT_EQ(abstract.GetRenderTargetWidth(), 800u);
    EXPECT_EQ(abstract.GetRenderTargetHeight(), 600u);
    config.videoMode = "640x480x32";
    renderSystem->CheckVideoMode();
    ASSERT_TRUE(renderSystem->IsResetNeeded());
    renderSystem->ResetDevice(3);
    EXPECT_EQ(abstract.GetRenderTargetWidth(), 640u);
    EXPECT_EQ(abstract.GetRenderTargetHeight(), 480u);
}

// Removing a texture that was never registered records a fatal and logs it with the "PROGRAM
// ABORTING:" prefix, yet returns normally instead of throwing.
TEST_F(RenderSystemDeviceTest, UnregisteringAnUnknownTextureIsFatalWithoutThrowing) {
    ClearRecordedFatal();
    Make();
    std::vector<std::string> events;
    NotingTexture stray("data\\stray.tga", events);
    EXPECT_NO_THROW(renderSystem->UnregisterTexture(&stray));
    EXPECT_TRUE(LogHas(log, "PROGRAM ABORTING: RenderSystem_D3D7: Failed to remove texture \"data\\stray.tga\""));
    EXPECT_EQ(RecordedFatal(), "RenderSystem_D3D7: Failed to remove texture \"data\\stray.tga\"");
    ClearRecordedFatal();
}

// Two paths for a release that finds references still held: ResetDevice throws a FatalError and
// records nothing, while the destructor only logs and records the fatal.
TEST_F(RenderSystemDeviceTest, ReferencesLeftAtReleaseAreFatal) {
    ClearRecordedFatal();
    Make();
    // A surface kept past the reset holds the DirectDraw object.
    D3D7::SurfaceDesc desc;
    desc.flags = D3D7::DescCaps | D3D7::DescWidth | D3D7::DescHeight;
    desc.caps.caps = D3D7::CapsOffscreenPlain | D3D7::CapsSystemMemory;
    desc.width = desc.height = 4;
    D3D7::Surface* leaked = nullptr;
    // This surface is created from the render system's DirectDraw object and deliberately not
    // released until after the reset, so the DirectDraw object still has a reference when the
    // reset tries to free it.
    ASSERT_EQ(renderSystem->GetDirectDraw()->CreateSurface(desc, &leaked), D3D7::Ok);
    try {
        renderSystem->ResetDevice(1);
        ADD_FAILURE() << "no fatal";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.GetMessage(), "RenderSystem_D3D7: DirectDraw object is still referenced");
    }
    EXPECT_EQ(RecordedFatal(), "") << "a thrown fatal reaches the loader as the exception";
    // Dropping the leaked surface afterwards is what brings the live DirectDraw count back to
    // zero.
    leaked->Release();
    EXPECT_EQ(driver.LiveDirectDraws(), 0);

    // From the destructor the line is written and nothing is thrown.
    Make();
    // The extra reference taken here keeps the device alive past the render system's destructor;
    // the Release below returning 0 shows that it was the last reference.
    renderSystem->GetDevice()->AddRef();
    D3D7::Device* device = renderSystem->GetDevice();
    log.ClearMessages();
    EXPECT_NO_THROW(renderSystem.reset());
    EXPECT_TRUE(LogHas(log, "Direct3D Subsystem destroying:"));
    EXPECT_TRUE(LogHas(log, "PROGRAM ABORTING: RenderSystem_D3D7: device object is still referenced"));
    EXPECT_EQ(RecordedFatal(), "RenderSystem_D3D7: device object is still referenced");
    ClearRecordedFatal();
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(driver.LiveDirectDraws(), 0);
}

// Even with fullscreen set in the configuration, a window that has a parent gets a windowed
// device: the cooperative level is set once, the display mode is never changed, and presenting is
// a blit.
TEST_F(RenderSystemDeviceTest, WindowInAParentWindowIsNeverFullscreen) {
    ASSERT_TRUE(Platform::RegisterWindowClass({"host", &HostProcedure, Platform::NoIcon, Platform::ArrowCursor}));
    Platform::WindowPlacement placement;
    placement.width = 640;
    placement.height = 480;
    Platform::WindowHandle host = Platform::CreateWindow("host", "Host", placement, Platform::NoWindow);
    ASSERT_NE(host, Platform::NoWindow);
    // The child is built from the host handle before the fullscreen flag is set, so only the
    // render system's constructor sees that flag.
    Window child(&log, &config, "Child", host, 0, false, 640, 480, false, true, WindowPosition{});
    config.fullscreen = 1;
    renderSystem = std::make_unique<ForcedRenderSystem>(&log, &config, &child, true, false);
    EXPECT_FALSE(renderSystem->GetCurrentAdapter()->currentDevice->fullscreen);
    EXPECT_EQ(driver.Count("SetCooperativeLevel 0x808"), 1u);
    EXPECT_EQ(driver.Count("SetDisplayMode"), 0u);
    driver.ClearLog();
    renderSystem->SwapBuffers();
    EXPECT_EQ(driver.Log(), std::vector<std::string>{"Blt present"});
    renderSystem.reset();
    Platform::DestroyWindow(host);
    EXPECT_TRUE(Platform::UnregisterWindowClass("host"));
}

// ---- Loss and restore ----------------------------------------------------------------------

TEST_F(RenderSystemDeviceTest, LostDeviceWaitsForTheTestToPassThenRestores) {
    Make();
    driver.FailNext("TestCooperativeLevel", D3D7::ErrorNoExclusiveMode, 2);
    renderSystem->Refresh();
    EXPECT_FALSE(renderSystem->IsDeviceReady());
    EXPECT_FALSE(renderSystem->IsResetNeeded());
    driver.ClearLog();
    // A present while the device is not ready must not reach the driver at all, so the driver log
    // stays empty.
    renderSystem->SwapBuffers();
    EXPECT_TRUE(driver.Log().empty()) << "nothing is presented while not ready";
    renderSystem->Refresh();
    EXPECT_FALSE(renderSystem->IsDeviceReady());
    EXPECT_EQ(driver.Count("RestoreAllSurfaces"), 0u);
    renderSystem->Refresh();
    EXPECT_EQ(driver.Count("RestoreAllSurfaces"), 1u);
    EXPECT_TRUE(renderSystem->IsDeviceReady());
    EXPECT_FALSE(renderSystem->IsResetNeeded());
    renderSystem->Refresh();
    EXPECT_EQ(driver.Count("RestoreAllSurfaces"), 1u);
}

// Each case fails one cooperative-level test. A failed restore needs a reset in every case, and a
// mode change needs one only when windowed; when fullscreen it is restored in place.
// AreSurfacesLost follows IsResetNeeded in all three cases.
TEST_F(RenderSystemDeviceTest, FailedRestoreOrWindowedModeChangeAsksForAReset) {
    struct Case {
        const char* name;
        D3D7::Result test;
        bool restoreFails, fullscreen, resetNeeded;
    } cases[] = {
        {"restore fails", D3D7::ErrorNoExclusiveMode, true, false, true},
        {"mode changed, windowed", D3D7::ErrorWrongMode, false, false, true},
        {"mode changed, fullscreen", D3D7::ErrorWrongMode, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.fullscreen = c.fullscreen;
        config.videoMode = "800x600x32";
        // The configuration is reset before each Make so one case's fullscreen setting cannot
        // carry into the next device; the render system is destroyed at the end of each pass.
        Make();
        driver.FailNext("TestCooperativeLevel", c.test);
        if (c.restoreFails) driver.FailNext("RestoreAllSurfaces", D3D7::ErrorWrongMode);
        log.ClearMessages();
        renderSystem->Refresh();
        EXPECT_FALSE(renderSystem->IsDeviceReady());
        renderSystem->Refresh();
        EXPECT_EQ(renderSystem->IsDeviceReady(), !c.restoreFails);
        EXPECT_EQ(renderSystem->IsResetNeeded(), c.resetNeeded);
        EXPECT_EQ(renderSystem->AreSurfacesLost(), c.resetNeeded);
        EXPECT_EQ(LogHas(log, "Direct3D Subsystem (RenderSystem_D3D7::Refresh): This surface cannot be restored "
                              "because it was created in a different mode."),
                  c.restoreFails);
        renderSystem->ResetDevice(3);
        EXPECT_TRUE(renderSystem->IsDeviceReady());
        EXPECT_FALSE(renderSystem->IsResetNeeded());
        renderSystem.reset();
    }
}

// BeginScene clears first when clear flags are set. The colour is built from the float components
// by truncation: alpha 0.25 gives 63 (0x3F), red 1.0 gives 0xFF, green 0.5 gives 127 (0x7F), blue
// 0 gives 0x00, hence 0x3FFF7F00.
TEST_F(RenderSystemDeviceTest, SceneCallsRestoreLostSurfaces) {
    Make();
    renderSystem->SetClearColor(Vector4(1.0f, 0.5f, 0.0f, 0.25f));
    renderSystem->SetClearFlags(1);
    driver.ClearLog();
    // A single lost-surface failure on BeginScene is recovered silently: restore all surfaces,
    // then begin again, with nothing logged.
    driver.FailNext("BeginScene", D3D7::ErrorSurfaceLost);
    log.ClearMessages();
    renderSystem->BeginScene();
    EXPECT_EQ(driver.Log(), (std::vector<std::string>{"Clear flags=5 color=0x3FFF7F00 z=1 stencil=0", "BeginScene",
                                                      "RestoreAllSurfaces", "BeginScene"}));
    EXPECT_EQ(log.GetMessageCount(), 0);
    // When EndScene reports lost surfaces and the restore fails too, the failure is logged under
    // the EndScene context.
    driver.FailNext("EndScene", D3D7::ErrorSurfaceLost);
    driver.FailNext("RestoreAllSurfaces", D3D7::ErrorSurfaceLost);
    renderSystem->EndScene();
    EXPECT_TRUE(LogHas(log, "Direct3D Subsystem (RenderSystem_D3D7::EndScene): Access to the surface is refused "
                            "because the surface memory is gone."));

    // A scene that stays lost is logged; no clear without clear flags.
    renderSystem->SetClearFlags(0);
    driver.ClearLog();
    log.ClearMessages();
    // Two failures in a row defeat the single retry, so BeginScene logs the lost-surface text.
    driver.FailNext("BeginScene", D3D7::ErrorSurfaceLost, 2);
    renderSystem->BeginScene();
    EXPECT_EQ(driver.Count("Clear"), 0u);
    EXPECT_TRUE(LogHas(log, "Direct3D Subsystem (RenderSystem_D3D7::BeginScene): Access to the surface"));
}

// A windowed device presents with a blit, preceded by a wait for vertical blank when vsync is on.
// A fullscreen device flips, with different flip flags depending on vsync.
TEST_F(RenderSystemDeviceTest, PresentationBlitsWindowedAndFlipsFullscreen) {
    struct Case {
        bool fullscreen, vsync;
        std::vector<std::string> expected;
    } cases[] = {
        {false, false, {"Blt present"}},
        {false, true, {"WaitForVerticalBlank", "Blt present"}},
        {true, true, {"Flip 0x1"}},
        {true, false, {"Flip 0x9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fullscreen) + std::to_string(c.vsync));
        config.fullscreen = c.fullscreen;
        config.vsync = c.vsync;
        Make();
        driver.ClearLog();
        renderSystem->SwapBuffers();
        EXPECT_EQ(driver.Log(), c.expected);
        renderSystem.reset();
    }
    config.fullscreen = 0;
    config.vsync = 0;
    Make();
    driver.ClearLog();
    // A lost-surface result from the present blit triggers one restore of all surfaces; any other
    // failure is dropped without a log line.
    driver.FailNext("Blt", D3D7::ErrorSurfaceLost);
    renderSystem->SwapBuffers();
    EXPECT_EQ(driver.Log(), (std::vector<std::string>{"Blt present", "RestoreAllSurfaces"}));
    driver.FailNext("Blt", D3D7::ErrorGeneric);
    log.ClearMessages();
    renderSystem->SwapBuffers();
    EXPECT_EQ(log.GetMessageCount(), 0) << "other present failures are not reported";
}

// ---- Drawing ---------------------------------------------------------------------------------

TEST_F(RenderSystemDeviceTest, DrawsListsAndStripsFromTheEngineBuffers) {
    // The plain and coloured buffers give the two vertex formats seen in the driver log. The
    // 65536-entry index buffer is drawn with w=4 where the 6-entry ones give w=2, and v=6 in every
    // case although the vertex buffers hold 10.
    Make();
    std::unique_ptr<VertexBuffer> plain(renderSystem->CreateVertexBuffer(true, VertexFormatVertex, 10));
    std::unique_ptr<VertexBuffer> coloured(renderSystem->CreateVertexBuffer(true, VertexFormatColorVertex, 10));
    std::unique_ptr<IndexBuffer> indices(renderSystem->CreateIndexBuffer(true, 6));
    const std::uint32_t values[6] = {2, 3, 4, 2, 4, 5};
    indices->SetIndices(0, 6, values);
    std::unique_ptr<IndexBuffer> wide(renderSystem->CreateIndexBuffer(true, 65536));
    wide->SetIndices(0, 6, values);

    renderSystem->BeginScene();
    driver.ClearLog();
    log.ClearMessages();
    // Index counts come from the primitive count: a list of 2 triangles takes 6 indices, and a
    // strip of 4 takes 4 + 2 = 6.
    renderSystem->DrawIndexedPrimitive(false, indices.get(), plain.get(), 2);
    renderSystem->DrawIndexedPrimitive(true, indices.get(), coloured.get(), 4);
    renderSystem->DrawIndexedPrimitive(false, wide.get(), plain.get(), 1);
    // Nothing to draw: no triangles, a strip of two indices.
    renderSystem->DrawIndexedPrimitive(false, indices.get(), plain.get(), 0);
    renderSystem->DrawIndexedPrimitive(true, indices.get(), plain.get(), 0);
    renderSystem->DrawIndexedPrimitive(true, indices.get(), plain.get(), 0xFFFFFFFFu);
    EXPECT_EQ(driver.Log(), (std::vector<std::string>{"DIP list fvf=0x112 v=6 i=6 w=2",
                                                      "DIP strip fvf=0x152 v=6 i=6 w=2",
                                                      "DIP list fvf=0x112 v=6 i=3 w=4"}));
    EXPECT_EQ(LogLines(log), std::vector<std::string>{});

    // More indices than the buffer holds, or an index past the vertices, never
    // reach the memory.
    const std::string refused =
        "Direct3D Subsystem (RenderSystem_D3D7::DrawIndexedPrimitive): A parameter passed is invalid.";
    // Three triangles need 9 indices but the buffer holds 6, so the call is refused with the
    // invalid-parameter text.
    renderSystem->DrawIndexedPrimitive(false, indices.get(), plain.get(), 3);
    EXPECT_TRUE(LogHas(log, refused));
    log.ClearMessages();
    std::unique_ptr<VertexBuffer> few(renderSystem->CreateVertexBuffer(true, VertexFormatVertex, 5));
    // Index 5 lies past the five vertices of this buffer; the call still shows in the driver log
    // with v=5, and the refusal is logged.
    renderSystem->DrawIndexedPrimitive(false, indices.get(), few.get(), 2);
    EXPECT_TRUE(LogHas(log, refused));
    EXPECT_EQ(driver.Count("DIP list fvf=0x112 v=5 i=6 w=2"), 1u);
    renderSystem->EndScene();
}

// ---- Screen copy -----------------------------------------------------------------------------

TEST_F(RenderSystemDeviceTest, ScreenCopyIsBottomRowFirstWithTheAlphaInverted) {
    // Each row is filled with the top colour except the last, which gets the bottom colour. The
    // copy puts the screen's bottom row first in memory, keeps the bytes in blue, green, red order
    // and inverts alpha: 0xC0445566 becomes 66 55 44 3F.
    config.videoMode = "640x480x32";
    Make();
    D3D7::SurfaceDesc locked;
    D3D7::Surface* back = renderSystem->GetBackBuffer();
    ASSERT_EQ(back->Lock(nullptr, &locked, D3D7::LockWait), D3D7::Ok);
    const std::uint32_t top = 0x40112233, bottom = 0xC0445566;
    for (std::uint32_t y = 0; y < locked.height; ++y)
        for (std::uint32_t x = 0; x < locked.width; ++x)
            std::memcpy(static_cast<std::uint8_t*>(locked.surface) + size_t(y) * locked.pitch + x * 4,
                        y == 0 ? &top : y == locked.height - 1 ? &bottom : &top, 4);
    back->Unlock(nullptr);

    Image image;
    renderSystem->CaptureScreen(image);
    ASSERT_EQ(image.GetWidth(), 640u);
    ASSERT_EQ(image.GetHeight(), 480u);
    ASSERT_EQ(image.GetBitsPerPixel(), 32u);
    const std::uint8_t* first = image.GetData();
    const std::uint8_t* last = image.GetData() + size_t(479) * 640 * 4;
    EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{0x66, 0x55, 0x44, 255 - 0xC0}));
    EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{0x33, 0x22, 0x11, 255 - 0x40}));
}

// The green field of 0x20 out of 63 widens to about 32 * 255 / 63 ≈ 129.5, hence 130 ± 1. Red 31
// of 31 becomes 255, and blue stays 0.
TEST_F(RenderSystemDeviceTest, SixteenBitScreenCopyWidensTheFieldsIntoTwentyFourBits) {
    config.videoMode = "640x480x16";
    config.fullscreen = 1;
    Make();
    D3D7::SurfaceDesc locked;
    D3D7::Surface* back = renderSystem->GetBackBuffer();
    ASSERT_EQ(back->Lock(nullptr, &locked, D3D7::LockWait), D3D7::Ok);
    ASSERT_EQ(locked.pixelFormat.rgbBitCount, 16u);
    const std::uint16_t pixel = 0xF800 | (0x20 << 5) | 0x0;  // full red, half green, no blue
    for (std::uint32_t y = 0; y < locked.height; ++y)
        for (std::uint32_t x = 0; x < locked.width; ++x)
            std::memcpy(static_cast<std::uint8_t*>(locked.surface) + size_t(y) * locked.pitch + x * 2, &pixel, 2);
    back->Unlock(nullptr);
    Image image;
    renderSystem->CaptureScreen(image);
    ASSERT_EQ(image.GetBitsPerPixel(), 24u);
    // At three bytes per pixel this points at pixel 100 of the first row; its bytes are blue,
    // green, red.
    const std::uint8_t* p = image.GetData() + 3 * 100;
    EXPECT_EQ(p[0], 0);
    EXPECT_NEAR(p[1], 130, 1);
    EXPECT_EQ(p[2], 255);
}

// A failure when creating the temporary surface, or when blitting into it, raises the same Error
// text. The zero live DirectDraw count after destruction shows the temporary surface was released
// even when the blit failed.
TEST_F(RenderSystemDeviceTest, ScreenCopyFailuresRaiseTheTemporarySurfaceError) {
    Make();
    for (const char* call : {"CreateSurface", "Blt"}) {
        SCOPED_TRACE(call);
        driver.FailNext(call, D3D7::ErrorOutOfMemory);
        Image image;
        try {
            renderSystem->CaptureScreen(image);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.GetMessage(), "Error creating temporary surface!");
        }
    }
    renderSystem.reset();
    EXPECT_EQ(driver.LiveDirectDraws(), 0) << "the temporary surface was released";
}

// ---- Result texts ----------------------------------------------------------------------------

TEST_F(RenderSystemDeviceTest, CheckResultLogsTheCodesText) {
    // A CheckResult call with Ok or with 1 writes nothing; each failing code in the cases writes
    // one line with the context and the code's text, followed by "!".
    Make();
    log.ClearMessages();
    renderSystem->CheckResult("Somewhere", D3D7::Ok);
    renderSystem->CheckResult("Somewhere", 1);
    EXPECT_EQ(log.GetMessageCount(), 0);

    // A code with no text falls back to "Unknown error" plus the result as a signed 32-bit
    // decimal: 0x88760000 + 731 is 2289435355, which minus 2^32 gives -2005531941.
    struct Case {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {0x88760000u + 450,
         "Access to the surface is refused because the surface memory is gone. Call the "
         "IDirectDrawSurface7::Restore method on this surface to restore the memory associated with it."},
        {0x88760000u + 587, "This surface cannot be restored because it was created in a different mode."},
        {0x8007000Eu, "DirectDraw does not have enough memory to perform the operation."},
        {0x80004005u, "There is an undefined error condition."},
        {0x88760000u + 5, "The object has already been initialized."},
        {0x88760000u + 731, "Unknown error (Code: -2005531941)"},
    };
    for (const Case& c : cases) {
        log.ClearMessages();
        renderSystem->CheckResult("Context", D3D7::Result(c.code));
        EXPECT_EQ(LogLines(log), std::vector<std::string>{std::string("Error: Direct3D Subsystem (Context): ") +
                                                          c.text + "!"});
    }

    // Every DirectDraw code of the table has a text of its own.
    const std::uint32_t numbers[] = {
        5,   574, 10,  20,  585, 583, 435, 640, 660, 567, 400, 40,  542, 620, 699, 562, 55,  581, 691, 90,
        571, 570, 588, 95,  100, 110, 561, 120, 130, 145, 579, 150, 521, 592, 160, 690, 693, 170, 180, 575,
        205, 568, 210, 215, 220, 212, 586, 576, 563, 222, 697, 565, 225, 230, 602, 240, 569, 591, 250, 696,
        630, 600, 578, 260, 572, 573, 280, 290, 181, 310, 182, 316, 317, 320, 580, 330, 582, 255, 601, 584,
        680, 589, 335, 340, 350, 360, 380, 270, 382, 384, 577, 387, 564, 566, 410, 420, 430, 440, 450, 460,
        692, 470, 480, 490, 510, 520, 590, 537, 695, 540, 587, 560};
    // The table holds 117 entries; the 112 DirectDraw numbers here plus the three general codes
    // below are checked to have texts of their own. Calling rfind with position 0 tests whether
    // the text starts with "Unknown".
    EXPECT_EQ(std::size(numbers), 112u);
    EXPECT_EQ(RenderSystem_D3D7::ResultTableSize(), 117u);
    for (std::uint32_t n : numbers)
        EXPECT_EQ(RenderSystem_D3D7::ResultText(D3D7::DirectDrawCode(n)).rfind("Unknown", 0), std::string::npos) << n;
    for (std::uint32_t general : {0x80004001u, 0x80070057u, 0x800401F0u})
        EXPECT_EQ(RenderSystem_D3D7::ResultText(D3D7::Result(general)).rfind("Unknown", 0), std::string::npos);
}

}  // namespace
