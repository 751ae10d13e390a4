/*
 * Checks UninitialisedBytes as a byte container. The tests cover filled construction at sizes from
 * empty to several megabytes, copies that own their bytes, and moves that leave the source empty.
 * They also check that resizing, reassigning and shrinking keep the bytes still in range. Every
 * check reads the block through begin, end and size, so only those decide what the tests see.
 */
#include "platform/UninitialisedBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Platform::UninitialisedBytes;

namespace {

// Copies the block into a vector so gtest can compare and print it.
std::vector<std::uint8_t> Bytes(const UninitialisedBytes& block) { return {block.begin(), block.end()}; }

void Number(UninitialisedBytes& block) {
    // Gives each byte a value from its index, i * 7 + 1 cut to a byte, so moved or lost bytes
    // show; for example, index 2 holds 15.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 1);
}

}  // namespace

// Large blocks too: they come from calloc's fresh-memory path, small ones from reused heap memory.
TEST(UninitialisedBytes, AFilledBlockHoldsItsValueAndACopyIsItsOwn) {
    // 3 << 20 is 3 MiB, large enough for the fresh-memory path.
    for (std::size_t count : {std::size_t(0), std::size_t(5), std::size_t(3 << 20)}) {
        UninitialisedBytes zero(count, 0);
        UninitialisedBytes marked(count, 0xA5);
        ASSERT_EQ(zero.size(), count);
        EXPECT_EQ(Bytes(zero), std::vector<std::uint8_t>(count, 0));
        EXPECT_EQ(Bytes(marked), std::vector<std::uint8_t>(count, 0xA5));

        UninitialisedBytes copy(marked);
        // Changing the copy's last byte leaves the original as it was, so the copy has storage of
        // its own.
        if (count != 0) copy[count - 1] = 1;
        EXPECT_EQ(Bytes(marked), std::vector<std::uint8_t>(count, 0xA5));
        UninitialisedBytes assigned;
        assigned = zero;
        EXPECT_EQ(Bytes(assigned), Bytes(zero));
        UninitialisedBytes moved(std::move(copy));
        EXPECT_EQ(moved.size(), count);
        // The moved-from block is left empty.
        EXPECT_TRUE(copy.empty());
    }
}

TEST(UninitialisedBytes, ResizeAssignAndShrinkKeepTheBytesTheyKeep) {
    UninitialisedBytes block(10);
    Number(block);
    const std::vector<std::uint8_t> numbered = Bytes(block);

    block.resize(4);  // shrinks within its room
    EXPECT_EQ(Bytes(block), std::vector<std::uint8_t>(numbered.begin(), numbered.begin() + 4));
    block.resize(10);  // grows back within its room: the bytes were not touched
    EXPECT_EQ(Bytes(block), numbered);
    block.resize(5000);  // a new block: the first ten come along
    ASSERT_EQ(block.size(), 5000u);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 10), numbered);

    const std::uint8_t longer[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8};
    UninitialisedBytes small(3, 1);
    small.assign(longer, longer + 12);
    EXPECT_EQ(Bytes(small), std::vector<std::uint8_t>(longer, longer + 12));
    // Assigning a shorter range shrinks the block to just those two bytes.
    small.assign(longer + 10, longer + 12);
    EXPECT_EQ(Bytes(small), (std::vector<std::uint8_t>{9, 8}));

    block.resize(3);
    block.shrink_to_fit();
    EXPECT_EQ(Bytes(block), std::vector<std::uint8_t>(numbered.begin(), numbered.begin() + 3));
    block.clear();
    block.shrink_to_fit();
    EXPECT_TRUE(block.empty());
}
