/*
 * Tests the D3D7 vertex and index buffers, built without a device so that they work only on their
 * own memory blocks. The vertex tests cover colour packing and the two record formats. Format 0
 * uses 32-byte records; format 1 uses 36-byte records that include a colour. They also cover lock
 * ranges, conversion in CopyFrom, and sharing of one block between copies until either is written.
 * The index tests cover the switch between 16- and 32-bit indices and the cached minimum index and
 * vertex span over the indices in use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "engine/render/IndexBuffer_D3D7.h"
#include "engine/render/VertexBuffer_D3D7.h"

namespace {

using namespace Brassmoth;

TEST(VertexBuffer, PackColorClampsAndRounds) {
    // The arguments are device, creator flag, format and record count. Here that is one record in
    // the coloured format.
    VertexBuffer_D3D7 buffer(nullptr, false, 1, 1);
    struct Case {
        Vector4 color;
        std::uint32_t packed;
    } cases[] = {
        {{1.2f, 0.5f, 0.0f, -1.0f}, 0x00FF8000},
        {{1, 1, 1, 1}, 0xFFFFFFFF},
        {{0.2f, 0.4f, 0.6f, 0.8f}, 0xCC336699},
        {{0.001f, 0.999f, 0.5019608f, 0.0019f}, 0x0000FF80},
    };
    // Each channel is clamped to 0..1, scaled to 0..255 and rounded, then packed with alpha in the
    // top byte, then red, green and blue. For example, 1.2 clamps to 0xFF, 0.5 gives 127.5 which
    // rounds to 0x80, and alpha -1 clamps to 0. In the last case 0.999 gives 254.7, which rounds
    // to 0xFF, and 0.0019 gives 0.48, which rounds to 0.
    for (const Case& c : cases) EXPECT_EQ(buffer.PackColor(c.color), c.packed);
}

TEST(VertexBuffer, UnpackColorScalesEachByte) {
    VertexBuffer_D3D7 buffer(nullptr, false, 1, 1);
    Vector4 out;
    // Each byte is divided by 255. The top byte 0x80 becomes alpha (w) and the next byte 0xFF
    // becomes red (x).
    buffer.UnpackColor(out, 0x80FF0000);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 0.0f);
    EXPECT_FLOAT_EQ(out.z, 0.0f);
    EXPECT_NEAR(out.w, 128.0f / 255.0f, 1e-6);
}

TEST(VertexBuffer, StartsZeroedAndColoursOnlyColourRecords) {
    VertexBuffer_D3D7 plain(nullptr, true, 0, 3);
    VertexBuffer_D3D7 coloured(nullptr, false, 1, 3);
    EXPECT_EQ(plain.GetStride(), 32);
    EXPECT_EQ(coloured.GetStride(), 36);
    EXPECT_TRUE(plain.GetCreatorFlag());
    // A new buffer's whole block is zeroed: 3 records × 36 bytes.
    for (size_t i = 0; i < 3 * 36; ++i) ASSERT_EQ(coloured.GetMemory()[i], 0) << i;

    Vector4 c;
    // A plain-format buffer has no colour field, so SetColor writes nothing. GetColor on it
    // reports white, which is why the channels sum to 4.
    plain.SetColor(Vector4(1, 0, 0, 1));
    for (size_t i = 0; i < 3 * 32; ++i) ASSERT_EQ(plain.GetMemory()[i], 0) << i;
    plain.GetColor(c, 1);
    EXPECT_FLOAT_EQ(c.x + c.y + c.z + c.w, 4.0f);  // format 0 reads white

    coloured.SetColor(Vector4(1, 0.5f, 0, 1));
    EXPECT_FALSE(coloured.IsLocked());
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::uint32_t packed;
        // The packed colour sits 24 bytes into each 36-byte record. SetColor writes it into every
        // record and leaves the buffer unlocked.
        std::memcpy(&packed, coloured.GetMemory() + i * 36 + 24, 4);
        EXPECT_EQ(packed, 0xFFFF8000u);
    }
    coloured.GetColor(c, 2);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_NEAR(c.y, 128.0f / 255.0f, 1e-6);
}

TEST(VertexBuffer, LockRecordsTheRangeAndPointsAtTheFirstRecord) {
    VertexBuffer_D3D7 buffer(nullptr, false, 1, 10);
    ColorVertex* records = buffer.LockColorVertices(4, 3);
    // The returned pointer is the block start plus first × stride, here 4 × 36 bytes.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(records), buffer.GetMemory() + 4 * 36);
    EXPECT_TRUE(buffer.IsLocked());
    EXPECT_EQ(buffer.GetLockFirst(), 4u);
    EXPECT_EQ(buffer.GetLockCount(), 3u);
    buffer.Unlock();
    EXPECT_FALSE(buffer.IsLocked());
}

TEST(IndexBuffer, WidthSwitchesAt65536Indices) {
    struct Case {
        std::uint32_t count;
        bool wide;
        std::uint32_t size;
    } cases[] = {{0, false, 2}, {65535, false, 2}, {65536, true, 4}, {100000, true, 4}};
    for (const Case& c : cases) {
        IndexBuffer_D3D7 buffer(nullptr, true, c.count);
        EXPECT_EQ(buffer.IsWide(), c.wide) << c.count;
        EXPECT_EQ(buffer.GetIndexSize(), c.size) << c.count;
        EXPECT_EQ(buffer.GetCapacity(), c.count);
        EXPECT_EQ(buffer.GetIndexCount(), c.count);
    }
}

TEST(IndexBuffer, SetIndicesKeepsTheLow16BitsInANarrowBuffer) {
    const std::uint32_t values[3] = {70000, 1, 65535};
    IndexBuffer_D3D7 narrow(nullptr, false, 3);
    narrow.SetIndices(0, 3, values);
    std::uint16_t stored[3];
    std::memcpy(stored, narrow.GetMemory(), sizeof stored);
    // A narrow buffer keeps only the low 16 bits, so 70000 is stored as 70000 - 65536 = 4464.
    EXPECT_EQ(stored[0], 4464);
    EXPECT_EQ(stored[2], 65535);
    EXPECT_FALSE(narrow.IsLocked());

    IndexBuffer_D3D7 wide(nullptr, false, 70000);
    wide.SetIndices(10, 3, values);
    std::uint32_t whole[3];
    // In a wide buffer slot 10 starts at byte 10 × 4 = 40.
    std::memcpy(whole, wide.GetMemory() + 40, sizeof whole);
    EXPECT_EQ(whole[0], 70000u);
}

TEST(IndexBuffer, RangeFollowsLocksAndTheIndexCount) {
    IndexBuffer_D3D7 buffer(nullptr, false, 4);
    const std::uint32_t values[4] = {5, 9, 7, 2};
    buffer.SetIndices(0, 4, values);
    buffer.SetIndexCount(3);  // the 2 is not in use
    // The range covers only the first three indices {5, 9, 7}. Their min is 5 and the span is max
    // - min + 1 = 9 - 5 + 1 = 5.
    EXPECT_EQ(buffer.GetMinIndex(), 5u);
    EXPECT_EQ(buffer.GetVertexSpan(), 5u);
    static_cast<std::uint16_t*>(buffer.Lock(1, 1))[0] = 30;  // a lock marks the range stale
    buffer.Unlock();
    // After the lock, slot 1 holds 30, so the indices in use are {5, 30, 7}. The span is 30 - 5 +
    // 1 = 26.
    EXPECT_EQ(buffer.GetVertexSpan(), 26u);
    buffer.SetIndexCount(0);
    EXPECT_EQ(buffer.GetMinIndex(), 0u);
    EXPECT_EQ(buffer.GetVertexSpan(), 0u);
    buffer.SetIndexCount(1000);  // never scans past the slots that exist
    // A count of 1000 is limited to the 4 slots that exist, so slot 3's value 2 becomes the min.
    EXPECT_EQ(buffer.GetMinIndex(), 2u);
}

TEST(IndexBuffer, CopiesTakeWidthCountAndRangeFromTheSource) {
    IndexBuffer_D3D7 source(nullptr, true, 70000);
    source.SetIndexCount(12);
    source.GetMinIndex();
    // The (flag, source) constructor copies width, capacity and count from the source but takes
    // its own creator flag. The single-argument copy at the end also keeps the source's flag.
    IndexBuffer_D3D7 copy(false, source);
    EXPECT_FALSE(copy.GetCreatorFlag());
    EXPECT_TRUE(copy.IsWide());
    EXPECT_EQ(copy.GetCapacity(), 70000u);
    EXPECT_EQ(copy.GetIndexCount(), 12u);
    IndexBuffer_D3D7 exact(source);
    EXPECT_TRUE(exact.GetCreatorFlag());
}

TEST(VertexBuffer, CopyFromConvertsBetweenTheFormats) {
    VertexBuffer_D3D7 plain(nullptr, false, 0, 2);
    Vertex* v = plain.LockVertices(0, 2);
    v[1].position = Vector3(1, 2, 3);
    v[1].normal = Vector3(0, 1, 0);
    v[1].u = 0.25f;
    v[1].v = 0.75f;
    plain.Unlock();

    // The (flag, format, source) constructor gives the copy format 1. CopyFrom then converts each
    // plain record, filling the colour with opaque white.
    VertexBuffer_D3D7 coloured(false, 1, plain);
    coloured.CopyFrom(plain);
    const ColorVertex& c = reinterpret_cast<const ColorVertex*>(coloured.GetMemory())[1];
    EXPECT_EQ(c.position.z, 3.0f);
    EXPECT_EQ(c.normal.y, 1.0f);
    EXPECT_EQ(c.u, 0.25f);
    EXPECT_EQ(c.v, 0.75f);
    EXPECT_EQ(c.color, 0xFFFFFFFFu);

    coloured.SetColor(Vector4(1, 0, 0, 1));
    VertexBuffer_D3D7 back(false, 0, coloured);
    // Converting back to format 0 drops the colour field. The result matches the original plain
    // bytes even though the colour was red.
    back.CopyFrom(coloured);
    EXPECT_EQ(0, std::memcmp(back.GetMemory(), plain.GetMemory(), 2 * sizeof(Vertex)));
    VertexBuffer_D3D7 exact(coloured);
    exact.CopyFrom(coloured);
    EXPECT_EQ(0, std::memcmp(exact.GetMemory(), coloured.GetMemory(), 2 * sizeof(ColorVertex)));
}

// Three coloured records whose positions tell them apart.
void FillRecords(VertexBuffer& buffer) {
    ColorVertex* records = buffer.LockColorVertices(0, 3);
    for (int i = 0; i < 3; ++i) {
        records[i].position = Vector3(float(i), float(10 + i), float(20 + i));
        // Alpha is 0xFF and blue is i. Later, GetColor(…, 2).z reads 2/255.
        records[i].color = 0xFF000000u + std::uint32_t(i);
    }
    buffer.Unlock();
}

// Both formats' records lead with the position.
float PositionX(const VertexBuffer& buffer, std::uint32_t index) {
    float x;
    // Position x is the first float of a record, at byte index × stride.
    std::memcpy(&x, buffer.GetMemory() + std::size_t(index) * buffer.GetStride(), sizeof x);
    return x;
}

TEST(VertexBuffer, ACopyOfTheWholeBlockSharesItUntilEitherIsWritten) {
    VertexBuffer_D3D7 source(nullptr, false, 1, 3);
    FillRecords(source);
    VertexBuffer_D3D7 copy(source);
    copy.CopyFrom(source);
    // A same-format CopyFrom of the whole block makes both buffers point at one block. Afterwards
    // the copy is unlocked but reports the full 3-record range as its lock count.
    EXPECT_EQ(copy.GetMemory(), source.GetMemory());
    EXPECT_FALSE(copy.IsLocked());
    EXPECT_EQ(copy.GetLockCount(), 3u);

    // The copy written: it takes a block of its own holding the records.
    ColorVertex* written = copy.LockColorVertices(1, 1);
    // Locking a shared block gives the locking buffer its own block holding the same records. The
    // write then changes only that buffer.
    ASSERT_NE(copy.GetMemory(), source.GetMemory());
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(written), copy.GetMemory() + 36);
    written->position.x = 9.0f;
    copy.Unlock();
    EXPECT_EQ(PositionX(copy, 1), 9.0f);
    EXPECT_EQ(PositionX(source, 1), 1.0f);
    EXPECT_EQ(PositionX(copy, 2), 2.0f);
    EXPECT_EQ(0, std::memcmp(copy.GetMemory(), source.GetMemory(), 36));

    // The source written while a copy shares it: the copy keeps the records it took.
    VertexBuffer_D3D7 second(source);
    second.CopyFrom(source);
    ASSERT_EQ(second.GetMemory(), source.GetMemory());
    // SetColor on the source also counts as a write and separates the source from the copy. The
    // copy keeps the blue value 2/255 that it had before.
    source.SetColor(Vector4(0, 0, 1, 1));
    source.LockColorVertices(0, 1)->position.x = 5.0f;
    source.Unlock();
    EXPECT_NE(second.GetMemory(), source.GetMemory());
    EXPECT_EQ(PositionX(source, 0), 5.0f);
    EXPECT_EQ(PositionX(second, 0), 0.0f);
    Vector4 colour;
    EXPECT_EQ(second.GetColor(colour, 2).z, 2.0f / 255.0f);
    EXPECT_EQ(source.GetColor(colour, 2).z, 1.0f);
}

TEST(VertexBuffer, ASharedBlockOutlivesTheBufferItCameFrom) {
    auto source = std::make_unique<VertexBuffer_D3D7>(nullptr, false, 1, 3);
    FillRecords(*source);
    VertexBuffer_D3D7 copy(*source);
    copy.CopyFrom(*source);
    // The shared block stays valid after its first owner is destroyed, and the copy can still lock
    // and write it.
    source.reset();
    EXPECT_EQ(PositionX(copy, 2), 2.0f);
    copy.LockColorVertices(2, 1)->position.x = 4.0f;
    copy.Unlock();
    EXPECT_EQ(PositionX(copy, 2), 4.0f);
}

TEST(VertexBuffer, OnlyACopyOfTheWholeBlockInTheSameFormatShares) {
    VertexBuffer_D3D7 source(nullptr, false, 1, 3);
    FillRecords(source);
    struct Case {
        std::uint32_t format, count;
        bool shared;
    } cases[] = {{1, 3, true}, {0, 3, false}, {1, 4, false}, {1, 2, false}};
    for (const Case& c : cases) {
        VertexBuffer_D3D7 copy(nullptr, false, c.format, c.count);
        copy.CopyFrom(source);
        EXPECT_EQ(copy.GetMemory() == source.GetMemory(), c.shared) << c.format << " " << c.count;
        EXPECT_EQ(PositionX(copy, 1), 1.0f) << c.format << " " << c.count;
    }
}

TEST(IndexBuffer, CopyFromTakesEverySlot) {
    IndexBuffer_D3D7 source(nullptr, true, 4);
    const std::uint32_t values[4] = {3, 1, 2, 0};
    source.SetIndices(0, 4, values);
    source.SetIndexCount(2);
    IndexBuffer_D3D7 copy(false, source);
    copy.CopyFrom(source);
    // CopyFrom copies all four narrow slots (8 bytes), not just the two in use. The copy also
    // takes the index count, so its min is over {3, 1}, which is 1.
    EXPECT_EQ(0, std::memcmp(copy.GetMemory(), source.GetMemory(), 8));
    EXPECT_EQ(2u, copy.GetIndexCount());
    EXPECT_EQ(1u, copy.GetMinIndex());
}

// Setting the count it already has keeps a range only while that range is
// still the one of the indices in use.
TEST(IndexBuffer, TheSameCountAgainRemeasuresWhatChangedSinceTheRangeWasTaken) {
    const std::uint32_t values[4] = {5, 9, 7, 2};
    struct Case {
        const char* name;
        std::function<void(IndexBuffer_D3D7&)> between;  // after a first range was taken
        std::uint32_t min, span;
    };
    // With nothing written, the range over {5, 9, 7, 2} is min 2 and span 9 - 2 + 1 = 8. Writing 1
    // into slot 3 gives min 1 and span 9. The third case reads the range while the lock is held,
    // then writes 40. The same count set again still re-measures, giving span 40 - 2 + 1 = 39.
    const Case cases[] = {
        {"nothing", [](IndexBuffer_D3D7&) {}, 2, 8},
        {"a lock that writes", [](IndexBuffer_D3D7& b) {
             static_cast<std::uint16_t*>(b.Lock(3, 1))[0] = 1;
             b.Unlock();
         }, 1, 9},
        {"a write while a range is taken under the lock", [](IndexBuffer_D3D7& b) {
             std::uint16_t* slot = static_cast<std::uint16_t*>(b.Lock(1, 1));
             EXPECT_EQ(b.GetMinIndex(), 2u);
             slot[0] = 40;
             b.Unlock();
         }, 2, 39},
    };
    for (const Case& c : cases) {
        IndexBuffer_D3D7 buffer(nullptr, false, 4);
        buffer.SetIndices(0, 4, values);
        buffer.SetIndexCount(4);
        EXPECT_EQ(buffer.GetMinIndex(), 2u) << c.name;
        c.between(buffer);
        buffer.SetIndexCount(4);
        EXPECT_EQ(buffer.GetMinIndex(), c.min) << c.name;
        EXPECT_EQ(buffer.GetVertexSpan(), c.span) << c.name;
    }
    // A copy starts with its source's range over a zero-filled block of its own.
    IndexBuffer_D3D7 source(nullptr, false, 4);
    source.SetIndices(0, 4, values);
    EXPECT_EQ(source.GetMinIndex(), 2u);
    // The copy's block is zero-filled but it starts with the source's cached min of 2. Setting the
    // count re-measures four zeros, giving min 0 and span 1.
    IndexBuffer_D3D7 copy(false, source);
    EXPECT_EQ(copy.GetMinIndex(), 2u);
    copy.SetIndexCount(4);
    EXPECT_EQ(copy.GetMinIndex(), 0u);
    EXPECT_EQ(copy.GetVertexSpan(), 1u);
}

}  // namespace
