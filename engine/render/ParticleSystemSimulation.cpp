/*
 * Runs a particle emitter over a fixed set of particle slots, each tied while alive to one sprite
 * of a SpritePool. Update calls Emit, which advances the emission time, accumulates fractional
 * births from the emission keys and calls Birth once per whole birth. Update then ages every live
 * particle, either freeing it together with its sprite or calling Move. Keyed values go through
 * SpanAt and Blend, which map a fraction of the period or of a lifetime onto two neighbouring keys
 * of the six. Free slots are tracked as indices in freeParticles alongside each particle's free
 * flag.
 */
#include "engine/render/ParticleSystemSimulation.h"

#include "engine/Random.h"
#include "engine/render/SpriteGroupPool.h"

#include <algorithm>
#include <cmath>

namespace Brassmoth {

namespace {

// Direction keys whose centre and spread are both shorter than this copy the previous key instead
// of being drawn.
constexpr float ShortestKeyDirection = 0.05f;
// The height added above the floor when a particle is put back onto it.
constexpr float FloorLift = 0.0009999999f;
constexpr float DeathMargin = 0.0001f;
// Speeds and fall speeds are multiplied by this when turned into a step.
constexpr float SpeedUnit = 100.0f;

// The key span a fraction of the way along the six keys: k and the key after
// it (6 read as 0), and the weight of the later one.
struct KeySpan {
    std::uint32_t k;
    std::uint32_t n;
    float f;
    float g;
};

// For example, fraction 0.3 gives u 1.5, k 1, n 2 and f 0.5, halfway from key 1 to key 2. Fraction
// 1 gives k 5, n 0 and f 0, which is key 5 alone. A negative fraction reads as 0.
KeySpan SpanAt(float fraction) {
    const float u = std::max(0.0f, fraction) * 5.0f;
    KeySpan span;
    // The inner clamp keeps the float-to-integer conversion in range; f is not clamped, so a
    // fraction of 1.1 gives k 5 and f 0.5, blending key 5 with key 0.
    span.k = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::min(u, 5.0f)), ParticleKeyCount - 1);
    span.n = span.k + 1 == ParticleKeyCount ? 0 : span.k + 1;
    span.f = u - static_cast<float>(span.k);
    span.g = 1.0f - span.f;
    return span;
}

float Blend(const float (&keys)[ParticleKeyCount], const KeySpan& s) { return keys[s.n] * s.f + keys[s.k] * s.g; }
Vector3 Blend(const Vector3 (&keys)[ParticleKeyCount], const KeySpan& s) {
    return keys[s.n] * s.f + keys[s.k] * s.g;
}
Vector4 Blend(const Vector4 (&keys)[ParticleKeyCount], const KeySpan& s) {
    const Vector4& a = keys[s.k];
    const Vector4& b = keys[s.n];
    return Vector4(b.x * s.f + a.x * s.g, b.y * s.f + a.y * s.g, b.z * s.f + a.z * s.g, b.w * s.f + a.w * s.g);
}

}  // namespace

// Every slot starts free, with its index pushed onto freeParticles from capacity - 1 down to 0.
ParticleSimulation::ParticleSimulation(std::uint32_t capacity, const ParticleParameters& parameters,
                                       std::uint32_t shape, const Vector3& boundsMin, const Vector3& boundsMax)
    : capacity(capacity), parameters(parameters), shape(shape), emitterBox(boundsMin, boundsMax),
      particles(capacity), freeParticles(capacity) {
    for (std::uint32_t i = capacity; i-- > 0;)
        freeParticles.push_back(i);
}

// Clears both flags and rewinds the emission time and the fractional birth count; particles
// already born keep moving until their lifetimes end.
void ParticleSimulation::Stop() {
    emitting = 0;
    startOnce = 0;
    elapsed = 0.0f;
    accumulator = 0.0f;
    lastKey = -1;
}

void ParticleSimulation::SetEmissionTime(float seconds) {
    elapsed = std::isfinite(seconds) ? seconds : 0.0f;
    // Forgetting the last key makes a non-interpolated emitter add the current key's count again
    // on its next step, which is how setting 0 restarts a burst.
    lastKey = -1;
}

void ParticleSimulation::SetStartOnce(std::uint8_t on) {
    startOnce = on;
    if (on) {
        // Also rewinds the time, so the single period begins at 0.
        emitting = 1;
        SetEmissionTime(0.0f);
    }
}

void ParticleSimulation::SetEmitterBox(const BoundingBox& box) {
    emitterBox = box;
    emitterBox.SetUse(1);
}

// For example, -5 and NaN store 0, and 2,000,000 stores 1,000,000.
void ParticleSimulation::SetEmission(std::uint32_t key, float particles) {
    if (key >= ParticleKeyCount)
        return;
    // The birth count truncated from the accumulator must fit its integer.
    parameters.emission[key] = std::isfinite(particles)
                                   ? std::min(std::max(particles, 0.0f), ParticleFileData::MaxEmission)
                                   : 0.0f;
}

