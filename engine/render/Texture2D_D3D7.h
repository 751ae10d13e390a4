#pragma once

#include "engine/render/RenderSystem_D3D7.h"
#include "engine/render/Texture2D.h"
#include "platform/D3D7.h"

namespace Brassmoth {

// The Direct3D 7 texture, made by RenderSystem_D3D7::CreateTexture: a texture
// surface (with its mip levels) packed from the images, registered with the
// render system so that a device reset drops the surface and the next use
// rebuilds it from the images the texture manager kept or loads again.
//
// Threads: construction (format choice, packing every level into the
// surface's memory) may run on a loading thread; the layer makes no GL call
// for a texture surface until it is first bound for drawing, which happens
// on the main thread. GetSurface, Restore and the reset calls are main
// thread only.
class Texture2D_D3D7 : public Texture2D, public DeviceTexture {
public:
    // opacity may be null. The images are read, not kept.
    Texture2D_D3D7(MessageManager* log, Config* configuration, TextureManager* manager,
                   RenderSystem_D3D7* renderSystem, const std::string& name, Image* diffuse, Image* opacity,
                   bool mipMappingRequested);
    ~Texture2D_D3D7() override;

    // The surface to bind; rebuilt first (Restore) when a reset dropped it.
    Platform::D3D7::Surface* GetSurface();
    bool HasSurface() const { return surface != nullptr; }
    // Makes the surface again from the manager's images, when it has none.
    void Restore();

    // DeviceTexture
    void ReleaseSurface() override;
    void RestoreSurface() override { Restore(); }
    std::string GetDeviceTextureName() const override { return GetName(); }

    // Packs one pixel into a format described by its masks: each 8-bit
    // channel loses its low bits to the mask's width and moves to the mask's
    // place; a channel whose mask is 0 is left out.
    static std::uint32_t PackPixel(const Platform::D3D7::PixelFormat& format, std::uint8_t red, std::uint8_t green,
                                   std::uint8_t blue, std::uint8_t alpha);

private:
    // Nothing happens when a surface exists.
    void CreateSurface(Image* diffuse, Image* opacity);
    // The first texture format of wanted bits (32 or 16) the device offers,
    // with alpha exactly when wanted; false when none.
    bool FindTextureFormat(std::uint32_t bits, bool alpha, Platform::D3D7::PixelFormat& format);
    // Writes one level through a staging surface onto level.
    void FillLevel(Platform::D3D7::Surface* level, const Platform::D3D7::PixelFormat& format, const Image& diffuse,
                   const Image* opacity);

    RenderSystem_D3D7* renderSystem;
    Platform::D3D7::Surface* surface = nullptr;
};

}  // namespace Brassmoth
