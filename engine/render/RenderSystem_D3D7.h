#pragma once

// The render system over the Direct3D 7 layer (platform/D3D7.h).
//
// Builds the adapter/device/mode list, picks a device and a display mode from
// "v_mode" and "v_fullscreen", makes the DirectDraw object, the primary and
// back buffer, the device and the depth buffer, keeps the cached states on the
// device, draws the engine's system-memory buffers (those that stay unchanged
// from device copies, DeviceCopy.h), presents, recovers from surface loss and
// re-creates the whole device on ResetDevice(1).
//
// The other device classes of the renderer (textures, cameras, lights) call
// the device directly: read it through GetDevicePointer at each use, so that
// a device reset is followed, and pass every result to CheckResult.

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "platform/D3D7.h"

namespace Brassmoth {

class DeviceCopy;

class AdapterInfo_D3D7 : public AdapterInfo {
public:
    Platform::D3D7::Guid guid;
    const Platform::D3D7::Guid* guidPointer = nullptr;  // null: the primary display driver
    std::string description;  // at most 63 characters
    Platform::D3D7::DriverCaps driverCaps;
    Platform::D3D7::DriverCaps emulationCaps;
    bool canRenderWindowed = false;
    Platform::D3D7::DisplaySettings desktop;
    std::vector<Platform::D3D7::SurfaceDesc> displayModes;  // sorted, descending
};

class DeviceInfo_D3D7 : public DeviceInfo {
public:
    Platform::D3D7::Guid guid;
    const Platform::D3D7::Guid* guidPointer = nullptr;
    std::string name;  // at most 63 characters
    std::string description;  // at most 63 characters
    Platform::D3D7::DeviceDesc desc;
    bool hardware = false;
};

class ModeInfo_D3D7 : public ModeInfo {
public:
    const Platform::D3D7::SurfaceDesc* desc = nullptr;  // in the adapter's mode list
};

// What the render system needs of a registered texture across a device reset;
// the texture class of the renderer implements it and registers itself.
class DeviceTexture {
public:
    // Drops the texture's device surface (the old device is about to go).
    virtual void ReleaseSurface() = 0;
    // Makes the surface again on the new device and reloads its images.
    virtual void RestoreSurface() = 0;
    // The name shown when the texture is not found at unregistration.
    virtual std::string GetDeviceTextureName() const = 0;

protected:
    ~DeviceTexture() = default;
};

class RenderSystem_D3D7 : public RenderSystem {
public:
    RenderSystem_D3D7(MessageManager* log, Config* configuration, Window* window, bool stencilRequested,
                      bool windowSizeUnchecked);
    ~RenderSystem_D3D7() override;

    void Refresh() override;
    void BeginScene() override;
    void EndScene() override;
    void SwapBuffers() override;
    void CheckVideoMode() override;
    void ResetDevice(std::uint32_t flags) override;
    void DrawIndexedPrimitive(bool strip, IndexBuffer* indices, VertexBuffer* vertices,
                              std::uint32_t primitiveCount) override;

    Camera* CreateCamera(std::uint32_t orthographic) override;
    VertexBuffer* CreateVertexBuffer(bool creatorFlag, std::uint32_t format, std::uint32_t vertexCount) override;
    VertexBuffer* CreateVertexBuffer(bool creatorFlag, std::uint32_t format, const VertexBuffer& source) override;
    VertexBuffer* CreateVertexBuffer(const VertexBuffer& source) override;
    IndexBuffer* CreateIndexBuffer(bool creatorFlag, std::uint32_t indexCount) override;
    IndexBuffer* CreateIndexBuffer(bool creatorFlag, const IndexBuffer& source) override;
    IndexBuffer* CreateIndexBuffer(const IndexBuffer& source) override;
    Texture2D* CreateTexture(TextureManager* manager, const std::string& name, Image* diffuse, Image* opacity,
                             bool mipMapping) override;
    Light* CreateLight(std::uint32_t lightIndex) override;
    void CaptureScreen(Image& target) override;
    void MarkFrameCaptured() override;
    void SetKeepLastFrame(bool keep) override;
    std::uint32_t GetRenderTargetWidth() const override { return backBuffer ? backBufferDesc.width : 0; }
    std::uint32_t GetRenderTargetHeight() const override { return backBuffer ? backBufferDesc.height : 0; }

    void SetDefaultStates() override;
    void SetMaterial(const Vector4& ambient, const Vector4& diffuse, const Vector4& specular,
                     const Vector4& emissive, float power) override;

