/*
 * Tests a fixed-size sprite pool and its layout into a vertex buffer. Add takes a free record and
 * returns its index, or NoSprite when all are live; Free returns a record, and freed records are
 * handed out again oldest first. Layout writes four facing corners per live sprite into the
 * buffer, either in index order or sorted far to near by distance along the view, returns the
 * number listed, and writes the mean live position into the centre argument. The fixture's centre
 * starts at (7, 7, 7) so a test can see it overwritten.
 */
#include "engine/render/SpriteGroupPool.h"

#include "engine/render/VertexBuffer_D3D7.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Brassmoth;

namespace {

const Vector4 PoolWhite(1, 1, 1, 1);

TEST(SpritePoolTest, FreedSpritesComeBackOldestFirst) {
    SpritePool pool(5);
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(i, pool.Add(Vector3(float(i), 0, 0), 1, PoolWhite));
    pool.Free(3);
    pool.Free(1);
    // Records 3 and 1 were freed in that order and come back in that order, not lowest index
    // first.
    EXPECT_EQ(3u, pool.Add(Vector3(), 2, PoolWhite));
    EXPECT_EQ(1u, pool.Add(Vector3(), 2, PoolWhite));
    // Rotation is 0 and size is the new one: Add resets the reused record rather than keeping the
    // freed sprite's values.
    EXPECT_EQ(0.0f, pool.Get(1)->rotation);
    EXPECT_EQ(2.0f, pool.Get(1)->size);
}

TEST(SpritePoolTest, FullPoolAndBadFreesChangeNothing) {
    SpritePool pool(3);
    for (int i = 0; i < 3; ++i)
        pool.Add(Vector3(), 1, PoolWhite);
    // A full pool refuses the add and leaves the live count at 3.
    EXPECT_EQ(SpritePool::NoSprite, pool.Add(Vector3(9, 9, 9), 1, PoolWhite));
    EXPECT_EQ(3u, pool.GetLiveCount());

    pool.Free(2);
    pool.Free(2);                     // already free
    pool.Free(3);                     // out of range
    pool.Free(SpritePool::NoSprite);  // what a failed add returned
    EXPECT_EQ(2u, pool.GetLiveCount());
    // After the ignored frees only record 2 is free, so the next add gets it and the one after is
    // refused again.
    EXPECT_EQ(2u, pool.Add(Vector3(), 1, PoolWhite));
    EXPECT_EQ(SpritePool::NoSprite, pool.Add(Vector3(), 1, PoolWhite));
    EXPECT_EQ(nullptr, pool.Get(3));
}

class SpriteLayoutTest : public ::testing::Test {
protected:
    // A camera at z = 10 looking down -Z, X to the right and Y up.
    SpriteView view{Vector3(0, 0, 10), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    SpritePool pool{4};
    // Sixteen corners, four for each of the pool's four sprites.
    VertexBuffer_D3D7 vertices{nullptr, false, VertexFormatColorVertex, 16};
    Vector3 centre{7, 7, 7};

    // Reads corner k of the sprite in place j of the last layout, four vertices per listed sprite.
    const ColorVertex& Corner(std::uint32_t sprite, std::uint32_t corner) const {
        return reinterpret_cast<const ColorVertex*>(vertices.GetMemory())[4 * sprite + corner];
    }
};

TEST_F(SpriteLayoutTest, CornersFaceTheCameraUpright) {
    pool.Add(Vector3(1, 2, 0), 0.5f, Vector4(1, 0.5f, 0, 1));
    ASSERT_EQ(1u, pool.Layout(view, false, Vector4(1, 1, 1, 0.5f), vertices, centre));
    // Size 0.5 is half the side: corners of the sprite at (1, 2) lie 0.5 either way, in the order
    // left-bottom, left-top, right-bottom, right-top, at the sprite's own depth.
    const float expected[4][2] = {{0.5f, 1.5f}, {0.5f, 2.5f}, {1.5f, 1.5f}, {1.5f, 2.5f}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(expected[k][0], Corner(0, k).position.x) << k;
        EXPECT_FLOAT_EQ(expected[k][1], Corner(0, k).position.y) << k;
        EXPECT_FLOAT_EQ(0.0f, Corner(0, k).position.z) << k;
        // Sprite colour (1, 0.5, 0, 1) with group colour (1, 1, 1, 0.5) packs as (1, 0.5, 0, 0.5)
        // on every corner.
        EXPECT_EQ(vertices.PackColor(Vector4(1, 0.5f, 0, 0.5f)), Corner(0, k).color);
    }
    // The centre is the position of the only live sprite.
    EXPECT_FLOAT_EQ(1.0f, centre.x);
    EXPECT_FLOAT_EQ(2.0f, centre.y);
}

TEST_F(SpriteLayoutTest, RotationTurnsCornersAboutTheViewAxis) {
    struct Case {
        float rotation;
        float x0, y0;  // corner 0 relative to the centre, for size 1
    };
    const float quarter = std::acos(0.0f);
    // quarter is acos(0), a quarter turn; a turn of 0.00005 still leaves corner 0 within 1e-5 of
    // (-1, -1), and a positive quarter turn carries it to (1, -1), a counter-clockwise turn as
    // seen from the camera.
    const Case cases[] = {{0.0f, -1, -1}, {0.00005f, -1, -1}, {quarter, 1, -1}, {-quarter, -1, 1}};
    pool.Add(Vector3(), 1, PoolWhite);
    for (const Case& c : cases) {
        pool.Get(0)->rotation = c.rotation;
        pool.Layout(view, false, PoolWhite, vertices, centre);
        EXPECT_NEAR(c.x0, Corner(0, 0).position.x, 1e-5f) << c.rotation;
        EXPECT_NEAR(c.y0, Corner(0, 0).position.y, 1e-5f) << c.rotation;
    }
}

TEST_F(SpriteLayoutTest, SortingPutsFarSpritesFirst) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    pool.Add(Vector3(0, 0, 5), 1, PoolWhite);    // depth 5
    pool.Add(Vector3(0, 0, -5), 1, PoolWhite);   // depth 15
    pool.Add(Vector3(0, 0, nan), 1, PoolWhite);  // no depth: drawn first
    pool.Add(Vector3(0, 0, 0), 1, PoolWhite);    // depth 10
    pool.Free(2);
    // Unsorted, the live sprites 0, 1 and 3 are listed in index order, so their depths read 5, -5
    // and 0.
    pool.Layout(view, false, PoolWhite, vertices, centre);
    EXPECT_EQ(5.0f, Corner(0, 0).position.z);
    EXPECT_EQ(-5.0f, Corner(1, 0).position.z);
    EXPECT_EQ(0.0f, Corner(2, 0).position.z);

