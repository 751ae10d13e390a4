#pragma once

// The engine's abstract renderer.
//
// Contract:
// - One implementation exists (RenderSystem_D3D7); the Engine makes it after
//   the window and owns it. Every drawing part of the engine talks to this
//   interface only.
// - The render-state cache: callers change device state only through the
//   inline setters below. A setter stores the value and pushes it to the
//   device (the matching Update... operation) only when it differs from the
//   cached value, or while force is set (SetDefaultStates). Matrices, colours
//   and texture matrices compare within 0.0001 per element; integers, flags
//   and pointers exactly.
// - Matrices: the projection and view are in the device's row-vector layout
//   (translation in elements 12 to 14); the world matrix is an engine matrix
//   (column vectors, translation in elements 3, 7 and 11).
// - Device status: ready (drawing allowed), reset needed (the framework must
//   call ResetDevice(3) between two frames), surfaces lost (textures must be
//   rebuilt at that reset). Refresh runs every frame and tests the device.
// - Errors: the base reports nothing; the implementation logs every failed
//   device call and goes on; set-up failures are fatal through the log.
// - Threads: main thread only, except the factories, which the loading
//   thread may call while the main thread draws (no lock is taken).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Matrix4.h"
#include "engine/Vector4.h"

namespace Brassmoth {

class Camera;
class Config;
class Image;
class IndexBuffer;
class Light;
class MessageManager;
class Texture2D;
class TextureManager;
class VertexBuffer;
class Window;

// The device list: adapters, each with its devices, each with its display
// modes. The implementation fills it with its own derived records.
class ModeInfo {
public:
    virtual ~ModeInfo() = default;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bits = 0;  // 16 or 32
};

class DeviceInfo {
public:
    virtual ~DeviceInfo();
    std::vector<ModeInfo*> modes;  // owned
    ModeInfo* currentMode = nullptr;
    bool fullscreen = false;  // the chosen presentation of this device
};

class AdapterInfo {
public:
    virtual ~AdapterInfo();
    std::vector<DeviceInfo*> devices;  // owned
    DeviceInfo* currentDevice = nullptr;
};

// Blend factors in the engine's own numbering (materials use them).
enum BlendFactor : std::uint32_t {
    BlendFactorZero = 0,
    BlendFactorOne = 1,
    BlendFactorDestColor = 2,
    BlendFactorInvDestColor = 3,
    BlendFactorSourceAlpha = 4,
    BlendFactorInvSourceAlpha = 5,
    BlendFactorDestAlpha = 6,
    BlendFactorInvDestAlpha = 7,
    BlendFactorSourceAlphaSat = 8,
    BlendFactorSourceColor = 9,
    BlendFactorInvSourceColor = 10,
};

enum TextureFilter : std::uint32_t { TextureFilterPoint = 0, TextureFilterLinear = 1, TextureFilterMipMap = 2 };
enum TextureAddressMode : std::uint32_t { TextureAddressClamp = 0, TextureAddressWrap = 1 };
enum CullMode : std::uint32_t { CullModeNone = 0, CullModeClockwise = 1, CullModeCounterClockwise = 2 };

class RenderSystem {
public:
    RenderSystem(MessageManager* log, Config* configuration, Window* window, bool stencilRequested,
                 bool windowSizeUnchecked);
    virtual ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Clamps "r_texture_anisotropy" to 1..max anisotropy, writes it back and
    // pushes it to every stage whose value differs.
    virtual void Refresh();
    virtual void BeginScene() {}
    virtual void EndScene() {}
    virtual void SwapBuffers() {}
    // Sets reset needed when "v_mode"/"v_fullscreen" differ from what is in use.
    virtual void CheckVideoMode();
    // Bit 0: reset needed := false, device ready := true. Bit 1: surfaces lost := false.
    virtual void ResetDevice(std::uint32_t flags);
    virtual void DrawIndexedPrimitive(bool /*strip*/, IndexBuffer* /*indices*/, VertexBuffer* /*vertices*/,
                                      std::uint32_t /*primitiveCount*/) {}

