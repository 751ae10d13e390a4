#pragma once

// One playing piece: an animated winged figure of one item type that flies
// onto its cell, idles there, flutters when moved or shown as a hint, and
// flies away when removed. Items belong to the ItemManager's pool; the board
// only points at the ones standing on its cells.
//
// Flight paths are straight lines. An item rests 1.1 x its model's height
// above its home (the top centre of its cell, set by the board). Appearing,
// it starts 100 units from home along its random heading and 100 units up,
// and flies to the resting point at 105 units per second; flying away, it flies to its target at the same
// speed; a wiggle and the take-off of a move rise toward 200 units above the
// resting point at 65 units per second while animation range 4 plays (the
// wiggle then sinks back at that speed while range 2 plays, and ends on the
// resting point); the settle glides to the new resting point at 100 units per
// second. A point counts as reached once it lies within one frame's step,
// which is then taken exactly. Turns never overshoot their target heading.
//
// Random draws, which the board's replayed outcomes rely on: every "play" is
// one AnimationControl::Play (one draw), every random start one
// RandomizeStart (three draws); StartAppearance draws 5, StartRemoval 4 on a
// visible item and none otherwise, MoveTo and Wiggle 1 each, StartTurn 3.
// Inside Update: landing 2 (the standing range plays, the first idle pause),
// the wiggle's turn from rising to sinking 1, the end of a move's take-off 4,
// the end of a settle that finishes a move 3 (its turn), an idle pause that
// runs out 1 and 1 more when the standing range restarts; the end of a wiggle
// or of a turn selects the standing range without playing it and draws
// nothing, but the end of a wiggle that came during a move draws 4 (its
// settle's flight range). Particle effects draw numbers of their own while
// they run.
//
// A wiggle may replace a move (a bad swap or a hint on an item still moving):
// a move's cell becomes its home at once, and after the wiggle the item
// settles there and turns, so that an item at rest always stands on the cell
// that holds it.
//
// Angles are radians. The model and its three effects are made on the first
// appearance, without a camera (so they hold the default camera), and kept
// for the item's life. Main thread only; times use the timer manager's step.

#include "engine/Matrix4.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

#include <array>
#include <cstdint>

namespace Brassmoth {
class AnimationControl;
class Engine;
class Model;
class ModelManager;
class ParticleSystem;
class ParticleSystemManager;
class TimerManager;
}

namespace Quillmoor {

class Bonus;
class GameData;

class Item {
public:
    // Phases.
    static constexpr std::uint32_t Standing = 0;
    static constexpr std::uint32_t Appearing = 1;
    static constexpr std::uint32_t FlyingAway = 2;
    static constexpr std::uint32_t Wiggling = 3;
    static constexpr std::uint32_t Moving = 4;
    static constexpr std::uint32_t Turning = 5;
    static constexpr std::uint32_t Settling = 6;

    // Animation ranges of the item model (first and last frame of each).
    static constexpr std::uint32_t RangeFly = 0;       // frames 0-10
    static constexpr std::uint32_t RangeLand = 1;      // 10-15
    static constexpr std::uint32_t RangeFlutter = 2;   // 15-25
    static constexpr std::uint32_t RangeStand = 3;     // 25-60: the item is ready
    static constexpr std::uint32_t RangeTakeOff = 4;   // 60-70
    static constexpr std::uint32_t RangeTouch = 5;     // 70-75
    static constexpr std::uint32_t RangeCount = 6;

    // Speeds (units per second), turn rates (radians per second), heights.
    static constexpr float FlightSpeed = 105.0f;
    static constexpr float RiseSpeed = 65.0f;
    static constexpr float SettleSpeed = 100.0f;
    static constexpr float MoveTurnRate = 4.5f;
    static constexpr float TurnRate = 6.5f;
    static constexpr float RestHeightFactor = 1.1f;
    static constexpr float RiseHeight = 200.0f;
    static constexpr float AppearDistance = 100.0f;

    Item(Brassmoth::Engine* engine, GameData* gameData, std::uint32_t type);
    // Destroys the model and the three effects.
    ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // Back to the pool's state: invisible, locked, not in use, alive, no
    // bonus, every position, heading and time 0, the effects stopped.
    void Reset();
    // The model and effects, once per item.
    void CreateModel();
    // Flies in from a random heading toward its home.
    void StartAppearance();
    // Flies away; an item never shown is not alive at once.
    void StartRemoval();
    // Takes off, turning toward the direction of target, and then settles
    // there (target is the new home).
    void MoveTo(const Brassmoth::Vector3& target);
    // Rises and sinks back in place (bad swap, hint).
    void Wiggle();
    // A random turn of up to a quarter circle either way.
    void StartTurn();
    void StartSettle();
    // The standing range is current.
    bool IsReady() const;
    // One frame, while in use.
    void Update();

