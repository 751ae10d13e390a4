#pragma once

// The reference-counted cache through which every texture is made. Textures
// are known by a key made of their image names and the mip request; asking
// again for the same key shares the texture and raises its count. The
// manager loads the images (a diffuse image that cannot be loaded becomes the
// checkerboard), brings them to power-of-two sizes within the device's
// limits, gives the opacity image the diffuse image's size and asks the
// render system to make the texture. It owns every texture, record and kept
// image; textures are deleted when their count reaches 0 or with the manager.
// The shader manager owns the one texture manager.
//
// Threads: the loading thread may acquire textures while the main thread
// draws and releases; the cache is guarded by the manager's lock (images are
// loaded and textures made outside it).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace Brassmoth {

class Config;
class FileManager;
class MessageManager;
class RenderSystem;
class Texture2D;
class TimerManager;

class TextureManager {
public:
    struct Entry {
        std::string key;
        std::string diffuseName;
        std::string opacityName;
        std::unique_ptr<Image> diffuseImage;  // kept only when added with keepImages
        std::unique_ptr<Image> opacityImage;
        Texture2D* texture = nullptr;  // owned
    };

    TextureManager(MessageManager* log, FileManager* files, Config* configuration, TimerManager* timers,
                   RenderSystem* renderSystem);
    // Deletes every texture, record and kept image, whatever the counts.
    virtual ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // "diffuse_" + diffuse name [+ "_plus_opacity_" + opacity name]
    // [+ "_with_mip_mapping"], names in lower case; mip is the request.
    static std::string MakeTextureKey(bool mip, const std::string& diffuseName, const std::string& opacityName);
    // The first entry whose key equals key exactly, or null. The entry stays
    // valid while its texture is referenced.
    const Entry* FindEntry(const std::string& key) const;

    // The shared texture for these file names, its count raised when it
    // already exists.
    Texture2D* AcquireTexture(bool mip, const std::string& diffuseName, const std::string& opacityName);
    // Makes (or shares) a texture from images in memory; the images may be
    // resized in place. With keepImages the manager takes both images (and
    // deletes them at once when the texture already exists); without, the
    // caller keeps them.
    Texture2D* AddTexture(bool keepImages, bool mip, const std::string& diffuseName, const std::string& opacityName,
                          Image* diffuse, Image* opacity);
    // The diffuse image (the checkerboard when it cannot be loaded) and the
    // opacity image, or null when no opacity is named or it cannot be loaded.
    // The caller owns both.
    void LoadImages(const std::string& diffuseName, const std::string& opacityName, Image*& diffuse,
                    Image*& opacity);
    // The images to rebuild texture from: the kept ones (returns false) or
    // freshly loaded ones that the caller deletes (returns true). A texture
    // not in the cache gives the checkerboard, loaded now.
    bool GetTextureImages(const Texture2D* texture, Image*& diffuse, Image*& opacity);
    // Count minus one; at 0 the texture, its record and kept images go. Null
    // or a texture not in the cache is ignored.
    void ReleaseTexture(Texture2D* texture);

    std::uint32_t GetTextureCount() const;
    // The sum of every texture's size in bytes.
    std::uint32_t GetUsedVideoMemory() const;
    // Clears list and fills it with every cached texture in cache order.
    void GetTextures(std::vector<Texture2D*>& list) const;
    // Clears names and fills it with the cache key of every texture, in cache
    // order.
    void GetTextureNames(std::vector<std::string>& names) const;

    MessageManager* GetLog() const { return log; }
    FileManager* GetFileManager() const { return files; }
    RenderSystem* GetRenderSystem() const { return renderSystem; }

    // The power of two nearest to size (a tie goes up), at most maximum.
    static std::uint32_t NearestPowerOfTwo(std::uint32_t size, std::uint32_t maximum);

private:
    Entry* FindEntryLocked(const std::string& key) const;

    MessageManager* log;
    FileManager* files;
    [[maybe_unused]] Config* configuration;
    [[maybe_unused]] TimerManager* timers;
    RenderSystem* renderSystem;
    std::vector<std::unique_ptr<Entry>> cache;
    mutable std::mutex lock;
};

}  // namespace Brassmoth
