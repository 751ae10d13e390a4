/*
 * Checks the keeper's points table and its running score. Each event's points read back as they
 * were set, and an event that was never set answers zero. Setting an event a second time leaves
 * the first value in place. The score adds in unsigned 32-bit arithmetic.
 */
#include "framework/ScoreKeeper.h"

#include <gtest/gtest.h>

namespace {

using GameFramework::ScoreKeeper;

// The level's table: processed cell, layer, opened cell, web, and the three bonuses.
const std::uint32_t GamePoints[][2] = {{0, 10}, {1, 100}, {2, 200}, {3, 150}, {4, 250}, {5, 500}, {6, 1000}};

TEST(ScoreKeeper, AnswersTheTableAndZeroForOtherEvents) {
    ScoreKeeper keeper(0);
    for (const auto& entry : GamePoints)
        keeper.SetPoints(entry[0], entry[1]);
    for (const auto& entry : GamePoints)
        EXPECT_EQ(keeper.GetPoints(entry[0]), entry[1]) << "event " << entry[0];
    // Event 7 was never set, so it answers zero, as does any event on a keeper whose table is
    // empty.
    EXPECT_EQ(keeper.GetPoints(7), 0u);
    EXPECT_EQ(ScoreKeeper(0).GetPoints(0), 0u);
}

TEST(ScoreKeeper, FirstEntryOfAnEventStays) {
    ScoreKeeper keeper(0);
    keeper.SetPoints(3, 150);
    keeper.SetPoints(3, 999);
    EXPECT_EQ(keeper.GetPoints(3), 150u);
}

TEST(ScoreKeeper, AddsToTheScoreWithUnsignedWrap) {
    ScoreKeeper keeper(0);
    EXPECT_EQ(keeper.GetScore(), 0u);
    keeper.AddScore(0);
    EXPECT_EQ(keeper.GetScore(), 0u);
    keeper.AddScore(10 + 200);
    keeper.AddScore(1000);
    EXPECT_EQ(keeper.GetScore(), 1210u);

    // 0xFFFFFFF0 plus 0x20 is 0x100000010, which wraps to 0x10; SetScore then replaces the total
    // outright rather than adding to it.
    ScoreKeeper nearlyFull(0xFFFFFFF0u);
    nearlyFull.AddScore(0x20);
    EXPECT_EQ(nearlyFull.GetScore(), 0x10u);
    nearlyFull.SetScore(5);
    EXPECT_EQ(nearlyFull.GetScore(), 5u);
}

}  // namespace