    // Factories; the caller owns the result.
    virtual Camera* CreateCamera(std::uint32_t orthographic) = 0;
    virtual VertexBuffer* CreateVertexBuffer(bool creatorFlag, std::uint32_t format, std::uint32_t vertexCount) = 0;
    virtual VertexBuffer* CreateVertexBuffer(bool creatorFlag, std::uint32_t format, const VertexBuffer& source) = 0;
    virtual VertexBuffer* CreateVertexBuffer(const VertexBuffer& source) = 0;
    virtual IndexBuffer* CreateIndexBuffer(bool creatorFlag, std::uint32_t indexCount) = 0;
    virtual IndexBuffer* CreateIndexBuffer(bool creatorFlag, const IndexBuffer& source) = 0;
    virtual IndexBuffer* CreateIndexBuffer(const IndexBuffer& source) = 0;
    virtual Texture2D* CreateTexture(TextureManager* manager, const std::string& name, Image* diffuse,
                                     Image* opacity, bool mipMapping) = 0;
    virtual Light* CreateLight(std::uint32_t lightIndex) = 0;
    // Copies the back buffer into `target`, bottom row first. Throws Error.
    // After a present, the presented picture is readable only when the frame
    // was marked captured before it, or while the last frame is kept.
    virtual void CaptureScreen(Image& target) = 0;
    // The current frame's picture will be read after its present (a
    // screenshot, a movie frame): it is presented so that it stays readable.
    // Holds for the next SwapBuffers only.
    virtual void MarkFrameCaptured() {}
    // While set (a loading screen, from its Show to its Hide), every frame is
    // presented so that it stays readable, and SwapBuffers with nothing drawn
    // since shows the last frame again.
    virtual void SetKeepLastFrame(bool /*keep*/) {}

    // The render target (the back buffer) in pixels, what the GUI's virtual
    // screen is scaled to; 0 while there is no device.
    virtual std::uint32_t GetRenderTargetWidth() const = 0;
    virtual std::uint32_t GetRenderTargetHeight() const = 0;

    // Sizes the per-stage caches, sets device ready, runs SetDefaultStates.
    virtual void InitTextureStageStates();
    // Pushes every cached state's default to the device (force set).
    virtual void SetDefaultStates();
    virtual void SetMaterial(const Vector4& ambient, const Vector4& diffuse, const Vector4& specular,
                             const Vector4& emissive, float power) = 0;

    // Each pushes the cached value of its state to the device.
    virtual void UpdateProjectionMatrix() = 0;
    virtual void UpdateViewMatrix() = 0;
    virtual void UpdateWorldMatrix() = 0;
    virtual void UpdateAmbientColor() = 0;
    virtual void UpdateAlphaBlend() = 0;
    virtual void UpdateBlend() = 0;
    virtual void UpdateTexture(std::uint32_t stage) = 0;
    virtual void UpdateMaxTextureAnisotropy(std::uint32_t stage) = 0;
    virtual void UpdateTextureFilter(std::uint32_t stage) = 0;
    virtual void UpdateTextureAdressU(std::uint32_t stage) = 0;
    virtual void UpdateTextureAdressV(std::uint32_t stage) = 0;
    virtual void UpdateTextureMatrix(std::uint32_t stage) = 0;
    virtual void UpdateCullMode() = 0;
    virtual void UpdateLighting() = 0;
    virtual void UpdateNormalizeNormals() = 0;
    virtual void UpdateZ() = 0;
    virtual void UpdateZWrite() = 0;
    virtual void UpdateStencil() = 0;

