/*
 * Checks that the registry deletes the objects it holds, hands freed slots out again in the order
 * they were freed, and walks its objects in the order they were added rather than by slot. Each
 * Tracked writes its name into a shared list when deleted, so the test can see which objects the
 * registry deleted and when.
 */
#include "engine/render/CameraLightRegistry.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace Brassmoth;

namespace {

struct Tracked {
    Tracked(std::string name, std::vector<std::string>& deleted) : name(std::move(name)), deleted(deleted) {}
    // Recording the name on deletion is how the test sees what the registry deleted; the
    // referenced list must outlive every Tracked.
    virtual ~Tracked() { deleted.push_back(name); }
    std::string name;
    std::vector<std::string>& deleted;
};

// Names come back in the order ForEach visits them, which the test expects to be the order of
// adding, not of slots.
std::vector<std::string> Walk(const CameraLightRegistry<Tracked>& registry) {
    std::vector<std::string> names;
    registry.ForEach([&](Tracked* object) { names.push_back(object->name); });
    return names;
}

}  // namespace

TEST(CameraLightRegistryTest, FreedSlotsAreReusedOldestFirstAndTheWalkKeepsCreationOrder) {
    std::vector<std::string> deleted;
    {
        CameraLightRegistry<Tracked> registry;
        Tracked* a = new Tracked("a", deleted);
        Tracked* b = new Tracked("b", deleted);
        Tracked* c = new Tracked("c", deleted);
        registry.Add(a);
        registry.Add(b);
        registry.Add(c);

        // c in slot 2 is freed before a in slot 0, which fixes the order in which those slots are
        // handed out again.
        EXPECT_TRUE(registry.Destroy(c));
        EXPECT_TRUE(registry.Destroy(a));
        EXPECT_EQ(deleted, (std::vector<std::string>{"c", "a"}));
        // A second Destroy of the same pointer and a Destroy of null both return false.
        EXPECT_FALSE(registry.Destroy(a));
        EXPECT_FALSE(registry.Destroy(nullptr));
        EXPECT_EQ(registry.GetSlot(0), nullptr);

        Tracked* d = new Tracked("d", deleted);
        Tracked* e = new Tracked("e", deleted);
        Tracked* f = new Tracked("f", deleted);
        registry.Add(d);  // slot 2, freed first
        registry.Add(e);  // slot 0
        registry.Add(f);  // a new slot 3
        EXPECT_EQ(registry.GetSlot(2), d);
        EXPECT_EQ(registry.GetSlot(0), e);
        EXPECT_EQ(registry.GetSlot(3), f);
        EXPECT_EQ(registry.GetSlotCount(), 4u);
        // d sits in slot 2 and e in slot 0, yet d is walked first because it was added first.
        EXPECT_EQ(Walk(registry), (std::vector<std::string>{"b", "d", "e", "f"}));
        // Cleared so that only the deletions made by the registry's destructor are counted below.
        deleted.clear();
    }
    // What is still registered goes with the registry.
    std::sort(deleted.begin(), deleted.end());
    // Sorted first because the order in which the destructor deletes is not part of the check.
    EXPECT_EQ(deleted, (std::vector<std::string>{"b", "d", "e", "f"}));
}
