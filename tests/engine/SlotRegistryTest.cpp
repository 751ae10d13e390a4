/*
 * Tests SlotRegistry, which takes ownership of objects through unique_ptr, keeps them in numbered
 * slots, and deletes them on Destroy, on DeleteAll or when it is itself destroyed. Freed slots are
 * reused oldest first, while ForEach and Get follow creation order rather than slot order.
 * TrackedSlot records its own deletion in a shared list, so the tests can see when objects are
 * deleted and in what order.
 */
#include "engine/SlotRegistry.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace Brassmoth;

namespace {

struct TrackedSlot {
    TrackedSlot(std::string name, std::vector<std::string>& deleted) : name(std::move(name)), deleted(deleted) {}
    virtual ~TrackedSlot() { deleted.push_back(name); }
    std::string name;
    std::vector<std::string>& deleted;
};

std::vector<std::string> Walk(const SlotRegistry<TrackedSlot>& registry) {
    std::vector<std::string> names;
    registry.ForEach([&](TrackedSlot* object) { names.push_back(object->name); });
    return names;
}

}  // namespace

TEST(SlotRegistryTest, FreedSlotsAreReusedOldestFirstAndTheWalkKeepsCreationOrder) {
    std::vector<std::string> deleted;
    {
        SlotRegistry<TrackedSlot> registry;
        auto add = [&](const char* name) { return registry.Add(std::make_unique<TrackedSlot>(name, deleted)); };
        TrackedSlot* a = add("a");
        TrackedSlot* b = add("b");
        TrackedSlot* c = add("c");

        // Destroy deletes at once, so the list reads c then a, in call order.
        EXPECT_TRUE(registry.Destroy(c));
        EXPECT_TRUE(registry.Destroy(a));
        EXPECT_EQ(deleted, (std::vector<std::string>{"c", "a"}));
        // A second Destroy of the same pointer, a null pointer and an object never added all
        // return false and delete nothing.
        EXPECT_FALSE(registry.Destroy(a));
        EXPECT_FALSE(registry.Destroy(nullptr));
        TrackedSlot stranger("stranger", deleted);
        EXPECT_FALSE(registry.Destroy(&stranger));
        EXPECT_EQ(registry.GetSlot(0), nullptr);

        TrackedSlot* d = add("d");  // slot 2, freed first
        TrackedSlot* e = add("e");  // slot 0
        TrackedSlot* f = add("f");  // a new slot 3
        EXPECT_EQ(registry.GetSlot(2), d);
        EXPECT_EQ(registry.GetSlot(0), e);
        EXPECT_EQ(registry.GetSlot(3), f);
        EXPECT_EQ(registry.GetSlotCount(), 4u);
        // d sits in slot 2 and e in slot 0, yet the walk lists them by creation order after b.
        EXPECT_EQ(Walk(registry), (std::vector<std::string>{"b", "d", "e", "f"}));

        // Lookups by creation order and by object, as the sound managers make them.
        EXPECT_EQ(registry.GetCount(), 4u);
        const TrackedSlot* inOrder[] = {b, d, e, f, nullptr, nullptr};
        const std::size_t indices[] = {0, 1, 2, 3, 4, 1000};
        // Indices past the count, even 1000, give null.
        for (std::size_t i = 0; i < std::size(indices); ++i)
            EXPECT_EQ(registry.Get(indices[i]), inOrder[i]) << indices[i];
        EXPECT_EQ(registry.FindSlot(d), 2);
        EXPECT_EQ(registry.FindSlot(b), 1);
        EXPECT_EQ(registry.FindSlot(&stranger), -1);
        EXPECT_EQ(registry.FindSlot(nullptr), -1);
        // Cleared so that only the deletions made by the registry's destruction and by the
        // stranger's scope remain.
        deleted.clear();
    }
    // What is still registered goes with the registry, and the stranger with its scope.
    std::sort(deleted.begin(), deleted.end());
    // The list is sorted first, so only the set of deleted names is checked, not the order the two
    // scopes produced.
    EXPECT_EQ(deleted, (std::vector<std::string>{"b", "d", "e", "f", "stranger"}));
}

TEST(SlotRegistryTest, DeleteAllDestroysInCreationOrderAndKeepsTheSlots) {
    std::vector<std::string> deleted;
    SlotRegistry<TrackedSlot> registry;
    for (const char* name : {"a", "b", "c"})
        registry.Add(std::make_unique<TrackedSlot>(name, deleted));
    registry.Destroy(registry.GetSlot(0));
    registry.Add(std::make_unique<TrackedSlot>("d", deleted));  // slot 0, last in the walk
    deleted.clear();

    registry.DeleteAll();
    // d was made last, so it is deleted last even though it sits in slot 0.
    EXPECT_EQ(deleted, (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(registry.GetCount(), 0u);
    EXPECT_EQ(registry.GetSlotCount(), 3u);
    // The slots come back in the order their objects went.
    registry.Add(std::make_unique<TrackedSlot>("e", deleted));
    // DeleteAll freed b's slot 1 first, so e lands there.
    EXPECT_EQ(registry.FindSlot(registry.Get(0)), 1);
}
