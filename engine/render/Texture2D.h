#pragma once

// A texture: one diffuse image with, optionally, an opacity image whose
// values became the alpha channel, as the device holds it. The base keeps
// what does not depend on the device: the cache key it is known by, the
// reference count the texture manager keeps, the size it was made at and the
// mip-level reduction. RenderSystem::CreateTexture makes the device's kind
// (Texture2D_D3D7); only the TextureManager asks for textures.
//
// Threads: a texture may be made on the loading thread; its reference count
// is changed only under the texture manager's lock.

#include <cstdint>
#include <string>

namespace Brassmoth {

class Config;
class Image;
class MessageManager;
class TextureManager;

class Texture2D {
public:
    // mipMappingRequested takes effect only while "r_use_mip_mapping" is set.
    Texture2D(MessageManager* log, Config* configuration, TextureManager* manager, const std::string& name,
              bool mipMappingRequested);
    virtual ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // The key the manager caches the texture under.
    const std::string& GetName() const { return name; }
    TextureManager* GetManager() const { return manager; }

    std::uint32_t GetReferenceCount() const { return referenceCount; }
    void AddReference() { ++referenceCount; }
    // One reference less; returns the count left (never below 0).
    std::uint32_t RemoveReference() { return referenceCount > 0 ? --referenceCount : 0; }

    // Width x height x bytes per pixel summed over the levels made, counted
    // again by every restore after a device reset.
    std::uint32_t GetSizeInBytes() const { return sizeInBytes; }
    std::uint32_t GetWidth() const { return width; }
    std::uint32_t GetHeight() const { return height; }
    // Requested and allowed by "r_use_mip_mapping" at construction.
    bool IsMipMapping() const { return mipMapping; }

    // 2 x 2 box filter of source into destination, made width x height with
    // 8 bits (singleChannel) or the source's depth. singleChannel averages
    // the alpha byte of 32-bit pixels, else the first byte. A source side of
    // 1 repeats its only row or column.
    void Downsample(const Image& source, Image& destination, std::uint32_t destinationWidth,
                    std::uint32_t destinationHeight, bool singleChannel) const;

protected:
    // "r_show_mip_maps": level 1 of every texture made is filled with red.
    bool ShowMipMaps() const;

    MessageManager* log;
    Config* configuration;
    TextureManager* manager;
    std::string name;
    std::uint32_t referenceCount = 1;
    std::uint32_t sizeInBytes = 0;
    bool mipMapping;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace Brassmoth
