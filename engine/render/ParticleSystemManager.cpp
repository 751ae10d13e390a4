/*
 * Creates, registers, updates and destroys the engine's particle systems. Templates from
 * LoadParticleSystem and CreateSelfMadeParticleSystem are returned unregistered. Only
 * CreateParticleSystemInstance adds to the registry. Update, AutoHide and DestroyParticleSystem
 * act through the registry's walk or destroy, which also guard the auto-hide list. A destroyed
 * system is nulled in that list and swept out on the next Update.
 */
#include "engine/render/ParticleSystemManager.h"

#include "engine/Error.h"

#include <algorithm>
#include <new>

namespace Brassmoth {

ParticleSystemManager::ParticleSystemManager(MessageManager* log, FileManager* files, TimerManager* timers,
                                             ShaderManager* shaders, SpriteGroupManager* spriteGroups)
    : services{log, files, timers, shaders, spriteGroups} {}

ParticleSystemManager::~ParticleSystemManager() = default;

ParticleSystem* ParticleSystemManager::LoadParticleSystem(const std::string& name, Camera* camera) {
    // Any Error from the constructor falls through to the self-made system below; exceptions of
    // other types propagate to the caller.
    try {
        return new ParticleSystem(services, name, camera);
    } catch (const Error&) {
        // The file's fault is in the log; the default effect stands in.
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return CreateSelfMadeParticleSystem(camera);
}

ParticleSystem* ParticleSystemManager::CreateSelfMadeParticleSystem(Camera* camera) {
    try {
        return new ParticleSystem(services, camera);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ParticleSystem* ParticleSystemManager::CreateParticleSystemInstance(const ParticleSystem* source) {
    if (source == nullptr)
        return nullptr;
    try {
        return registry.Add(new ParticleSystem(*source));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ParticleSystemManager::DestroyParticleSystem(ParticleSystem* system) {
    // Nulls every auto-hide entry for the destroyed system, so Update never calls into it; the
    // null entries are erased on the next Update.
    registry.Destroy(system, [this](ParticleSystem* gone) {
        std::replace(autoHide.begin(), autoHide.end(), gone, static_cast<ParticleSystem*>(nullptr));
    });
}

void ParticleSystemManager::AutoHide(ParticleSystem* system) {
    registry.Walk([this, system](const std::vector<ParticleSystem*>& slots) {
        // Null, unregistered and already listed systems are ignored, so a system appears in the
        // list at most once.
        if (system != nullptr && std::find(slots.begin(), slots.end(), system) != slots.end() &&
            std::find(autoHide.begin(), autoHide.end(), system) == autoHide.end())
            autoHide.push_back(system);
    });
}

void ParticleSystemManager::Update() {
    registry.Walk([this](const std::vector<ParticleSystem*>& slots) {
        for (ParticleSystem* system : slots)
            if (system != nullptr)
                system->Update();
        for (ParticleSystem*& system : autoHide) {
            // A one-shot burst is hidden on the first frame after its last particle dies; a system
            // that is still emitting, such as a looping one, is never hidden here.
            if (system != nullptr && !system->IsEmitting() && system->GetLiveCount() == 0) {
                system->SetVisible(0);
                system = nullptr;
            }
        }
        // Removes both the entries just hidden and those nulled by DestroyParticleSystem.
        EraseNulls(autoHide);
    });
}

std::vector<ParticleSystem*> ParticleSystemManager::GetParticleSystems() const { return registry.GetSlots(); }

}  // namespace Brassmoth
