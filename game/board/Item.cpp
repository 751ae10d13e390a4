/*
 * Drives one item through its phases. The Start and Move methods pick a phase, a target point or
 * heading and an animation range. Update then moves position, heading and alpha a frame's step
 * toward those targets with Approach and TurnToward, and switches phase once a target is reached
 * or a non-looping range has finished. Place copies position, heading and alpha into the model's
 * matrix and bounds, the effects and the bonus. CreateModel must have run before any call that
 * plays an animation. StartAppearance runs it, so MoveTo, Wiggle and StartTurn need an item that
 * has already appeared. Reset returns the item to the pool but keeps its model and effects.
 */
#include "game/board/Item.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/TimerManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderUser.h"
#include "game/GameData.h"
#include "game/board/Bonus.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quillmoor {

using namespace Brassmoth;

namespace {

constexpr float Pi = 3.14159265359f;
constexpr float TwoPi = 2.0f * Pi;
constexpr float HalfPi = 0.5f * Pi;
// A turn counts as finished once the heading lies within this of its target.
constexpr float HeadingTolerance = 0.0001f;
// A fly-away ends once its alpha has dropped to this or below.
constexpr float GoneAlpha = 0.0001f;
// Frames per second of the flight loop and of every other range.
constexpr float FlightFrameRate = 60.0f;
constexpr float FrameRate = 30.0f;
// The fly-away: how far it aims, its climb against its run, when it has faded.
constexpr float FlyAwayDistance = 400.0f;
constexpr float FlyAwayClimb = 50.0f;
constexpr float FlyAwayFade = 2.2f;
// The appearance's alpha is AppearFade times the phase time, so it is fully opaque after 0.5 s.
constexpr float AppearFade = 2.0f;
// Seconds before the first idle flutter, and between flutters.
constexpr float FirstIdleMax = 10.0f;
constexpr float IdleMin = 2.0f;
constexpr float IdleMax = 10.0f;

struct RangeFrames {
    std::uint32_t first, last;
};
// Indexed by range id: entry 3, RangeStand, runs from frame 25 to 60. Neighbouring ranges share
// their boundary frame.
constexpr RangeFrames Ranges[Item::RangeCount] = {{0, 10}, {10, 15}, {15, 25}, {25, 60}, {60, 70}, {70, 75}};

}  // namespace

// Only the engine's managers are cached here; no model or effect exists until CreateModel.
Item::Item(Engine* engine, GameData* gameData, std::uint32_t type)
    : engine(engine),
      timers(engine->GetTimerManager()),
      models(engine->GetModelManager()),
      particles(engine->GetParticleSystemManager()),
      gameData(gameData),
      type(type) {}

// If CreateModel never ran, the model and effects are still null when they are passed here.
Item::~Item() {
    models->DestroyModel(model);
    particles->DestroyParticleSystem(appearEffect);
    particles->DestroyParticleSystem(disappearEffect);
    particles->DestroyParticleSystem(swapEffect);
}

// The model and effects stay allocated, so the next CreateModel only measures the size again. They
// are hidden and stopped here instead.
void Item::Reset() {
    position = home = moveTarget = flightTarget = size = Vector3();
    heading = targetHeading = 0.0f;
    phaseTime = idlePause = 0.0f;
    phase = previousPhase = Standing;
    moving = false;
    sinking = false;
    alive = true;
    inUse = false;
    shadowWanted = false;
    locked = true;
    webItem = false;
    bonus = nullptr;
    if (model != nullptr)
        model->ClearFlags(ModelFlag::Visible);
    for (ParticleSystem* effect : {appearEffect, disappearEffect, swapEffect}) {
        if (effect != nullptr) {
            effect->SetEmitting(0);
            effect->SetEmissionTime(0.0f);
        }
    }
}

