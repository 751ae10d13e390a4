#pragma once

// Makes sprite groups and lays out every registered group once per frame
// (after the particle systems, before anything is drawn). Owned by the
// Engine, made after the model manager and deleted before it; deleting it
// deletes every registered group.
//
// Threads: the loading thread registers groups (through particle-system
// templates) while the main thread runs Update; registering, removing and
// the walk take the registry's lock, and a group is complete before it is
// registered.

#include "engine/render/LockedRegistry.h"
#include "engine/render/SpriteGroup.h"

#include <cstdint>
#include <vector>

namespace Brassmoth {

class Camera;
class CameraManager;
class MessageManager;
class ModelManager;
class ShaderDescriptor;
class ShaderManager;

class SpriteGroupManager {
public:
    SpriteGroupManager(MessageManager* log, CameraManager* cameras, ShaderManager* shaders, ModelManager* models);
    virtual ~SpriteGroupManager();
    SpriteGroupManager(const SpriteGroupManager&) = delete;
    SpriteGroupManager& operator=(const SpriteGroupManager&) = delete;

    // Each returns null, registering nothing, when memory runs out.
    // A group that is not registered: its creator deletes it.
    SpriteGroup* CreateSpriteGroup(std::uint32_t capacity, const ShaderDescriptor* material, Camera* camera);
    SpriteGroup* CreateRegisteredSpriteGroup(std::uint32_t capacity, const ShaderDescriptor* material,
                                             Camera* camera);
    // A registered copy (see SpriteGroup).
    SpriteGroup* CopySpriteGroup(const SpriteGroup* source, std::uint8_t copySprites);
    // Deletes a registered group; null or an unregistered group is left alone.
    void DestroySpriteGroup(SpriteGroup* group);

    // SpriteGroup::Update of every registered group, in registry order.
    void Update();

    // The registry's slots (null for an empty one), copied under the lock.
    std::vector<SpriteGroup*> GetSpriteGroups() const;

private:
    MessageManager* log;
    CameraManager* cameras;
    ShaderManager* shaders;
    ModelManager* models;
    LockedRegistry<SpriteGroup> registry;
};

}  // namespace Brassmoth