void ParticleSimulation::SetColorKey(std::uint32_t key, const Vector4& color) {
    if (key < ParticleKeyCount)
        parameters.color[key] = color;
}

void ParticleSimulation::Update(float dt, SpritePool& sprites) {
    if (emitting)
        Emit(dt, sprites);
    liveCount = 0;
    // Nothing alive: no particle to walk (an effect waits so between bursts).
    if (freeParticles.size() == capacity)
        return;
    // The walk ends at the last particle alive when it began.
    std::uint32_t unvisited = capacity - freeParticles.size();
    // Counted after Emit, so particles born in this update are walked too and age by dt in the
    // frame of their birth.
    for (std::uint32_t i = 0; i < capacity && unvisited > 0; ++i) {
        Particle& particle = particles[i];
        if (particle.free)
            continue;
        --unvisited;
        particle.age += dt;
        // A particle whose age reaches its lifetime returns its sprite to the pool and its index
        // to the free queue in the same frame, and is not counted as live.
        if (particle.age >= particle.lifetime) {
            sprites.Free(particle.sprite);
            particle.free = 1;
            freeParticles.push_back(i);
            continue;
        }
        Move(particle, dt, sprites);
        ++liveCount;
    }
    peakCount = std::max(peakCount, liveCount);
}

void ParticleSimulation::Emit(float dt, SpritePool& sprites) {
    elapsed += dt;
    // With a period of 2 and looping, an elapsed time of 2.3 becomes 0.3. A one-shot emitter, or
    // any start-once run, instead stops with the time at 0 and emits nothing in this step.
    if (elapsed >= parameters.period) {
        if (!looping || startOnce) {
            elapsed = 0.0f;
            lastKey = -1;
            emitting = 0;
            startOnce = 0;
            return;
        }
        // The same as taking the period off until less than one is left,
        // without a loop whose length the time step decides.
        elapsed = std::fmod(elapsed, parameters.period);
    }
    const KeySpan span = SpanAt(elapsed / parameters.period);
    float lifetimeCentre;
    float lifetimeSpread;
    if (!parameters.interpolate) {
        // Without interpolation, key k covers the k-th fifth of the period, and its whole count is
        // added once, on the first step inside that fifth.
        if (static_cast<std::int32_t>(span.k) != lastKey)
            accumulator += parameters.emission[span.k];
        lifetimeCentre = parameters.lifetimeCentre[span.k];
        lifetimeSpread = parameters.lifetimeSpread[span.k];
    } else {
        // With interpolation, the blended rate in particles per second is scaled by dt: keys of 10
        // and 20 at fraction 0.3 give 15 per second, which adds 1.5 for a 0.1-second step.
        accumulator += Blend(parameters.emission, span) * dt;
        lifetimeCentre = Blend(parameters.lifetimeCentre, span);
        lifetimeSpread = Blend(parameters.lifetimeSpread, span);
    }
    // Emission keys are at most a million, so a count to truncate fits; a
    // negative accumulator is never truncated.
    std::uint32_t births = 0;
    // For example, an accumulator of 1.7 gives one birth and keeps 0.7 for the next step.
    if (accumulator >= 1.0f) {
        births = static_cast<std::uint32_t>(accumulator);
        accumulator -= static_cast<float>(births);
    }
    // Births beyond the free slots are dropped rather than carried over in the accumulator.
    for (std::uint32_t b = 0; b < births && !freeParticles.empty(); ++b)
        Birth(lifetimeCentre, lifetimeSpread, sprites);
    // Recorded after the births, so the next step adds a key's count only if the span has moved on
    // to a new key.
    lastKey = static_cast<std::int32_t>(span.k);
}

Vector3 ParticleSimulation::EmissionPoint() const {
    // The box is used whenever its use field is set, whatever the shape; the point is drawn per
    // axis within the world extents and then offset by the position.
    if (emitterBox.GetUse() || shape == ParticleEmitterBox) {
        const Vector3& low = emitterBox.GetWorldMin();
        const Vector3& high = emitterBox.GetWorldMax();
        return position.Add(
            Vector3(RandomRangeF(low.x, high.x), RandomRangeF(low.y, high.y), RandomRangeF(low.z, high.z)));
    }
    if (shape != ParticleEmitterPointList)
        return position;
    const std::uint32_t count = static_cast<std::uint32_t>(pointList.size());
    // An empty point list gives the origin, not the emitter position.
    if (count == 0)
        return Vector3();
    if (pointMode == ListedPoint)
        return pointList[RandomRange(0, count - 1)];
    if (count < 2)
        return pointList[0];
    // Along the polyline, a random segment between neighbouring points is chosen, then a point on
    // it; with points A and B and a draw of 0.25, the result is A + (B - A) × 0.25.
    const std::uint32_t i = RandomRange(0, count - 2);
    return pointList[i].Add(pointList[i + 1].Subtract(pointList[i]) * RandomUnit());
}

