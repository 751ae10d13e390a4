#pragma once
// The emitter and the particles of a particle system, moving the sprites of
// a sprite pool. Deterministic for a given random seed and sequence of time
// steps: every random number is drawn from the system's one generator in a
// fixed order.
//
// The emitter's fields (emission time, looping, emitting, start-once,
// position, emitter box, emission keys, colour keys) may be written between
// two updates and keep the meaning they have when read from a particle file.
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/IndexQueue.h"
#include "engine/render/ParticleSystemFile.h"
#include <cstdint>
#include <vector>

namespace Brassmoth {

class SpritePool;

struct Particle {
    std::uint8_t free = 1;
    std::uint32_t sprite = 0;
    float lifetime = 0.0f;
    float age = 0.0f;
    Vector3 direction;
    Vector3 directionKeys[ParticleKeyCount];
    float speedKeys[ParticleKeyCount] = {};
    float speedFactor = 1.0f;
    float fallSpeed = 0.0f;
};

class ParticleSimulation {
public:
    // Point-list modes.
    static constexpr std::uint8_t ListedPoint = 0;
    static constexpr std::uint8_t AlongPolyline = 1;

    // parameters must be as the particle file reader accepts them (finite,
    // period above 0).
    ParticleSimulation(std::uint32_t capacity, const ParticleParameters& parameters, std::uint32_t shape,
                       const Vector3& boundsMin, const Vector3& boundsMax);

    void Start() { emitting = 1; }
    // Live particles finish their lives.
    void Stop();
    void SetLooping(std::uint8_t on) { looping = on; }
    void SetEmitting(std::uint8_t on) { emitting = on; }
    // Seconds into the emitter period (not finite: 0). The emitter enters the
    // fifth of the period the time falls in afresh, so 0 restarts a burst.
    void SetEmissionTime(float seconds);
    // On: emission from time 0 for one period, then emitting and this flag
    // clear, whether looping or not. Off: only the flag clears.
    void SetStartOnce(std::uint8_t on);
    void SetEmitterShape(std::uint32_t value) { shape = value; }
    void SetPosition(const Vector3& value) { position = value; }
    // The box's copy takes the use field 1: particles are born in its world
    // extents (offset by the position) until the use field is cleared, then
    // by the emitter shape again.
    void SetEmitterBox(const BoundingBox& box);
    void SetEmitterBoxUse(std::uint8_t use) { emitterBox.SetUse(use); }
    // Particles per second of one of the six keys (per fifth of the period
    // without interpolation), kept within [0, 1,000,000]; not finite: 0. A
    // key past the sixth is ignored.
    void SetEmission(std::uint32_t key, float particles);
    // The colour of one of the six keys, live particles included from the
    // next update; a key past the sixth is ignored.
    void SetColorKey(std::uint32_t key, const Vector4& color);
    void SetPointList(const std::vector<Vector3>& points, std::uint8_t mode) {
        pointList = points;
        pointMode = mode;
    }

    // One frame of dt seconds: emission, then every live particle (those born
    // now included) ages and moves its sprite in sprites, which must be the
    // pool whose sprites the particles were given.
    void Update(float dt, SpritePool& sprites);

    std::uint8_t IsEmitting() const { return emitting; }
    std::uint8_t IsLooping() const { return looping; }
    std::uint8_t IsStartOnce() const { return startOnce; }
    const Vector3& GetPosition() const { return position; }
    const BoundingBox& GetEmitterBox() const { return emitterBox; }
    // Key 6 and beyond read as key 5.
    float GetEmission(std::uint32_t key) const { return parameters.emission[LastKey(key)]; }
    const Vector4& GetColorKey(std::uint32_t key) const { return parameters.color[LastKey(key)]; }
    std::uint32_t GetCapacity() const { return capacity; }
    std::uint32_t GetLiveCount() const { return liveCount; }
    std::uint32_t GetPeakCount() const { return peakCount; }
    // The emission time.
    float GetElapsed() const { return elapsed; }
    std::uint32_t GetEmitterShape() const { return shape; }
    // The emitter box's local corners.
    const Vector3& GetBoundsMin() const { return emitterBox.GetMin(); }
    const Vector3& GetBoundsMax() const { return emitterBox.GetMax(); }
    const ParticleParameters& GetParameters() const { return parameters; }
    const Particle& GetParticle(std::uint32_t index) const { return particles[index]; }

private:
    static std::uint32_t LastKey(std::uint32_t key) { return key < ParticleKeyCount ? key : ParticleKeyCount - 1; }
    void Emit(float dt, SpritePool& sprites);
    void Birth(float lifetimeCentre, float lifetimeSpread, SpritePool& sprites);
    Vector3 EmissionPoint() const;
    void Move(Particle& particle, float dt, SpritePool& sprites);

    std::uint32_t capacity;
    ParticleParameters parameters;
    std::uint32_t shape;
    BoundingBox emitterBox;
    std::uint8_t emitting = 0;
    std::uint8_t looping = 0;
    std::uint8_t startOnce = 0;
    float elapsed = 0.0f;
    float accumulator = 0.0f;
    std::int32_t lastKey = -1;
    std::vector<Particle> particles;
    IndexQueue freeParticles;
    std::uint32_t liveCount = 0;
    std::uint32_t peakCount = 0;
    Vector3 position;
    std::vector<Vector3> pointList;
    std::uint8_t pointMode = ListedPoint;
};

}  // namespace Brassmoth