    // ---- Cache setters ----
    void SetProjectionMatrix(const Matrix4& m) {
        if (force || MatrixDiffers(projectionMatrix, m)) {
            projectionMatrix = m;
            UpdateProjectionMatrix();
        }
    }
    void SetViewMatrix(const Matrix4& m) {
        if (force || MatrixDiffers(viewMatrix, m)) {
            viewMatrix = m;
            UpdateViewMatrix();
        }
    }
    void SetWorldMatrix(const Matrix4& m) {
        if (force || MatrixDiffers(worldMatrix, m)) {
            worldMatrix = m;
            UpdateWorldMatrix();
        }
    }
    void SetAmbientColor(const Vector4& c) {
        if (force || ColorDiffers(ambientColor, c)) {
            ambientColor = c;
            UpdateAmbientColor();
        }
    }
    void SetAlphaBlend(bool b) {
        if (force || alphaBlend != b) {
            alphaBlend = b;
            UpdateAlphaBlend();
        }
    }
    void SetBlend(std::uint32_t source, std::uint32_t destination) {
        if (force || blendSource != source || blendDestination != destination) {
            blendSource = source;
            blendDestination = destination;
            UpdateBlend();
        }
    }
    void SetTexture(std::uint32_t stage, Texture2D* texture) {
        if (force || stageTexture[stage] != texture) {
            stageTexture[stage] = texture;
            UpdateTexture(stage);
        }
    }
    void SetMaxTextureAnisotropy(std::uint32_t stage, std::uint32_t n) {
        if (force || stageAnisotropy[stage] != n) {
            stageAnisotropy[stage] = n;
            UpdateMaxTextureAnisotropy(stage);
        }
    }
    void SetTextureFilter(std::uint32_t stage, std::uint32_t filter) {
        if (force || stageFilter[stage] != filter) {
            stageFilter[stage] = filter;
            UpdateTextureFilter(stage);
        }
    }
    void SetTextureAdressU(std::uint32_t stage, std::uint32_t address) {
        if (force || stageAddressU[stage] != address) {
            stageAddressU[stage] = address;
            UpdateTextureAdressU(stage);
        }
    }
    void SetTextureAdressV(std::uint32_t stage, std::uint32_t address) {
        if (force || stageAddressV[stage] != address) {
            stageAddressV[stage] = address;
            UpdateTextureAdressV(stage);
        }
    }
    void SetTextureMatrix(std::uint32_t stage, float scaleU, float scaleV, float offsetU, float offsetV) {
        TextureMatrix& t = stageTextureMatrix[stage];
        if (force || FloatDiffers(t.scaleU, scaleU) || FloatDiffers(t.scaleV, scaleV) ||
            FloatDiffers(t.offsetU, offsetU) || FloatDiffers(t.offsetV, offsetV)) {
            t = TextureMatrix{scaleU, scaleV, offsetU, offsetV};
            UpdateTextureMatrix(stage);
        }
    }
    void SetCullMode(std::uint32_t c) {
        if (force || cullMode != c) {
            cullMode = c;
            UpdateCullMode();
        }
    }
    void SetLighting(bool b) {
        if (force || lighting != b) {
            lighting = b;
            UpdateLighting();
        }
    }
    void SetNormalizeNormals(bool b) {
        if (force || normalizeNormals != b) {
            normalizeNormals = b;
            UpdateNormalizeNormals();
        }
    }
    void SetZ(bool b) {
        if (force || z != b) {
            z = b;
            UpdateZ();
        }
    }
    void SetZWrite(bool b) {
        if (force || zWrite != b) {
            zWrite = b;
            UpdateZWrite();
        }
    }
    void SetStencil(bool b) {
        if (force || stencil != b) {
            stencil = b;
            UpdateStencil();
        }
    }

    // ---- Read accessors ----
    const Matrix4& GetProjectionMatrix() const { return projectionMatrix; }
    const Matrix4& GetViewMatrix() const { return viewMatrix; }
    const Matrix4& GetWorldMatrix() const { return worldMatrix; }
    const Vector4& GetAmbientColor() const { return ambientColor; }
    bool GetAlphaBlend() const { return alphaBlend; }
    std::uint32_t GetBlendSource() const { return blendSource; }
    std::uint32_t GetBlendDestination() const { return blendDestination; }
    Texture2D* GetTexture(std::uint32_t stage) const { return stageTexture[stage]; }
    std::uint32_t GetMaxTextureAnisotropy(std::uint32_t stage) const { return stageAnisotropy[stage]; }
    std::uint32_t GetTextureFilter(std::uint32_t stage) const { return stageFilter[stage]; }
    std::uint32_t GetTextureAdressU(std::uint32_t stage) const { return stageAddressU[stage]; }
    std::uint32_t GetTextureAdressV(std::uint32_t stage) const { return stageAddressV[stage]; }
    // scale u, scale v, offset u, offset v
    void GetTextureMatrix(std::uint32_t stage, float out[4]) const;
    std::uint32_t GetCullMode() const { return cullMode; }
    bool GetLighting() const { return lighting; }
    bool GetNormalizeNormals() const { return normalizeNormals; }
    bool GetZ() const { return z; }
    bool GetZWrite() const { return zWrite; }
    bool GetStencil() const { return stencil; }

