#pragma once

// Loads particle-system templates, makes registered copies of them, runs
// every registered system once per frame (after the cameras, before the
// sprite groups) and destroys them. Owned by the Engine, made after the
// sprite-group manager and deleted before it; deleting it deletes every
// registered system. A particle file or material that cannot be read gives
// the self-made system instead (the cause is in the log).
//
// Threads: the loading thread loads templates (registering their sprite
// groups) while the main thread runs Update; registering, removing and the
// walk take the registry's lock.

#include "engine/render/LockedRegistry.h"
#include "engine/render/ParticleSystem.h"

#include <string>
#include <vector>

namespace Brassmoth {

class Camera;

class ParticleSystemManager {
public:
    ParticleSystemManager(MessageManager* log, FileManager* files, TimerManager* timers, ShaderManager* shaders,
                          SpriteGroupManager* spriteGroups);
    virtual ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // Each returns null, registering nothing, when memory runs out.
    // A template from "data\\" + name, or the self-made system when the file
    // or its material cannot be read. Not registered: its creator deletes it.
    ParticleSystem* LoadParticleSystem(const std::string& name, Camera* camera);
    // A self-made template.
    ParticleSystem* CreateSelfMadeParticleSystem(Camera* camera);
    // A registered copy of a template or of a registered system.
    ParticleSystem* CreateParticleSystemInstance(const ParticleSystem* source);
    // Deletes a registered system; null or a template is left alone.
    void DestroyParticleSystem(ParticleSystem* system);
    // Hides a registered system, and forgets it here, once it has stopped
    // emitting and its last particle is gone.
    void AutoHide(ParticleSystem* system);

    // ParticleSystem::Update of every registered system, then the auto-hide
    // list's finished systems are hidden and dropped.
    void Update();

    // The registry's slots (null for an empty one), copied under the lock.
    std::vector<ParticleSystem*> GetParticleSystems() const;

private:
    ParticleSystemServices services;
    LockedRegistry<ParticleSystem> registry;
    // Guarded by the registry's lock; not owned. A destroyed system's entry
    // becomes null.
    std::vector<ParticleSystem*> autoHide;
};

}  // namespace Brassmoth