    pool.Add(Vector3(0, 0, nan), 1, PoolWhite);
    // Sorted, with a NaN depth again in record 2: it is listed first, then depths 15, 10 and 5,
    // and the stored distance of sprite 1 is 10 - (-5) = 15.
    ASSERT_EQ(4u, pool.Layout(view, true, PoolWhite, vertices, centre));
    EXPECT_TRUE(std::isnan(Corner(0, 0).position.z));
    EXPECT_EQ(-5.0f, Corner(1, 0).position.z);
    EXPECT_EQ(0.0f, Corner(2, 0).position.z);
    EXPECT_EQ(5.0f, Corner(3, 0).position.z);
    EXPECT_EQ(15.0f, pool.Get(1)->distance);
}

// Free records may lie before, between and after the live ones, and a pool
// emptied and filled again lists what it holds now.
TEST_F(SpriteLayoutTest, LiveSpritesAreListedInIndexOrderWhereverTheFreeOnesLie) {
    for (std::uint32_t i = 0; i < 4; ++i)
        pool.Add(Vector3(float(i), 0, 0), 1, PoolWhite);
    // One step of the walk: free a record, or refill two, then check the listing.
    struct Step {
        std::uint32_t freed;  // SpritePool::NoSprite: add two sprites at x 10 and 12 instead
        std::vector<float> listed;  // the x of each listed sprite, in list order
    };
    const Step steps[] = {
        {0, {1, 2, 3}}, {2, {1, 3}}, {1, {3}}, {3, {}}, {SpritePool::NoSprite, {10, 12}}, {0, {12}},
    };
    for (const Step& step : steps) {
        if (step.freed == SpritePool::NoSprite) {
            EXPECT_EQ(0u, pool.Add(Vector3(10, 0, 0), 1, PoolWhite));  // the oldest freed records come back first
            EXPECT_EQ(2u, pool.Add(Vector3(12, 0, 0), 1, PoolWhite));
        } else {
            pool.Free(step.freed);
        }
        const std::uint32_t count = pool.Layout(view, false, PoolWhite, vertices, centre);
        ASSERT_EQ(step.listed.size(), count) << "after freeing " << step.freed;
        EXPECT_EQ(step.listed.size(), pool.GetLiveCount());
        float sum = 0.0f;
        for (std::uint32_t j = 0; j < count; ++j) {
            // Size 1 puts corner 0 one unit left of the sprite's x.
            EXPECT_FLOAT_EQ(step.listed[j] - 1.0f, Corner(j, 0).position.x) << "after freeing " << step.freed;
            sum += step.listed[j];
        }
        // The centre's x is the mean x of the listed sprites, or 0 when none is live.
        EXPECT_FLOAT_EQ(count > 0 ? sum / float(count) : 0.0f, centre.x) << "after freeing " << step.freed;
    }
}

// Sorted layouts one after another: each lists the live sprites of its own
// frame far to near, equal depths in index order, whatever the order, the
// depths and the sprites of the frame before; each corner has its sprite's
// colour, neighbours of one colour or not.
TEST_F(SpriteLayoutTest, EverySortedLayoutFollowsTheChangesSinceTheLastOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector4 red(1, 0, 0, 1), green(0, 1, 0, 1);
    // A pool of five with a buffer of twenty corners, so one record stays free until the late add.
    SpritePool sprites(5);
    VertexBuffer_D3D7 buffer(nullptr, false, VertexFormatColorVertex, 20);
    // Sprite i lies at x = 100 (i + 1) and depth 10 - z; the added one at x = 500.
    const Vector4 colors[] = {red, red, green, red};
    for (std::uint32_t i = 0; i < 4; ++i)
        sprites.Add(Vector3(100.0f * float(i + 1), 0, float(i)), 1, colors[i]);
    auto moveTo = [&](std::uint32_t sprite, float z) { sprites.Get(sprite)->position.z = z; };
    struct Step {
        const char* change;
        std::function<void()> apply;
        bool sorted;
        std::vector<float> listed;  // the x of each listed sprite, in list order
    };
    const Step steps[] = {
        {"first layout", [] {}, true, {100, 200, 300, 400}},
        {"nothing changed", [] {}, true, {100, 200, 300, 400}},
        {"the nearest goes farthest", [&] { moveTo(3, -5); }, true, {400, 100, 200, 300}},
        {"sprite 1 goes farthest", [&] { moveTo(1, -6); }, true, {200, 400, 100, 300}},
        {"sprite 1 ties with sprite 0", [&] { moveTo(1, 0); }, true, {400, 100, 200, 300}},
        {"sprites 3 and 0 tie", [&] { moveTo(3, 0); }, true, {100, 200, 400, 300}},
        {"no depth is farthest", [&] { moveTo(2, nan); }, true, {300, 100, 200, 400}},
        {"index order unsorted", [] {}, false, {100, 200, 300, 400}},
        {"sorted again", [] {}, true, {300, 100, 200, 400}},
        {"one freed, another added",
         [&] {
             sprites.Free(0);
             // The add takes record 4, free since construction, before record 0 just freed; at z 5
             // its depth is 5, nearest.
             EXPECT_EQ(4u, sprites.Add(Vector3(500, 0, 5), 1, green));
         },
         true, {300, 200, 400, 500}},
        {"one freed", [&] { sprites.Free(2); }, true, {200, 400, 500}},
    };
    for (const Step& step : steps) {
        step.apply();
        const std::uint32_t count = sprites.Layout(view, step.sorted, PoolWhite, buffer, centre);
        ASSERT_EQ(step.listed.size(), count) << step.change;
        const ColorVertex* corners = reinterpret_cast<const ColorVertex*>(buffer.GetMemory());
        for (std::uint32_t j = 0; j < count; ++j) {
            EXPECT_EQ(step.listed[j] - 1.0f, corners[4 * j].position.x) << step.change << ", place " << j;
            // Recovers the pool index from the listed x: 100 (i + 1) for the first four, 500 for
            // the added one.
            const std::uint32_t index = step.listed[j] == 500 ? 4 : std::uint32_t(step.listed[j] / 100) - 1;
            for (std::uint32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(buffer.PackColor(sprites.Get(index)->color), corners[4 * j + k].color)
                    << step.change << ", place " << j << ", corner " << k;
            }
            // Sprite 2's depth is NaN from one step on, and NaN never compares equal, so its
            // distance is left unchecked.
            if (step.sorted && index != 2) {
                EXPECT_EQ(10.0f - sprites.Get(index)->position.z, sprites.Get(index)->distance) << step.change;
            }
        }
    }
}

TEST_F(SpriteLayoutTest, NoLiveSpriteListsNothing) {
    pool.Add(Vector3(3, 3, 3), 1, PoolWhite);
    pool.Free(0);
    // A freed sprite is not listed even when sorting is asked for.
    EXPECT_EQ(0u, pool.Layout(view, true, PoolWhite, vertices, centre));
    // The centre falls back to the origin when nothing is live, replacing the starting (7, 7, 7).
    EXPECT_EQ(0.0f, centre.x);
    EXPECT_EQ(0.0f, centre.z);
}

}  // namespace
