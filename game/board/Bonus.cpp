#include "game/board/Bonus.h"

namespace Quillmoor {

using namespace Brassmoth;

Bonus::Bonus(Engine* engine, GameData* gameData, std::uint32_t kind)
    : engine(engine), timers(nullptr), models(nullptr), gameData(gameData), kind(kind) {}

Bonus::~Bonus() = default;

void Bonus::Update() {}

void Bonus::SetMatrix(const Matrix4&) {}

BonusManager::BonusManager(Engine* engine, GameData* gameData) : engine(engine), gameData(gameData) {}

BonusManager::~BonusManager() = default;

Bonus* BonusManager::CreateBonus(std::uint32_t kind) {
    bonuses.push_back(std::make_unique<Bonus>(engine, gameData, kind));
    return bonuses.back().get();
}

void BonusManager::RemoveBonus(Bonus* bonus) {
    for (auto it = bonuses.begin(); it != bonuses.end(); ++it) {
        if (it->get() == bonus) {
            bonuses.erase(it);
            return;
        }
    }
}

void BonusManager::Update() {
    for (auto& bonus : bonuses)
        bonus->Update();
}

}  // namespace Quillmoor
