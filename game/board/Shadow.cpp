#include "game/board/Shadow.h"

namespace Quillmoor {

using namespace Brassmoth;

Shadow::Shadow(Engine* engine, GameData* gameData, float groundHeight)
    : engine(engine), models(nullptr), gameData(gameData), height(groundHeight) {}

Shadow::~Shadow() = default;

void Shadow::Update() {}

ShadowManager::ShadowManager(Engine* engine, GameData* gameData) : engine(engine), gameData(gameData) {}

ShadowManager::~ShadowManager() = default;

void ShadowManager::AddShadow(Item* item) {
    shadows.push_back(std::make_unique<Shadow>(engine, gameData, groundHeight));
    shadows.back()->SetItem(item);
}

void ShadowManager::RemoveShadow(Item*) {}

void ShadowManager::Update() {}

}  // namespace Quillmoor
