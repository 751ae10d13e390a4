/*
 * Caches textures under a key built from their image names and mip choice, counts references to
 * each, and loads, resizes and hands over the images they are made from. Lookups happen under the
 * lock, building happens outside it, and a second lookup before inserting lets two threads asking
 * for one key share a single texture. GetTextureImages gives a texture that lost its surface its
 * images back, kept or freshly loaded.
 */
#include "engine/render/TextureManager.h"

#include "engine/MathBasics.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"

#include <algorithm>

namespace Brassmoth {

TextureManager::TextureManager(MessageManager* log, FileManager* files, Config* configuration, TimerManager* timers,
                               RenderSystem* renderSystem)
    : log(log), files(files), configuration(configuration), timers(timers), renderSystem(renderSystem) {}

TextureManager::~TextureManager() {
    for (auto& entry : cache) {
        // Every remaining texture is deleted whatever its reference count; entries and their kept
        // images go with clear.
        delete entry->texture;
    }
    cache.clear();
}

std::string TextureManager::MakeTextureKey(bool mip, const std::string& diffuseName, const std::string& opacityName) {
    // Names are lowercased, so case never splits the cache: mip true, "Wall.TGA" and "Mask" give
    // diffuse_wall.tga_plus_opacity_mask_with_mip_mapping.
    std::string key = "diffuse_" + ToLowerCopy(diffuseName);
    if (!opacityName.empty()) {
        key += "_plus_opacity_" + ToLowerCopy(opacityName);
    }
    if (mip) {
        key += "_with_mip_mapping";
    }
    return key;
}

// A linear search; callers must already hold lock.
TextureManager::Entry* TextureManager::FindEntryLocked(const std::string& key) const {
    for (const auto& entry : cache) {
        if (entry->key == key) {
            return entry.get();
        }
    }
    return nullptr;
}

const TextureManager::Entry* TextureManager::FindEntry(const std::string& key) const {
    std::lock_guard<std::mutex> guard(lock);
    // The pointer is returned after the lock is dropped, so it stays valid only until that entry
    // is released.
    return FindEntryLocked(key);
}

Texture2D* TextureManager::AcquireTexture(bool mip, const std::string& diffuseName, const std::string& opacityName) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (Entry* entry = FindEntryLocked(MakeTextureKey(mip, diffuseName, opacityName))) {
            entry->texture->AddReference();
            return entry->texture;
        }
    }
    Image* diffuse = nullptr;
    Image* opacity = nullptr;
    // Images are loaded outside the lock and owned here; AddTexture is told not to keep them, so
    // they are freed on return and a later restore loads them again.
    LoadImages(diffuseName, opacityName, diffuse, opacity);
    std::unique_ptr<Image> ownedDiffuse(diffuse);
    std::unique_ptr<Image> ownedOpacity(opacity);
    return AddTexture(false, mip, diffuseName, opacityName, diffuse, opacity);
}

std::uint32_t TextureManager::NearestPowerOfTwo(std::uint32_t size, std::uint32_t maximum) {
    std::uint64_t power = 1;
    // A 64-bit power cannot overflow for sizes above 2^31. Ties go up: 48 gives 64 (16 against
    // 16), 40 gives 32 (24 against 8); 0 and 1 give 1, and the result is capped at maximum.
    while (power < size) {
        power <<= 1;
    }
    std::uint64_t nearest = power;
    if (power > 1 && power - size > size - power / 2) {
        nearest = power / 2;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(nearest, maximum));
}

Texture2D* TextureManager::AddTexture(bool keepImages, bool mip, const std::string& diffuseName,
                                      const std::string& opacityName, Image* diffuse, Image* opacity) {
    const std::string key = MakeTextureKey(mip, diffuseName, opacityName);
    // With keepImages, both images pass to this call in every case: they go to the new entry, or
    // are freed on a cache hit or a failed create.
    std::unique_ptr<Image> keptDiffuse(keepImages ? diffuse : nullptr);
    std::unique_ptr<Image> keptOpacity(keepImages ? opacity : nullptr);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (Entry* entry = FindEntryLocked(key)) {
            entry->texture->AddReference();
            return entry->texture;
        }
    }

    // diffuse must not be null. It is resized in place to the nearest power of two within the
    // device limits and opacity is matched to it, so the caller's images change.
    if (!IsPowerOfTwo(diffuse->GetWidth()) || !IsPowerOfTwo(diffuse->GetHeight())) {
        log->Warning("Texture Manager: \"" + diffuseName + "\" image size should be power of two");
    }
    const std::uint32_t targetWidth = NearestPowerOfTwo(diffuse->GetWidth(), renderSystem->GetMaxTextureWidth());
    const std::uint32_t targetHeight = NearestPowerOfTwo(diffuse->GetHeight(), renderSystem->GetMaxTextureHeight());
    if (diffuse->GetWidth() != targetWidth || diffuse->GetHeight() != targetHeight) {
        diffuse->ResizeInPlace(targetWidth, targetHeight, Image::Bilinear);
    }
    if (opacity != nullptr &&
        (opacity->GetWidth() != diffuse->GetWidth() || opacity->GetHeight() != diffuse->GetHeight())) {
        log->Warning("Texture Manager: \"" + opacityName + "\" image size should be the same as \"" + diffuseName +
                     "\"");
        opacity->ResizeInPlace(diffuse->GetWidth(), diffuse->GetHeight(), Image::Bilinear);
    }

    // Made outside the lock: packing every level takes a while, and the main
    // thread keeps drawing and releasing meanwhile.
    std::unique_ptr<Texture2D> made(renderSystem->CreateTexture(this, key, diffuse, opacity, mip));
    if (!made) {
        return nullptr;
    }
    // The second lookup is needed because the lock was released while building; on a hit, made is
    // deleted on return.
    std::lock_guard<std::mutex> guard(lock);
    if (Entry* entry = FindEntryLocked(key)) {
        // Another thread made the same texture meanwhile: share it.
        entry->texture->AddReference();
        return entry->texture;
    }
    auto entry = std::make_unique<Entry>();
    entry->key = key;
    entry->diffuseName = diffuseName;
    entry->opacityName = opacityName;
    entry->diffuseImage = std::move(keptDiffuse);
    entry->opacityImage = std::move(keptOpacity);
    // The texture starts with one reference, the caller's.
    entry->texture = made.release();
    cache.push_back(std::move(entry));
    return cache.back()->texture;
}

