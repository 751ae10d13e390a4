/*
 * Checks an AVI file byte by byte against the one layout the tests expect: a RIFF "AVI " form
 * holding an hdrl list (avih, then one strl with strh and strf), a movi list of "00db" chunks, and
 * an idx1 index at the very end. ParseAvi walks these in order with bounded Reader cursors and
 * fills ParsedAvi. It stops at the first mismatch and returns a gtest failure that names the byte
 * offset. ExpectUncompressedMovie then compares the parsed fields with the values expected for a
 * 32-bit uncompressed movie of the given size, rate and length.
 */
#include "tests/support/AviParser.h"

namespace TestSupport {

namespace {

// A bounded cursor over [begin, end) of the file.
class Reader {
public:
    // Holds a reference to bytes, so the string must outlive the Reader; the range is bounded by
    // end, not by the whole string.
    Reader(const std::string& bytes, std::size_t begin, std::size_t end) : bytes(bytes), at(begin), end(end) {}

    // Counts only the bytes left before this reader's end, so a nested reader cannot see past its
    // parent list.
    bool Has(std::size_t count) const { return end - at >= count; }
    std::size_t Position() const { return at; }
    std::size_t Left() const { return end - at; }
    // Assembles the value little-endian: the bytes 01 02 00 00 give 0x201, which is 513.
    std::uint32_t U32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(std::uint8_t(bytes[at + i])) << (8 * i);
        at += 4;
        return value;
    }
    std::uint16_t U16() {
        std::uint16_t value = std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
        at += 2;
        return value;
    }
    std::string FourCC() {
        std::string text = bytes.substr(at, 4);
        at += 4;
        return text;
    }
    std::string Take(std::size_t count) {
        std::string text = bytes.substr(at, count);
        at += count;
        return text;
    }
    void Skip(std::size_t count) { at += count; }

private:
    const std::string& bytes;
    std::size_t at;
    std::size_t end;
};

// Reports the position of a variable named r in the calling scope, which is why the blocks below
// alias riff as r.
#define AVI_REQUIRE(condition, message)                                                          \
    do {                                                                                         \
        if (!(condition))                                                                        \
            return ::testing::AssertionFailure() << message << " (at byte " << r.Position() << ")"; \
    } while (0)

// Reads a chunk header with the expected id and a size that fits what is
// left; chunkEnd receives where its data (padded to even) ends.
::testing::AssertionResult Chunk(Reader& r, const std::string& id, std::uint32_t& size) {
    AVI_REQUIRE(r.Has(8), "no room for chunk " << id);
    std::string found = r.FourCC();
    AVI_REQUIRE(found == id, "expected chunk " << id << ", found " << found);
    size = r.U32();
    // The pad byte of an odd size must fit too: a size of 7 needs 8 bytes left.
    AVI_REQUIRE(r.Has(std::size_t(size) + (size & 1)), "chunk " << id << " of " << size << " bytes runs past its parent");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult List(Reader& r, const std::string& type, std::uint32_t& size) {
    ::testing::AssertionResult ok = Chunk(r, "LIST", size);
    if (!ok)
        return ok;
    // A list's size counts its four-byte type, so anything under 4 cannot hold it.
    AVI_REQUIRE(size >= 4, "LIST " << type << " too small");
    std::string found = r.FourCC();
    AVI_REQUIRE(found == type, "expected LIST " << type << ", found " << found);
    return ::testing::AssertionSuccess();
}

// Returns the first failure of a nested check unchanged, so its message and byte offset reach the
// caller.
#define AVI_CHECK(call)                             \
    do {                                            \
        ::testing::AssertionResult result_ = call;  \
        if (!result_)                               \
            return result_;                         \
    } while (0)

}  // namespace

::testing::AssertionResult ParseAvi(const std::string& bytes, ParsedAvi& out) {
    // Reset first, so a failed parse leaves only the fields read up to the failure.
    out = ParsedAvi{};
    Reader r(bytes, 0, bytes.size());
    std::uint32_t size = 0;
    AVI_REQUIRE(r.Has(12), "file too short");
    AVI_REQUIRE(r.FourCC() == "RIFF", "no RIFF");
    size = r.U32();
    // The RIFF size excludes its own 8-byte header: a 1000-byte file must declare 992.
    AVI_REQUIRE(std::uint64_t(size) + 8 == bytes.size(), "RIFF size " << size << " for a file of " << bytes.size());
    AVI_REQUIRE(r.FourCC() == "AVI ", "RIFF form is not AVI");
    // A second cursor starts after the 12-byte RIFF header and runs to the end of the file.
    Reader riff(bytes, 12, bytes.size());

    std::uint32_t headerList = 0;
    AVI_CHECK(List(riff, "hdrl", headerList));
    // After List the cursor is past the type, which the size counts. With the size field at 16,
    // the type at 20 and a size of 200, the list ends at 24 + 200 - 4 = 220.
    const std::size_t headerEnd = riff.Position() + headerList - 4;
    {
        Reader& r = riff;
        std::uint32_t mainSize = 0;
        AVI_CHECK(Chunk(r, "avih", mainSize));
        AVI_REQUIRE(mainSize == 56, "avih of " << mainSize << " bytes");
        out.microSecondsPerFrame = r.U32();
        out.maxBytesPerSecond = r.U32();
        out.paddingGranularity = r.U32();
        out.flags = r.U32();
        out.totalFrames = r.U32();
        out.initialFrames = r.U32();
        out.streams = r.U32();
        out.suggestedBufferSize = r.U32();
        out.width = r.U32();
        out.height = r.U32();
        for (std::uint32_t& value : out.reserved)
            value = r.U32();

        std::uint32_t streamList = 0;
        AVI_CHECK(List(r, "strl", streamList));
        const std::size_t streamEnd = r.Position() + streamList - 4;
        std::uint32_t streamSize = 0;
        AVI_CHECK(Chunk(r, "strh", streamSize));
        AVI_REQUIRE(streamSize == 56, "strh of " << streamSize << " bytes");
        out.streamType = r.FourCC();
        out.streamHandler = r.FourCC();
        out.streamFlags = r.U32();
        out.priority = r.U16();
        out.language = r.U16();
        out.streamInitialFrames = r.U32();
        out.scale = r.U32();
        out.rate = r.U32();
        out.start = r.U32();
        out.length = r.U32();
        out.streamSuggestedBufferSize = r.U32();
        out.quality = r.U32();
        out.sampleSize = r.U32();
        for (std::int16_t& value : out.frameRect)
            value = std::int16_t(r.U16());

        AVI_CHECK(Chunk(r, "strf", out.formatBytes));
        AVI_REQUIRE(out.formatBytes >= 40, "strf of " << out.formatBytes << " bytes");
        out.headerSize = r.U32();
        out.bitmapWidth = std::int32_t(r.U32());
        out.bitmapHeight = std::int32_t(r.U32());
        out.planes = r.U16();
        out.bitCount = r.U16();
        out.compression = r.U32();
        out.sizeImage = r.U32();
        for (std::uint32_t& value : out.bitmapTail)
            value = r.U32();
        // Skips whatever of strf lies past the 40 bytes read, plus its pad byte: 44 skips 4, 41
        // skips 2.
        r.Skip(out.formatBytes - 40 + (out.formatBytes & 1));
        // Both ends must equal the cursor, so strl is the last item of hdrl and strf the last item
        // of strl.
        AVI_REQUIRE(r.Position() == streamEnd, "LIST strl holds more than strh and strf");
        AVI_REQUIRE(r.Position() == headerEnd, "LIST hdrl holds more than avih and strl");
    }

    std::uint32_t moviList = 0;
    AVI_CHECK(List(riff, "movi", moviList));
    // Offsets are measured from the movi type, as the idx1 entries give them; the first chunk is
    // therefore at 4.
    const std::size_t moviFourCC = riff.Position() - 4;
    const std::size_t moviEnd = moviFourCC + moviList;
    std::vector<std::size_t> chunkOffsets;
    {
        // Bounded to moviEnd, so a frame chunk that runs past the list fails in Chunk instead of
        // being read.
        Reader r(bytes, riff.Position(), moviEnd);
        while (r.Left() > 0) {
            chunkOffsets.push_back(r.Position() - moviFourCC);
            std::uint32_t frameSize = 0;
            AVI_CHECK(Chunk(r, "00db", frameSize));
            out.frames.push_back(r.Take(frameSize));
            r.Skip(frameSize & 1);
        }
        // The cursor already passed the 4-byte type, so it skips the rest of the list to land on
        // idx1.
        riff.Skip(moviList - 4);
    }

    {
        Reader& r = riff;
        std::uint32_t indexSize = 0;
        AVI_CHECK(Chunk(r, "idx1", indexSize));
        // Each entry is 16 bytes (id, flags, offset, size), and there is one entry per frame in
        // order.
        AVI_REQUIRE(indexSize % 16 == 0, "idx1 of " << indexSize << " bytes");
        AVI_REQUIRE(indexSize / 16 == out.frames.size(),
                    "idx1 has " << indexSize / 16 << " entries for " << out.frames.size() << " frames");
        for (std::size_t i = 0; i < out.frames.size(); ++i) {
            std::string id = r.FourCC();
            std::uint32_t flags = r.U32(), offset = r.U32(), entrySize = r.U32();
            AVI_REQUIRE(id == "00db", "index entry " << i << " names " << id);
            // Every entry must carry flags exactly 0x10.
            AVI_REQUIRE(flags == 0x10, "index entry " << i << " flags " << flags);
            AVI_REQUIRE(offset == chunkOffsets[i],
                        "index entry " << i << " offset " << offset << ", chunk at " << chunkOffsets[i]);
            AVI_REQUIRE(entrySize == out.frames[i].size(), "index entry " << i << " size " << entrySize);
        }
        // riff ends at the file's end, so idx1 must be the last chunk of the file.
        AVI_REQUIRE(r.Left() == 0, "bytes after idx1");
    }
    return ::testing::AssertionSuccess();
}

void ExpectUncompressedMovie(const ParsedAvi& avi, std::uint32_t width, std::uint32_t height,
                             std::uint32_t framesPerSecond, std::uint32_t frameCount) {
    // 4 bytes per pixel, matching bitCount 32: 320 by 240 gives 307200 bytes per frame.
    const std::uint32_t frameBytes = width * height * 4;
    // Integer division: 30 frames per second expect 33333.
    EXPECT_EQ(avi.microSecondsPerFrame, 1000000u / framesPerSecond);
    EXPECT_EQ(avi.maxBytesPerSecond, frameBytes * framesPerSecond);
    EXPECT_EQ(avi.paddingGranularity, 0u);
    EXPECT_EQ(avi.flags, 0x10u);
    EXPECT_EQ(avi.totalFrames, frameCount);
    EXPECT_EQ(avi.initialFrames, 0u);
    EXPECT_EQ(avi.streams, 1u);
    EXPECT_EQ(avi.suggestedBufferSize, frameBytes);
    EXPECT_EQ(avi.width, width);
    EXPECT_EQ(avi.height, height);
    for (std::uint32_t value : avi.reserved)
        EXPECT_EQ(value, 0u);

    EXPECT_EQ(avi.streamType, "vids");
    EXPECT_EQ(avi.streamHandler, "DIB ");
    EXPECT_EQ(avi.streamFlags, 0u);
    EXPECT_EQ(avi.priority, 0u);
    EXPECT_EQ(avi.language, 0u);
    EXPECT_EQ(avi.streamInitialFrames, 0u);
    EXPECT_EQ(avi.scale, 1u);
    EXPECT_EQ(avi.rate, framesPerSecond);
    EXPECT_EQ(avi.start, 0u);
    EXPECT_EQ(avi.length, frameCount);
    EXPECT_EQ(avi.streamSuggestedBufferSize, frameBytes);
    EXPECT_EQ(avi.quality, 0xFFFFFFFFu);
    EXPECT_EQ(avi.sampleSize, 0u);
    EXPECT_EQ(avi.frameRect[0], 0);
    EXPECT_EQ(avi.frameRect[1], 0);
    // The last two values of the rectangle must equal the width and the height.
    EXPECT_EQ(avi.frameRect[2], std::int16_t(width));
    EXPECT_EQ(avi.frameRect[3], std::int16_t(height));

    // With exactly 40, the skip at 635 moves nothing.
    EXPECT_EQ(avi.formatBytes, 40u);
    EXPECT_EQ(avi.headerSize, 40u);
    EXPECT_EQ(avi.bitmapWidth, std::int32_t(width));
    EXPECT_EQ(avi.bitmapHeight, std::int32_t(height));  // positive: bottom row first
    EXPECT_EQ(avi.planes, 1u);
    EXPECT_EQ(avi.bitCount, 32u);
    EXPECT_EQ(avi.compression, 0u);
    EXPECT_EQ(avi.sizeImage, frameBytes);
    for (std::uint32_t value : avi.bitmapTail)
        EXPECT_EQ(value, 0u);

    EXPECT_EQ(avi.frames.size(), frameCount);
    for (const std::string& frame : avi.frames)
        EXPECT_EQ(frame.size(), frameBytes);
}

}  // namespace TestSupport
