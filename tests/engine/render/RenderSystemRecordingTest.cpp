// The render system over the recording backend: the state cache, the device
// and mode choice and the depth-buffer search, checked against the device
// calls the backend records.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/render/Image.h"
#include "tests/support/RenderSystemFixture.h"

namespace {

using namespace RenderTest;
namespace D3D7 = Platform::D3D7;

// Sets one element of a default Matrix4. The world case below shows Translated(5) reaching the
// device with the 5 in the thirteenth place.
Matrix4 Translated(float x) {
    Matrix4 m;
    m[3] = x;
    return m;
}

// ---- The state cache ---------------------------------------------------------------

TEST_F(RenderSystemRecordingTest, SettersReachTheDeviceOnlyOnChangeOrWhenForced) {
    Make();
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // the pushes, each line's beginning
        std::function<void(RenderSystem&)> same;
        std::function<void(RenderSystem&)> changed;
    } cases[] = {
        {"world", {"XFORM WORLD"}, [](RenderSystem& r) { r.SetWorldMatrix(Translated(0.00005f)); },
         [](RenderSystem& r) { r.SetWorldMatrix(Translated(0.001f)); }},
        {"view", {"XFORM VIEW"}, [](RenderSystem& r) { r.SetViewMatrix(Matrix4()); },
         [](RenderSystem& r) { r.SetViewMatrix(Translated(2)); }},
        {"projection", {"XFORM PROJ"}, [](RenderSystem& r) { r.SetProjectionMatrix(Matrix4()); },
         [](RenderSystem& r) { r.SetProjectionMatrix(Translated(2)); }},
        {"ambient", {"RS 139="}, [](RenderSystem& r) { r.SetAmbientColor(Vector4(0.00005f, 0, 0, 1)); },
         [](RenderSystem& r) { r.SetAmbientColor(Vector4(0.5f, 0, 0, 1)); }},
        {"alpha blend", {"RS 27="}, [](RenderSystem& r) { r.SetAlphaBlend(false); },
         [](RenderSystem& r) { r.SetAlphaBlend(true); }},
        {"blend", {"RS 19=", "RS 20="}, [](RenderSystem& r) { r.SetBlend(0, 0); },
         [](RenderSystem& r) { r.SetBlend(0, 5); }},
        {"anisotropy", {"TSS 1 21="}, [](RenderSystem& r) { r.SetMaxTextureAnisotropy(1, 1); },
         [](RenderSystem& r) { r.SetMaxTextureAnisotropy(1, 4); }},
        {"filter", {"TSS 1 16=", "TSS 1 17=", "TSS 1 18="}, [](RenderSystem& r) { r.SetTextureFilter(1, 1); },
         [](RenderSystem& r) { r.SetTextureFilter(1, 0); }},
        {"address u", {"TSS 1 13="}, [](RenderSystem& r) { r.SetTextureAdressU(1, 1); },
         [](RenderSystem& r) { r.SetTextureAdressU(1, 0); }},
        {"address v", {"TSS 1 14="}, [](RenderSystem& r) { r.SetTextureAdressV(1, 1); },
         [](RenderSystem& r) { r.SetTextureAdressV(1, 0); }},
        {"texture matrix", {"XFORM TEX1"}, [](RenderSystem& r) { r.SetTextureMatrix(1, 1, 1.00005f, 0, 0); },
         [](RenderSystem& r) { r.SetTextureMatrix(1, 1, 1, 0.001f, 0); }},
        {"cull", {"RS 22="}, [](RenderSystem& r) { r.SetCullMode(0); }, [](RenderSystem& r) { r.SetCullMode(2); }},
        {"lighting", {"RS 137="}, [](RenderSystem& r) { r.SetLighting(false); },
         [](RenderSystem& r) { r.SetLighting(true); }},
        {"normalize", {"RS 143="}, [](RenderSystem& r) { r.SetNormalizeNormals(false); },
         [](RenderSystem& r) { r.SetNormalizeNormals(true); }},
        {"z", {"RS 7="}, [](RenderSystem& r) { r.SetZ(false); }, [](RenderSystem& r) { r.SetZ(true); }},
        {"z write", {"RS 14="}, [](RenderSystem& r) { r.SetZWrite(true); }, [](RenderSystem& r) { r.SetZWrite(false); }},
        {"stencil", {"RS 52="}, [](RenderSystem& r) { r.SetStencil(false); },
         [](RenderSystem& r) { r.SetStencil(true); }},
    };
    // Counts every logged line that starts with any of the case's prefixes.
    auto pushes = [&](const Case& c) {
        size_t n = 0;
        for (const std::string& line : c.lines) n += driver.Count(line);
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared per case, so every count below belongs to that case alone.
        driver.ClearLog();
        c.same(*renderSystem);
        EXPECT_EQ(pushes(c), 0u);
        renderSystem->SetForce(true);
        c.same(*renderSystem);
        renderSystem->SetForce(false);
        EXPECT_EQ(pushes(c), c.lines.size());
        driver.ClearLog();
        c.changed(*renderSystem);
        EXPECT_EQ(pushes(c), c.lines.size());
        // Repeating the change leaves the count where it was, because the cache now holds the new
        // value.
        c.changed(*renderSystem);
        EXPECT_EQ(pushes(c), c.lines.size());
        // The log may hold nothing but the state's own lines.
        EXPECT_EQ(driver.Log().size(), c.lines.size()) << "only the state's own calls";
    }
}

