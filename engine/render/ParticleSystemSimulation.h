#pragma once
// The emitter and the particles of a particle system, moving the sprites of
// a sprite pool. Deterministic for a given random seed and sequence of time
// steps: every random number is drawn from the system's one generator in a
// fixed order.
#include "engine/Vector3.h"
#include "engine/render/ParticleSystemFile.h"
#include <cstdint>
#include <deque>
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
    void SetEmitterShape(std::uint32_t value) { shape = value; }
    void SetPosition(const Vector3& value) { position = value; }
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
    std::uint32_t GetCapacity() const { return capacity; }
    std::uint32_t GetLiveCount() const { return liveCount; }
    std::uint32_t GetPeakCount() const { return peakCount; }
    float GetElapsed() const { return elapsed; }
    std::uint32_t GetEmitterShape() const { return shape; }
    const Vector3& GetBoundsMin() const { return boundsMin; }
    const Vector3& GetBoundsMax() const { return boundsMax; }
    const ParticleParameters& GetParameters() const { return parameters; }
    const Particle& GetParticle(std::uint32_t index) const { return particles[index]; }

private:
    void Emit(float dt, SpritePool& sprites);
    void Birth(float lifetimeCentre, float lifetimeSpread, SpritePool& sprites);
    Vector3 EmissionPoint() const;
    void Move(Particle& particle, float dt, SpritePool& sprites);

    std::uint32_t capacity;
    ParticleParameters parameters;
    std::uint32_t shape;
    Vector3 boundsMin;
    Vector3 boundsMax;
    std::uint8_t emitting = 0;
    std::uint8_t looping = 0;
    float elapsed = 0.0f;
    float accumulator = 0.0f;
    std::int32_t lastKey = -1;
    std::vector<Particle> particles;
    std::deque<std::uint32_t> freeParticles;
    std::uint32_t liveCount = 0;
    std::uint32_t peakCount = 0;
    Vector3 position;
    std::vector<Vector3> pointList;
    std::uint8_t pointMode = ListedPoint;
};

}  // namespace Brassmoth