void Item::CreateModel() {
    if (model == nullptr) {
        model = models->CreateModelInstance(gameData->GetButterflyModel(), nullptr, 0);
        const std::vector<ShaderUser*>& materials = gameData->GetButterflyShaders();
        // A type with no entry, or a null entry, keeps the model's own shader.
        if (type < materials.size() && materials[type] != nullptr)
            model->SetShader(*materials[type]);
        model->SetFlags(ModelFlag::DrawLast);
        const BoundingBox& box = model->GetBox();
        // Shifts the box centre to the origin. For a box from (-2,0,0) to (4,6,2), the centre is
        // (1,3,1) and the shift is (-1,-3,-1).
        centreShift = MatrixTranslation((box.GetMin() + box.GetMax()) * -0.5f);
        model->SetWorldMatrix(centreShift);
        model->GetBox().SetMatrix(centreShift);
        model->ClearFlags(ModelFlag::Visible);
        animation = model->GetAnimationControl();
        // The range ids registered here are the Item constants 0 to 5, so SetRange can pass them
        // straight through.
        for (std::uint32_t range = 0; range < RangeCount; ++range)
            animation->AddRange(static_cast<std::int32_t>(range), Ranges[range].first, Ranges[range].last);

        ParticleSystem* templates[3] = {gameData->GetButterflyAppearParticles(),
                                        gameData->GetButterflyDisappearParticles(),
                                        gameData->GetButterflySwapParticles()};
        ParticleSystem** effects[3] = {&appearEffect, &disappearEffect, &swapEffect};
        for (std::uint32_t i = 0; i < 3; ++i) {
            // A missing template leaves that effect pointer null. Every later use checks for null.
            if (templates[i] == nullptr)
                continue;
            ParticleSystem* effect = particles->CreateParticleSystemInstance(templates[i]);
            *effects[i] = effect;
            if (effect == nullptr)
                continue;
            // The keys are stored as the template gives them, so Place can scale them by the
            // current alpha without compounding earlier scalings.
            for (std::uint32_t key = 0; key < ColorKeyCount; ++key)
                effectKeys[i][key] = effect->GetColorKey(key);
            effect->SetVisible(1);
        }
    }
    // Reset forgets the size with every other measure, and the model is
    // made only once: a recycled item takes its size from the model again,
    // or it would rest inside its cell.
    const BoundingBox& box = gameData->GetButterflyModel()->GetBox();
    size = box.GetMax() - box.GetMin();
}

Vector3 Item::GetRestingPoint() const {
    // For example, a model 20 units tall rests 22 units above home.
    return home + Vector3(0.0f, 0.0f, RestHeightFactor * size.z);
}

void Item::StartAppearance() {
    CreateModel();
    model->SetFlags(ModelFlag::Visible);
    // Alpha is set to 0 before the first Place, so the model does not pop in at full opacity.
    SetAlpha(0.0f);
    SetRange(RangeFly, FlightFrameRate, true);
    animation->RandomizeStart();
    animation->Play();
    heading = RandomRangeF(0.0f, TwoPi);
    position = home + Vector3(AppearDistance * std::cos(heading), AppearDistance * std::sin(heading), AppearDistance);
    phaseTime = 0.0f;
    SetPhase(Appearing);
    inUse = true;
    shadowWanted = true;
    StartEffect(appearEffect);
    // Placed at once, so the model is not drawn at a stale spot before the first Update.
    Place();
}

void Item::StartRemoval() {
    if (model == nullptr || !model->HasFlags(ModelFlag::Visible)) {
        // Never shown: nothing to fly; the manager recycles it this frame.
        inUse = true;
        alive = false;
        return;
    }
    SetRange(RangeFly, FlightFrameRate, true);
    animation->RandomizeStart();
    animation->Play();
    // The direction is opposite the heading, 100 units across and 50 up, then scaled to length
    // 400. For heading 0, (-100,0,50) has length about 111.8 and becomes about (-357.8,0,178.9).
    Vector3 away(100.0f * std::cos(heading + Pi), 100.0f * std::sin(heading + Pi), FlyAwayClimb);
    flightTarget = position + away * (FlyAwayDistance / away.Length());
    phaseTime = 0.0f;
    SetPhase(FlyingAway);
    StartEffect(disappearEffect);
}

void Item::MoveTo(const Vector3& target) {
    moveTarget = target;
    // The take-off range does not loop, so its end, seen as rangeDone in Update, ends the
    // take-off.
    SetRange(RangeTakeOff, FrameRate, false);
    animation->Play();
    SetPhase(Moving);
    moving = true;
    // The direction is measured from the current position, not from home.
    targetHeading = ChooseTargetHeading(heading, target.x - position.x, target.y - position.y);
    // The rise is above the old resting point, because home only becomes moveTarget when the
    // take-off ends.
    flightTarget = GetRestingPoint() + Vector3(0.0f, 0.0f, RiseHeight);
}

void Item::Wiggle() {
    // A wiggle that cuts a move's take-off short takes the move's cell as
    // home at once: the board already holds the item there, and the item
    // settles and turns there once the wiggle is over.
    if (phase == Moving)
        home = moveTarget;
    SetRange(RangeTakeOff, FrameRate, false);
    animation->Play();
    SetPhase(Wiggling);
    sinking = false;
    // Uses the home as just updated, so a cut-short move rises above its new cell.
    flightTarget = GetRestingPoint() + Vector3(0.0f, 0.0f, RiseHeight);
}

void Item::StartSettle() {
    SetPhase(Settling);
}