// Each engine constant maps to a device value. Unknown inputs map as follows: blend factor 99
// gives the same value as BlendFactorZero, cull mode 7 gives 1, and address mode 5 gives 1. Filter
// 9 pushes nothing.
TEST_F(RenderSystemRecordingTest, PushedValuesFollowTheDeviceNumbering) {
    Make();
    struct Case {
        std::function<void(RenderSystem&)> set;
        std::vector<std::string> expected;
    } cases[] = {
        {[](RenderSystem& r) { r.SetBlend(BlendFactorOne, BlendFactorInvSourceAlpha); }, {"RS 19=2", "RS 20=6"}},
        {[](RenderSystem& r) { r.SetBlend(BlendFactorDestColor, BlendFactorInvDestColor); }, {"RS 19=9", "RS 20=10"}},
        {[](RenderSystem& r) { r.SetBlend(BlendFactorSourceAlpha, BlendFactorDestAlpha); }, {"RS 19=5", "RS 20=7"}},
        {[](RenderSystem& r) { r.SetBlend(BlendFactorInvDestAlpha, BlendFactorSourceAlphaSat); }, {"RS 19=8", "RS 20=11"}},
        {[](RenderSystem& r) { r.SetBlend(BlendFactorSourceColor, BlendFactorInvSourceColor); }, {"RS 19=3", "RS 20=4"}},
        {[](RenderSystem& r) { r.SetBlend(BlendFactorZero, 99); }, {"RS 19=1", "RS 20=1"}},
        {[](RenderSystem& r) { r.SetCullMode(CullModeClockwise); }, {"RS 22=2"}},
        {[](RenderSystem& r) { r.SetCullMode(CullModeCounterClockwise); }, {"RS 22=3"}},
        {[](RenderSystem& r) { r.SetCullMode(7); }, {"RS 22=1"}},
        {[](RenderSystem& r) { r.SetTextureAdressU(0, TextureAddressClamp); }, {"TSS 0 13=3"}},
        {[](RenderSystem& r) { r.SetTextureAdressV(0, 5); }, {"TSS 0 14=1"}},
        {[](RenderSystem& r) { r.SetTextureFilter(0, TextureFilterPoint); }, {"TSS 0 16=1", "TSS 0 17=1", "TSS 0 18=1"}},
        {[](RenderSystem& r) { r.SetTextureFilter(0, TextureFilterMipMap); }, {"TSS 0 16=2", "TSS 0 17=2", "TSS 0 18=3"}},
        {[](RenderSystem& r) { r.SetTextureFilter(0, 9); }, {}},
        {[](RenderSystem& r) { r.SetAmbientColor(Vector4(0.5f, 0.25f, 1.0f, 1.0f)); }, {"RS 139=4286529535"}},
        {[](RenderSystem& r) { r.SetTextureMatrix(2, 2, 3, 0.25f, 0.5f); },
         {"XFORM TEX2 [2 0 0 0 0 3 0 0 0.25 0.5 1 0 0 0 0 1]"}},
        {[](RenderSystem& r) { r.SetWorldMatrix(Translated(5)); }, {"XFORM WORLD [1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1]"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        driver.ClearLog();
        cases[i].set(*renderSystem);
        EXPECT_EQ(driver.Log(), cases[i].expected);
    }
    // The view reaches the device with its third column negated.
    Matrix4 view;
    // The view holds 1 to 16, and the device receives 3, 7, 11 and 15 negated.
    for (int k = 0; k < 16; ++k) view[k] = float(k + 1);
    driver.ClearLog();
    renderSystem->SetViewMatrix(view);
    EXPECT_EQ(driver.Log(), std::vector<std::string>{"XFORM VIEW [1 2 -3 4 5 6 -7 8 9 10 -11 12 13 14 -15 16]"});
    // With anisotropy 2 or more, mip-mapped filtering turns anisotropic.
    config.textureAnisotropy = 4;
    // Point filtering is set first, so the mip-mapped call that follows is a change and gets
    // pushed.
    renderSystem->SetTextureFilter(0, TextureFilterPoint);
    driver.ClearLog();
    renderSystem->SetTextureFilter(0, TextureFilterMipMap);
    EXPECT_EQ(driver.Log(), (std::vector<std::string>{"TSS 0 16=5", "TSS 0 17=3", "TSS 0 18=3"}));
}

// The defaults reach the device even where the cache already holds them. Each is pushed exactly
// once, and the projection is left out.
TEST_F(RenderSystemRecordingTest, DefaultStatesReachTheDeviceEvenWhenCached) {
    Make();
    driver.ClearLog();
    renderSystem->SetDefaultStates();
    const std::uint32_t stages = renderSystem->GetTextureStages();
    // The recording backend's hardware device reports four stages, and the per-stage checks below
    // run over all of them.
    EXPECT_EQ(stages, 4u);
    EXPECT_EQ(driver.Count("SetMaterial d=(1,1,1,1) a=(0.6,0.6,0.6,1) s=(0,0,0,0) e=(0,0,0,1) p=0"), 1u);
    for (const char* line : {"XFORM VIEW", "XFORM WORLD", "RS 139=4278190080", "RS 27=0", "RS 19=1", "RS 20=1",
                             "RS 22=1", "RS 137=0", "RS 143=0", "RS 7=0", "RS 14=1", "RS 52=0", "RS 141=1",
                             "RS 145=1", "RS 147=1", "RS 23=2", "RS 56=3", "RS 57=0", "RS 58=4294967295", "RS 53=1",
                             "RS 54=1", "RS 55=7"})
        EXPECT_EQ(driver.Count(line), 1u) << line;
    EXPECT_EQ(driver.Count("XFORM PROJ"), 0u);
    for (std::uint32_t s = 0; s < stages; ++s) {
        std::string stage = "TSS " + std::to_string(s) + " ";
        for (const char* state : {"21=1", "16=2", "17=2", "18=1", "13=1", "14=1", "24=2", "11=0", "1=4", "5=2", "6=0"})
            EXPECT_EQ(driver.Count(stage + state), 1u) << stage << state;
        // Only stage 0 gets "4=4"; every other stage gets "4=1".
        EXPECT_EQ(driver.Count(stage + (s == 0 ? "4=4" : "4=1")), 1u);
        EXPECT_EQ(driver.Count("SetTexture " + std::to_string(s) + " null"), 1u);
        EXPECT_EQ(driver.Count("XFORM TEX" + std::to_string(s) + " [1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1]"), 1u);
    }
    // After the defaults are set, forcing is off again, the lights are clean and depth writes are
    // on.
    EXPECT_FALSE(renderSystem->IsForced());
    EXPECT_FALSE(renderSystem->AreLightsDirty());
    EXPECT_TRUE(renderSystem->GetZWrite());
    EXPECT_EQ(renderSystem->GetTextureFilter(stages - 1), std::uint32_t(TextureFilterLinear));
    EXPECT_FALSE(LogHas(log, "Direct3D Subsystem ("));
}

TEST_F(RenderSystemRecordingTest, RefreshClampsTheAnisotropyAndPushesItOnce) {
    Make();
    struct Case {
        std::int32_t configured, written;
    } cases[] = {{16, 8}, {4, 4}, {0, 1}, {-3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        config.textureAnisotropy = c.configured;
        driver.ClearLog();
        renderSystem->Refresh();
        EXPECT_EQ(config.textureAnisotropy, c.written);
        EXPECT_EQ(renderSystem->GetMaxTextureAnisotropy(3), std::uint32_t(c.written));
        size_t pushed = driver.Count("TSS ");
        // A push reaches all four stages when the clamped value changes. The run goes 16→8
        // (pushed), 4 (pushed), 0→1 (pushed), then -3→1, which matches the cache and is not
        // pushed.
        EXPECT_TRUE(pushed == 0 || pushed == 4u);
        driver.ClearLog();
        // A second Refresh finds nothing changed and pushes nothing.
        renderSystem->Refresh();
        EXPECT_EQ(driver.Count("TSS "), 0u);
    }
    // After the last case left 1, 16 clamps to 8, which is a change and reaches the first and the
    // last stage.
    config.textureAnisotropy = 16;
    driver.ClearLog();
    renderSystem->Refresh();
    EXPECT_EQ(driver.Count("TSS 0 21=8"), 1u);
    EXPECT_EQ(driver.Count("TSS 3 21=8"), 1u);
}

// ---- Mode check and status flags --------------------------------------------------------

TEST_F(RenderSystemRecordingTest, CheckVideoModeAsksForAResetOnlyWhenTheModeOrPresentationChanged) {
    Make();
    EXPECT_EQ(CurrentMode().width, 800u);
    renderSystem->CheckVideoMode();
    EXPECT_FALSE(renderSystem->IsResetNeeded());
    // Every check marks the surfaces lost, even when no reset is asked for.
    EXPECT_TRUE(renderSystem->AreSurfacesLost()) << "set by every check";

    config.fullscreen = 1;
    renderSystem->CheckVideoMode();
    EXPECT_TRUE(renderSystem->IsResetNeeded());
    config.fullscreen = 0;
    renderSystem->CheckVideoMode();
    EXPECT_TRUE(renderSystem->IsResetNeeded()) << "never cleared by the check";

    // ResetDevice(2) clears the lost surfaces and leaves the device ready, but the reset request
    // stands until ResetDevice(3).
    renderSystem->ResetDevice(2);
    EXPECT_FALSE(renderSystem->AreSurfacesLost());
    EXPECT_TRUE(renderSystem->IsResetNeeded());
    EXPECT_TRUE(renderSystem->IsDeviceReady());

    renderSystem->ResetDevice(3);
    EXPECT_FALSE(renderSystem->IsResetNeeded());
    config.videoMode = "1024x768x32";
    renderSystem->CheckVideoMode();
    EXPECT_TRUE(renderSystem->IsResetNeeded());
    renderSystem->ResetDevice(3);
    EXPECT_EQ(CurrentMode().width, 1024u);
    config.videoMode = "1024x768x16";
    renderSystem->CheckVideoMode();
    // Only the bit depth differs from the current mode, and that alone asks for a reset.
    EXPECT_TRUE(renderSystem->IsResetNeeded());
}

// ---- Device choice ---------------------------------------------------------------------

D3D7::DeviceInfo7 DeviceOf(const D3D7::Guid& guid, bool hardware, const char* name) {
    // Starts from the backend's template device and swaps in the given guid and name.
    D3D7::DeviceInfo7 d = hardware ? D3D7::RecordingDriver::HardwareDevice() : D3D7::RecordingDriver::SoftwareDevice();
    d.desc.deviceGuid = guid;
    d.name = name;
    return d;
}

TEST_F(RenderSystemRecordingTest, DeviceChoicePrefersTransformAndLightingHardwareThenHardwareThenSoftwareThenReference) {
    const D3D7::DeviceInfo7 tnl = DeviceOf(D3D7::TnLHalDeviceGuid, true, "tnl");
    const D3D7::DeviceInfo7 hal = DeviceOf(D3D7::HalDeviceGuid, true, "hal");
    const D3D7::DeviceInfo7 rgb = DeviceOf(D3D7::RgbDeviceGuid, false, "rgb");
    const D3D7::DeviceInfo7 ref = DeviceOf(D3D7::RefDeviceGuid, false, "ref");
    struct Case {
        std::vector<D3D7::DeviceInfo7> devices;
        const char* chosen;
    } cases[] = {
        {{ref, rgb, hal, tnl}, "tnl"}, {{tnl, hal}, "tnl"}, {{ref, hal, rgb}, "hal"},
        {{ref, rgb}, "rgb"},           {{ref}, "ref"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Primary().devices = c.devices;
        driver.ClearLog();
        Make();
        EXPECT_EQ(CurrentDeviceName(), c.chosen);
        EXPECT_EQ(driver.Count(std::string("CreateDevice ") + c.chosen), 1u);
        // The render system is released before the next case rebuilds it on a different device
        // list.
        renderSystem.reset();
    }
}

TEST_F(RenderSystemRecordingTest, OnlyTheWindowCapablePrimaryAdapterIsChosenAndSecondaryAdaptersKeepHardwareOnly) {
    // A copy of the primary adapter, made distinct by one guid byte and its description.
    D3D7::RecordingDriver::Adapter secondary = Primary();
    secondary.primary = false;
    secondary.guid.bytes[0] = 7;
    secondary.description = "second";
    // The primary has only the software device, yet it is still chosen, because the secondary
    // cannot render in a window.
    Primary().devices = {D3D7::RecordingDriver::SoftwareDevice()};
    driver.adapters.push_back(secondary);
    Make();
    ASSERT_EQ(renderSystem->GetAdapters().size(), 2u);
    EXPECT_EQ(renderSystem->GetCurrentAdapter(), renderSystem->GetAdapters()[0]);
    EXPECT_EQ(CurrentDeviceName(), "Recording RGB");
    // The secondary adapter keeps its hardware device only.
    const AdapterInfo* second = renderSystem->GetAdapters()[1];
    ASSERT_EQ(second->devices.size(), 1u);
    EXPECT_TRUE(static_cast<const DeviceInfo_D3D7*>(second->devices[0])->hardware);
    EXPECT_FALSE(static_cast<const AdapterInfo_D3D7*>(second)->canRenderWindowed);
}

TEST_F(RenderSystemRecordingTest, ModeListKeepsRenderableModesOfAtLeast640x400SortedLargestFirst) {
    // Modes smaller than 640 x 400 are dropped. That removes 320x240, and 700x399 because of its
    // height. The 24-bit mode is absent from the result.
    Primary().modes = {{800, 600, 32, 60}, {320, 240, 32, 60}, {640, 400, 16, 60}, {1024, 768, 24, 60},
                       {1024, 768, 16, 60}, {800, 600, 16, 60}, {640, 480, 32, 60}, {700, 399, 32, 60}};
    D3D7::DeviceInfo7 sixteenOnly = D3D7::RecordingDriver::HardwareDevice();
    sixteenOnly.desc.renderBitDepths = D3D7::Depth16 | D3D7::Depth32;
    Primary().devices = {sixteenOnly};
    config.videoMode = "640x480x32";
    Make();
    std::vector<std::string> modes;
    for (const ModeInfo* m : renderSystem->GetCurrentAdapter()->currentDevice->modes)
        modes.push_back(std::to_string(m->width) + "x" + std::to_string(m->height) + "x" + std::to_string(m->bits));
    // Larger sizes come first, and at equal size the deeper mode comes first.
    EXPECT_EQ(modes, (std::vector<std::string>{"1024x768x16", "800x600x32", "800x600x16", "640x480x32", "640x400x16"}));
}

TEST_F(RenderSystemRecordingTest, FailedHardwareDeviceFallsBackToTheSoftwareRasterizer) {
    driver.FailNext("CreateDevice", D3D7::ErrorGeneric);
    Make();
    EXPECT_EQ(CurrentDeviceName(), "Recording RGB");
    // The software rasterizer exposes two stages, against four on the hardware device.
    EXPECT_EQ(renderSystem->GetTextureStages(), 2u);
    EXPECT_TRUE(LogHas(log, "Error: RenderSystem_D3D7: Failed to create Direct3D device!"));
    EXPECT_TRUE(LogHas(log, "Warning: ......RenderSystem_D3D7: Switching to the software rasterizer!"));
    // The failed attempt released everything it had made.
    EXPECT_EQ(driver.LiveDirectDraws(), 1);
    EXPECT_TRUE(renderSystem->IsDeviceReady());

    renderSystem.reset();
    EXPECT_EQ(driver.LiveDirectDraws(), 0);
    // When both creation attempts fail, making the render system is fatal and no DirectDraw object
    // stays alive.
    driver.FailNext("CreateDevice", D3D7::ErrorGeneric, 2);
    EXPECT_EQ(MakeFails(), "RenderSystem_D3D7: Failed to create Direct3D device");
    EXPECT_EQ(driver.LiveDirectDraws(), 0);
}

TEST_F(RenderSystemRecordingTest, NoUsableDeviceIsFatal) {
    Primary().devices.clear();
    // Both an adapter with no devices and no adapters at all end with the same fatal message.
    EXPECT_EQ(MakeFails(), "RenderSystem_D3D7: Failed to find any compatible Direct3D devices");
    EXPECT_TRUE(LogHas(log, "PROGRAM ABORTING: RenderSystem_D3D7: Failed to find any compatible Direct3D devices"));
    driver.adapters.clear();
    EXPECT_EQ(MakeFails(), "RenderSystem_D3D7: Failed to find any compatible Direct3D devices");
}

TEST_F(RenderSystemRecordingTest, EightBitDesktopFailsDeviceCreation) {
    // The desktop has 8 bits per pixel. The mode check logs its error, and device creation fails
    // without leaving a DirectDraw object.
    Primary().desktop.bitsPerPixel = 8;
    EXPECT_EQ(MakeFails(), "RenderSystem_D3D7: Failed to create Direct3D device");
    EXPECT_TRUE(LogHas(log, "Error: RenderSystem_D3D7: Invalid DirectDraw display mode!"));
    EXPECT_EQ(driver.LiveDirectDraws(), 0);
}

// ---- Mode choice -----------------------------------------------------------------------

TEST_F(RenderSystemRecordingTest, ModeChoiceFromTheConfiguration) {
    struct Case {
        const char* name;
        std::uint32_t desktopWidth, desktopHeight;
        std::vector<D3D7::RecordingDriver::Mode> modes;  // empty: the standard ones up to the desktop
        const char* configured;
        bool fullscreen;
        const char* chosen;    // width x height x bits of the current mode
        const char* written;   // "v_mode" afterwards
        bool fullscreenAfter;
    } cases[] = {
        {"as configured", 1280, 1024, {}, "800x600x16", false, "800x600x16", "800x600x16", false},
        {"desktop", 1280, 1024, {}, "Desktop", false, "1280x1024x32", "Desktop", true},
        {"windowed as big as the desktop", 1024, 768, {}, "1024x768x32", false, "800x600x32", "800x600x32", false},
        // The search walks every depth; only the text keeps the wanted one.
        {"windowed larger than the desktop", 1280, 1024, {}, "1600x1200x16", false, "1152x864x32", "1152x864x16",
         false},
        {"fullscreen as big as the desktop", 1024, 768, {}, "1024x768x32", true, "1024x768x32", "1024x768x32", true},
        {"missing mode: the default", 1280, 1024, {}, "1000x700x32", false, "800x600x32", "800x600x32", false},
        {"missing default: 640x480x16", 1280, 1024, {{1024, 768, 32, 60}, {640, 480, 16, 60}}, "800x600x32", true,
         "640x480x16", "640x480x16", true},
        {"nothing larger than 640x480 fits in the window", 700, 500, {}, "800x600x32", false, "640x480x32",
         "640x480x32", false},
    };
    // Each case starts from a fresh backend's adapters and then sets its own desktop and mode
    // list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D7::RecordingDriver fresh;
        driver.adapters = fresh.adapters;
        driver.desktopRect = D3D7::Rect{0, 0, std::int32_t(c.desktopWidth), std::int32_t(c.desktopHeight)};
        Primary().desktop = D3D7::DisplaySettings{c.desktopWidth, c.desktopHeight, 32};
        Primary().modes = c.modes.empty() ? D3D7::RecordingDriver::StandardModes(c.desktopWidth, c.desktopHeight)
                                          : c.modes;
        config.videoMode = c.configured;
        config.fullscreen = c.fullscreen;
        driver.ClearLog();
        // The rows trace the fallbacks. 1000x700 is missing and gives the default 800x600x32. A
        // windowed 1024x768 on a 1024x768 desktop also gives 800x600x32. A 700 x 500 desktop keeps
        // windowed play at 640x480x32.
        Make();
        const ModeInfo& m = CurrentMode();
        EXPECT_EQ(std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bits), c.chosen);
        const RenderSystem& abstract = *renderSystem;
        // The abstract interface must report the same size as the chosen mode.
        EXPECT_EQ(abstract.GetRenderTargetWidth(), m.width);
        EXPECT_EQ(abstract.GetRenderTargetHeight(), m.height);
        EXPECT_EQ(config.videoMode, c.written);
        EXPECT_EQ(config.fullscreen != 0, c.fullscreenAfter);
        EXPECT_EQ(renderSystem->GetCurrentAdapter()->currentDevice->fullscreen, c.fullscreenAfter);
        // Only a fullscreen result sets a display mode, and it sets exactly one.
        EXPECT_EQ(driver.Count("SetDisplayMode"), c.fullscreenAfter ? 1u : 0u);
        EXPECT_EQ(driver.Count("SetCooperativeLevel " + std::string(c.fullscreenAfter ? "0x813" : "0x808")), 1u);
        renderSystem.reset();
    }
}

TEST_F(RenderSystemRecordingTest, TwentyFourBitModeIsListedAs32AndSetWith24) {
    Primary().modes = {{1024, 768, 24, 75}, {640, 480, 16, 60}};
    config.videoMode = "1024x768x32";
    config.fullscreen = 1;
    Make();
    // The 24-bit mode is listed as 32 bits but set with 24.
    EXPECT_EQ(CurrentMode().bits, 32u);
    EXPECT_EQ(driver.Count("SetDisplayMode 1024x768x24"), 1u);
}

TEST_F(RenderSystemRecordingTest, ModeFallbackEndsFatallyInsteadOfLooping) {
    struct Case {
        const char* configured;
    } cases[] = {{"1000x700x32"}, {"800x600x32"}, {"640x480x16"}, {"desktop"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        // With only a 1024x768x32 mode and a 16-bit desktop, every configured value, the desktop
        // one included, ends in the same fatal failure rather than looping.
        Primary().modes = {{1024, 768, 32, 60}};
        Primary().desktop = D3D7::DisplaySettings{1280, 1024, 16};
        config.videoMode = c.configured;
        config.fullscreen = 1;
        EXPECT_EQ(MakeFails(), "RenderSystem_D3D7: Failed to find compatible video mode");
        EXPECT_EQ(driver.LiveDirectDraws(), 0);
    }
}

// ---- Depth buffer ----------------------------------------------------------------------------

TEST_F(RenderSystemRecordingTest, DepthFormatSearchWithAndWithoutStencil) {
    const D3D7::PixelFormat d16 = D3D7::MakeDepthFormat(16, 0), d24x8 = D3D7::MakeDepthFormat(32, 0),
                            d24s8 = D3D7::MakeDepthFormat(32, 8), d15s1 = D3D7::MakeDepthFormat(16, 1);
    struct Case {
        const char* name;
        std::vector<D3D7::PixelFormat> formats;
        bool stencil;
        std::uint32_t modeBits;  // fullscreen: the back buffer has the mode's depth
        std::uint32_t z, stencilBits;
        bool hasStencil;
    } cases[] = {
        {"32 bits with stencil", {d16, d24x8, d24s8}, true, 32, 32, 8, true},
        {"32 bits without stencil", {d16, d24x8, d24s8}, false, 32, 32, 0, false},
        {"16 bits with stencil", {d16, d15s1, d24s8}, true, 16, 16, 1, true},
        {"16 bits, stencil nowhere at 16", {d16, d24x8, d24s8}, true, 16, 16, 0, false},
        {"no stencil format", {d16, d24x8}, true, 32, 16, 0, false},
        {"stencil only at 16", {d24x8, d15s1}, true, 32, 16, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Primary().depthFormats = c.formats;
        config.videoMode = c.modeBits == 32 ? "1024x768x32" : "1024x768x16";
        config.fullscreen = 1;
        driver.ClearLog();
        Make(c.stencil);
        ASSERT_NE(renderSystem->GetDepthBuffer(), nullptr);
        D3D7::SurfaceDesc desc;
        renderSystem->GetDepthBuffer()->GetSurfaceDesc(&desc);
        EXPECT_EQ(desc.pixelFormat.zBitDepth, c.z);
        EXPECT_EQ(desc.pixelFormat.stencilBitDepth, c.stencilBits);
        // The hardware device gets its depth buffer in video memory.
        EXPECT_TRUE(desc.caps.caps & D3D7::CapsVideoMemory);
        EXPECT_EQ(renderSystem->HasStencil(), c.hasStencil);
        // The line "RS 55=7" appears only when the device has a stencil.
        EXPECT_EQ(driver.Count("RS 55=7"), c.hasStencil ? 1u : 0u);
        driver.ClearLog();
        renderSystem->BeginScene();
        // BeginScene clears with a different flag set depending on whether a stencil exists.
        EXPECT_EQ(driver.Count(c.hasStencil ? "Clear flags=7" : "Clear flags=3"), 1u);
        renderSystem.reset();
    }
}

TEST_F(RenderSystemRecordingTest, DepthBufferlessDevicesGetNoDepthBufferAndMissingFormatsFailTheDevice) {
    D3D7::DeviceInfo7 hsr = D3D7::RecordingDriver::HardwareDevice();
    // A device with this raster cap gets no depth buffer and no SetRenderTarget call.
    hsr.desc.triangleRasterCaps = D3D7::RasterZBufferlessHsr;
    Primary().devices = {hsr};
    Make();
    EXPECT_EQ(renderSystem->GetDepthBuffer(), nullptr);
    EXPECT_EQ(driver.Count("SetRenderTarget"), 0u);
    renderSystem.reset();

    Primary().devices = {D3D7::RecordingDriver::HardwareDevice(), D3D7::RecordingDriver::SoftwareDevice()};
    // The only depth format is 32 bits with a stencil, while the mode is 16 bits with no stencil
    // wanted. Both devices fail to get a depth buffer, so creation fails.
    Primary().depthFormats = {D3D7::MakeDepthFormat(32, 8)};
    config.videoMode = "800x600x16";
    config.fullscreen = 1;
    EXPECT_EQ(MakeFails(false), "RenderSystem_D3D7: Failed to create Direct3D device");
    EXPECT_TRUE(LogHas(log, "Error: RenderSystem_D3D7: Failed to create Z Buffer!"));
}

TEST_F(RenderSystemRecordingTest, SoftwareDevicesGetTheirDepthBufferInSystemMemory) {
    Primary().devices = {D3D7::RecordingDriver::SoftwareDevice()};
    Make();
    D3D7::SurfaceDesc desc;
    renderSystem->GetDepthBuffer()->GetSurfaceDesc(&desc);
    // A software device gets its depth buffer in system memory instead.
    EXPECT_TRUE(desc.caps.caps & D3D7::CapsSystemMemory);
}

}  // namespace
