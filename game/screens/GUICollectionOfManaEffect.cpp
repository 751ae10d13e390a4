/*
 * Flies a particle trail along a quadratic Bézier curve from a start point to the top centre of a
 * progress bar's fill. The constructor makes the particle system from the game data's template, if
 * there is one, and leaves it looping, visible and not emitting. Start resets the clock and turns
 * emission on. Update, called once per frame, advances the clock by the timer delta and moves the
 * emitter along the curve, then stops emission at the end. IsFree lets a pool reuse the effect
 * once it has finished and no particles remain.
 */
#include "game/screens/GUICollectionOfManaEffect.h"

#include "engine/Engine.h"
#include "engine/TimerManager.h"
#include "engine/Vector3.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "game/GameData.h"
#include "game/screens/GUIGameLogicProgress.h"

namespace Quillmoor {

// The weights sum to 1 for every t. For example, t = 0.5 gives weights 0.25, 0.5 and 0.25, so p0
// (0,0), p1 (100,0) and p2 (100,100) give (75, 25).
Brassmoth::Vector2 QuadraticBezier(const Brassmoth::Vector2& p0, const Brassmoth::Vector2& p1,
                                   const Brassmoth::Vector2& p2, float t) {
    const float u = 1.0f - t;
    const float a = u * u;
    const float b = 2.0f * t * u;
    const float c = t * t;
    return Brassmoth::Vector2(a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y);
}

GUICollectionOfManaEffect::GUICollectionOfManaEffect(Brassmoth::Engine* engine, GameData* gameData,
                                                     GUIGameLogicProgress* target, Brassmoth::GUIWindow* parent)
    : timers(engine->GetTimerManager()),
      particleSystems(engine->GetParticleSystemManager()),
      gameData(gameData),
      target(target) {
    if (const Brassmoth::ParticleSystem* source = gameData ? gameData->GetManaToProgressParticles() : nullptr) {
        particles = particleSystems->CreateParticleSystemInstance(source);
        if (Brassmoth::Model* model = particles->GetModel()) {
            model->SetFlags(Brassmoth::ModelFlag::FixedSortDistance);
            // The trail's sort distance is pinned one unit below the parent window's depth, or -1
            // without a parent, instead of being worked out from its position.
            model->SetSortDistance((parent ? parent->GetDepth() : 0.0f) - 1.0f);
        }
        particles->SetLooping(1);
        particles->SetEmitting(0);
        particles->SetVisible(1);
    }
}

GUICollectionOfManaEffect::~GUICollectionOfManaEffect() {
    if (particles)
        particleSystems->DestroyParticleSystem(particles);
}

// Stopping emission is not enough: particles still alive from the last flight keep the effect
// busy.
bool GUICollectionOfManaEffect::IsFree() const { return finished && (!particles || particles->GetLiveCount() == 0); }

void GUICollectionOfManaEffect::Start(const Brassmoth::Vector2* from) {
    // A null start point flies from the zero vector.
    start = from ? *from : Brassmoth::Vector2();
    time = 0.0f;
    finished = false;
    if (particles)
        particles->SetEmitting(1);
}

Brassmoth::Vector2 GUICollectionOfManaEffect::GetEndPoint() const {
    const Brassmoth::BoundingBox& fill = target->GetFillBounds();
    return Brassmoth::Vector2(fill.GetCenter().x, fill.GetCenter().y + fill.GetHalfExtent().y);
}

void GUICollectionOfManaEffect::Update() {
    if (finished)
        return;
    time += timers->GetDelta();
    // Clamping keeps t at 1 or below, and this last frame still places the emitter exactly on the
    // end point. For example, an accumulated 1.25 s becomes 1.2 s, so t = 1.
    if (time > FlightTime) {
        time = FlightTime;
        if (particles)
            particles->SetEmitting(0);
        finished = true;
    }
    // The end point and control point are taken again on every frame, so the curve follows the bar
    // if its fill bounds change during the flight.
    const Brassmoth::Vector2 end = GetEndPoint();
    const Brassmoth::Vector2 control(end.x + ControlOffsetX, end.y + ControlOffsetY);
    const Brassmoth::Vector2 at = QuadraticBezier(start, control, end, time / FlightTime);
    if (particles)
        particles->SetPosition(Brassmoth::Vector3(at.x, at.y, 0.0f));
}

}  // namespace Quillmoor
