#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

namespace Brassmoth {

// Deletes every non-null element, then empties the vector.
template <typename T>
void DeleteAllAndClear(std::vector<T*>& objects) {
    for (T* object : objects) {
        delete object;
    }
    objects.clear();
}

// Removes every null element; the others keep their order.
template <typename T>
void EraseNulls(std::vector<T*>& objects) {
    objects.erase(std::remove(objects.begin(), objects.end(), nullptr), objects.end());
}

// An owning registry of T objects with reusable slots. The owner registers
// an object right after creating it, walks GetSlots() (skipping null slots)
// to update or draw, and removes an object before deleting it; whatever is
// still registered when the registry goes is deleted with it. Slot indices
// are not stable: a removal may compact the list, so never remove while
// walking the slots. Only the owner's thread touches a registry.
template <typename T>
class ObjectManager {
public:
    ObjectManager() = default;
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    virtual ~ObjectManager() {
        static_assert(std::has_virtual_destructor<T>::value,
                      "registered objects are deleted through their base");
        DeleteAllAndClear(slots);
    }

    // Registers the object in the oldest freed slot, or in a new slot at the
    // end. Null, or an object already registered, changes nothing.
    void Add(T* object) {
        if (object == nullptr || std::find(slots.begin(), slots.end(), object) != slots.end()) {
            return;
        }
        if (freeSlots.empty()) {
            slots.push_back(object);
        } else {
            slots[freeSlots.front()] = object;
            freeSlots.pop_front();
        }
        ++count;
    }

    // Unregisters the object without deleting it; false when it was not
    // registered. Once fewer than half of the slots are in use, the empty
    // slots are dropped so the per-frame walk stays short.
    bool Remove(T* object) {
        if (object == nullptr) {
            return false;
        }
        auto found = std::find(slots.begin(), slots.end(), object);
        if (found == slots.end()) {
            return false;
        }
        freeSlots.push_back(static_cast<std::uint32_t>(found - slots.begin()));
        *found = nullptr;
        --count;
        if (static_cast<size_t>(count) * 2 < slots.size()) {
            EraseNulls(slots);
            freeSlots.clear();
        }
        return true;
    }

    // The number of registered objects (non-null slots).
    std::uint32_t GetCount() const { return count; }
    // Every slot, first to last; an empty slot is null.
    const std::vector<T*>& GetSlots() const { return slots; }

private:
    std::uint32_t count = 0;
    std::vector<T*> slots;
    std::deque<std::uint32_t> freeSlots;  // empty slots, oldest freed first
};

}  // namespace Brassmoth