    void UpdateProjectionMatrix() override;
    void UpdateViewMatrix() override;
    void UpdateWorldMatrix() override;
    void UpdateAmbientColor() override;
    void UpdateAlphaBlend() override;
    void UpdateBlend() override;
    void UpdateTexture(std::uint32_t stage) override;
    void UpdateMaxTextureAnisotropy(std::uint32_t stage) override;
    void UpdateTextureFilter(std::uint32_t stage) override;
    void UpdateTextureAdressU(std::uint32_t stage) override;
    void UpdateTextureAdressV(std::uint32_t stage) override;
    void UpdateTextureMatrix(std::uint32_t stage) override;
    void UpdateCullMode() override;
    void UpdateLighting() override;
    void UpdateNormalizeNormals() override;
    void UpdateZ() override;
    void UpdateZWrite() override;
    void UpdateStencil() override;

    void RegisterTexture(DeviceTexture* texture);
    // A texture that was never registered is fatal; reached from a texture's
    // destructor, so the line is written and recorded, not thrown.
    void UnregisterTexture(DeviceTexture* texture);

    // Logs a failed result: "Direct3D Subsystem (" + context + "): " + text.
    // Every draw and state change passes here: the context stays a literal
    // until a result fails.
    void CheckResult(const char* context, Platform::D3D7::Result code);
    // The log text of a result code (the table's, or "Unknown error (Code: n)").
    static std::string ResultText(Platform::D3D7::Result code);
    // The number of codes that have a text of their own.
    static size_t ResultTableSize();

    MessageManager* GetLog() const { return log; }
    Config* GetConfiguration() const { return configuration; }
    Platform::D3D7::DirectDraw* GetDirectDraw() const { return directDraw; }
    Platform::D3D7::Device* GetDevice() const { return device; }
    // The place the device pointer is kept; it changes across a reset.
    Platform::D3D7::Device* const* GetDevicePointer() const { return &device; }
    Platform::D3D7::Surface* GetBackBuffer() const { return backBuffer; }
    Platform::D3D7::Surface* GetDepthBuffer() const { return depthBuffer; }
    const Platform::D3D7::SurfaceDesc& GetBackBufferDesc() const { return backBufferDesc; }
    // The current device's GUID (textures choose their memory by it).
    const Platform::D3D7::Guid* GetCurrentDeviceGuid() const;

    // The device copies of vertex and index blocks (DeviceCopy.h) that hold
    // a device buffer: kept from their first upload, dropped (their buffer
    // released) when their block goes or before the device does.
    void KeepDeviceCopy(DeviceCopy* copy);
    void DropDeviceCopy(DeviceCopy* copy);

protected:
    void DesktopMode(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) const override;

private:
    void BuildDeviceList();
    void ChooseDevice(bool softwareOnly);
    void CreateDeviceWithFallback(bool logCapabilities);
    void ChooseVideoMode();
    bool CreateDevice(bool logCapabilities);
    void CreateDeviceSteps(bool logCapabilities);
    // The first depth format of the device with `depth` bits (stencil
    // included) and, when asked, a stencil part.
    bool FindDepthFormat(std::uint32_t depth, bool needStencil, Platform::D3D7::PixelFormat& out);
    void CreateDepthBuffer();
    // A reference still held at the end is fatal; fatalThrows false (the
    // destructor) writes the fatal line without throwing and keeps the text
    // in the recorded-fatal slot (engine/FatalRecord.h).
    void ReleaseDevice(bool fatalThrows);
    AdapterInfo_D3D7* CurrentAdapter() const;
    DeviceInfo_D3D7* CurrentDevice() const;
    ModeInfo_D3D7* CurrentMode() const;
    void SetStageState(std::uint32_t stage, Platform::D3D7::TextureStageState state, std::uint32_t value,
                       const char* context);
    void SetDeviceState(Platform::D3D7::RenderState state, std::uint32_t value, const char* context);
    // The device surface of a texture made by CreateTexture.
    Platform::D3D7::Surface* TextureSurface(Texture2D* texture);

    Platform::D3D7::DirectDraw* directDraw = nullptr;
    Platform::D3D7::Direct3D* direct3D = nullptr;
    Platform::D3D7::Device* device = nullptr;
    Platform::D3D7::Surface* depthBuffer = nullptr;
    Platform::D3D7::Surface* primary = nullptr;
    Platform::D3D7::Surface* backBuffer = nullptr;
    Platform::D3D7::SurfaceDesc backBufferDesc;
    bool frameCaptured = false;
    bool keepLastFrame = false;
    std::vector<DeviceTexture*> registeredTextures;  // not owned
    // Textures made on the loading thread register while the main thread
    // deletes others or resets the device.
    std::mutex registeredLock;
    // Blocks may go on a loading thread while the main thread draws or resets.
    std::mutex deviceCopyLock;
    std::unordered_set<DeviceCopy*> deviceCopies;  // not owned
};

}  // namespace Brassmoth
