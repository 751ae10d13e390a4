#pragma once

// The registry of the camera and light managers and of the two sound
// managers: slots that never shrink, the used slots in creation order (the
// order of every walk), and a queue of freed slots reused oldest first. It
// owns what it holds. ObjectManager is the other registry, for managers whose
// walk follows the slots and compacts them.
//
// Not locked: each owner keeps it on one thread, or wraps it.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Brassmoth {

template <typename T>
class SlotRegistry {
public:
    SlotRegistry() = default;
    SlotRegistry(const SlotRegistry&) = delete;
    SlotRegistry& operator=(const SlotRegistry&) = delete;
    ~SlotRegistry() { DeleteAll(); }

    // Takes ownership of a new object, in the oldest freed slot or a new one.
    T* Add(std::unique_ptr<T> object) {
        std::uint32_t slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.front();
            freeSlots.pop_front();
            slots[slot] = std::move(object);
        } else {
            slot = static_cast<std::uint32_t>(slots.size());
            slots.push_back(std::move(object));
        }
        usedSlots.push_back(slot);
        return slots[slot].get();
    }

    // Deletes a registered object and frees its slot; false (nothing
    // deleted) for null or an object the registry does not hold.
    bool Destroy(const T* object) {
        auto used = std::find_if(usedSlots.begin(), usedSlots.end(),
                                 [&](std::uint32_t slot) { return slots[slot].get() == object; });
        if (object == nullptr || used == usedSlots.end()) {
            return false;
        }
        const std::uint32_t slot = *used;
        usedSlots.erase(used);
        slots[slot].reset();
        freeSlots.push_back(slot);
        return true;
    }

    // Destroys every object, in creation order; the slots stay, freed.
    void DeleteAll() {
        for (std::uint32_t slot : usedSlots) {
            slots[slot].reset();
            freeSlots.push_back(slot);
        }
        usedSlots.clear();
    }

    // Calls visit for every registered object in creation order.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (std::uint32_t slot : usedSlots) {
            visit(slots[slot].get());
        }
    }

    // Registered objects, and the index-th of them in creation order (null
    // at or past the count).
    std::size_t GetCount() const { return usedSlots.size(); }
    T* Get(std::size_t index) const { return index < usedSlots.size() ? slots[usedSlots[index]].get() : nullptr; }

    std::size_t GetSlotCount() const { return slots.size(); }
    // Null for a free slot.
    T* GetSlot(std::size_t slot) const { return slots[slot].get(); }
    // The slot an object occupies, or -1 when it is not held.
    int FindSlot(const T* object) const {
        if (object == nullptr) {
            return -1;
        }
        for (std::uint32_t slot : usedSlots) {
            if (slots[slot].get() == object) {
                return static_cast<int>(slot);
            }
        }
        return -1;
    }

private:
    std::vector<std::unique_ptr<T>> slots;  // null for a free slot
    std::vector<std::uint32_t> usedSlots;   // in creation order
    std::deque<std::uint32_t> freeSlots;    // oldest freed first
};

}  // namespace Brassmoth