void Item::StartTurn() {
    SetRange(RangeFlutter, FrameRate, false);
    animation->Play();
    SetPhase(Turning);
    // The sign is drawn before the angle, which fixes the order of random draws.
    const bool positive = RandomBelow(2) == 0;
    const float angle = RandomRangeF(0.0f, HalfPi);
    // The heading is not wrapped, so it can grow or shrink past a full circle over many turns.
    targetHeading = positive ? heading + angle : heading - angle;
    // Ends the swap effect that the end of a move's take-off started.
    StopEffect(swapEffect);
}

bool Item::IsReady() const {
    // False until CreateModel has set the animation.
    return animation != nullptr && animation->GetCurrentRange() == static_cast<std::int32_t>(RangeStand);
}

float Item::ChooseTargetHeading(float heading, float dx, float dy) {
    const float across = std::fabs(dx);
    const float along = std::fabs(dy);
    float target;
    // A diagonal is chosen when neither component exceeds twice the other. With dx 3 and dy 4: 2 <
    // 3 and 1.5 < 4, and both are positive, so the result is 5π/4. With dx 5 and dy 1: 2.5 < 1
    // fails, so the larger dx gives π.
    if (along / 2.0f < across && across / 2.0f < along) {
        if (dx > 0.0f)
            target = dy > 0.0f ? 5.0f * Pi / 4.0f : 3.0f * Pi / 4.0f;
        else
            target = dy > 0.0f ? 7.0f * Pi / 4.0f : Pi / 4.0f;
    } else if (along < across) {
        target = dx > 0.0f ? Pi : 0.0f;
    } else {
        target = dy > 0.0f ? 3.0f * Pi / 2.0f : Pi / 2.0f;
    }
    // Only lowers the target. With heading 0.5 and target 7π/4 ≈ 5.50, the gap 5.0 exceeds 1.28,
    // so the target becomes about -0.785.
    if (std::fabs(heading - target) > std::fabs(TwoPi + heading - target))
        target -= TwoPi;
    return target;
}

void Item::Update() {
    if (!inUse)
        return;
    // The manager reads this flag before calling Update. The shadow request from StartAppearance
    // is therefore seen exactly once.
    shadowWanted = false;
    // A dead item only waits for the manager to recycle it.
    if (!alive)
        return;
    const float dt = timers->GetDelta();
    // Sampled before the switch, so an item that ends its phase this frame still gets a final
    // Place.
    const bool placed = phase != Standing;
    // Sampled at frame start: a range played during this frame's switch is not yet counted as
    // done.
    const bool rangeDone = animation != nullptr && !animation->IsPlaying();

    switch (phase) {
    case Appearing:
        phaseTime += dt;
        SetAlpha(std::min(AppearFade * phaseTime, 1.0f));
        if (Approach(GetRestingPoint(), FlightSpeed * dt)) {
            SetPhase(Standing);
            SetRange(RangeStand, FrameRate, false);
            animation->Play();
            // The first pause is drawn from 0 to 10 s, so items that landed together do not
            // flutter in step.
            idlePause = RandomRangeF(0.0f, FirstIdleMax);
            locked = false;
            StopEffect(appearEffect);
        }
        break;
    case FlyingAway: {
        phaseTime += dt;
        const float alpha = std::clamp(FlyAwayFade - phaseTime, 0.0f, 1.0f);
        SetAlpha(alpha);
        // The target is 400 units away, about 3.8 s at 105 units per second. With these constants
        // the fade usually ends the flight first, at about 2.2 s.
        if (Approach(flightTarget, FlightSpeed * dt) || alpha <= GoneAlpha) {
            SetPhase(Standing);
            alive = false;
            StopEffect(disappearEffect);
        }
        break;
    }
    case Wiggling:
        if (!sinking) {
            // Rises only while the take-off range is current and still playing.
            if (animation->GetCurrentRange() == static_cast<std::int32_t>(RangeTakeOff) && !rangeDone) {
                Approach(flightTarget, RiseSpeed * dt);
            } else {
                SetRange(RangeFlutter, FrameRate, false);
                animation->Play();
                sinking = true;
            }
        } else if (!rangeDone) {
            Approach(GetRestingPoint(), RiseSpeed * dt);
        } else if (moving) {
            // A wiggle that came during a move ends as the move does: a glide
            // onto the resting point of its cell, then the turn.
            sinking = false;
            SetPhase(Standing);
            // The settle glides with the looping fly range.
            SetRange(RangeFly, FrameRate, true);
            animation->RandomizeStart();
            animation->Play();
            StartSettle();
        } else {
            // The sink ran as many frames as the rise, give or take one: it
            // ends on the resting point so that wiggles never drift.
            position = GetRestingPoint();
            sinking = false;
            SetPhase(Standing);
            SetRange(RangeStand, FrameRate, false);
        }
        break;
    case Moving:
        // The heading turns while the item climbs. Any remainder is snapped when the take-off
        // ends.
        TurnToward(MoveTurnRate * dt);
        if (!rangeDone) {
            Approach(flightTarget, RiseSpeed * dt);
        } else {
            // Snaps to the target even if the turn has not finished.
            heading = targetHeading;
            SetPhase(Standing);
            SetRange(RangeFly, FrameRate, true);
            animation->RandomizeStart();
            animation->Play();
            home = moveTarget;
            StartSettle();
            // Keeps running through the settle until StartTurn stops it.
            StartEffect(swapEffect);
        }
        break;
    case Turning:
        TurnToward(TurnRate * dt);
        // TurnToward lands exactly on the target, so this test also holds for a finished turn.
        if (std::fabs(heading - targetHeading) <= HeadingTolerance) {
            SetPhase(Standing);
            SetRange(RangeStand, FrameRate, false);
            moving = false;
        }
        break;
    case Settling:
        // moving stays true through the settle and the turn. It is cleared only when the turn
        // ends.
        if (Approach(GetRestingPoint(), SettleSpeed * dt)) {
            SetPhase(Standing);
            if (moving)
                StartTurn();
        }
        break;
    default:
        // The standing range restarts only after the pause has run out and the range's last play
        // has finished.
        if (IsReady() && !webItem) {
            idlePause -= dt;
            if (idlePause < 0.0f) {
                idlePause = RandomRangeF(IdleMin, IdleMax);
                if (!animation->IsPlaying()) {
                    SetRange(RangeStand, FrameRate, false);
                    animation->Play();
                }
            }
        }
        break;
    }
    // Skipped for an item standing since before this frame, so idling costs no matrix work.
    if (placed || phase != Standing)
        Place();
}

