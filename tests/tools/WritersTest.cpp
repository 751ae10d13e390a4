// The board and level-map writers: every field lands at its offset in the
// file, and the planted faults (version, declared count, trailing bytes)
// change only what they name.

#include "tools/writers/BoardWriter.h"
#include "tools/writers/LevelMapWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Builds the word from its highest byte (offset + 3) down to offset, so the bytes 67 00 00 00 read
// as 103. An offset that runs past the end throws from at() rather than reading beyond the string.
std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(offset + i));
    return value;
}

// Reinterprets the four bytes' bit pattern as a float, so exact comparisons such as -12.5f check
// the stored bits.
float F32At(const std::string& bytes, std::size_t offset) {
    const std::uint32_t bits = U32At(bytes, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The two records hold different values in every field they set, so a value found at the wrong
// offset shows up as a mismatch. The second record leaves layers and the closed flag unset, and
// the test expects 1 and 0 there.
DataWriters::BoardFile TwoCells() {
    DataWriters::BoardFile board;
    board.width = 7;
    board.height = 9;
    DataWriters::BoardCellRecord first;
    first.layers = 2;
    first.closed = true;
    first.x = 3;
    first.y = 5;
    first.position[0] = -12.5f;
    first.position[1] = 4.0f;
    DataWriters::BoardCellRecord second;
    second.blocked = true;
    second.x = 4;
    second.y = 6;
    second.offset[2] = 1.5f;
    second.extra[0] = 8.0f;
    board.cells = {first, second};
    return board;
}

TEST(BoardWriterTest, FieldsLieAtTheirOffsetsWithRecordsSixtySixBytesApart) {
    const std::string bytes = TwoCells().Bytes();
    // A 25-byte header and two 66-byte records give 25 + 132 = 157 bytes.
    ASSERT_EQ(bytes.size(), 25u + 2 * 66);
    EXPECT_EQ(U32At(bytes, 0), bytes.size());
    EXPECT_EQ(bytes.substr(4, 5), "QVBLF");
    struct Field {
        std::size_t offset;
        std::uint32_t value;
    };
    // The header words sit at 9 (version 103), 13 (width), 17 (height) and 21 (cell count). The
    // first record starts at 25 and the second at 25 + 66 = 91.
    const Field words[] = {{9, 103}, {13, 7}, {17, 9}, {21, 2},
                           {25 + 0, 2}, {25 + 6, 3}, {25 + 10, 5},
                           {91 + 0, 1}, {91 + 6, 4}, {91 + 10, 6}};
    for (const Field& field : words)
        EXPECT_EQ(U32At(bytes, field.offset), field.value) << "at " << field.offset;
    EXPECT_EQ(bytes[25 + 4], 1);  // closed
    EXPECT_EQ(bytes[25 + 5], 0);
    EXPECT_EQ(bytes[91 + 4], 0);
    EXPECT_EQ(bytes[91 + 5], 1);  // webbed
    EXPECT_EQ(F32At(bytes, 25 + 14), -12.5f);
    EXPECT_EQ(F32At(bytes, 25 + 18), 4.0f);
    // The orientation is left unset, and its fourth float (record offset 26 + 12) is expected to
    // read 1.0.
    EXPECT_EQ(F32At(bytes, 25 + 26 + 12), 1.0f);  // orientation w
    EXPECT_EQ(F32At(bytes, 91 + 42 + 8), 1.5f);    // offset z
    EXPECT_EQ(F32At(bytes, 91 + 54), 8.0f);        // extra x
}

TEST(BoardWriterTest, PlantedFaultsChangeOnlyTheirField) {
    const std::string plain = TwoCells().Bytes();
    DataWriters::BoardFile faulty = TwoCells();
    faulty.version = 104;
    faulty.declaredCellCount = 5;
    faulty.trailing = "xyz";
    const std::string bytes = faulty.Bytes();
    // The three trailing bytes are the only growth, and the length word at 0 must count them too.
    ASSERT_EQ(bytes.size(), plain.size() + 3);
    EXPECT_EQ(U32At(bytes, 0), bytes.size());
    EXPECT_EQ(U32At(bytes, 9), 104u);
    EXPECT_EQ(U32At(bytes, 21), 5u);
    EXPECT_EQ(bytes.substr(25, 2 * 66), plain.substr(25, 2 * 66));
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "xyz");
}

TEST(LevelMapWriterTest, ElementsAreTypeAndRowMajorPlacement) {
    DataWriters::LevelMapFile map;
    map.elements = {DataWriters::MapElementAt(DataWriters::MapStart, 10, 20, 0.5f),
                    DataWriters::MapElementAt(DataWriters::MapFinish, -3, 4)};
    const std::string bytes = map.Bytes();
    // A 17-byte header and two 68-byte elements give 153 bytes. Each element is a type word
    // followed by sixteen floats.
    ASSERT_EQ(bytes.size(), 17u + 2 * 68);
    EXPECT_EQ(U32At(bytes, 0), bytes.size());
    EXPECT_EQ(bytes.substr(4, 5), "QVGMF");
    EXPECT_EQ(U32At(bytes, 9), 100u);
    EXPECT_EQ(U32At(bytes, 13), 2u);
    EXPECT_EQ(U32At(bytes, 17), 0u);
    // Floats 3, 7 and 11 of the first element's matrix (from 21) hold x, y and z, and float 15
    // holds 1.
    EXPECT_EQ(F32At(bytes, 21 + 4 * 3), 10.0f);
    EXPECT_EQ(F32At(bytes, 21 + 4 * 7), 20.0f);
    EXPECT_EQ(F32At(bytes, 21 + 4 * 11), 0.5f);
    EXPECT_EQ(F32At(bytes, 21 + 4 * 15), 1.0f);
    EXPECT_EQ(U32At(bytes, 17 + 68), 1u);
    EXPECT_EQ(F32At(bytes, 17 + 68 + 4 + 4 * 3), -3.0f);

    // The faults are planted on the same map after the clean read, so the header is the only thing
    // compared again.
    map.declaredCount = 9;
    map.version = 99;
    map.trailing = "!";
    const std::string faulty = map.Bytes();
    EXPECT_EQ(U32At(faulty, 0), faulty.size());
    EXPECT_EQ(U32At(faulty, 9), 99u);
    EXPECT_EQ(U32At(faulty, 13), 9u);
    EXPECT_EQ(faulty.back(), '!');
}

}  // namespace
