#pragma once

// A particle effect: an emitter that gives birth to particles over a
// repeating or one-shot period, each particle one sprite of the system's
// sprite group, moved, recoloured and resized over its lifetime
// (ParticleSimulation). Made by the ParticleSystemManager from a particle
// file and its "srf" material, from built-in defaults ("self_made"), or as a
// copy of another system. The system owns its sprite group, which is
// registered with the SpriteGroupManager and drawn through its model.
//
// Deterministic for a given random seed and sequence of frame steps.
// Threads: templates are built on the loading thread; Update and the
// emitter's fields (written between frames) belong to the main thread.

#include "engine/Vector3.h"
#include "engine/render/ParticleSystemSimulation.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Brassmoth {

class Camera;
class FileManager;
class MessageManager;
class Model;
class ShaderManager;
class SpriteGroup;
class SpriteGroupManager;
class TimerManager;

// The managers a particle system uses; none is owned.
struct ParticleSystemServices {
    MessageManager* log = nullptr;
    FileManager* files = nullptr;
    TimerManager* timers = nullptr;  // the frame step
    ShaderManager* shaders = nullptr;
    SpriteGroupManager* spriteGroups = nullptr;
};

class ParticleSystem {
public:
    // The defaults' capacity and emission box.
    static constexpr std::uint32_t SelfMadeCapacity = 100;
    static constexpr float SelfMadeHalfExtent = 0.5f;

    // Reads "data\\" + name and the material name with the extension "srf".
    // A bad particle file is logged and thrown as FileError; a bad material
    // (logged by its reader) throws Error.
    ParticleSystem(const ParticleSystemServices& services, const std::string& name, Camera* camera);
    // "self_made": the default parameters, a default material.
    ParticleSystem(const ParticleSystemServices& services, Camera* camera);
    // The source's parameters (written keys included), emitter shape and box
    // (its use field too), a copy of its sprite group without sprites, and a
    // fresh emitter: not emitting, not looping, at the origin.
    explicit ParticleSystem(const ParticleSystem& source);
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    // Destroys the sprite group.
    virtual ~ParticleSystem();

    void Start() { simulation->Start(); }
    // Emission ends; live particles finish their lives.
    void Stop() { simulation->Stop(); }
    void SetEmitterShape(std::uint32_t shape) { simulation->SetEmitterShape(shape); }

    // The emitter's fields, written by the game between frames with the
    // meaning they have when read from a particle file (ParticleSimulation
    // gives the details).
    // Past the period the emission time wraps while looping, else emission stops.
    void SetLooping(std::uint8_t on) { simulation->SetLooping(on); }
    std::uint8_t IsLooping() const { return simulation->IsLooping(); }
    // Emission runs while set.
    void SetEmitting(std::uint8_t on) { simulation->SetEmitting(on); }
    std::uint8_t IsEmitting() const { return simulation->IsEmitting(); }
    // Seconds into the emitter period; 0 restarts a burst.
    void SetEmissionTime(float seconds) { simulation->SetEmissionTime(seconds); }
    float GetEmissionTime() const { return simulation->GetElapsed(); }
    // Set: one period of emission from time 0, then emitting clears.
    void SetStartOnce(std::uint8_t on) { simulation->SetStartOnce(on); }
    std::uint8_t IsStartOnce() const { return simulation->IsStartOnce(); }
    // Where point emission happens and what box emission is offset by.
    void SetPosition(const Vector3& position) { simulation->SetPosition(position); }
    const Vector3& GetPosition() const { return simulation->GetPosition(); }
    // Sets the copy's use field to 1: particles are born inside the box
    // until SetEmitterBoxUse(0).
    void SetEmitterBox(const BoundingBox& box) { simulation->SetEmitterBox(box); }
    void SetEmitterBoxUse(std::uint8_t use) { simulation->SetEmitterBoxUse(use); }
    const BoundingBox& GetEmitterBox() const { return simulation->GetEmitterBox(); }
    // The six emission keys (0 to 5), copies of the template's until written.
    void SetEmission(std::uint32_t key, float particles) { simulation->SetEmission(key, particles); }
    float GetEmission(std::uint32_t key) const { return simulation->GetEmission(key); }
    // The six colour keys of the particles; an owner fading the effect
    // scales their alpha.
    void SetColorKey(std::uint32_t key, const Vector4& color) { simulation->SetColorKey(key, color); }
    const Vector4& GetColorKey(std::uint32_t key) const { return simulation->GetColorKey(key); }

    void SetVisible(std::uint8_t visible);
    bool IsVisible() const;
    Model* GetModel() const;
    SpriteGroup* GetSpriteGroup() const { return group; }
    ParticleSimulation& GetSimulation() { return *simulation; }

    // One frame step of the timer manager; nothing while hidden.
    void Update();

    const std::string& GetName() const { return name; }
    std::uint32_t GetCapacity() const { return simulation->GetCapacity(); }
    std::uint32_t GetLiveCount() const { return simulation->GetLiveCount(); }
    std::uint32_t GetPeakCount() const { return simulation->GetPeakCount(); }

private:
    ParticleSystemServices services;
    std::string name;
    std::unique_ptr<ParticleSimulation> simulation;
    SpriteGroup* group = nullptr;
};

}  // namespace Brassmoth