bool Item::Approach(const Vector3& goal, float step) {
    const Vector3 way = goal - position;
    const float distance = way.Length();
    // A step at least as long as the distance snaps to the goal. This also covers a zero distance,
    // which avoids dividing by zero. For distance 3 and step 3.5, the position becomes the goal.
    if (distance <= step) {
        position = goal;
        return true;
    }
    position += way * (step / distance);
    return false;
}

bool Item::TurnToward(float step) {
    const float way = targetHeading - heading;
    if (std::fabs(way) <= step) {
        heading = targetHeading;
        return true;
    }
    // Steps by the whole rate in the target's direction; the remainder is handled by the snap
    // above.
    heading += way > 0.0f ? step : -step;
    return false;
}

void Item::SetRange(std::uint32_t range, float framesPerSecond, bool loop) {
    animation->SetRange(static_cast<std::int32_t>(range));
    animation->SetSpeed(framesPerSecond);
    animation->SetLoop(loop);
}

void Item::SetAlpha(float alpha) {
    const Vector4 before = color;
    color.w = alpha;
    // The model's colour is pushed only when it changes.
    if (model != nullptr && color != before)
        model->SetColor(color);
}

void Item::Place() {
    if (model == nullptr)
        return;
    const Matrix4 matrix =
        MatrixTranslation(position).Multiply(MatrixRotationZ(heading + HalfPi)).Multiply(centreShift);
    model->SetWorldMatrix(matrix);
    model->GetBox().SetMatrix(matrix);
    const Vector3 centre = model->GetBox().GetCenter();
    ParticleSystem* effects[3] = {appearEffect, disappearEffect, swapEffect};
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (effects[i] == nullptr)
            continue;
        effects[i]->SetPosition(centre);
        for (std::uint32_t key = 0; key < ColorKeyCount; ++key) {
            Vector4 faded = effectKeys[i][key];
            // The template key's alpha is multiplied by the item's alpha, so the effects fade with
            // the item.
            faded.w *= color.w;
            effects[i]->SetColorKey(key, faded);
        }
    }
    if (bonus != nullptr) {
        // The bonus follows position only, not heading.
        bonus->SetMatrix(MatrixTranslation(position));
        bonus->SetColor(color);
    }
}

void Item::StartEffect(ParticleSystem* effect) {
    if (effect != nullptr)
        effect->SetEmitting(1);
}

void Item::StopEffect(ParticleSystem* effect) {
    if (effect != nullptr)
        effect->SetEmitting(0);
}

void Item::SetPhase(std::uint32_t newPhase) {
    phase = newPhase;
    if (newPhase != Standing)
        previousPhase = newPhase;
}

}  // namespace Quillmoor