    // The heading a move toward (dx, dy) turns to from heading: one of eight
    // directions, lowered by 2 pi when that makes the turn shorter.
    static float ChooseTargetHeading(float heading, float dx, float dy);

    std::uint32_t GetType() const { return type; }
    Brassmoth::Model* GetModel() const { return model; }
    Brassmoth::AnimationControl* GetAnimation() const { return animation; }
    Brassmoth::ParticleSystem* GetAppearEffect() const { return appearEffect; }
    Brassmoth::ParticleSystem* GetDisappearEffect() const { return disappearEffect; }
    Brassmoth::ParticleSystem* GetSwapEffect() const { return swapEffect; }
    float GetHeading() const { return heading; }
    float GetTargetHeading() const { return targetHeading; }
    const Brassmoth::Vector3& GetSize() const { return size; }
    const Brassmoth::Vector3& GetHome() const { return home; }
    void SetHome(const Brassmoth::Vector3& cellPosition) { home = cellPosition; }
    // Home raised by 1.1 x the model's height.
    Brassmoth::Vector3 GetRestingPoint() const;
    const Brassmoth::Vector3& GetPosition() const { return position; }
    std::uint32_t GetPhase() const { return phase; }
    std::uint32_t GetPreviousPhase() const { return previousPhase; }
    bool IsMoving() const { return moving; }
    const Brassmoth::Vector3& GetMoveTarget() const { return moveTarget; }
    bool IsInUse() const { return inUse; }
    bool IsAlive() const { return alive; }
    bool IsShadowWanted() const { return shadowWanted; }
    float GetPhaseTime() const { return phaseTime; }
    // Locked: in a pending removal record, or not landed yet.
    bool IsLocked() const { return locked; }
    void SetLocked(bool on) { locked = on; }
    // Dealt on a blocked cell: it never flutters while standing.
    bool IsWebItem() const { return webItem; }
    void SetWebItem(bool on) { webItem = on; }
    float GetIdlePause() const { return idlePause; }
    Bonus* GetBonus() const { return bonus; }
    void SetBonus(Bonus* newBonus) { bonus = newBonus; }
    // White with the item's alpha.
    const Brassmoth::Vector4& GetColor() const { return color; }

private:
    // Moves position toward goal by at most step; true once it is there.
    bool Approach(const Brassmoth::Vector3& goal, float step);
    // Turns the heading toward the target heading by at most step; true once
    // it is there.
    bool TurnToward(float step);
    // Range id at framesPerSecond, looping or not, from its start.
    void SetRange(std::uint32_t range, float framesPerSecond, bool loop);
    void SetAlpha(float alpha);
    // The matrix, bounds, effects and bonus follow position, heading, alpha.
    void Place();
    void StartEffect(Brassmoth::ParticleSystem* effect);
    void StopEffect(Brassmoth::ParticleSystem* effect);
    // previous phase keeps the last phase other than standing.
    void SetPhase(std::uint32_t newPhase);

    Brassmoth::Engine* engine;
    Brassmoth::TimerManager* timers;
    Brassmoth::ModelManager* models;
    Brassmoth::ParticleSystemManager* particles;
    GameData* gameData;
    std::uint32_t type;
    Brassmoth::Model* model = nullptr;
    Brassmoth::AnimationControl* animation = nullptr;
    Brassmoth::ParticleSystem* appearEffect = nullptr;
    Brassmoth::ParticleSystem* disappearEffect = nullptr;
    Brassmoth::ParticleSystem* swapEffect = nullptr;
    float heading = 0.0f;
    float targetHeading = 0.0f;
    Brassmoth::Vector3 size;
    Brassmoth::Vector3 home;
    Brassmoth::Vector3 position;
    std::uint32_t phase = Standing;
    std::uint32_t previousPhase = Standing;
    bool moving = false;
    Brassmoth::Vector3 moveTarget;
    bool inUse = false;
    bool alive = true;
    bool shadowWanted = false;
    float phaseTime = 0.0f;
    bool locked = true;
    bool webItem = false;
    float idlePause = 0.0f;
    Bonus* bonus = nullptr;
    Brassmoth::Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
    // Where a flight ends (fly-away target, rise and sink points).
    Brassmoth::Vector3 flightTarget;
    bool sinking = false;
    // Puts the model's centre at the origin before it is placed.
    Brassmoth::Matrix4 centreShift;
    // The effects' colour keys as the templates give them, scaled by alpha.
    static constexpr std::uint32_t ColorKeyCount = 6;
    std::array<std::array<Brassmoth::Vector4, ColorKeyCount>, 3> effectKeys{};
};

}  // namespace Quillmoor
