/*
 * Ties a ParticleSimulation to a sprite group registered with the sprite-group manager: the
 * simulation holds the particle state, the group draws it, and Update steps the simulation into
 * the group's sprites using the timer's delta. Each constructor builds the simulation first and
 * the group second. A failure to make the group comes out as bad_alloc, so no half-made system is
 * returned. The destructor destroys the group through the same manager.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/SpriteGroupManager.h"

#include <new>

namespace Brassmoth {

namespace {

// Turns the manager's null into bad_alloc so that the constructors fail by throwing.
SpriteGroup* RegisteredGroup(SpriteGroupManager* spriteGroups, std::uint32_t capacity,
                             const ShaderDescriptor& material, Camera* camera) {
    SpriteGroup* group = spriteGroups->CreateRegisteredSpriteGroup(capacity, &material, camera);
    if (group == nullptr)
        throw std::bad_alloc();
    return group;
}

}  // namespace

ParticleSystem::ParticleSystem(const ParticleSystemServices& services, const std::string& fileName, Camera* camera)
    : services(services), name(fileName) {
    ParticleFileData data;
    try {
        data = ReadParticleFile(services.files, name);
    } catch (const FileError& error) {
        services.log->Error(error.GetMessage());
        throw;
    }
    std::string materialName = name;
    // The material comes from the particle file's name with its extension changed to srf.
    FileManager::ChangeExtension(materialName, "srf");
    const ShaderDescriptor material(services.log, services.files, materialName);
    simulation = std::make_unique<ParticleSimulation>(data.capacity, data.parameters, data.shape, data.boundsMin,
                                                      data.boundsMax);
    group = RegisteredGroup(services.spriteGroups, data.capacity, material, camera);
}

ParticleSystem::ParticleSystem(const ParticleSystemServices& services, Camera* camera)
    : services(services), name("self_made") {
    // A box reaching SelfMadeHalfExtent on each side of the origin, with a point emitter and
    // default parameters.
    const Vector3 half(SelfMadeHalfExtent, SelfMadeHalfExtent, SelfMadeHalfExtent);
    simulation = std::make_unique<ParticleSimulation>(SelfMadeCapacity, ParticleParameters(), ParticleEmitterPoint,
                                                      half * -1.0f, half);
    const ShaderDescriptor material(0);
    group = RegisteredGroup(services.spriteGroups, SelfMadeCapacity, material, camera);
}

ParticleSystem::ParticleSystem(const ParticleSystem& source) : services(source.services), name(source.name) {
    const ParticleSimulation& from = *source.simulation;
    simulation = std::make_unique<ParticleSimulation>(from.GetCapacity(), from.GetParameters(),
                                                      from.GetEmitterShape(), from.GetBoundsMin(),
                                                      from.GetBoundsMax());
    // The emitter box and its use flag are copied in two separate steps, since the constructor
    // takes neither.
    simulation->SetEmitterBox(from.GetEmitterBox());
    simulation->SetEmitterBoxUse(from.GetEmitterBox().GetUse());
    group = services.spriteGroups->CopySpriteGroup(source.group, 0);
    if (group == nullptr)
        throw std::bad_alloc();
}

ParticleSystem::~ParticleSystem() { services.spriteGroups->DestroySpriteGroup(group); }

void ParticleSystem::SetVisible(std::uint8_t visible) { group->SetVisible(visible); }

bool ParticleSystem::IsVisible() const { return group->IsVisible(); }

Model* ParticleSystem::GetModel() const { return group->GetModel(); }

void ParticleSystem::Update() {
    // A hidden system does not advance: the delta of hidden frames is dropped, not saved up.
    if (!group->IsVisible())
        return;
    simulation->Update(services.timers->GetDelta(), group->GetSprites());
}

}  // namespace Brassmoth
