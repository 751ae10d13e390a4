/*
 * Builds and rebuilds Direct3D 7 texture surfaces. CreateSurface picks a 32- or 16-bit device
 * format, creates the surface with its mip chain and, level by level, box-filters the images and
 * packs them through a staging surface onto each level. The surface pointer is the shared state:
 * ReleaseSurface drops it on a device reset, and GetSurface or Restore rebuild it from images the
 * texture manager kept or loads again.
 */
#include "engine/render/Texture2D_D3D7.h"

#include "engine/MessageManager.h"
#include "engine/Vector4.h"
#include "engine/render/Image.h"
#include "engine/render/TextureManager.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <memory>

namespace Brassmoth {

namespace D3D7 = Platform::D3D7;

namespace {

constexpr const char* CreateContext = "Texture2D_D3D7::CreateSurface";

// Counts the zero bits below the lowest set bit; a mask of 0 gives 32, which the packer never uses
// because it sets such shifts to 0.
std::uint32_t TrailingZeros(std::uint32_t mask) {
    std::uint32_t shift = 0;
    while (shift < 32 && (mask & (1u << shift)) == 0) {
        ++shift;
    }
    return shift;
}

// A format's four masks (red, green, blue, alpha) worked out once, so that
// packing a level's pixels costs shifts and masks alone.
class PixelPacker {
public:
    explicit PixelPacker(const D3D7::PixelFormat& format) {
        const std::uint32_t masks[4] = {format.redMask, format.greenMask, format.blueMask, format.alphaMask};
        for (int i = 0; i < 4; ++i) {
            channels[i].mask = masks[i];
            channels[i].shift = masks[i] != 0 ? TrailingZeros(masks[i]) : 0;
            // loss is how many low bits an 8-bit value drops to fit the mask: a 5-bit mask 0xF800
            // gives shift 11 and loss 3, a 0 mask gives loss 8, and a mask wider than 8 bits gives
            // a negative loss that shifts left instead.
            channels[i].loss = 8 - static_cast<int>(std::bitset<32>(masks[i]).count());
        }
    }

    std::uint32_t Pack(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) const {
        return Part(channels[0], red) + Part(channels[1], green) + Part(channels[2], blue) +
               Part(channels[3], alpha);
    }

private:
    struct Channel {
        std::uint32_t mask = 0;
        std::uint32_t shift = 0;
        int loss = 0;
    };

    static std::uint32_t Part(const Channel& channel, std::uint8_t byte) {
        std::uint64_t part = byte;
        // For that 0xF800 mask: 200 >> 3 is 25, and 25 << 11 is 51200; the final mask clears
        // anything outside the channel, so a channel with mask 0 adds nothing.
        part = channel.loss >= 0 ? part >> channel.loss : part << -channel.loss;
        return static_cast<std::uint32_t>((part << channel.shift) & channel.mask);
    }