    std::uint32_t GetMaxTextureWidth() const { return maxTextureWidth; }
    std::uint32_t GetMaxTextureHeight() const { return maxTextureHeight; }
    std::uint32_t GetTextureStages() const { return textureStages; }
    std::uint32_t GetMaxAnisotropy() const { return maxAnisotropy; }
    bool HasStencil() const { return hasStencil; }

    bool IsDeviceReady() const { return deviceReady; }
    bool IsResetNeeded() const { return resetNeeded; }
    bool AreSurfacesLost() const { return surfacesLost; }
    bool IsForced() const { return force; }

    // Read and cleared by the light manager.
    bool AreLightsDirty() const { return lightsDirty; }
    void SetLightsDirty(bool dirty) { lightsDirty = dirty; }

    std::uint32_t GetClearFlags() const { return clearFlags; }
    void SetClearFlags(std::uint32_t flags) { clearFlags = flags; }
    const Vector4& GetClearColor() const { return clearColor; }
    void SetClearColor(const Vector4& color) { clearColor = color; }

    AdapterInfo* GetCurrentAdapter() const { return currentAdapter; }
    const std::vector<AdapterInfo*>& GetAdapters() const { return adapters; }

    // Device matrices hold the same 16 floats as an engine matrix.
    static void ToDeviceMatrix(const Matrix4& source, float out[16]);

protected:
    struct TextureMatrix {
        float scaleU = 1, scaleV = 1, offsetU = 0, offsetV = 0;
    };

    static bool FloatDiffers(float a, float b) {
        float d = a - b;
        return d > 0.0001f || d < -0.0001f;
    }
    static bool MatrixDiffers(const Matrix4& a, const Matrix4& b) {
        for (int i = 0; i < 16; ++i)
            if (FloatDiffers(a.m[i], b.m[i])) return true;
        return false;
    }
    static bool ColorDiffers(const Vector4& a, const Vector4& b) {
        return FloatDiffers(a.x, b.x) || FloatDiffers(a.y, b.y) || FloatDiffers(a.z, b.z) || FloatDiffers(a.w, b.w);
    }

    // The configured mode: "desktop" stands for the current adapter's desktop
    // (the implementation answers DesktopMode), anything else is parsed.
    virtual void DesktopMode(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) const;
    void ConfiguredMode(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) const;

    MessageManager* log;
    Config* configuration;
    Window* window;
    // The video settings, bound to the configuration's own storage.
    std::string* videoMode;
    std::uint8_t* videoFullscreen;
    std::uint8_t* videoVSync;
    std::int32_t* textureAnisotropy;

    std::vector<AdapterInfo*> adapters;  // owned
    AdapterInfo* currentAdapter = nullptr;
    bool stencilRequested;
    bool hasStencil = false;
    bool windowSizeUnchecked;
    std::uint32_t clearFlags = 3;
    Vector4 clearColor{0, 0, 0, 1};
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
    std::uint32_t textureStages = 0;
    std::uint32_t maxAnisotropy = 0;
    bool deviceReady = false;
    bool resetNeeded = false;
    bool surfacesLost = false;
    bool force = false;

    Matrix4 projectionMatrix;
    Matrix4 viewMatrix;
    Matrix4 worldMatrix;
    Vector4 ambientColor{0, 0, 0, 1};
    bool alphaBlend = false;
    std::uint32_t blendSource = 0;
    std::uint32_t blendDestination = 0;
    std::vector<Texture2D*> stageTexture;
    std::vector<std::uint32_t> stageAnisotropy;
    std::vector<std::uint32_t> stageFilter;
    std::vector<std::uint32_t> stageAddressU;
    std::vector<std::uint32_t> stageAddressV;
    std::vector<TextureMatrix> stageTextureMatrix;
    std::uint32_t cullMode = 0;
    bool lighting = false;
    bool normalizeNormals = false;
    bool z = false;
    bool zWrite = true;
    bool stencil = false;
    bool lightsDirty = false;
};

}  // namespace Brassmoth
