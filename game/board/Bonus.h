#pragma once

// A power-up riding on an item, and the manager that owns every bonus of the
// level. A bonus lives 40 seconds: fully opaque until 39 s, fading over the
// last second, then dead and invisible; the item manager drops a dead bonus
// from its item on its next update. The carrying item places it and passes
// its own colour every frame, so the bonus fades in and out with the item.
//
// The model is an instance of the kind's template of the game resources,
// made without a camera (so it holds the default camera), in the late draw
// group, alpha-blended (source factor 4, destination 5), looping its
// animation. Its construction plays that animation: one draw from the
// random generator. Main thread only.

#include "engine/Matrix4.h"
#include "engine/Vector4.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Brassmoth {
class Engine;
class Model;
class ModelManager;
class TimerManager;
}

namespace Quillmoor {

class GameData;

class Bonus {
public:
    // The kinds, by what they add to a removal record.
    static constexpr std::uint32_t ItemDestruction = 0;
    static constexpr std::uint32_t CombinationDestruction = 1;
    static constexpr std::uint32_t ColorDestruction = 2;
    static constexpr std::uint32_t KindCount = 3;
    // Seconds of life, and the age at which the fade-out starts.
    static constexpr float Lifetime = 40.0f;
    static constexpr float FadeStart = 39.0f;

    // kind is one of the three kinds; any other is an Error.
    Bonus(Brassmoth::Engine* engine, GameData* gameData, std::uint32_t kind);
    // Destroys the model.
    ~Bonus();
    Bonus(const Bonus&) = delete;
    Bonus& operator=(const Bonus&) = delete;

    // Ages by the frame step and fades.
    void Update();
    // The model's matrix := matrix x the model's own matrix at construction.
    void SetMatrix(const Brassmoth::Matrix4& matrix);
    // The colour the fade multiplies (the carrying item's).
    void SetColor(const Brassmoth::Vector4& newColor) { color = newColor; }

    std::uint32_t GetKind() const { return kind; }
    bool IsAlive() const { return alive; }
    float GetAge() const { return age; }
    const Brassmoth::Vector4& GetColor() const { return color; }
    Brassmoth::Model* GetModel() const { return model; }
    const Brassmoth::Matrix4& GetBaseMatrix() const { return baseMatrix; }

private:
    Brassmoth::Engine* engine;
    Brassmoth::TimerManager* timers;
    Brassmoth::ModelManager* models;
    GameData* gameData;
    std::uint32_t kind;
    Brassmoth::Model* model = nullptr;
    Brassmoth::Matrix4 baseMatrix;
    float age = 0.0f;
    bool alive = true;
    Brassmoth::Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

class BonusManager {
public:
    BonusManager(Brassmoth::Engine* engine, GameData* gameData);
    // Deletes every bonus.
    ~BonusManager();
    BonusManager(const BonusManager&) = delete;
    BonusManager& operator=(const BonusManager&) = delete;

    // A new bonus of the kind, appended; the manager keeps it.
    Bonus* CreateBonus(std::uint32_t kind);
    // Deletes the bonus when this manager holds it; null or a bonus it does
    // not hold is ignored, so removing one twice deletes it once.
    void RemoveBonus(Bonus* bonus);
    // Bonus::Update of every bonus in creation order.
    void Update();

    std::size_t GetBonusCount() const { return bonuses.size(); }
    Bonus* GetBonus(std::size_t i) const { return bonuses[i].get(); }

private:
    Brassmoth::Engine* engine;
    GameData* gameData;
    std::vector<std::unique_ptr<Bonus>> bonuses;
};

}  // namespace Quillmoor
