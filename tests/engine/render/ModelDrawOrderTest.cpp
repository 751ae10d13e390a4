/*
 * Tests DrawsBefore, the comparison that orders models by draw group and then by key, and
 * DrawKeyOf, which forms that key. Sorted runs a stable sort over lettered entries with
 * DrawsBefore and returns the letters, so each expectation is a string of names in draw order. The
 * last test checks that the comparison is a strict weak ordering over every mix of group flags and
 * awkward keys, including NaN, both infinities and signed zero.
 */
#include "engine/render/ModelDrawOrder.h"

#include "engine/render/ModelFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace Brassmoth;

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::uint32_t First = ModelFlag::DrawFirst;
constexpr std::uint32_t Last = ModelFlag::DrawLast;
// Visible is in neither draw group, so it stands for the middle group.
constexpr std::uint32_t Neither = ModelFlag::Visible;

struct Entry {
    char name;
    std::uint32_t flags;
    float key;
};

// A stable sort keeps equivalent entries in their input order, which the equal-key and
// middle-group cases depend on.
std::string Sorted(std::vector<Entry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return DrawsBefore(a.flags, a.key, b.flags, b.key);
    });
    std::string order;
    for (const Entry& e : entries)
        order += e.name;
    return order;
}

// The draw-first group sorts by ascending key and the draw-last group by descending key. The
// middle group is not ordered by key: n (key 1) stays ahead of m (key -7). NaN ranks above
// infinity in both groups, and a model with both group flags counts as draw-first.
TEST(ModelDrawOrderTest, GroupsThenKeys) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* order;
    };
    const Case cases[] = {
        {"draw-first ascending", {{'a', First, 5}, {'b', First, 3}}, "ba"},
        {"draw-last descending", {{'a', Last, 3}, {'b', Last, 5}}, "ba"},
        {"draw-first before draw-last whatever the keys", {{'a', Last, -100}, {'b', First, 100}}, "ba"},
        {"neither between the groups, in slot order",
         {{'n', Neither, 1}, {'l', Last, 0}, {'m', Neither, -7}, {'f', First, 9}},
         "fnml"},
        {"equal keys keep slot order", {{'a', First, 2}, {'b', First, 2}, {'c', First, 1}}, "cab"},
        {"NaN is the farthest draw-first", {{'a', First, NaN}, {'b', First, Inf}, {'c', First, 0}}, "cab"},
        {"NaN is the first draw-last", {{'a', Last, 0}, {'b', Last, NaN}, {'c', Last, -Inf}}, "bac"},
        {"both group flags count as draw-first", {{'a', Last, 1}, {'b', First | Last, 2}}, "ba"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.order, Sorted(c.entries)) << c.what;
}

// Infinity plus negative infinity is NaN in IEEE arithmetic, so the third check shows that a NaN
// sum is also mapped to infinity.
TEST(ModelDrawOrderTest, KeyIsDistancePlusBiasWithNaNAsInfinity) {
    EXPECT_EQ(5.5f, DrawKeyOf(5.0f, 0.5f));
    EXPECT_EQ(Inf, DrawKeyOf(NaN, 1.0f));
    EXPECT_EQ(Inf, DrawKeyOf(Inf, -Inf));
}

// Every property std::sort needs, checked over every pair and triple.
TEST(ModelDrawOrderTest, IsAStrictWeakOrdering) {
    // Four flag sets times seven keys gives 28 entries, so the triple loop makes 28³ = 21952
    // transitivity checks.
    std::vector<Entry> entries;
    for (std::uint32_t flags : {First, Last, Neither, First | Last})
        for (float key : {-Inf, -1.0f, 0.0f, -0.0f, 2.0f, Inf, NaN})
            entries.push_back({'x', flags, key});
    auto less = [](const Entry& a, const Entry& b) { return DrawsBefore(a.flags, a.key, b.flags, b.key); };
    auto equivalent = [&](const Entry& a, const Entry& b) { return !less(a, b) && !less(b, a); };
    for (const Entry& a : entries) {
        EXPECT_FALSE(less(a, a));
        for (const Entry& b : entries) {
            EXPECT_FALSE(less(a, b) && less(b, a));
            for (const Entry& c : entries) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c));
                }
                if (equivalent(a, b) && equivalent(b, c)) {
                    EXPECT_TRUE(equivalent(a, c));
                }
            }
        }
    }
}

}  // namespace
