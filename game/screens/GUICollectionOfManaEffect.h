#pragma once

// One mana effect of the HUD: a particle trail that flies a quadratic curve
// from a hit cell to the top centre of the mana bar's fill in 1.2 s (control
// point: the end + (-180, 250)), then stops emitting; it is free again once
// its last particle has died. The HUD pools them and reuses free ones.
//
// Owns its particle system (destroyed through the particle-system manager).
// Main thread only.

#include "engine/Vector2.h"

namespace Brassmoth {
class Engine;
class GUIWindow;
class ParticleSystem;
class ParticleSystemManager;
class TimerManager;
}

namespace Quillmoor {

class GameData;
class GUIGameLogicProgress;

// (1 - t)^2 p0 + 2t(1 - t) p1 + t^2 p2, per component in single precision.
Brassmoth::Vector2 QuadraticBezier(const Brassmoth::Vector2& p0, const Brassmoth::Vector2& p1,
                                   const Brassmoth::Vector2& p2, float t);

class GUICollectionOfManaEffect {
public:
    static constexpr float FlightTime = 1.2f;
    static constexpr float ControlOffsetX = -180.0f;
    static constexpr float ControlOffsetY = 250.0f;

    GUICollectionOfManaEffect(Brassmoth::Engine* engine, GameData* gameData, GUIGameLogicProgress* target,
                              Brassmoth::GUIWindow* parent);
    ~GUICollectionOfManaEffect();
    GUICollectionOfManaEffect(const GUICollectionOfManaEffect&) = delete;
    GUICollectionOfManaEffect& operator=(const GUICollectionOfManaEffect&) = delete;

    // Finished and the last flight's particles have died.
    bool IsFree() const;
    void Start(const Brassmoth::Vector2* from);
    // One frame of the flight; nothing while finished.
    void Update();

    bool IsFinished() const { return finished; }
    float GetTime() const { return time; }
    Brassmoth::ParticleSystem* GetParticles() const { return particles; }
    // The end point of the flight: the top centre of the target's fill.
    Brassmoth::Vector2 GetEndPoint() const;

private:
    Brassmoth::TimerManager* timers;
    Brassmoth::ParticleSystemManager* particleSystems;
    GameData* gameData;
    Brassmoth::ParticleSystem* particles = nullptr;
    float time = 0.0f;
    bool finished = true;
    GUIGameLogicProgress* target;
    Brassmoth::Vector2 start;
};

}  // namespace Quillmoor