void ParticleSimulation::Birth(float lifetimeCentre, float lifetimeSpread, SpritePool& sprites) {
    // The index leaves the queue only once the sprite exists, so a failed sprite leaves the slot
    // free.
    const std::uint32_t index = freeParticles.front();
    // The sprite starts at the emission point with key 0's size and colour; Move overwrites both
    // within the same update.
    const std::uint32_t sprite = sprites.Add(EmissionPoint(), parameters.size[0], parameters.color[0]);
    if (sprite == SpritePool::NoSprite)
        return;  // a pool smaller than the particle pool: the particle is dropped
    freeParticles.pop_front();
    Particle& particle = particles[index];
    particle.free = 0;
    particle.sprite = sprite;
    particle.lifetime = RandomSpread(lifetimeCentre, lifetimeSpread);
    particle.age = 0.0f;
    particle.direction = Vector3();
    for (std::uint32_t j = 0; j < ParticleKeyCount; ++j) {
        const Vector3& centre = parameters.directionCentre[j];
        const Vector3& spread = parameters.directionSpread[j];
        Vector3& key = particle.directionKeys[j];
        // Key 0 is always drawn. A later key whose centre and spread are both under 0.05 long
        // copies the previous key and draws no random numbers, so the draw sequence depends only
        // on the parameters.
        if (j == 0 || centre.Length() >= ShortestKeyDirection || spread.Length() >= ShortestKeyDirection) {
            key.x = RandomSpread(centre.x, spread.x);
            key.y = RandomSpread(centre.y, spread.y);
            key.z = RandomSpread(centre.z, spread.z);
        } else {
            key = particle.directionKeys[j - 1];
        }
        key.Normalize(1.0f);
    }
    for (std::uint32_t j = 0; j < ParticleKeyCount; ++j)
        particle.speedKeys[j] = RandomSpread(parameters.speedCentre[j], parameters.speedSpread[j]);
    // Each particle starts at full speed with no fall speed; floor bounces lower the speed factor.
    particle.speedFactor = 1.0f;
    particle.fallSpeed = 0.0f;
}

// Inline: Update calls it for every live particle in every frame.
inline void ParticleSimulation::Move(Particle& particle, float dt, SpritePool& sprites) {
    // Update calls this only while age is below lifetime, so the fraction stays under 1.
    const KeySpan span = SpanAt(particle.age / particle.lifetime);
    const float speed = Blend(particle.speedKeys, span) * particle.speedFactor;
    particle.direction = Blend(particle.directionKeys, span);
    particle.direction.Normalize(1.0f);
    // For example, speed 1 at a 0.02-second step moves 2 units along the direction.
    Vector3 step = particle.direction * (speed * SpeedUnit * dt);
    if (parameters.gravityOn) {
        particle.fallSpeed += parameters.gravity * dt;
        // Gravity accumulates into fallSpeed each step and pulls straight down along z,
        // independent of the keyed direction.
        step.z -= particle.fallSpeed * SpeedUnit * dt;
    }
    Sprite* sprite = sprites.Get(particle.sprite);
    // Without a sprite, the particle still ages and gains fall speed, but nothing is moved or
    // recoloured.
    if (sprite == nullptr)
        return;
    sprite->position = sprite->position.Add(step);
    if (parameters.floorOn && sprite->position.z < parameters.floorHeight) {
        sprite->position.z = parameters.floorHeight + FloorLift;
        particle.fallSpeed = 0.0f;
        // With a bounce of 0.9 and a slowest bounce of 0.4, the factor goes 0.9, 0.81 and so on to
        // about 0.430, then about 0.387 on the ninth bounce, which stops the particle. With
        // stopAtSlowBounce set, its age is pushed past its lifetime, so the next Update frees it.
        particle.speedFactor *= parameters.bounce;
        if (particle.speedFactor < parameters.slowestBounce) {
            particle.speedFactor = 0.0f;
            if (parameters.stopAtSlowBounce)
                particle.age = particle.lifetime + DeathMargin;
        }
        Vector3 bounced(step.x, step.y, std::fabs(step.z));
        bounced.Normalize(1.0f);
        particle.direction = bounced;
        // Every direction key is replaced, so later blends keep the bounced direction instead of
        // turning back to the keyed path.
        for (Vector3& key : particle.directionKeys)
            key = bounced;
    }
    // Colour and size are read from the parameters rather than the particle, so SetColorKey also
    // changes live particles.
    sprite->color = Blend(parameters.color, span);
    sprite->size = Blend(parameters.size, span);
}

}  // namespace Brassmoth