void TextureManager::LoadImages(const std::string& diffuseName, const std::string& opacityName, Image*& diffuse,
                                Image*& opacity) {
    auto loadedDiffuse = std::make_unique<Image>();
    // A diffuse that fails to load becomes a checkerboard, so diffuse is never null on return.
    loadedDiffuse->Load(log, files, diffuseName);
    if (loadedDiffuse->IsEmpty()) {
        loadedDiffuse->MakeCheckerboard(log);
    }
    std::unique_ptr<Image> loadedOpacity;
    if (!opacityName.empty()) {
        loadedOpacity = std::make_unique<Image>();
        // An opacity named like the diffuse is copied rather than read again; one that loads empty
        // is dropped, leaving opacity null. The caller owns both images.
        if (opacityName == diffuseName) {
            loadedOpacity->CopyFrom(*loadedDiffuse);
        } else {
            loadedOpacity->Load(log, files, opacityName);
        }
        if (loadedOpacity->IsEmpty()) {
            loadedOpacity.reset();
        }
    }
    diffuse = loadedDiffuse.release();
    opacity = loadedOpacity.release();
}

bool TextureManager::GetTextureImages(const Texture2D* texture, Image*& diffuse, Image*& opacity) {
    std::string diffuseName;
    std::string opacityName;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (const auto& entry : cache) {
            if (entry->texture != texture) {
                continue;
            }
            // Kept images stay the manager's: false tells the caller not to free them.
            if (entry->diffuseImage) {
                diffuse = entry->diffuseImage.get();
                opacity = entry->opacityImage.get();
                return false;
            }
            diffuseName = entry->diffuseName;
            opacityName = entry->opacityName;
            break;
        }
    }
    // The texture is made again at the size it was made at before.
    LoadImages(diffuseName, opacityName, diffuse, opacity);
    // Fresh images are resized to the texture's recorded size, since AddTexture may have resized
    // the originals; true hands them to the caller.
    if (texture != nullptr && texture->GetWidth() != 0 && texture->GetHeight() != 0) {
        if (diffuse->GetWidth() != texture->GetWidth() || diffuse->GetHeight() != texture->GetHeight()) {
            diffuse->ResizeInPlace(texture->GetWidth(), texture->GetHeight(), Image::Bilinear);
        }
        if (opacity != nullptr &&
            (opacity->GetWidth() != texture->GetWidth() || opacity->GetHeight() != texture->GetHeight())) {
            opacity->ResizeInPlace(texture->GetWidth(), texture->GetHeight(), Image::Bilinear);
        }
    }
    return true;
}

void TextureManager::ReleaseTexture(Texture2D* texture) {
    if (texture == nullptr) {
        return;
    }
    std::unique_ptr<Entry> removed;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = std::find_if(cache.begin(), cache.end(),
                                  [texture](const std::unique_ptr<Entry>& entry) { return entry->texture == texture; });
        if (found == cache.end()) {
            return;
        }
        // An unknown texture is ignored; a known one leaves the cache only when its last reference
        // goes.
        if (texture->RemoveReference() > 0) {
            return;
        }
        removed = std::move(*found);
        cache.erase(found);
    }
    // The texture is deleted after the lock is dropped, so its surface is released without the
    // lock held; the entry and any kept images are freed when removed goes out of scope.
    delete removed->texture;
}

std::uint32_t TextureManager::GetTextureCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<std::uint32_t>(cache.size());
}

std::uint32_t TextureManager::GetUsedVideoMemory() const {
    std::lock_guard<std::mutex> guard(lock);
    std::uint32_t total = 0;
    for (const auto& entry : cache) {
        total += entry->texture->GetSizeInBytes();
    }
    return total;
}

void TextureManager::GetTextures(std::vector<Texture2D*>& list) const {
    std::lock_guard<std::mutex> guard(lock);
    list.clear();
    for (const auto& entry : cache) {
        list.push_back(entry->texture);
    }
}

void TextureManager::GetTextureNames(std::vector<std::string>& names) const {
    std::lock_guard<std::mutex> guard(lock);
    names.clear();
    for (const auto& entry : cache) {
        names.push_back(entry->key);
    }
}

}  // namespace Brassmoth
