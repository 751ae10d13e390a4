#pragma once

// The registry the camera and light managers keep their objects in: slots
// that never shrink, the used slots in creation order (the order of the
// per-frame walk), and a queue of freed slots reused oldest first.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

namespace Brassmoth {

template <typename T>
class CameraLightRegistry {
public:
    CameraLightRegistry() = default;
    CameraLightRegistry(const CameraLightRegistry&) = delete;
    CameraLightRegistry& operator=(const CameraLightRegistry&) = delete;
    ~CameraLightRegistry() { DeleteAll(); }

    // Takes ownership of a new object, in the oldest freed slot or a new one.
    void Add(T* object) {
        std::uint32_t slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.front();
            freeSlots.pop_front();
            slots[slot] = object;
        } else {
            slot = static_cast<std::uint32_t>(slots.size());
            slots.push_back(object);
        }
        usedSlots.push_back(slot);
    }

    // Deletes a registered object and frees its slot; false (nothing
    // deleted) for an object the registry does not hold.
    bool Destroy(T* object) {
        auto used = std::find_if(usedSlots.begin(), usedSlots.end(),
                                 [&](std::uint32_t slot) { return slots[slot] == object; });
        if (object == nullptr || used == usedSlots.end()) {
            return false;
        }
        const std::uint32_t slot = *used;
        usedSlots.erase(used);
        delete object;
        slots[slot] = nullptr;
        freeSlots.push_back(slot);
        return true;
    }

    void DeleteAll() {
        freeSlots.clear();
        for (T*& object : slots) {
            delete object;
            object = nullptr;
        }
        usedSlots.clear();
    }

    // Calls visit for every registered object in creation order.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (std::uint32_t slot : usedSlots) {
            visit(slots[slot]);
        }
    }

    std::size_t GetSlotCount() const { return slots.size(); }
    T* GetSlot(std::size_t slot) const { return slots[slot]; }

private:
    std::vector<T*> slots;                 // owned; null for a free slot
    std::vector<std::uint32_t> usedSlots;  // in creation order
    std::deque<std::uint32_t> freeSlots;   // oldest freed first
};

}  // namespace Brassmoth
