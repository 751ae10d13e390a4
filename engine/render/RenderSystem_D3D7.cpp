/*
 * A Direct3D 7 renderer built on the platform layer. Construction enumerates adapters, devices and
 * display modes into the base's device list, picks a device and a mode, then creates DirectDraw,
 * the surfaces, the Direct3D device and the depth buffer. If a hardware device cannot be created,
 * it falls back to a software rasterizer. Each frame, Refresh tests the cooperative level, and
 * BeginScene, EndScene and SwapBuffers clear, draw and present. ResetDevice releases and rebuilds
 * every device object, and releases and restores registered textures around that. The Update
 * operations translate cached states into device states and return early while there is no device.
 */
#include "engine/render/RenderSystem_D3D7.h"

#include <algorithm>
#include <cstring>

#include "engine/Config.h"
#include "engine/Error.h"
#include "engine/FatalRecord.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/Window.h"
#include "engine/render/Camera_D3D7.h"
#include "engine/render/DeviceCopy.h"
#include "engine/render/Image.h"
#include "engine/render/IndexBuffer_D3D7.h"
#include "engine/render/Light_D3D7.h"
#include "engine/render/VertexBuffer_D3D7.h"

namespace Brassmoth {

namespace D3D7 = Platform::D3D7;

namespace {

// Written to the log as a separator between the steps of a reset and before the capability list.
const char* const Points = "........................................................";
// The last mode ChooseVideoMode tries before it gives up.
const char* const FallbackMode = "640x480x16";

// A colour component as a byte: times 255, truncated, kept within 0..255.
std::uint32_t ColorByte(float c) {
    // For example, 0.5 scales to 127.5 and truncates to 127. A negative or NaN value fails the
    // test below and gives 0, and 1.2 gives 255.
    float scaled = c * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return std::uint32_t(scaled);
}

std::uint32_t PackArgb(const Vector4& c) {
    // Byte order is alpha, red, green, blue. For example, opaque red (1,0,0,1) packs to
    // 0xFFFF0000.
    return ColorByte(c.w) << 24 | ColorByte(c.x) << 16 | ColorByte(c.y) << 8 | ColorByte(c.z);
}

D3D7::Color4 DeviceColor4(const Vector4& c) {
    D3D7::Color4 out;
    out.r = c.x;
    out.g = c.y;
    out.b = c.z;
    out.a = c.w;
    return out;
}

// Maps the engine's blend numbering to the device's. A number outside the enum maps to zero.
std::uint32_t DeviceBlend(std::uint32_t factor) {
    switch (factor) {
        case BlendFactorZero: return D3D7::BlendZero;
        case BlendFactorOne: return D3D7::BlendOne;
        case BlendFactorDestColor: return D3D7::BlendDestColor;
        case BlendFactorInvDestColor: return D3D7::BlendInvDestColor;
        case BlendFactorSourceAlpha: return D3D7::BlendSourceAlpha;
        case BlendFactorInvSourceAlpha: return D3D7::BlendInvSourceAlpha;
        case BlendFactorDestAlpha: return D3D7::BlendDestAlpha;
        case BlendFactorInvDestAlpha: return D3D7::BlendInvDestAlpha;
        case BlendFactorSourceAlphaSat: return D3D7::BlendSourceAlphaSat;
        case BlendFactorSourceColor: return D3D7::BlendSourceColor;
        case BlendFactorInvSourceColor: return D3D7::BlendInvSourceColor;
        default: return D3D7::BlendZero;
    }
}

// A fatal condition met while the render system is being destroyed: the
// line is written as MessageManager::Fatal writes it, but nothing is thrown
// through a destructor; the text is kept in the recorded-fatal slot, which
// the loader shows once the engine is gone.
void WriteFatalLine(MessageManager* log, const std::string& text) {
    log->Write(LogFatal, "PROGRAM ABORTING: " + text + "\n");
    RecordFatal(text);
}

// The value of a mask's field widened to 8 bits.
std::uint8_t WidenField(std::uint32_t pixel, std::uint32_t mask) {
    // A zero mask would never find a set bit in the shift loop, so it returns 0 at once.
    if (mask == 0) return 0;
    std::uint32_t shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // max is the field's all-ones value. For a 565 green mask 0x07E0: shift is 5 and max is 63, so
    // a field of 63 widens to 255 and 32 widens to 8160 / 63 = 129.
    std::uint32_t max = mask >> shift;
    return std::uint8_t(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

// ---- Construction and destruction ------------------------------------------

RenderSystem_D3D7::RenderSystem_D3D7(MessageManager* log, Config* configuration, Window* window,
                                     bool stencilRequested, bool windowSizeUnchecked)
    : RenderSystem(log, configuration, window, stencilRequested, windowSizeUnchecked) {
    log->Message("\nInitialization of Direct3D subsystem...");
    // The order matters. The device list must exist before a device is chosen.
    // CreateDeviceWithFallback sets textureStages, which InitTextureStageStates then uses to size
    // the caches.
    BuildDeviceList();
    CreateDeviceWithFallback(true);
    InitTextureStageStates();
    log->Message(" ");
    // A GL call off the context's thread is reported here before the layer
    // aborts the process.
    D3D7::SetFaultLog([log](const std::string& line) { WriteFatalLine(log, line); });
}

RenderSystem_D3D7::~RenderSystem_D3D7() {
    log->Message("\nDirect3D Subsystem destroying:");
    // With false, a leftover reference is only written as a fatal line, so nothing is thrown from
    // the destructor.
    ReleaseDevice(false);
    // Cleared so the layer no longer calls the lambda, which holds the log pointer.
    D3D7::SetFaultLog(nullptr);
    // The list is emptied without calling ReleaseSurface on the textures.
    registeredTextures.clear();
}

// ---- Device list ---------------------------------------------------------------

void RenderSystem_D3D7::BuildDeviceList() {
    log->Message("...Level device list...");
    // Adapters are collected first, then a DirectDraw and a Direct3D object are opened for each
    // one in a second pass.
    D3D7::Driver& driver = D3D7::GetDriver();

    struct Found {
        bool primary;
        D3D7::Guid guid;
        std::string description;
    };
    std::vector<Found> found;
    driver.EnumerateAdapters([&](const D3D7::AdapterInfo7& info) {
        // A null guid marks the primary adapter. The guid is copied into Found by value.
        Found f{info.guid == nullptr, D3D7::Guid(), info.description};
        if (info.guid) f.guid = *info.guid;
        found.push_back(f);
        return true;
    });

    for (const Found& f : found) {
        // The primary adapter is opened with a null guid, as the enumeration reported it.
        const D3D7::Guid* guid = f.primary ? nullptr : &f.guid;
        D3D7::DirectDraw* dd = nullptr;
        // An adapter whose DirectDraw or Direct3D object cannot be made is skipped without a
        // record.
        if (D3D7::Failed(driver.CreateDirectDraw(guid, &dd)) || !dd) continue;
        D3D7::Direct3D* d3d = nullptr;
        if (D3D7::Failed(dd->QueryDirect3D(&d3d)) || !d3d) {
            dd->Release();
            continue;
        }

        // The record is pushed straight away, so the base destructor frees it.
        auto* adapter = new AdapterInfo_D3D7;
        adapters.push_back(adapter);
        if (!f.primary) {
            adapter->guid = f.guid;
            // Only a non-primary adapter points guidPointer at its own guid copy. The pointer
            // refers inside the record itself.
            adapter->guidPointer = &adapter->guid;
        }
        adapter->description = f.description.substr(0, 63);
        dd->GetCaps(&adapter->driverCaps, &adapter->emulationCaps);
        // Windowed rendering is allowed only on the primary adapter, and only when the driver
        // reports the capability. ChooseDevice skips every other adapter.
        adapter->canRenderWindowed = (adapter->driverCaps.caps2 & D3D7::Caps2CanRenderWindowed) && f.primary;
        driver.GetDesktopSettings(adapter->guidPointer, &adapter->desktop);

        dd->EnumDisplayModes([&](const D3D7::SurfaceDesc& mode) {
            // Modes smaller than 640 x 400 are not listed.
            if (mode.width >= 640 && mode.height >= 400) adapter->displayModes.push_back(mode);
            return true;
        });
        // Sorted by width, then height, then bit depth, each descending. Being stable, equal modes
        // keep their enumeration order, so 1024x768x32 comes before 1024x768x16, which comes
        // before 800x600x32.
        std::stable_sort(adapter->displayModes.begin(), adapter->displayModes.end(),
                         [](const D3D7::SurfaceDesc& a, const D3D7::SurfaceDesc& b) {
                             if (a.width != b.width) return a.width > b.width;
                             if (a.height != b.height) return a.height > b.height;
                             return a.pixelFormat.rgbBitCount > b.pixelFormat.rgbBitCount;
                         });

        d3d->EnumDevices([&](const D3D7::DeviceInfo7& info) {
            auto* device = new DeviceInfo_D3D7;
            device->guid = info.desc.deviceGuid;
            device->guidPointer = &device->guid;
            device->name = info.name.substr(0, 63);
            device->description = info.description.substr(0, 63);
            device->desc = info.desc;
            device->hardware = (info.desc.deviceCaps & D3D7::DeviceHardwareRasterization) != 0;
            // A software device on a secondary adapter gets no modes, so it is deleted below.
            if (f.primary || device->hardware) {
                for (const D3D7::SurfaceDesc& mode : adapter->displayModes) {
                    const std::uint32_t bits = mode.pixelFormat.rgbBitCount;
                    const std::uint32_t depths = info.desc.renderBitDepths;
                    // A mode is kept only if the device can render at its bit depth.
                    bool renders = (bits == 32 && (depths & D3D7::Depth32)) ||
                                   (bits == 24 && (depths & D3D7::Depth24)) ||
                                   (bits == 16 && (depths & D3D7::Depth16));
                    if (!renders) continue;
                    auto* m = new ModeInfo_D3D7;
                    m->width = mode.width;
                    m->height = mode.height;
                    // A 24-bit mode is recorded as 32. CreateDeviceSteps still sets the real bit
                    // count from desc.
                    m->bits = bits == 16 ? 16 : 32;
                    // Points into adapter->displayModes, which must not grow or be re-sorted after
                    // this.
                    m->desc = &mode;
                    device->modes.push_back(m);
                }
            }
            // A device without a usable mode is discarded, so every listed device has at least one
            // mode.
            if (device->modes.empty())
                delete device;
            else
                adapter->devices.push_back(device);
            return true;
        });

        // The capability data has already been copied into the records, so both objects are
        // released here.
        d3d->Release();
        dd->Release();
    }

    // Only the first adapter's devices are checked here.
    if (adapters.empty() || adapters.front()->devices.empty())
        log->Fatal("RenderSystem_D3D7: Failed to find any compatible Direct3D devices");
}

void RenderSystem_D3D7::ChooseDevice(bool softwareOnly) {
    struct Candidate {
        AdapterInfo_D3D7* adapter = nullptr;
        DeviceInfo_D3D7* device = nullptr;
    };
    // If several devices of one kind exist, the last one seen wins.
    Candidate tnl, hardware, reference, software;
    for (AdapterInfo* a : adapters) {
        auto* adapter = static_cast<AdapterInfo_D3D7*>(a);
        // An adapter that cannot render windowed is skipped even when fullscreen will be used.
        if (!adapter->canRenderWindowed) continue;
        for (DeviceInfo* d : adapter->devices) {
            auto* device = static_cast<DeviceInfo_D3D7*>(d);
            Candidate c{adapter, device};
            if (device->hardware) {
                if (device->guid == D3D7::TnLHalDeviceGuid)
                    tnl = c;
                else
                    hardware = c;
            } else if (device->guid == D3D7::RefDeviceGuid) {
                reference = c;
            } else {
                software = c;
            }
        }
    }
    Candidate choice;
    // Preference runs TnL HAL, other hardware, software, then reference. softwareOnly skips the
    // two hardware kinds.
    if (!softwareOnly && tnl.device)
        choice = tnl;
    else if (!softwareOnly && hardware.device)
        choice = hardware;
    else if (software.device)
        choice = software;
    else if (reference.device)
        choice = reference;
    // Fatal does not return, so choice.adapter is non-null below.
    if (!choice.device) log->Fatal("RenderSystem_D3D7: Failed to find any compatible Direct3D devices");
    currentAdapter = choice.adapter;
    choice.adapter->currentDevice = choice.device;
}

// ---- Mode choice -------------------------------------------------------------

void RenderSystem_D3D7::ChooseVideoMode() {
    AdapterInfo_D3D7* adapter = CurrentAdapter();
    DeviceInfo_D3D7* device = CurrentDevice();
    // Lower-cased so it compares with the lower-cased configured mode below.
    const std::string defaultMode = ToLowerCopy(configuration->GetDefaultValue("v_mode"));
    // The fallback runs through the default and "640x480x16" once each, then
    // gives up: the configured mode, the default and the fallback can never
    // take turns for ever.
    bool triedDefault = false;
    bool triedFallback = false;

    for (;;) {
        // The desktop size is read again on every pass.
        D3D7::Rect desktopRect = D3D7::GetDriver().GetDesktopRect();
        // A negative rectangle width or height is treated as 0.
        const std::uint32_t desktopWidth = std::uint32_t(std::max(desktopRect.right - desktopRect.left, 0));
        const std::uint32_t desktopHeight = std::uint32_t(std::max(desktopRect.bottom - desktopRect.top, 0));

        std::uint32_t width = 0, height = 0, bits = 0;
        // "desktop" takes the adapter's desktop size and depth, and forces fullscreen.
        if (ToLowerCopy(*videoMode) == "desktop") {
            width = adapter->desktop.width;
            height = adapter->desktop.height;
            bits = adapter->desktop.bitsPerPixel;
            *videoFullscreen = 1;
        } else {
            ParseVideoMode(*videoMode, &width, &height, &bits);
        }
        // Cleared so that a mode left from an earlier pass or an earlier device creation is not
        // reused.
        device->currentMode = nullptr;

        // A windowed mode at least as large as the desktop is replaced with the largest listed
        // mode that has a width divisible by 4, a height divisible by 3, and is below the desktop
        // but above 640 x 480. For example, a 1280x1024 desktop with modes 1280x960, 1024x768 and
        // 800x600 picks 1024x768.
        if (!*videoFullscreen && !windowSizeUnchecked && (width >= desktopWidth || height >= desktopHeight)) {
            std::uint32_t bestWidth = 640, bestHeight = 480;
            for (ModeInfo* m : device->modes) {
                if (m->width % 4 == 0 && m->height % 3 == 0 && m->width < desktopWidth && m->height < desktopHeight &&
                    m->width > bestWidth && m->height > bestHeight) {
                    bestWidth = m->width;
                    bestHeight = m->height;
                    device->currentMode = m;
                }
            }
            *videoMode = std::to_string(bestWidth) + "x" + std::to_string(bestHeight) + "x" + std::to_string(bits);
            if (device->currentMode) break;
            // Nothing larger than 640 x 480 fits: look for the rewritten mode
            // itself, then fall back as for any missing mode.
            width = bestWidth;
            height = bestHeight;
        }

        // Needs an exact match of width, height and bit depth.
        for (ModeInfo* m : device->modes) {
            if (m->width == width && m->height == height && m->bits == bits) {
                device->currentMode = m;
                break;
            }
        }
        if (device->currentMode) break;

        const std::string configured = ToLowerCopy(*videoMode);
        // If the configured mode already is the default, resetting to it is skipped.
        if (configured == defaultMode) triedDefault = true;
        if (!triedDefault) {
            // The next pass retries with the configuration's default value.
            configuration->ResetToDefault("v_mode");
            triedDefault = true;
        } else if (!triedFallback && configured != FallbackMode) {
            *videoMode = FallbackMode;
            triedFallback = true;
        } else {
            // Fatal does not return, so the loop ends here at the latest.
            log->Fatal("RenderSystem_D3D7: Failed to find compatible video mode");
        }
    }

    // A child window is never made fullscreen, whatever the setting says.
    device->fullscreen = *videoFullscreen != 0 && !(window && window->IsChild());
}

// ---- Device creation -----------------------------------------------------------

void RenderSystem_D3D7::CreateDeviceWithFallback(bool logCapabilities) {
    // The first creation chooses a device. A reset keeps the current adapter and device.
    if (!currentAdapter) ChooseDevice(false);
    // A failed hardware device is replaced by a software or reference device. If that one also
    // fails, it is fatal, so the loop runs at most twice.
    while (!CreateDevice(logCapabilities)) {
        if (!CurrentDevice()->hardware) log->Fatal("RenderSystem_D3D7: Failed to create Direct3D device");
        log->Warning("......RenderSystem_D3D7: Switching to the software rasterizer");
        ChooseDevice(true);
        // The capabilities are logged again because the device is now a different one.
        logCapabilities = true;
    }
}

bool RenderSystem_D3D7::CreateDevice(bool logCapabilities) {
    try {
        CreateDeviceSteps(logCapabilities);
        return true;
    } catch (const FatalError&) {
        // Rethrown so a fatal error ends set-up instead of starting the software fallback.
        throw;
    } catch (const Error& error) {
        // Releases whatever the failed steps had created, so the next attempt starts empty.
        ReleaseDevice(true);
        log->Error("RenderSystem_D3D7: " + error.GetMessage());
        return false;
    }
}

void RenderSystem_D3D7::CreateDeviceSteps(bool logCapabilities) {
    // The mode is chosen on every creation, so a reset picks up a changed "v_mode".
    ChooseVideoMode();
    AdapterInfo_D3D7* adapter = CurrentAdapter();
    DeviceInfo_D3D7* info = CurrentDevice();
    ModeInfo_D3D7* mode = CurrentMode();
    const bool fullscreen = info->fullscreen;
    const Platform::WindowHandle handle = window ? window->GetHandle() : Platform::NoWindow;
    D3D7::Driver& driver = D3D7::GetDriver();

    log->Message("...Creating DirectDraw...");
    if (D3D7::Failed(driver.CreateDirectDraw(adapter->guidPointer, &directDraw)) || !directDraw)
        throw Error("Failed to create DirectDraw");
    // The new DirectDraw object gets the present-keeping setting in force before the reset.
    directDraw->KeepPresentedFrames(keepLastFrame || frameCaptured);

    // Fullscreen takes exclusive control of the display. Windowed uses the normal level. FPU setup
    // is added in both cases.
    std::uint32_t cooperative = fullscreen ? D3D7::CooperativeExclusive | D3D7::CooperativeFullscreen |
                                            D3D7::CooperativeAllowReboot
                                      : D3D7::CooperativeNormal;
    cooperative |= D3D7::CooperativeFpuSetup;
    log->Message("......Setting cooperative level...");
    if (D3D7::Failed(directDraw->SetCooperativeLevel(handle, cooperative)))
        throw Error("Failed to set DirectDraw cooperative level");

    D3D7::SurfaceDesc display;
    // Displays of 8 bits or fewer per pixel are refused.
    if (D3D7::Failed(directDraw->GetDisplayMode(&display)) || display.pixelFormat.rgbBitCount <= 8)
        throw Error("Invalid DirectDraw display mode");

    log->Message("......Creating screen buffers...");
    D3D7::Rect desktopRect = driver.GetDesktopRect();
    // The window is sized before the display mode changes.
    if (window)
        window->SetMode(mode->width, mode->height, fullscreen, std::uint32_t(desktopRect.right - desktopRect.left),
                        std::uint32_t(desktopRect.bottom - desktopRect.top));

    // Uses the enumerated mode's real bit count, which can be 24 where the record says 32, and its
    // refresh rate.
    if (fullscreen &&
        D3D7::Failed(directDraw->SetDisplayMode(mode->width, mode->height, mode->desc->pixelFormat.rgbBitCount,
                                                mode->desc->refreshRate, 0)))
        throw Error("Failed to set display mode");

    D3D7::SurfaceDesc primaryDesc;
    primaryDesc.flags = D3D7::DescCaps;
    primaryDesc.caps.caps = D3D7::CapsPrimarySurface;
    // Fullscreen uses a flip chain with one back buffer. Windowed uses a plain primary surface
    // with a clipper, plus a separate offscreen back buffer.
    if (fullscreen) {
        primaryDesc.flags |= D3D7::DescBackBufferCount;
        primaryDesc.caps.caps |= D3D7::CapsFlip | D3D7::CapsComplex | D3D7::Caps3DDevice;
        primaryDesc.backBufferCount = 1;
    }
    if (D3D7::Failed(directDraw->CreateSurface(primaryDesc, &primary)) || !primary)
        throw Error("Failed to create primary surface");

    if (!fullscreen) {
        D3D7::Clipper* clipper = nullptr;
        if (D3D7::Failed(directDraw->CreateClipper(0, &clipper)) || !clipper) throw Error("Failed to create clipper");
        clipper->SetWindow(handle);
        primary->SetClipper(clipper);
        // Only this local reference is dropped once the clipper is attached.
        clipper->Release();
        D3D7::SurfaceDesc backDesc;
        backDesc.flags = D3D7::DescCaps | D3D7::DescWidth | D3D7::DescHeight;
        backDesc.caps.caps = D3D7::CapsOffscreenPlain | D3D7::Caps3DDevice;
        backDesc.width = mode->width;
        backDesc.height = mode->height;
        if (D3D7::Failed(directDraw->CreateSurface(backDesc, &backBuffer)) || !backBuffer)
            throw Error("Failed to create back buffer");
    } else {
        D3D7::SurfaceCaps caps;
        caps.caps = D3D7::CapsBackBuffer;
        if (D3D7::Failed(primary->GetAttachedSurface(caps, &backBuffer)) || !backBuffer)
            throw Error("Failed to create back buffer");
    }
    // Reset and then filled. CreateDepthBuffer and CaptureScreen take their formats from it.
    backBufferDesc = D3D7::SurfaceDesc();
    backBuffer->GetSurfaceDesc(&backBufferDesc);

    log->Message("...Creating Direct3D...");
    if (D3D7::Failed(directDraw->QueryDirect3D(&direct3D)) || !direct3D) throw Error("Failed to create Direct3D");

    log->Message("...Creating Direct3D device...");
    if (D3D7::Failed(direct3D->CreateDevice(info->guid, backBuffer, &device)) || !device)
        throw Error("Failed to create Direct3D device");

    log->Message("......Setting viewport...");
    D3D7::Viewport7 viewport;
    viewport.width = mode->width;
    viewport.height = mode->height;
    if (D3D7::Failed(device->SetViewport(viewport))) throw Error("Failed to set viewport");

    log->Message("......Creating Z Buffer...");
    // Devices that remove hidden surfaces without a z buffer get no depth buffer.
    if (!(info->desc.triangleRasterCaps & D3D7::RasterZBufferlessHsr)) CreateDepthBuffer();

    // These capabilities feed the base. textureStages sizes the state caches, and maxAnisotropy
    // bounds Refresh's clamp.
    textureStages = info->desc.maxSimultaneousTextures;
    maxTextureWidth = info->desc.maxTextureWidth;
    maxTextureHeight = info->desc.maxTextureHeight;
    maxAnisotropy = info->desc.maxAnisotropy;
    if (logCapabilities) {
        log->Message(Points);
        log->Message("......Capabilities:");
        log->Message(".........Maximal texture units: " + std::to_string(textureStages));
        log->Message(".........Maximal texture size: " + std::to_string(maxTextureWidth) + "x" +
                     std::to_string(maxTextureHeight));
        log->Message(".........Maximal texture anisotropy: " + std::to_string(maxAnisotropy));
    }
}

bool RenderSystem_D3D7::FindDepthFormat(std::uint32_t depth, bool needStencil, D3D7::PixelFormat& out) {
    bool found = false;
    // The first format with exactly the wanted depth, and at least one stencil bit if asked, wins.
    // Returning false stops the enumeration there.
    direct3D->EnumZBufferFormats(CurrentDevice()->guid, [&](const D3D7::PixelFormat& f) {
        if (f.zBitDepth == depth && (!needStencil || f.stencilBitDepth >= 1)) {
            out = f;
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

void RenderSystem_D3D7::CreateDepthBuffer() {
    bool stencilWanted = stencilRequested;
    D3D7::PixelFormat format;
    // Tries the back buffer's bit depth, then 16, then 16 without stencil. For example, a 32-bit
    // back buffer with stencil requested, on a driver offering only 16-bit z without stencil,
    // succeeds on the third try and leaves hasStencil false.
    bool found = FindDepthFormat(backBufferDesc.pixelFormat.rgbBitCount, stencilWanted, format) ||
                 FindDepthFormat(16, stencilWanted, format);
    if (!found && stencilWanted) {
        stencilWanted = false;
        found = FindDepthFormat(16, false, format);
    }
    if (!found) throw Error("Failed to create Z Buffer");
    hasStencil = stencilWanted;

    const D3D7::Guid& guid = CurrentDevice()->guid;
    // Only HAL devices get the depth buffer in video memory. Others get it in system memory.
    const bool videoMemory = guid == D3D7::HalDeviceGuid || guid == D3D7::TnLHalDeviceGuid;
    // Starting from the back buffer's description keeps its width and height.
    D3D7::SurfaceDesc desc = backBufferDesc;
    desc.flags = D3D7::DescCaps | D3D7::DescWidth | D3D7::DescHeight | D3D7::DescPixelFormat;
    desc.caps.caps = D3D7::CapsZBuffer | (videoMemory ? D3D7::CapsVideoMemory : D3D7::CapsSystemMemory);
    desc.caps.caps2 = 0;
    desc.pixelFormat = format;
    if (D3D7::Failed(directDraw->CreateSurface(desc, &depthBuffer)) || !depthBuffer)
        throw Error("Failed to create Z Buffer");
    if (D3D7::Failed(backBuffer->AddAttachedSurface(depthBuffer))) throw Error("Failed to create Z Buffer");
    // The render target is set again so the device uses the newly attached depth buffer.
    if (D3D7::Failed(device->SetRenderTarget(backBuffer))) throw Error("Failed to set render target");
}

void RenderSystem_D3D7::KeepDeviceCopy(DeviceCopy* copy) {
    // Guarded because buffers can be kept from the loading thread while the main thread releases
    // the device.
    std::lock_guard<std::mutex> guard(deviceCopyLock);
    deviceCopies.insert(copy);
    // Records the keeper in the copy, whose own code reads it.
    copy->keeper = this;
}

void RenderSystem_D3D7::DropDeviceCopy(DeviceCopy* copy) {
    std::lock_guard<std::mutex> guard(deviceCopyLock);
    deviceCopies.erase(copy);
    // The buffer is released under the lock, so it cannot race a device release.
    copy->ReleaseBuffer();
}

void RenderSystem_D3D7::ReleaseDevice(bool fatalThrows) {
    {
        // The device buffers hold the DirectDraw object; the blocks are
        // uploaded again at their next draw on the new device.
        std::lock_guard<std::mutex> guard(deviceCopyLock);
        for (DeviceCopy* copy : deviceCopies) copy->ReleaseBuffer();
        // The set is emptied, and every block makes a new copy at its next draw.
        deviceCopies.clear();
    }
    // Leaves exclusive mode before the objects are released.
    if (directDraw)
        directDraw->SetCooperativeLevel(window ? window->GetHandle() : Platform::NoWindow, D3D7::CooperativeNormal);
    log->Message("...Releasing device...");
    // The count left after Release is checked below.
    std::uint32_t deviceCount = device ? device->Release() : 0;
    device = nullptr;
    log->Message("...Releasing surfaces...");
    // The back buffer and depth buffer are released before the primary surface.
    for (D3D7::Surface** surface : {&backBuffer, &depthBuffer, &primary}) {
        if (*surface) (*surface)->Release();
        *surface = nullptr;
    }
    log->Message("...Releasing Direct3D...");
    if (direct3D) direct3D->Release();
    direct3D = nullptr;
    log->Message("...Releasing DirectDraw...");
    std::uint32_t directDrawCount = directDraw ? directDraw->Release() : 0;
    directDraw = nullptr;

    const char* fault = nullptr;
    // A reference still held on the device is reported first, then one held on DirectDraw.
    if (deviceCount != 0)
        fault = "RenderSystem_D3D7: device object is still referenced";
    else if (directDrawCount != 0)
        fault = "RenderSystem_D3D7: DirectDraw object is still referenced";
    if (!fault) return;
    // With fatalThrows, Fatal throws. Otherwise, as in the destructor, the fault is only written
    // and recorded.
    if (fatalThrows) log->Fatal(fault);
    WriteFatalLine(log, fault);
}

// ---- Per frame -------------------------------------------------------------------

void RenderSystem_D3D7::Refresh() {
    // The base clamps anisotropy before the device is tested.
    RenderSystem::Refresh();
    if (!directDraw) return;
    D3D7::Result r = directDraw->TestCooperativeLevel();
    if (D3D7::Succeeded(r)) {
        // Once the level tests well again, a device that was not ready restores its surfaces. If
        // that fails, it asks for a full reset with texture rebuild.
        if (!deviceReady) {
            D3D7::Result restored = directDraw->RestoreAllSurfaces();
            CheckResult("RenderSystem_D3D7::Refresh", restored);
            if (D3D7::Failed(restored)) {
                resetNeeded = true;
                surfacesLost = true;
            } else {
                deviceReady = true;
            }
        }
        return;
    }
    // Any failed test stops drawing. Only a display-mode change while windowed asks for a reset;
    // other failures wait for a later Refresh to succeed.
    deviceReady = false;
    if (r == D3D7::ErrorWrongMode && !*videoFullscreen) {
        resetNeeded = true;
        surfacesLost = true;
    }
}

void RenderSystem_D3D7::BeginScene() {
    if (!device) return;
    const char* context = "RenderSystem_D3D7::BeginScene";
    // Bit 0 clears the target and bit 1 clears depth. Stencil is cleared whenever it exists, even
    // if only the target bit is set. Clears use the packed ARGB colour, depth 1.0 and stencil 0.
    if (clearFlags != 0) {
        std::uint32_t flags = 0;
        if (clearFlags & 1) flags |= D3D7::ClearTarget;
        if (clearFlags & 2) flags |= D3D7::ClearZBuffer;
        if (hasStencil) flags |= D3D7::ClearStencil;
        CheckResult(context, device->Clear(flags, PackArgb(clearColor), 1.0f, 0));
    }
    D3D7::Result r = device->BeginScene();
    // After lost surfaces are restored, the scene is begun once more.
    if (r == D3D7::ErrorSurfaceLost) {
        CheckResult(context, directDraw->RestoreAllSurfaces());
        r = device->BeginScene();
    }
    CheckResult(context, r);
}

void RenderSystem_D3D7::EndScene() {
    if (!device) return;
    D3D7::Result r = device->EndScene();
    // On a lost surface, the restore's result is reported in place of the EndScene result.
    if (r == D3D7::ErrorSurfaceLost) r = directDraw->RestoreAllSurfaces();
    CheckResult("RenderSystem_D3D7::EndScene", r);
}

void RenderSystem_D3D7::MarkFrameCaptured() {
    // Lasts until the end of the next SwapBuffers, which clears it.
    frameCaptured = true;
    if (directDraw) directDraw->KeepPresentedFrames(true);
}

void RenderSystem_D3D7::SetKeepLastFrame(bool keep) {
    keepLastFrame = keep;
    // A pending capture keeps presents readable even when keeping is turned off.
    if (directDraw) directDraw->KeepPresentedFrames(keep || frameCaptured);
}

void RenderSystem_D3D7::SwapBuffers() {
    // A skipped present returns before captureEnd exists, so a capture mark lasts until a present
    // actually runs.
    if (!deviceReady || !primary || !backBuffer) return;
    // A captured frame is kept for this present only; the next frame is
    // drawn for a plain present again unless the last frame is kept.
    struct CaptureEnd {
        RenderSystem_D3D7& system;
        // Runs on every exit from the present, including a lost surface, and drops back to the
        // keep-last-frame setting.
        ~CaptureEnd() {
            system.frameCaptured = false;
            system.directDraw->KeepPresentedFrames(system.keepLastFrame);
        }
    } captureEnd{*this};
    directDraw->KeepPresentedFrames(frameCaptured || keepLastFrame);
    D3D7::Result r;
    if (CurrentDevice()->fullscreen) {
        // Flips and waits. With "v_vsync" off, the no-vsync flag is added.
        r = primary->Flip(nullptr, D3D7::FlipWait | (*videoVSync ? 0u : std::uint32_t(D3D7::FlipNoVSync)));
    } else {
        // The layer places the picture in the window's client area itself.
        if (*videoVSync) directDraw->WaitForVerticalBlank(D3D7::WaitBlankBegin);
        // Windowed: with vsync on, waits for the blank's start, then blits the whole back buffer
        // into the primary surface.
        r = primary->Blt(nullptr, backBuffer, nullptr, D3D7::BltWait);
    }
    // Only a lost surface is handled here, by restoring all surfaces.
    if (r == D3D7::ErrorSurfaceLost) CheckResult("RenderSystem_D3D7::SwapBuffers", directDraw->RestoreAllSurfaces());
}

void RenderSystem_D3D7::DrawIndexedPrimitive(bool strip, IndexBuffer* indices, VertexBuffer* vertices,
                                             std::uint32_t primitiveCount) {
    if (!device || !indices || !vertices) return;
    // Both buffers are restored before their counts and memory are read below.
    vertices->Restore();
    indices->Restore();
    // A strip's count wraps as the model's "index count - 2" did, so a strip
    // of one index comes back as one index.
    const std::uint64_t indexCount = strip ? std::uint64_t(std::uint32_t(primitiveCount + 2)) : std::uint64_t(primitiveCount) * 3;
    // A list of no triangles, or a strip of fewer than three indices, has
    // nothing to draw.
    if (primitiveCount == 0 || indexCount < 3) return;
    const char* context = "RenderSystem_D3D7::DrawIndexedPrimitive";
    // Asking for more indices than the buffer holds is reported as invalid parameters, and nothing
    // is drawn.
    if (indexCount > indices->GetCapacity()) {
        CheckResult(context, D3D7::ErrorInvalidParams);
        return;
    }
    // Largest index + 1, but never more records than the buffer holds: the
    // layer refuses any index at or above the count it is given.
    std::uint64_t vertexCount = std::uint64_t(indices->GetMinIndex()) + indices->GetVertexSpan();
    // For example, a minimum index of 10 and a span of 5 give 15, which is capped to a buffer of
    // 12 vertices.
    vertexCount = std::min<std::uint64_t>(vertexCount, vertices->GetVertexCount());
    // Any format other than the plain vertex format is drawn as the coloured vertex format.
    const std::uint32_t fvf = vertices->GetFormat() == VertexFormatVertex ? D3D7::FvfVertex : D3D7::FvfColorVertex;
    const D3D7::Primitive primitive = strip ? D3D7::Primitive::TriangleStrip : D3D7::Primitive::TriangleList;
    // Blocks that stay as they are between frames are drawn from their
    // device copies; the rest from memory, as the device always can.
    D3D7::DrawSource vertexSource{vertices->GetMemory(), nullptr};
    D3D7::DrawSource indexSource{indices->GetMemory(), nullptr};
    // Only this implementation's buffers can have device copies. Any other buffer is drawn from
    // memory.
    if (auto* made = dynamic_cast<VertexBuffer_D3D7*>(vertices))
        vertexSource.buffer = made->DeviceBufferForDraw(*this);
    if (auto* made = dynamic_cast<IndexBuffer_D3D7*>(indices))
        indexSource.buffer = made->DeviceBufferForDraw(*this);
    // With no device copy on either side, the plain memory draw is used. Otherwise the buffer draw
    // mixes whichever copies exist with memory.
    if (!vertexSource.buffer && !indexSource.buffer) {
        CheckResult(context, device->DrawIndexedPrimitive(primitive, fvf, vertexSource.memory,
                                                          std::uint32_t(vertexCount), indexSource.memory,
                                                          std::uint32_t(indexCount), indices->GetIndexSize(), 0));
        return;
    }
    CheckResult(context, device->DrawIndexedPrimitiveVB(primitive, fvf, vertexSource, std::uint32_t(vertexCount),
                                                        indexSource, std::uint32_t(indexCount),
                                                        indices->GetIndexSize(), 0));
}

// ---- Mode check and reset -------------------------------------------------------

void RenderSystem_D3D7::DesktopMode(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) const {
    const AdapterInfo_D3D7* adapter = CurrentAdapter();
    // Before a device is chosen, the base answer of zeros is used.
    if (!adapter) {
        RenderSystem::DesktopMode(width, height, bits);
        return;
    }
    width = adapter->desktop.width;
    height = adapter->desktop.height;
    bits = adapter->desktop.bitsPerPixel;
}

void RenderSystem_D3D7::CheckVideoMode() {
    RenderSystem::CheckVideoMode();
    // Every check marks surfaces lost, so the next reset also releases and restores the registered
    // textures.
    surfacesLost = true;
}

void RenderSystem_D3D7::ResetDevice(std::uint32_t flags) {
    if (flags & 1) {
        log->Message("\nReseting Direct3D device:");
        // Textures drop their surfaces before the device that made them is released.
        if (surfacesLost) {
            std::lock_guard<std::mutex> guard(registeredLock);
            for (DeviceTexture* texture : registeredTextures) texture->ReleaseSurface();
        }
        log->Message(Points);
        // With true, a leftover reference during a reset is fatal.
        ReleaseDevice(true);
        log->Message(Points);
        // Keeps the chosen adapter and device, but chooses the mode again from the configuration.
        CreateDeviceWithFallback(false);
        log->Message(Points);
        // The new device has none of the cached states, so they are all pushed again.
        SetDefaultStates();
    }
    // Restored only after the new device exists. The base call comes last because it clears
    // surfacesLost.
    if ((flags & 2) && surfacesLost) {
        std::lock_guard<std::mutex> guard(registeredLock);
        for (DeviceTexture* texture : registeredTextures) texture->RestoreSurface();
    }
    RenderSystem::ResetDevice(flags);
}

// ---- Factories -----------------------------------------------------------------

Camera* RenderSystem_D3D7::CreateCamera(std::uint32_t orthographic) { return new Camera_D3D7(this, orthographic); }

VertexBuffer* RenderSystem_D3D7::CreateVertexBuffer(bool creatorFlag, std::uint32_t format, std::uint32_t vertexCount) {
    // Each factory result is owned by its caller.
    VertexBuffer* made = new VertexBuffer_D3D7(this, creatorFlag, format, vertexCount);
    made->SetColor(Vector4(1, 1, 1, 1));  // a coloured buffer starts white
    return made;
}

VertexBuffer* RenderSystem_D3D7::CreateVertexBuffer(bool creatorFlag, std::uint32_t format, const VertexBuffer& source) {
    VertexBuffer* made = new VertexBuffer_D3D7(creatorFlag, format, source);
    // The source's contents are copied after construction.
    made->CopyFrom(source);
    return made;
}

VertexBuffer* RenderSystem_D3D7::CreateVertexBuffer(const VertexBuffer& source) {
    VertexBuffer* made = new VertexBuffer_D3D7(source);
    made->CopyFrom(source);
    return made;
}

IndexBuffer* RenderSystem_D3D7::CreateIndexBuffer(bool creatorFlag, std::uint32_t indexCount) {
    return new IndexBuffer_D3D7(this, creatorFlag, indexCount);
}

IndexBuffer* RenderSystem_D3D7::CreateIndexBuffer(bool creatorFlag, const IndexBuffer& source) {
    IndexBuffer* made = new IndexBuffer_D3D7(creatorFlag, source);
    made->CopyFrom(source);
    return made;
}

IndexBuffer* RenderSystem_D3D7::CreateIndexBuffer(const IndexBuffer& source) {
    IndexBuffer* made = new IndexBuffer_D3D7(source);
    made->CopyFrom(source);
    return made;
}

// The light receives the log, this renderer and its light slot.
Light* RenderSystem_D3D7::CreateLight(std::uint32_t lightIndex) { return new Light_D3D7(log, this, lightIndex); }

// ---- Screen copy ------------------------------------------------------------------

void RenderSystem_D3D7::CaptureScreen(Image& target) {
    const ModeInfo_D3D7* mode = CurrentMode();
    // Without a mode or surfaces, this throws the same error as a failed surface creation.
    if (!mode || !directDraw || !backBuffer) throw Error("Error creating temporary surface!");
    // A 16-bit mode is captured into a 24-bit image.
    target.Create(log, mode->width, mode->height, mode->bits == 32 ? 32 : 24);

    // A system-memory surface in the back buffer's format. The blit copies the back buffer into
    // it, then it is locked read-only for reading.
    D3D7::SurfaceDesc desc = backBufferDesc;
    desc.flags = D3D7::DescCaps | D3D7::DescWidth | D3D7::DescHeight | D3D7::DescPixelFormat;
    desc.caps.caps = D3D7::CapsOffscreenPlain | D3D7::CapsSystemMemory;
    desc.caps.caps2 = 0;
    D3D7::Surface* copy = nullptr;
    if (D3D7::Failed(directDraw->CreateSurface(desc, &copy)) || !copy)
        throw Error("Error creating temporary surface!");
    D3D7::SurfaceDesc locked;
    if (D3D7::Failed(copy->Blt(nullptr, backBuffer, nullptr, D3D7::BltWait)) ||
        D3D7::Failed(copy->Lock(nullptr, &locked, D3D7::LockWait | D3D7::LockReadOnly)) || !locked.surface) {
        // Released before throwing, so the temporary surface does not outlive the call.
        copy->Release();
        throw Error("Error creating temporary surface!");
    }

    const D3D7::PixelFormat& format = locked.pixelFormat;
    // Bytes per surface pixel. The copy loops below assume 2, 3 or 4.
    const std::uint32_t surfaceBytes = format.rgbBitCount / 8;
    const std::uint32_t imageBytes = target.GetBytesPerPixel();
    // Only the overlap of image and surface is copied.
    const std::uint32_t width = std::min(target.GetWidth(), locked.width);
    const std::uint32_t height = std::min(target.GetHeight(), locked.height);
    const std::uint8_t* pixels = static_cast<const std::uint8_t*>(locked.surface);
    std::uint8_t* out = target.GetData();
    // If the image has no data, no rows are copied.
    for (std::uint32_t row = 0; out && row < height; ++row) {
        // The image's first row is the surface's last.
        const std::uint8_t* in = pixels + size_t(locked.height - 1 - row) * size_t(locked.pitch);
        std::uint8_t* line = out + size_t(row) * target.GetWidth() * imageBytes;
        for (std::uint32_t x = 0; x < width; ++x, in += surfaceBytes, line += imageBytes) {
            // 16-bit pixels are widened field by field into blue, green, red order. Deeper pixels
            // copy their first three bytes as they are.
            if (surfaceBytes == 2) {
                std::uint16_t p;
                std::memcpy(&p, in, 2);
                line[0] = WidenField(p, format.blueMask);
                line[1] = WidenField(p, format.greenMask);
                line[2] = WidenField(p, format.redMask);
            } else {
                std::memcpy(line, in, 3);
                // Alpha is inverted for a 32-bit image, so a stored 0 becomes 255.
                if (surfaceBytes == 4 && imageBytes == 4) line[3] = std::uint8_t(255 - in[3]);
            }
        }
    }
    // Unlocked before the temporary surface is released.
    copy->Unlock(nullptr);
    copy->Release();
}

// ---- Default states and state pushes -----------------------------------------------

void RenderSystem_D3D7::SetStageState(std::uint32_t stage, D3D7::TextureStageState state, std::uint32_t value,
                                      const char* context) {
    CheckResult(context, device->SetTextureStageState(stage, state, value));
}

void RenderSystem_D3D7::SetDeviceState(D3D7::RenderState state, std::uint32_t value, const char* context) {
    CheckResult(context, device->SetRenderState(state, value));
}

void RenderSystem_D3D7::SetDefaultStates() {
    // The base pushes every cached state first. Then come the fixed device states that the cache
    // does not track.
    RenderSystem::SetDefaultStates();
    if (!device) return;
    const char* context = "RenderSystem_D3D7::SetDefaultStates";
    using TSS = D3D7::TextureStageState;
    using RS = D3D7::RenderState;
    for (std::uint32_t stage = 0; stage < textureStages; ++stage) {
        SetStageState(stage, TSS::TextureTransformFlags, D3D7::TextureTransformCount2, context);
        SetStageState(stage, TSS::TexCoordIndex, 0, context);
        SetStageState(stage, TSS::ColorOp, D3D7::OpModulate, context);
        SetStageState(stage, TSS::AlphaArg1, D3D7::ArgTexture, context);
        SetStageState(stage, TSS::AlphaArg2, D3D7::ArgDiffuse, context);
        // Only stage 0 combines alpha. Later stages leave alpha as it arrives.
        SetStageState(stage, TSS::AlphaOp, stage == 0 ? D3D7::OpModulate : D3D7::OpDisable, context);
    }
    // Diffuse and ambient material colours are taken from the vertex colour.
    SetDeviceState(RS::ColorVertex, 1, context);
    SetDeviceState(RS::DiffuseMaterialSource, D3D7::MaterialFromColor1, context);
    SetDeviceState(RS::AmbientMaterialSource, D3D7::MaterialFromColor1, context);
    SetDeviceState(RS::ZFunc, D3D7::CompareLess, context);
    // The stencil test passes where the value equals 0 and increments it on pass. These states are
    // set only when the depth buffer has stencil.
    if (hasStencil) {
        SetDeviceState(RS::StencilFunc, D3D7::CompareEqual, context);
        SetDeviceState(RS::StencilRef, 0, context);
        SetDeviceState(RS::StencilMask, 0xFFFFFFFFu, context);
        SetDeviceState(RS::StencilFail, D3D7::StencilKeep, context);
        SetDeviceState(RS::StencilZFail, D3D7::StencilKeep, context);
        SetDeviceState(RS::StencilPass, D3D7::StencilIncr, context);
    }
}

void RenderSystem_D3D7::SetMaterial(const Vector4& ambient, const Vector4& diffuse, const Vector4& specular,
                                    const Vector4& emissive, float power) {
    // Not cached: each call reaches the device directly.
    if (!device) return;
    D3D7::Material7 material;
    material.diffuse = DeviceColor4(diffuse);
    material.ambient = DeviceColor4(ambient);
    material.specular = DeviceColor4(specular);
    material.emissive = DeviceColor4(emissive);
    material.power = power;
    CheckResult("RenderSystem_D3D7::SetMaterial", device->SetMaterial(material));
}

void RenderSystem_D3D7::UpdateProjectionMatrix() {
    if (!device) return;
    D3D7::Matrix16 m;
    ToDeviceMatrix(projectionMatrix, m.m);
    CheckResult("RenderSystem_D3D7::UpdateProjectionMatrix", device->SetTransform(D3D7::TransformState::Projection, m));
}

void RenderSystem_D3D7::UpdateViewMatrix() {
    if (!device) return;
    D3D7::Matrix16 m;
    ToDeviceMatrix(viewMatrix, m.m);
    // The engine's cameras are right-handed, the device is left-handed.
    for (int i : {2, 6, 10, 14}) m.m[i] = -m.m[i];
    CheckResult("RenderSystem_D3D7::UpdateViewMatrix", device->SetTransform(D3D7::TransformState::View, m));
}

void RenderSystem_D3D7::UpdateWorldMatrix() {
    if (!device) return;
    D3D7::Matrix16 m;
    // Transposes the engine's column-vector matrix into the device's row-vector layout. For
    // example, a translation x moves from element 3 to element 12.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) m.m[row * 4 + column] = worldMatrix.m[column * 4 + row];
    CheckResult("RenderSystem_D3D7::UpdateWorldMatrix", device->SetTransform(D3D7::TransformState::World, m));
}

void RenderSystem_D3D7::UpdateAmbientColor() {
    if (!device) return;
    // Passed as one packed ARGB value.
    SetDeviceState(D3D7::RenderState::Ambient, PackArgb(ambientColor), "RenderSystem_D3D7::UpdateAmbientColor");
}

void RenderSystem_D3D7::UpdateAlphaBlend() {
    if (!device) return;
    SetDeviceState(D3D7::RenderState::AlphaBlendEnable, alphaBlend, "RenderSystem_D3D7::UpdateAlphaBlend");
}

void RenderSystem_D3D7::UpdateBlend() {
    if (!device) return;
    const char* context = "RenderSystem_D3D7::UpdateBlend";
    SetDeviceState(D3D7::RenderState::SourceBlend, DeviceBlend(blendSource), context);
    SetDeviceState(D3D7::RenderState::DestinationBlend, DeviceBlend(blendDestination), context);
}

void RenderSystem_D3D7::UpdateTexture(std::uint32_t stage) {
    if (!device) return;
    Texture2D* texture = stageTexture[stage];
    // A null texture unbinds the stage.
    CheckResult("RenderSystem_D3D7::UpdateTexture",
                device->SetTexture(stage, texture ? TextureSurface(texture) : nullptr));
}

void RenderSystem_D3D7::UpdateMaxTextureAnisotropy(std::uint32_t stage) {
    if (!device) return;
    SetStageState(stage, D3D7::TextureStageState::MaxAnisotropy, stageAnisotropy[stage],
                  "RenderSystem_D3D7::UpdateMaxTextureAnisotropy");
}

void RenderSystem_D3D7::UpdateTextureFilter(std::uint32_t stage) {
    if (!device) return;
    std::uint32_t mag, min, mip;
    switch (stageFilter[stage]) {
        case TextureFilterPoint:
            mag = D3D7::MagPoint, min = D3D7::MinPoint, mip = D3D7::MipNone;
            break;
        case TextureFilterLinear:
            mag = D3D7::MagLinear, min = D3D7::MinLinear, mip = D3D7::MipNone;
            break;
        case TextureFilterMipMap:
            // Reads the configured anisotropy directly, as Refresh clamped it. A value of 2 or
            // more switches mipmapped stages to anisotropic magnification and minification.
            if (*textureAnisotropy < 2)
                mag = D3D7::MagLinear, min = D3D7::MinLinear, mip = D3D7::MipLinear;
            else
                mag = D3D7::MagAnisotropic, min = D3D7::MinAnisotropic, mip = D3D7::MipLinear;
            break;
        default:
            // An unknown filter leaves the device's filters unchanged.
            return;
    }
    const char* context = "RenderSystem_D3D7::UpdateTextureFilter";
    SetStageState(stage, D3D7::TextureStageState::MagFilter, mag, context);
    SetStageState(stage, D3D7::TextureStageState::MinFilter, min, context);
    SetStageState(stage, D3D7::TextureStageState::MipFilter, mip, context);
}

void RenderSystem_D3D7::UpdateTextureAdressU(std::uint32_t stage) {
    if (!device) return;
    // Any value other than clamp maps to wrap.
    SetStageState(stage, D3D7::TextureStageState::AddressU,
                  stageAddressU[stage] == TextureAddressClamp ? D3D7::AddressClamp : D3D7::AddressWrap,
                  "RenderSystem_D3D7::UpdateTextureAdressU");
}

void RenderSystem_D3D7::UpdateTextureAdressV(std::uint32_t stage) {
    if (!device) return;
    SetStageState(stage, D3D7::TextureStageState::AddressV,
                  stageAddressV[stage] == TextureAddressClamp ? D3D7::AddressClamp : D3D7::AddressWrap,
                  "RenderSystem_D3D7::UpdateTextureAdressV");
}

void RenderSystem_D3D7::UpdateTextureMatrix(std::uint32_t stage) {
    if (!device) return;
    const TextureMatrix& t = stageTextureMatrix[stage];
    D3D7::Matrix16 m;
    // Scale goes on the diagonal. The offsets sit in the third row, elements 8 and 9, which
    // multiplies the 1 that follows a two-component coordinate.
    std::fill(std::begin(m.m), std::end(m.m), 0.0f);
    m.m[0] = t.scaleU;
    m.m[5] = t.scaleV;
    m.m[8] = t.offsetU;
    m.m[9] = t.offsetV;
    m.m[10] = 1.0f;
    m.m[15] = 1.0f;
    CheckResult("RenderSystem_D3D7::UpdateTextureMatrix",
                device->SetTransform(D3D7::TransformState(std::uint32_t(D3D7::TransformState::Texture0) + stage), m));
}

void RenderSystem_D3D7::UpdateCullMode() {
    if (!device) return;
    // Any unknown cull value means no culling.
    std::uint32_t value = D3D7::CullNone;
    if (cullMode == CullModeClockwise)
        value = D3D7::CullClockwise;
    else if (cullMode == CullModeCounterClockwise)
        value = D3D7::CullCounterClockwise;
    SetDeviceState(D3D7::RenderState::CullMode, value, "RenderSystem_D3D7::UpdateCullMode");
}

void RenderSystem_D3D7::UpdateLighting() {
    if (!device) return;
    SetDeviceState(D3D7::RenderState::Lighting, lighting, "RenderSystem_D3D7::UpdateLighting");
}

void RenderSystem_D3D7::UpdateNormalizeNormals() {
    if (!device) return;
    SetDeviceState(D3D7::RenderState::NormalizeNormals, normalizeNormals, "RenderSystem_D3D7::UpdateNormalizeNormals");
}

void RenderSystem_D3D7::UpdateZ() {
    if (!device) return;
    SetDeviceState(D3D7::RenderState::ZEnable, z, "RenderSystem_D3D7::UpdateZ");
}

void RenderSystem_D3D7::UpdateZWrite() {
    if (!device) return;
    SetDeviceState(D3D7::RenderState::ZWriteEnable, zWrite, "RenderSystem_D3D7::UpdateZWrite");
}

void RenderSystem_D3D7::UpdateStencil() {
    if (!device) return;
    SetDeviceState(D3D7::RenderState::StencilEnable, stencil, "RenderSystem_D3D7::UpdateStencil");
}

// ---- Registered textures and results ---------------------------------------------------

void RenderSystem_D3D7::RegisterTexture(DeviceTexture* texture) {
    // Guarded because textures may register from the loading thread.
    std::lock_guard<std::mutex> guard(registeredLock);
    registeredTextures.push_back(texture);
}

void RenderSystem_D3D7::UnregisterTexture(DeviceTexture* texture) {
    std::lock_guard<std::mutex> guard(registeredLock);
    // Only the first matching entry is removed.
    auto found = std::find(registeredTextures.begin(), registeredTextures.end(), texture);
    if (found != registeredTextures.end()) {
        registeredTextures.erase(found);
        return;
    }
    // Reached from a texture's destructor: reported without throwing.
    WriteFatalLine(log, "RenderSystem_D3D7: Failed to remove texture \"" +
                            (texture ? texture->GetDeviceTextureName() : std::string()) + "\"");
}

void RenderSystem_D3D7::CheckResult(const char* context, D3D7::Result code) {
    // A success is silent. A failure is logged and the caller goes on.
    if (D3D7::Succeeded(code)) return;
    log->Error("Direct3D Subsystem (" + std::string(context) + "): " + ResultText(code));
}

const D3D7::Guid* RenderSystem_D3D7::GetCurrentDeviceGuid() const {
    const DeviceInfo_D3D7* info = CurrentDevice();
    // Null while no device is chosen.
    return info ? &info->guid : nullptr;
}

AdapterInfo_D3D7* RenderSystem_D3D7::CurrentAdapter() const { return static_cast<AdapterInfo_D3D7*>(currentAdapter); }

DeviceInfo_D3D7* RenderSystem_D3D7::CurrentDevice() const {
    // Null until ChooseDevice has set an adapter.
    return currentAdapter ? static_cast<DeviceInfo_D3D7*>(currentAdapter->currentDevice) : nullptr;
}

ModeInfo_D3D7* RenderSystem_D3D7::CurrentMode() const {
    DeviceInfo_D3D7* info = CurrentDevice();
    // Null until ChooseVideoMode has found a mode.
    return info ? static_cast<ModeInfo_D3D7*>(info->currentMode) : nullptr;
}

}  // namespace Brassmoth