    Channel channels[4];
};

// One level per halving of the larger side down to 1: 256 x 64 gives 256, 128, 64, 32, 16, 8, 4, 2
// and 1, which is 9 levels.
std::uint32_t LevelCount(std::uint32_t width, std::uint32_t height) {
    std::uint32_t larger = width > height ? width : height;
    std::uint32_t count = 1;
    while (larger > 1) {
        larger >>= 1;
        ++count;
    }
    return count;
}

}  // namespace

Texture2D_D3D7::Texture2D_D3D7(MessageManager* log, Config* configuration, TextureManager* manager,
                               RenderSystem_D3D7* renderSystem, const std::string& name, Image* diffuse,
                               Image* opacity, bool mipMappingRequested)
    : Texture2D(log, configuration, manager, name, mipMappingRequested), renderSystem(renderSystem) {
    // The texture is registered only after its first build has been tried, whether or not it made
    // a surface.
    CreateSurface(diffuse, opacity);
    renderSystem->RegisterTexture(this);
}

Texture2D_D3D7::~Texture2D_D3D7() {
    ReleaseSurface();
    renderSystem->UnregisterTexture(this);
}

D3D7::Surface* Texture2D_D3D7::GetSurface() {
    if (surface == nullptr) {
        Restore();
    }
    return surface;
}

void Texture2D_D3D7::Restore() {
    if (surface != nullptr) {
        return;
    }
    Image* diffuse = nullptr;
    Image* opacity = nullptr;
    // True means the manager loaded fresh images that this call now owns and frees after building;
    // false means they are the manager's kept copies and are left alone.
    bool loadedNow = manager->GetTextureImages(this, diffuse, opacity);
    std::unique_ptr<Image> ownedDiffuse(loadedNow ? diffuse : nullptr);
    std::unique_ptr<Image> ownedOpacity(loadedNow ? opacity : nullptr);
    CreateSurface(diffuse, opacity);
}

void Texture2D_D3D7::ReleaseSurface() {
    if (surface != nullptr) {
        surface->Release();
        surface = nullptr;
    }
}

std::uint32_t Texture2D_D3D7::PackPixel(const D3D7::PixelFormat& format, std::uint8_t red, std::uint8_t green,
                                        std::uint8_t blue, std::uint8_t alpha) {
    return PixelPacker(format).Pack(red, green, blue, alpha);
}

bool Texture2D_D3D7::FindTextureFormat(std::uint32_t bits, bool alpha, D3D7::PixelFormat& format) {
    D3D7::Device* device = *renderSystem->GetDevicePointer();
    if (device == nullptr) {
        return false;
    }
    bool found = false;
    // Candidates with luminance, bump or FourCC flags, the 0xF000 alpha mask, an alpha flag that
    // differs from the request or another bit count are passed over by returning true; a match is
    // copied into format and returns false.
    device->EnumTextureFormats([&](const D3D7::PixelFormat& candidate) {
        const std::uint32_t refused = D3D7::PixelLuminance | D3D7::PixelBumpLuminance | D3D7::PixelBumpDuDv;
        if ((candidate.flags & refused) != 0 || candidate.alphaMask == 0xF000 ||
            ((candidate.flags & D3D7::PixelAlpha) != 0) != alpha || (candidate.flags & D3D7::PixelFourCC) != 0 ||
            candidate.rgbBitCount != bits) {
            return true;
        }
        format = candidate;
        found = true;
        return false;
    });
    return found;
}

void Texture2D_D3D7::CreateSurface(Image* diffuse, Image* opacity) {
    // With a surface already present, or no usable diffuse image, nothing changes; an empty
    // opacity image is treated as none.
    if (surface != nullptr || diffuse == nullptr || diffuse->IsEmpty()) {
        return;
    }
    if (opacity != nullptr && opacity->IsEmpty()) {
        opacity = nullptr;
    }
    sizeInBytes = 0;
    width = diffuse->GetWidth();
    height = diffuse->GetHeight();
    // Opacity forces 32 bits; an 8-bit diffuse is widened to 24 because FillLevel copies its grey
    // into red, green and blue. Alpha is then wanted exactly at 32 bits, which includes a 32-bit
    // diffuse without opacity.
    const std::uint32_t depth = opacity != nullptr ? 32 : diffuse->GetBitsPerPixel() == 8 ? 24 : diffuse->GetBitsPerPixel();
    const std::uint32_t bytesPerPixel = depth / 8;
    const std::uint32_t levels = mipMapping ? LevelCount(width, height) : 1;

    D3D7::SurfaceDesc desc;
    desc.flags = D3D7::DescCaps | D3D7::DescHeight | D3D7::DescWidth | D3D7::DescPixelFormat | D3D7::DescTextureStage;
    desc.caps.caps = D3D7::CapsTexture;
    desc.width = width;
    desc.height = height;
    desc.textureStage = 0;
    if (mipMapping) {
        desc.flags |= D3D7::DescMipMapCount;
        desc.caps.caps |= D3D7::CapsMipMap | D3D7::CapsComplex;
        desc.mipMapCount = levels;
    }
    const D3D7::Guid* device = renderSystem->GetCurrentDeviceGuid();
    // On either hardware device GUID the surface gets the texture-manage flag; on any other
    // device, or when none is current, it is placed in system memory.
    if (device != nullptr && (*device == D3D7::HalDeviceGuid || *device == D3D7::TnLHalDeviceGuid)) {
        desc.caps.caps2 = D3D7::Caps2TextureManage;
    } else {
        desc.caps.caps |= D3D7::CapsSystemMemory;
    }
    const bool alpha = depth == 32;
    // 32-bit formats are tried before 16-bit ones; these are the only two widths FillLevel writes.
    if (!FindTextureFormat(32, alpha, desc.pixelFormat) && !FindTextureFormat(16, alpha, desc.pixelFormat)) {
        log->Fatal("Direct3D Subsystem (Texture2D_D3D7::CreateSurface): Failed to find texture format");
    }

    D3D7::DirectDraw* directDraw = renderSystem->GetDirectDraw();
    D3D7::Surface* made = nullptr;
    D3D7::Result result = directDraw != nullptr ? directDraw->CreateSurface(desc, &made) : D3D7::ErrorNotInitialized;
    renderSystem->CheckResult(CreateContext, result);
    // On failure surface stays null, so the next GetSurface attempts the whole build again.
    if (D3D7::Failed(result) || made == nullptr) {
        return;
    }
    surface = made;

    // The pictures of the level being filled; level 0 is the images themselves.
    std::unique_ptr<Image> reducedDiffuse;
    std::unique_ptr<Image> reducedOpacity;
    const Image* levelDiffuse = diffuse;
    const Image* levelOpacity = opacity;
    std::uint32_t levelWidth = width;
    std::uint32_t levelHeight = height;
    D3D7::Surface* level = surface;
    for (std::uint32_t i = 0; i < levels; ++i) {
        // Each smaller level is filtered from the previous level's pictures, not from level 0, at
        // sizes already halved at the end of the previous pass; moving the new image in frees the
        // one it was made from.
        if (i > 0) {
            auto nextDiffuse = std::make_unique<Image>();
            Downsample(*levelDiffuse, *nextDiffuse, levelWidth, levelHeight, false);
            // With "r_show_mip_maps" set, level 1 becomes solid red with fully opaque opacity.
            if (i == 1 && ShowMipMaps()) {
                nextDiffuse->Fill(Vector4(1.0f, 0.0f, 0.0f, 1.0f));
            }
            reducedDiffuse = std::move(nextDiffuse);
            levelDiffuse = reducedDiffuse.get();
            if (levelOpacity != nullptr) {
                auto nextOpacity = std::make_unique<Image>();
                // An 8-bit opacity stays single-channel; a deeper one keeps its depth, and
                // FillLevel later reads its byte 3 (32-bit) or byte 0.
                Downsample(*levelOpacity, *nextOpacity, levelWidth, levelHeight, levelOpacity->GetBitsPerPixel() == 8);
                if (i == 1 && ShowMipMaps()) {
                    nextOpacity->Fill(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
                }
                reducedOpacity = std::move(nextOpacity);
                levelOpacity = reducedOpacity.get();
            }
        }
        FillLevel(level, desc.pixelFormat, *levelDiffuse, levelOpacity);
        if (i + 1 < levels) {
            D3D7::SurfaceCaps next;
            next.caps = D3D7::CapsTexture | D3D7::CapsMipMap;
            D3D7::Surface* attached = nullptr;
            // The reference GetAttachedSurface adds is dropped at once; the attached level belongs
            // to the chain held by surface, the only pointer ReleaseSurface releases.
            if (D3D7::Succeeded(level->GetAttachedSurface(next, &attached)) && attached != nullptr) {
                attached->Release();
                level = attached;
            }
        }
        // Sizes count the chosen depth and halve but never drop below 1: a 4 x 1 texture at 32
        // bits has levels 4 x 1, 2 x 1 and 1 x 1, adding 16, 8 and 4 bytes.
        sizeInBytes += levelWidth * levelHeight * bytesPerPixel;
        levelWidth = levelWidth / 2 ? levelWidth / 2 : 1;
        levelHeight = levelHeight / 2 ? levelHeight / 2 : 1;
    }
}

void Texture2D_D3D7::FillLevel(D3D7::Surface* level, const D3D7::PixelFormat& format, const Image& diffuse,
                               const Image* opacity) {
    D3D7::SurfaceDesc levelDesc;
    level->GetSurfaceDesc(&levelDesc);

    // Pixels are packed into a system-memory surface of the texture's format and blitted onto
    // level, rather than written into level directly.
    D3D7::SurfaceDesc stagingDesc;
    stagingDesc.flags = D3D7::DescCaps | D3D7::DescHeight | D3D7::DescWidth | D3D7::DescPixelFormat;
    stagingDesc.caps.caps = D3D7::CapsTexture | D3D7::CapsSystemMemory;
    stagingDesc.width = levelDesc.width;
    stagingDesc.height = levelDesc.height;
    stagingDesc.pixelFormat = format;
    D3D7::DirectDraw* directDraw = renderSystem->GetDirectDraw();
    D3D7::Surface* staging = nullptr;
    D3D7::Result result = directDraw->CreateSurface(stagingDesc, &staging);
    renderSystem->CheckResult(CreateContext, result);
    if (D3D7::Failed(result) || staging == nullptr) {
        return;
    }

    D3D7::SurfaceDesc locked;
    do {
        result = staging->Lock(nullptr, &locked, 0);
    } while (result == D3D7::ErrorWasStillDrawing);
    if (D3D7::Succeeded(result) && locked.surface != nullptr) {
        const std::uint32_t diffuseBytes = diffuse.GetBytesPerPixel();
        const std::uint32_t opacityBytes = opacity != nullptr ? opacity->GetBytesPerPixel() : 0;
        const std::uint32_t alphaByte = opacityBytes == 4 ? 3 : 0;
        // FindTextureFormat returns only 32- or 16-bit formats, so a pixel is stored as 4 bytes or
        // as the low 2 bytes of the packed value.
        const bool wide = format.rgbBitCount == 32;
        const PixelPacker packer(format);
        // The surface and the pictures agree in size; guard against one that does not.
        const std::uint32_t rows = std::min(locked.height, std::min(diffuse.GetHeight(), opacity ? opacity->GetHeight() : diffuse.GetHeight()));
        const std::uint32_t columns = std::min(locked.width, std::min(diffuse.GetWidth(), opacity ? opacity->GetWidth() : diffuse.GetWidth()));
        for (std::uint32_t y = 0; y < rows; ++y) {
            // Surface rows advance by the lock's pitch, which may exceed the packed row width; the
            // images are read as tightly packed rows.
            std::uint8_t* row = static_cast<std::uint8_t*>(locked.surface) + std::size_t(y) * locked.pitch;
            const std::uint8_t* d = diffuse.GetData() + std::size_t(y) * diffuse.GetWidth() * diffuseBytes;
            const std::uint8_t* o =
                opacity != nullptr ? opacity->GetData() + std::size_t(y) * opacity->GetWidth() * opacityBytes : nullptr;
            for (std::uint32_t x = 0; x < columns; ++x, d += diffuseBytes) {
                std::uint8_t red = d[0];
                // A 1-byte diffuse is grey copied into all three colours; only a 4-byte diffuse
                // brings its own alpha, others are opaque (255), and an opacity image replaces
                // alpha either way.
                std::uint8_t green = diffuseBytes == 1 ? d[0] : d[1];
                std::uint8_t blue = diffuseBytes == 1 ? d[0] : d[2];
                std::uint8_t alpha = diffuseBytes == 4 ? d[3] : 255;
                if (o != nullptr) {
                    alpha = o[alphaByte];
                    o += opacityBytes;
                }
                const std::uint32_t pixel = packer.Pack(red, green, blue, alpha);
                if (wide) {
                    std::memcpy(row + std::size_t(x) * 4, &pixel, 4);
                } else {
                    const std::uint16_t narrow = static_cast<std::uint16_t>(pixel);
                    std::memcpy(row + std::size_t(x) * 2, &narrow, 2);
                }
            }
        }
        renderSystem->CheckResult(CreateContext, staging->Unlock(nullptr));
        renderSystem->CheckResult(CreateContext, level->Blt(nullptr, staging, nullptr, D3D7::BltWait));
    } else {
        renderSystem->CheckResult(CreateContext, result);
    }
    staging->Release();
}

// ---- The render system's side -------------------------------------------------

Texture2D* RenderSystem_D3D7::CreateTexture(TextureManager* manager, const std::string& name, Image* diffuse,
                                            Image* opacity, bool mipMapping) {
    // The returned texture has already tried to build its surface and registered itself with this
    // render system.
    return new Texture2D_D3D7(log, configuration, manager, this, name, diffuse, opacity, mipMapping);
}

D3D7::Surface* RenderSystem_D3D7::TextureSurface(Texture2D* texture) {
    // The cast holds only for textures made by CreateTexture above; fetching the surface rebuilds
    // it if a reset dropped it.
    return static_cast<Texture2D_D3D7*>(texture)->GetSurface();
}

}  // namespace Brassmoth
