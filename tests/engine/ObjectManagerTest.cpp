/*
 * Exercises ObjectManager<Tracked>, a registry of raw pointers that deletes what it still holds
 * when it is destroyed. Add fills the earliest-freed slot before appending, and Remove empties a
 * slot and reports whether the pointer was registered. The slot list shrinks once fewer than half
 * the slots are in use. Each test builds Tracked objects with Make, registers some of them, and
 * reads the slot list back through Layout as one letter per slot. Tracked appends its name to the
 * fixture's deleted list, so the tests can see which objects the registry deleted; objects removed
 * from a registry are deleted by DeleteUnregistered instead.
 */
#include "engine/ObjectManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Brassmoth;

namespace {

// Records its own deletion so the tests can see who deleted what.
class Tracked {
public:
    Tracked(std::string name, std::vector<std::string>& deleted) : name(std::move(name)), deleted(deleted) {}
    // Writes into the fixture's vector, which outlives every registry made inside a test body, so
    // deletions made when a registry is destroyed are still recorded.
    virtual ~Tracked() { deleted.push_back(name); }

    const std::string name;

private:
    std::vector<std::string>& deleted;
};

class ObjectManagerTest : public testing::Test {
protected:
    // The fixture never deletes what Make returns. Each object is deleted by the registry holding
    // it, or by DeleteUnregistered once it has been removed.
    Tracked* Make(const std::string& name) {
        owned.push_back(new Tracked(name, deleted));
        return owned.back();
    }

    // The slot list by name, "-" for an empty slot.
    static std::string Layout(const ObjectManager<Tracked>& registry) {
        // Names are single letters in these tests, so each character position is also a slot
        // index.
        std::string layout;
        for (Tracked* object : registry.GetSlots()) {
            layout += object != nullptr ? object->name : "-";
        }
        return layout;
    }

    // Deletes the objects a test removed from its registry (and so owns again).
    void DeleteUnregistered(std::initializer_list<Tracked*> objects) {
        for (Tracked* object : objects) {
            delete object;
        }
    }

    std::vector<std::string> deleted;
    std::vector<Tracked*> owned;
};

}  // namespace

TEST_F(ObjectManagerTest, AddReusesTheOldestFreedSlotFirst) {
    ObjectManager<Tracked> registry;
    Tracked* a = Make("a");
    Tracked* b = Make("b");
    Tracked* c = Make("c");
    Tracked* d = Make("d");
    Tracked* e = Make("e");
    Tracked* f = Make("f");
    for (Tracked* object : {a, b, c, d, e, f}) {
        registry.Add(object);
    }
    EXPECT_EQ(Layout(registry), "abcdef");

    // Slots 3 and then 1 are freed, in that order. With 4 of 6 still in use the count is not below
    // half, so the empty slots stay.
    EXPECT_TRUE(registry.Remove(d));
    EXPECT_TRUE(registry.Remove(b));
    EXPECT_EQ(Layout(registry), "a-c-ef");
    EXPECT_EQ(registry.GetCount(), 4u);

    registry.Add(Make("g"));  // d's slot was freed first
    EXPECT_EQ(Layout(registry), "a-cgef");
    registry.Add(Make("h"));
    EXPECT_EQ(Layout(registry), "ahcgef");
    registry.Add(Make("i"));  // no free slot left: appended
    EXPECT_EQ(Layout(registry), "ahcgefi");
    EXPECT_EQ(registry.GetCount(), 7u);
    // b and d left the registry, so the registry no longer deletes them.
    DeleteUnregistered({b, d});
}

TEST_F(ObjectManagerTest, RemovingBelowHalfTheSlotsCompactsTheList) {
    ObjectManager<Tracked> registry;
    Tracked* a = Make("a");
    Tracked* b = Make("b");
    Tracked* c = Make("c");
    for (Tracked* object : {a, b, c, Make("d")}) {
        registry.Add(object);
    }

    registry.Remove(a);
    EXPECT_EQ(Layout(registry), "-bcd");
    registry.Remove(b);  // 2 of 4 in use: not below half yet
    EXPECT_EQ(Layout(registry), "--cd");
    EXPECT_EQ(registry.GetCount(), 2u);

    registry.Remove(c);  // 1 of 4: the empty slots go, and so does the queue
    EXPECT_EQ(Layout(registry), "d");
    EXPECT_EQ(registry.GetCount(), 1u);

    registry.Add(Make("e"));  // appended, not put into a forgotten slot
    EXPECT_EQ(Layout(registry), "de");
    DeleteUnregistered({a, b, c});
}

TEST_F(ObjectManagerTest, NullStrangersAndDuplicatesChangeNothing) {
    ObjectManager<Tracked> registry;
    Tracked* a = Make("a");
    Tracked* b = Make("b");
    Tracked* stranger = Make("x");
    registry.Add(a);
    registry.Add(b);
    registry.Remove(a);
    EXPECT_EQ(Layout(registry), "-b");

    // A null pointer and an already registered pointer are both ignored rather than taking free
    // slot 0, as the later Add of a shows.
    registry.Add(nullptr);
    registry.Add(b);
    EXPECT_FALSE(registry.Remove(nullptr));
    EXPECT_FALSE(registry.Remove(stranger));
    EXPECT_FALSE(registry.Remove(a));
    EXPECT_EQ(Layout(registry), "-b");
    EXPECT_EQ(registry.GetCount(), 1u);

    registry.Add(a);  // the free slot is still there to be reused
    EXPECT_EQ(Layout(registry), "ab");
    DeleteUnregistered({stranger});
}

TEST_F(ObjectManagerTest, DestructionDeletesOnlyTheObjectsStillRegistered) {
    Tracked* removed = Make("removed");
    {
        ObjectManager<Tracked> registry;
        registry.Add(Make("kept1"));
        registry.Add(removed);
        registry.Add(Make("kept2"));
        // Removed before the registry is destroyed, so the registry's destructor passes it by and
        // the test must delete it.
        registry.Remove(removed);
    }
    // Only the two objects still registered are deleted, in the order of their slots. With 2 of 3
    // in use there was no compaction.
    EXPECT_EQ(deleted, (std::vector<std::string>{"kept1", "kept2"}));
    DeleteUnregistered({removed});
}

TEST_F(ObjectManagerTest, VectorHelpersDeleteAllAndDropNullsInOrder) {
    std::vector<Tracked*> objects = {Make("a"), nullptr, Make("b"), nullptr, nullptr, Make("c")};
    EraseNulls(objects);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->name + objects[1]->name + objects[2]->name, "abc");

    // A null placed between entries shows that DeleteAllAndClear passes over nulls while deleting
    // the rest in vector order.
    objects.insert(objects.begin() + 1, nullptr);
    DeleteAllAndClear(objects);
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b", "c"}));
}
