/*
 * Base renderer code that the device implementation builds on. It owns the adapter, device and
 * mode records and frees them, sizes the render-state cache to the device's texture-stage count,
 * and compares the configured video settings with the mode in use. InitTextureStageStates needs
 * textureStages to be set first. It sizes every per-stage vector, then SetDefaultStates raises
 * force so that each setter calls the implementation's Update operation even when the value is
 * unchanged. Refresh and CheckVideoMode read the configuration through pointers bound in the
 * constructor.
 */
#include "engine/render/RenderSystem.h"

#include "engine/Config.h"
#include "engine/StringUtils.h"

namespace Brassmoth {

DeviceInfo::~DeviceInfo() {
    // The device owns every mode record. currentMode only points into this list, so it is not
    // freed separately.
    for (ModeInfo* mode : modes) delete mode;
}

AdapterInfo::~AdapterInfo() {
    // The adapter owns every device record, and currentDevice points into this list.
    for (DeviceInfo* device : devices) delete device;
}

// The video pointers refer to the configuration's own fields, so the configuration must outlive
// this object. Writes through them, as Refresh makes, change the configuration itself.
RenderSystem::RenderSystem(MessageManager* log, Config* configuration, Window* window, bool stencilRequested,
                           bool windowSizeUnchecked)
    : log(log),
      configuration(configuration),
      window(window),
      videoMode(&configuration->videoMode),
      videoFullscreen(&configuration->fullscreen),
      videoVSync(&configuration->vsync),
      textureAnisotropy(&configuration->textureAnisotropy),
      stencilRequested(stencilRequested),
      windowSizeUnchecked(windowSizeUnchecked) {}

RenderSystem::~RenderSystem() {
    for (AdapterInfo* adapter : adapters) delete adapter;
}

void RenderSystem::Refresh() {
    std::int32_t n = *textureAnisotropy;
    // The upper clamp runs first, so while maxAnisotropy is still 0 the result is raised to 1. For
    // example, a configured 16 with a maximum of 8 becomes 8.
    if (n > std::int32_t(maxAnisotropy)) n = std::int32_t(maxAnisotropy);
    if (n < 1) n = 1;
    *textureAnisotropy = n;
    // Before InitTextureStageStates the per-stage vectors are empty and nothing is pushed.
    for (std::uint32_t stage = 0; stage < stageAnisotropy.size(); ++stage) {
        if (force || stageAnisotropy[stage] != std::uint32_t(n)) {
            stageAnisotropy[stage] = std::uint32_t(n);
            UpdateMaxTextureAnisotropy(stage);
        }
    }
}

void RenderSystem::DesktopMode(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) const {
    // Without device information every value is zero. The implementation overrides this with the
    // adapter's desktop.
    width = height = bits = 0;
}

void RenderSystem::ConfiguredMode(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) const {
    // The word "desktop" is matched without regard to case.
    if (ToLowerCopy(*videoMode) == "desktop")
        DesktopMode(width, height, bits);
    else
        ParseVideoMode(*videoMode, &width, &height, &bits);
}

void RenderSystem::CheckVideoMode() {
    // Nothing can be compared until an adapter, device and mode have all been chosen.
    if (!currentAdapter || !currentAdapter->currentDevice || !currentAdapter->currentDevice->currentMode) return;
    const DeviceInfo* device = currentAdapter->currentDevice;
    const ModeInfo* mode = device->currentMode;
    std::uint32_t width = 0, height = 0, bits = 0;
    ConfiguredMode(width, height, bits);
    // The fullscreen byte is compared as a flag. Any difference sets resetNeeded, and this method
    // never clears it.
    if ((*videoFullscreen != 0) != device->fullscreen || width != mode->width || height != mode->height ||
        bits != mode->bits)
        resetNeeded = true;
}

void RenderSystem::ResetDevice(std::uint32_t flags) {
    // Only a full reset marks the device ready again. Bit 1 on its own just clears the
    // surfaces-lost status.
    if (flags & 1) {
        resetNeeded = false;
        deviceReady = true;
    }
    if (flags & 2) surfacesLost = false;
}

void RenderSystem::InitTextureStageStates() {
    // The stored values here are placeholders. SetDefaultStates runs with force set and overwrites
    // every stage.
    stageTexture.assign(textureStages, nullptr);
    stageAnisotropy.assign(textureStages, 0);
    stageFilter.assign(textureStages, 0);
    stageAddressU.assign(textureStages, 0);
    stageAddressV.assign(textureStages, 0);
    stageTextureMatrix.assign(textureStages, TextureMatrix{0, 0, 0, 0});
    // The device is marked ready before the defaults are pushed.
    deviceReady = true;
    SetDefaultStates();
}

void RenderSystem::SetDefaultStates() {
    // SetMaterial is not cached, so it is pushed directly, before force is raised.
    SetMaterial(Vector4(0.6f, 0.6f, 0.6f, 1.0f), Vector4(1, 1, 1, 1), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 1),
                0.0f);
    // While force is set, each setter stores its value and calls its Update operation even if the
    // cached value is already equal.
    force = true;
    SetViewMatrix(Matrix4());
    SetWorldMatrix(Matrix4());
    SetAmbientColor(Vector4(0, 0, 0, 1));
    SetAlphaBlend(false);
    SetBlend(0, 0);
    // The loop covers stageTexture.size(), which InitTextureStageStates made equal to
    // textureStages.
    for (std::uint32_t stage = 0; stage < stageTexture.size(); ++stage) {
        SetTexture(stage, nullptr);
        SetMaxTextureAnisotropy(stage, 1);
        SetTextureFilter(stage, TextureFilterLinear);
        SetTextureAdressU(stage, TextureAddressWrap);
        SetTextureAdressV(stage, TextureAddressWrap);
        SetTextureMatrix(stage, 1, 1, 0, 0);
    }
    SetCullMode(CullModeNone);
    SetLighting(false);
    SetNormalizeNormals(false);
    SetZ(false);
    SetZWrite(true);
    SetStencil(false);
    // The cache now matches the device, so later setters push only real changes.
    force = false;
    lightsDirty = false;
}

void RenderSystem::GetTextureMatrix(std::uint32_t stage, float out[4]) const {
    // The stage is not range-checked. It must be below the stage count.
    const TextureMatrix& t = stageTextureMatrix[stage];
    out[0] = t.scaleU;
    out[1] = t.scaleV;
    out[2] = t.offsetU;
    out[3] = t.offsetV;
}

void RenderSystem::ToDeviceMatrix(const Matrix4& source, float out[16]) {
    // A plain copy of 16 floats. Any transposition is left to the caller, as UpdateWorldMatrix
    // does for itself.
    for (int i = 0; i < 16; ++i) out[i] = source.m[i];
}

}  // namespace Brassmoth
