/*
 * Creates sprite groups and turns a bad_alloc, including a failed model, into a null result.
 * Registered groups go into a locked registry that Update walks once per frame to lay out each
 * group.
 */
#include "engine/render/SpriteGroupManager.h"

#include <new>

namespace Brassmoth {

SpriteGroupManager::SpriteGroupManager(MessageManager* log, CameraManager* cameras, ShaderManager* shaders,
                                       ModelManager* models)
    : log(log), cameras(cameras), shaders(shaders), models(models) {}

SpriteGroupManager::~SpriteGroupManager() = default;

SpriteGroup* SpriteGroupManager::CreateSpriteGroup(std::uint32_t capacity, const ShaderDescriptor* material,
                                                   Camera* camera) {
    // Catches bad_alloc both from new and from the constructor's failed model.
    try {
        return new SpriteGroup(log, cameras, shaders, models, capacity, material, camera);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SpriteGroup* SpriteGroupManager::CreateRegisteredSpriteGroup(std::uint32_t capacity,
                                                             const ShaderDescriptor* material, Camera* camera) {
    return registry.Add(CreateSpriteGroup(capacity, material, camera));
}

SpriteGroup* SpriteGroupManager::CopySpriteGroup(const SpriteGroup* source, std::uint8_t copySprites) {
    if (source == nullptr)
        return nullptr;
    try {
        // A copy is always registered, unlike CreateSpriteGroup.
        return registry.Add(new SpriteGroup(*source, copySprites));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void SpriteGroupManager::DestroySpriteGroup(SpriteGroup* group) { registry.Destroy(group); }

void SpriteGroupManager::Update() {
    // Empty registry slots hold null and are skipped.
    registry.Walk([](const std::vector<SpriteGroup*>& slots) {
        for (SpriteGroup* group : slots)
            if (group != nullptr)
                group->Update();
    });
}

std::vector<SpriteGroup*> SpriteGroupManager::GetSpriteGroups() const { return registry.GetSlots(); }

}  // namespace Brassmoth
