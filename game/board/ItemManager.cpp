/*
 * Owns every Item and the ShadowManager. CreatePool fills freeItems up front. TakeItem hands out a
 * free item of the asked type, or makes a new one when none is free. ReleaseItem and WithdrawItem
 * start a removal. Update runs each item, passes new shadow requests to the shadow manager and
 * recycles items that are no longer alive. A taken item's slot in freeItems is set to null rather
 * than erased, and Recycle refills the first null slot.
 */
#include "game/board/ItemManager.h"

#include "engine/render/Model.h"
#include "game/LevelManager.h"
#include "game/board/Bonus.h"
#include "game/board/Item.h"
#include "game/board/Shadow.h"

#include <algorithm>

namespace Quillmoor {

using namespace Brassmoth;

ItemManager::ItemManager(Engine* engine, const LevelEntry* level, GameData* gameData, BonusManager* bonusManager)
    : engine(engine),
      level(level),
      gameData(gameData),
      bonusManager(bonusManager),
      shadowManager(std::make_unique<ShadowManager>(engine, gameData)) {}

ItemManager::~ItemManager() {
    // Shadows point at items: they go first.
    shadowManager.reset();
    items.clear();
}

std::uint32_t ItemManager::GetTypeCount() const {
    return level->itemKinds;
}

void ItemManager::CreatePool(std::uint32_t cellCount) {
    const std::uint32_t types = GetTypeCount();
    // Integer division: 50 cells and 4 types give 25 items per type.
    const std::uint32_t perType = cellCount * 2 / types;
    for (std::uint32_t type = 0; type < types; ++type) {
        for (std::uint32_t i = 0; i < perType; ++i) {
            items.push_back(std::make_unique<Item>(engine, gameData, type));
            freeItems.push_back(items.back().get());
        }
    }
}

Item* ItemManager::TakeItem(std::uint32_t type) {
    for (Item*& slot : freeItems) {
        // Takes the first free item of the type and nulls its slot.
        if (slot != nullptr && slot->GetType() == type) {
            Item* item = slot;
            slot = nullptr;
            return item;
        }
    }
    // A new item is not added to freeItems. It gets a slot only when it is recycled.
    items.push_back(std::make_unique<Item>(engine, gameData, type));
    return items.back().get();
}

void ItemManager::ReleaseItem(Item* item) {
    if (item != nullptr)
        item->StartRemoval();
}

void ItemManager::WithdrawItem(Item* item) {
    // A hidden item has nothing to fly: its removal ends at once.
    if (item->GetModel() != nullptr)
        item->GetModel()->ClearFlags(Brassmoth::ModelFlag::Visible);
    item->StartRemoval();
}

void ItemManager::SetShadowHeight(float z) {
    shadowManager->SetGroundHeight(z);
}

bool ItemManager::IsBusy() const {
    // Counts items still flying away, since only Recycle's Reset clears the in-use flag.
    return std::any_of(items.begin(), items.end(),
                       [](const std::unique_ptr<Item>& item) { return item->IsInUse(); });
}

void ItemManager::Update() {
    for (const std::unique_ptr<Item>& held : items) {
        Item* item = held.get();
        // Checked before Update because Update clears the flag.
        if (item->IsShadowWanted())
            shadowManager->AddShadow(item);
        item->Update();
        if (!item->IsAlive()) {
            Recycle(item);
        } else if (item->GetBonus() != nullptr && !item->GetBonus()->IsAlive()) {
            bonusManager->RemoveBonus(item->GetBonus());
            item->SetBonus(nullptr);
        }
    }
    shadowManager->Update();
}

std::size_t ItemManager::GetFreeCount() const {
    return static_cast<std::size_t>(std::count_if(freeItems.begin(), freeItems.end(),
                                                  [](const Item* item) { return item != nullptr; }));
}

// The bonus and shadow are detached before Reset clears the item's bonus pointer.
void ItemManager::Recycle(Item* item) {
    if (item->GetBonus() != nullptr) {
        bonusManager->RemoveBonus(item->GetBonus());
        item->SetBonus(nullptr);
    }
    shadowManager->RemoveShadow(item);
    item->Reset();
    auto empty = std::find(freeItems.begin(), freeItems.end(), nullptr);
    if (empty != freeItems.end())
        *empty = item;
    else
        freeItems.push_back(item);
}

}  // namespace Quillmoor
