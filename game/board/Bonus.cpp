/*
 * Gives an item a power-up model of one of three kinds and keeps all of a level's bonuses in one
 * owner. The constructor makes a looping, alpha-blended instance of the kind's template and
 * records its starting world matrix. The carrying item then calls SetColor and SetMatrix, and
 * Update ages the bonus by the frame step, fades its colour over the last second and hides it once
 * it is past its lifetime. BonusManager holds each bonus in a unique_ptr, hands out raw pointers,
 * deletes by pointer and updates in creation order, but never drops dead bonuses itself.
 */
#include "game/board/Bonus.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/TimerManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/ModelManager.h"
#include "game/GameData.h"
#include "game/board/AlphaBlend.h"

#include <algorithm>
#include <string>

namespace Quillmoor {

using namespace Brassmoth;

namespace {

// Any kind but the three named ones throws here, before the constructor creates a model, so a bad
// kind leaves nothing to destroy.
const Model* TemplateOf(const GameData& gameData, std::uint32_t kind) {
    switch (kind) {
    case Bonus::ItemDestruction:
        return gameData.GetBonusItemDestructionModel();
    case Bonus::CombinationDestruction:
        return gameData.GetBonusCombinationDestructionModel();
    case Bonus::ColorDestruction:
        return gameData.GetBonusColorDestructionModel();
    default:
        throw Error("Bonus: no bonus of kind " + std::to_string(kind));
    }
}

}  // namespace

Bonus::Bonus(Engine* engine, GameData* gameData, std::uint32_t kind)
    : engine(engine),
      timers(engine->GetTimerManager()),
      models(engine->GetModelManager()),
      gameData(gameData),
      kind(kind) {
    model = models->CreateModelInstance(TemplateOf(*gameData, kind), nullptr, 0);
    model->SetFlags(ModelFlag::DrawLast);
    SetAlphaBlended(*model);
    // Kept so SetMatrix can place the template's own transform under the carrier's matrix instead
    // of replacing it.
    baseMatrix = model->WorldMatrix();
    AnimationControl* animation = model->GetAnimationControl();
    animation->SetLoop(true);
    animation->Play();
}

Bonus::~Bonus() {
    models->DestroyModel(model);
}

void Bonus::Update() {
    age += timers->GetDelta();
    float alpha = 1.0f;
    // Example: at age 39.25 alpha is 40 - 39.25 = 0.75; at age 40.5 it is max(-0.5, 0) = 0.
    if (age >= FadeStart)
        alpha = std::max(Lifetime - age, 0.0f);
    const Vector4 shown = color * alpha;
    // Writing only on change skips a model update on each frame where the bonus is opaque and the
    // carrier's colour is steady.
    if (shown != model->GetColor())
        model->SetColor(shown);
    // The test is strict, so at an age of exactly 40 the bonus is already transparent but still
    // alive for one more frame. alive is never set back.
    if (age > Lifetime) {
        alive = false;
        model->ClearFlags(ModelFlag::Visible);
    }
}

void Bonus::SetMatrix(const Matrix4& matrix) {
    model->SetWorldMatrix(matrix.Multiply(baseMatrix));
    // Moves the bounds with the new world matrix so culling and picking follow the carrier.
    model->GetBox().SetMatrix(model->WorldMatrix());
}

BonusManager::BonusManager(Engine* engine, GameData* gameData) : engine(engine), gameData(gameData) {}

BonusManager::~BonusManager() = default;

Bonus* BonusManager::CreateBonus(std::uint32_t kind) {
    // The Bonus lives on the heap, so the pointer returned below stays valid when the vector
    // grows. It holds until RemoveBonus or the manager's destruction.
    bonuses.push_back(std::make_unique<Bonus>(engine, gameData, kind));
    return bonuses.back().get();
}

void BonusManager::RemoveBonus(Bonus* bonus) {
    auto found = std::find_if(bonuses.begin(), bonuses.end(),
                              [bonus](const std::unique_ptr<Bonus>& held) { return held.get() == bonus; });
    // A null pointer matches no held bonus, so it reaches neither branch. Erasing the unique_ptr
    // runs ~Bonus, which destroys the model.
    if (bonus != nullptr && found != bonuses.end())
        bonuses.erase(found);
}

void BonusManager::Update() {
    // Dead bonuses stay in the list and keep being updated until someone calls RemoveBonus.
    for (const std::unique_ptr<Bonus>& bonus : bonuses)
        bonus->Update();
}

}  // namespace Quillmoor
