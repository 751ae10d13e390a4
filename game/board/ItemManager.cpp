#include "game/board/ItemManager.h"

#include "game/LevelManager.h"
#include "game/board/Item.h"
#include "game/board/Shadow.h"

namespace Quillmoor {

using namespace Brassmoth;

ItemManager::ItemManager(Engine* engine, const LevelEntry* level, GameData* gameData, BonusManager* bonusManager)
    : engine(engine), level(level), gameData(gameData), bonusManager(bonusManager),
      shadowManager(std::make_unique<ShadowManager>(engine, gameData)) {}

ItemManager::~ItemManager() = default;

std::uint32_t ItemManager::GetTypeCount() const { return level->itemKinds; }
void ItemManager::CreatePool(std::uint32_t) {}
Item* ItemManager::TakeItem(std::uint32_t type) {
    items.push_back(std::make_unique<Item>(engine, gameData, type));
    return items.back().get();
}
void ItemManager::ReleaseItem(Item* item) {
    if (item != nullptr)
        item->StartRemoval();
}
void ItemManager::SetShadowHeight(float z) { shadowManager->SetGroundHeight(z); }
bool ItemManager::IsBusy() const { return false; }
void ItemManager::Update() {}
std::size_t ItemManager::GetFreeCount() const { return 0; }
void ItemManager::Recycle(Item*) {}

}  // namespace Quillmoor
