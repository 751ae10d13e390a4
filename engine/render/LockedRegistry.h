#pragma once

// The registry of a scene manager (models, sprite groups, particle systems)
// that a loading thread adds to while the main thread walks it every frame:
// an ObjectManager whose adding, removing and walking all take one lock.
// Objects are complete before Add, and deleted outside the lock once
// removed, so a walk never meets a half-made or deleted object. Whatever is
// still registered when the registry goes is deleted with it.

#include "engine/ObjectManager.h"

#include <mutex>
#include <vector>

namespace Brassmoth {

template <typename T>
class LockedRegistry {
public:
    // Registers a finished object and returns it; null changes nothing.
    T* Add(T* object) {
        if (object != nullptr) {
            std::lock_guard<std::mutex> guard(lock);
            objects.Add(object);
        }
        return object;
    }

    // Unregisters and deletes the object; false, deleting nothing, for null
    // or an object that is not registered. forget runs under the lock once
    // the object is out, for the owner's other lists the lock guards.
    template <typename Forget>
    bool Destroy(T* object, Forget forget) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!objects.Remove(object))
                return false;
            forget(object);
        }
        delete object;
        return true;
    }
    bool Destroy(T* object) {
        return Destroy(object, [](T*) {});
    }

    // Calls walk with the slots (null for an empty one) while holding the
    // lock; walk must not add to or destroy from this registry.
    template <typename Visit>
    void Walk(Visit walk) {
        std::lock_guard<std::mutex> guard(lock);
        walk(objects.GetSlots());
    }

    // A copy of the slots.
    std::vector<T*> GetSlots() const {
        std::lock_guard<std::mutex> guard(lock);
        return objects.GetSlots();
    }

private:
    ObjectManager<T> objects;
    mutable std::mutex lock;
};

}  // namespace Brassmoth
