#pragma once

// Owns every item of the level and the shadow manager. A pool of free items
// is filled when the board is built (twice as many items as cells, spread
// over the types) so that removal and refill do not allocate; taking an item
// of a type reuses the first free one of that type and grows the pool only
// when none is left. Items go back to the pool when their fly-away ends and
// are deleted only with the manager. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace Brassmoth {
class Engine;
}

namespace Quillmoor {

class BonusManager;
class GameData;
class Item;
class ShadowManager;
struct LevelEntry;

class ItemManager {
public:
    // The level entry gives the item-type count (at least 1); none of the
    // pointers is owned. Creates the shadow manager.
    ItemManager(Brassmoth::Engine* engine, const LevelEntry* level, GameData* gameData, BonusManager* bonusManager);
    // Deletes the shadow manager and every item.
    ~ItemManager();
    ItemManager(const ItemManager&) = delete;
    ItemManager& operator=(const ItemManager&) = delete;

    std::uint32_t GetTypeCount() const;
    // (cellCount x 2) / type count new free items of every type.
    void CreatePool(std::uint32_t cellCount);
    // The first free item of the type, or a new one (never null).
    Item* TakeItem(std::uint32_t type);
    // Starts the item's removal; null is ignored.
    void ReleaseItem(Item* item);
    // Takes back an item dealt this frame, before it was seen: it goes back
    // to the pool on the next update without flying away.
    void WithdrawItem(Item* item);
    // The shadows' ground height (the board's top + 0.25).
    void SetShadowHeight(float z);
    // Any item on the board or still flying away.
    bool IsBusy() const;
    // Every item's frame in order: shadows handed out, recycling of items
    // whose fly-away ended, dead bonuses dropped; then the shadows' frame.
    void Update();

    ShadowManager* GetShadowManager() const { return shadowManager.get(); }
    std::size_t GetItemCount() const { return items.size(); }
    Item* GetItem(std::size_t i) const { return items[i].get(); }
    // Slots of the free list; an empty slot is null.
    const std::vector<Item*>& GetFreeItems() const { return freeItems; }
    std::size_t GetFreeCount() const;

private:
    void Recycle(Item* item);

    Brassmoth::Engine* engine;
    const LevelEntry* level;
    GameData* gameData;
    BonusManager* bonusManager;
    std::unique_ptr<ShadowManager> shadowManager;
    std::vector<std::unique_ptr<Item>> items;
    std::vector<Item*> freeItems;
};

}  // namespace Quillmoor
