/*
 * Tests the AVI movie writer end to end. Each fixture test writes frames through an AviWriter into
 * a temporary movie.avi, parses the bytes back with a strict reader, and checks the header fields,
 * every frame's bytes and the size limit. The writer needs its calls in this order: Open,
 * SetStream, SetFormat, WriteFrame once per frame, then Close. A second fixture drives the Avi
 * stream layer through the same steps the engine uses. A last test, skipped when the tools are
 * absent, has ffprobe and ffmpeg read the finished file.
 */
#include "platform/Avi.h"
#include "platform/AviWriter.h"
#include "tests/support/AviParser.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Platform::AviWriter;
using TestSupport::ParsedAvi;
using TestSupport::U16;
using TestSupport::U32;

// Frame rate given to every stream here; it is checked back in the parsed headers and by ffprobe
// as 33/1.
constexpr std::uint32_t Fps = 33;

// A 32-bit BI_RGB BITMAPINFOHEADER of width x height, bottom row first.
std::string BitmapHeader(std::uint32_t width, std::uint32_t height) {
    // The fields in order are: size 40, width, a positive height (rows stored bottom-up), one
    // plane, 32 bits per pixel, compression 0, image size, then four zeroed fields. The pieces add
    // up to exactly 40 bytes, and for 3 x 5 the image size is 60.
    return U32(40) + U32(width) + U32(height) + U16(1) + U16(32) + U32(0) + U32(width * height * 4) + U32(0) +
           U32(0) + U32(0) + U32(0);
}

// Frame n: every byte differs between frames and along the frame.
std::string FrameBytes(std::uint32_t width, std::uint32_t height, std::uint32_t n) {
    // Four bytes per pixel, matching the 32-bit format; the size_t cast keeps the product out of
    // 32-bit arithmetic.
    std::string bytes(std::size_t(width) * height * 4, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + n * 31) & 0xFF);
    return bytes;
}

// Stream header for an uncompressed 'DIB ' movie at Fps frames per second, with the rectangle set
// to width by height and the buffer size set to one frame.
Platform::AviVideoStream Stream(std::uint32_t width, std::uint32_t height) {
    Platform::AviVideoStream stream;
    stream.handler = Platform::MakeFourCC('D', 'I', 'B', ' ');
    stream.rate = Fps;
    stream.suggestedBufferSize = width * height * 4;
    stream.right = std::int16_t(width);
    stream.bottom = std::int16_t(height);
    return stream;
}

class AviWriterTest : public ::testing::Test {
protected:
    // Writes frameCount frames through a writer with the given limit; returns
    // how many it took.
    std::uint32_t WriteMovie(std::uint32_t width, std::uint32_t height, std::uint32_t frameCount,
                             std::uint64_t limit = AviWriter::DefaultSizeLimit) {
        AviWriter writer(limit);
        EXPECT_TRUE(writer.Open(path));
        writer.SetStream(Stream(width, height));
        std::string header = BitmapHeader(width, height);
        EXPECT_TRUE(writer.SetFormat(header.data(), header.size()));
        std::uint32_t taken = 0;
        // Every frame is offered even after one is refused, so the returned count shows exactly
        // how many fitted; the file must still close into a complete movie.
        for (std::uint32_t n = 0; n < frameCount; ++n) {
            std::string frame = FrameBytes(width, height, n);
            if (writer.WriteFrame(frame.data(), frame.size()))
                ++taken;
        }
        EXPECT_TRUE(writer.Close());
        return taken;
    }

    ParsedAvi Parse() {
        ParsedAvi avi;
        EXPECT_TRUE(TestSupport::ParseAvi(dir.Read("movie.avi"), avi));
        return avi;
    }

    TestSupport::TempDir dir;
    // Declared after dir so that dir is already built when the path is taken from it, since
    // members initialise in declaration order.
    std::string path = dir.File("movie.avi");
};

// Each case writes its frames, checks the parsed headers and each frame's bytes in order, and
// checks that the file is exactly AviWriter::FileSize(40, frame bytes, frames) long, 40 being the
// format's length.
TEST_F(AviWriterTest, FramesIndexAndEveryHeaderFieldOfOddSizedMovies) {
    struct Case {
        std::uint32_t width, height, frames;
    } cases[] = {{3, 5, 4}, {1, 1, 1}, {7, 2, 3}, {64, 48, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_EQ(WriteMovie(c.width, c.height, c.frames), c.frames);
        ParsedAvi avi = Parse();
        TestSupport::ExpectUncompressedMovie(avi, c.width, c.height, Fps, c.frames);
        for (std::uint32_t n = 0; n < avi.frames.size(); ++n)
            EXPECT_EQ(avi.frames[n], FrameBytes(c.width, c.height, n)) << "frame " << n;
        EXPECT_EQ(dir.Read("movie.avi").size(), AviWriter::FileSize(40, c.width * c.height * 4, c.frames));
    }
}

// A movie with no frames must still parse, with its headers declaring zero frames.
TEST_F(AviWriterTest, ZeroFrameMovieIsComplete) {
    ASSERT_EQ(WriteMovie(5, 3, 0), 0u);
    ParsedAvi avi = Parse();
    TestSupport::ExpectUncompressedMovie(avi, 5, 3, Fps, 0);
}

TEST_F(AviWriterTest, SizeLimitCountsTheIndexAndKeepsTheFileWhole) {
    const std::uint32_t frameBytes = 4 * 4 * 4;
    // 4 x 4 frames are 64 bytes each; this is the exact size of a finished three-frame file, index
    // included.
    const std::uint64_t threeFrames = AviWriter::FileSize(40, frameBytes, 3);
    struct Case {
        std::uint64_t limit;
        std::uint32_t taken;
    } cases[] = {{threeFrames - 1, 2}, {threeFrames, 3}, {threeFrames + 1, 3}, {AviWriter::FileSize(40, frameBytes, 0), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(WriteMovie(4, 4, 5, c.limit), c.taken);
        ParsedAvi avi = Parse();
        TestSupport::ExpectUncompressedMovie(avi, 4, 4, Fps, c.taken);
        EXPECT_LE(dir.Read("movie.avi").size(), c.limit);
    }
}

TEST_F(AviWriterTest, StrictReaderRejectsDamagedFiles) {
    ASSERT_EQ(WriteMovie(2, 2, 2), 2u);
    const std::string good = dir.Read("movie.avi");
    // Each idx1 entry is 16 bytes (id, flags, offset, size), so the two entries fill the file's
    // last 32 bytes.
    const std::size_t indexAt = good.size() - 32;  // the two index entries
    // Each position is the low byte of a little-endian field. The RIFF and hdrl sizes follow their
    // ids, and the idx1 size sits just before the entries. The first entry's offset lies 8 bytes
    // into it, and the second entry's size lies at 16 + 12.
    struct Case {
        const char* what;
        std::size_t at;
    } cases[] = {{"RIFF size", 4}, {"hdrl size", 16}, {"movi size", 216}, {"idx1 size", indexAt - 4},
                 {"first index offset", indexAt + 8}, {"second index size", indexAt + 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = good;
        // Adding 2 makes the field disagree with the data it describes; the strict reader must
        // reject every such file.
        damaged[c.at] = char(damaged[c.at] + 2);
        ParsedAvi avi;
        EXPECT_FALSE(TestSupport::ParseAvi(damaged, avi));
    }
}

TEST(AviWriterLimit, OneGibibyteHoldsAboutTenSecondsOf1024x768) {
    // The default limit is 2^30 bytes, and a 1024 x 768 frame is 3,145,728 bytes. 341 frames take
    // 1,072,693,248, leaving about 1 MiB for headers and index, while 342 frames need
    // 1,075,838,976. At 33 fps, 341 frames last about 10.3 seconds.
    EXPECT_EQ(AviWriter::DefaultSizeLimit, std::uint64_t(1) << 30);
    const std::uint32_t frameBytes = 1024 * 768 * 4;
    EXPECT_LE(AviWriter::FileSize(40, frameBytes, 341), AviWriter::DefaultSizeLimit);
    EXPECT_GT(AviWriter::FileSize(40, frameBytes, 342), AviWriter::DefaultSizeLimit);
}

TEST_F(AviWriterTest, RefusesMismatchedFramesAndLateFormats) {
    // The refusals follow the required call order: a frame before Open, a frame before SetFormat,
    // a format one byte short of 40, a negative height, a frame one byte short, and a new format
    // after a frame. The one accepted frame must still give a valid movie.
    AviWriter writer;
    std::string frame = FrameBytes(2, 2, 0);
    EXPECT_FALSE(writer.WriteFrame(frame.data(), frame.size()));  // not open
    ASSERT_TRUE(writer.Open(path));
    writer.SetStream(Stream(2, 2));
    EXPECT_FALSE(writer.WriteFrame(frame.data(), frame.size()));  // no format yet
    std::string header = BitmapHeader(2, 2);
    EXPECT_FALSE(writer.SetFormat(header.data(), 39));
    // The same header with height -2, a top-down bitmap, which the writer must refuse.
    std::string flipped = U32(40) + U32(2) + U32(std::uint32_t(-2)) + header.substr(12);
    EXPECT_FALSE(writer.SetFormat(flipped.data(), flipped.size()));
    ASSERT_TRUE(writer.SetFormat(header.data(), header.size()));
    EXPECT_FALSE(writer.WriteFrame(frame.data(), frame.size() - 1));
    EXPECT_TRUE(writer.WriteFrame(frame.data(), frame.size()));
    EXPECT_FALSE(writer.SetFormat(header.data(), header.size()));  // fixed once a frame is written
    EXPECT_TRUE(writer.Close());
    ParsedAvi avi = Parse();
    TestSupport::ExpectUncompressedMovie(avi, 2, 2, Fps, 1);
}

TEST(AviWriterFailures, FailedWritesAreReported) {
    // Every write to the file fails for want of space (a movie is written
    // only to a regular file, so no device stands in for a full disk).
    TestSupport::TempDir dir;
    TestSupport::FileSizeLimit full(0);
    AviWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("movie.avi")));
    writer.SetStream(Stream(2, 2));
    std::string header = BitmapHeader(2, 2);
    ASSERT_TRUE(writer.SetFormat(header.data(), header.size()));
    std::string frame = FrameBytes(2, 2, 0);
    // The refused frame is not counted, and Close also reports failure, yet it leaves the writer
    // closed.
    EXPECT_FALSE(writer.WriteFrame(frame.data(), frame.size()));
    EXPECT_EQ(writer.GetFrameCount(), 0u);
    EXPECT_FALSE(writer.Close());
    EXPECT_FALSE(writer.IsOpen());
}

// Closing a writer that never got a format succeeds, but it deletes the file Open created, so no
// headerless movie is left behind.
TEST_F(AviWriterTest, FileWithoutFormatIsRemoved) {
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_TRUE(dir.Exists("movie.avi"));
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(dir.Exists("movie.avi"));
}

// ---- The stream layer ----

class AviStreamTest : public ::testing::Test {
protected:
    // Every test must end with all file and stream handles released; the hooks (options result,
    // size limit) are reset so they cannot reach the next test.
    void TearDown() override {
        Platform::Avi::ResetTestHooks();
        EXPECT_EQ(Platform::Avi::GetOpenHandleCount(), 0);
    }

    // Opens the file and makes the compressed stream as the engine does.
    bool OpenStreams(std::uint32_t width, std::uint32_t height) {
        namespace Avi = Platform::Avi;
        // The sequence is: open for writing with create, make a video stream, get save options for
        // that one stream and expect the uncompressed handler, wrap the stream with those options,
        // then set the 40-byte format on the wrapped stream. Any failure returns false and leaves
        // what was made for ReleaseAll.
        if (!Avi::FileOpen(&file, dir.File("movie.avi"), Avi::OpenWrite | Avi::OpenCreate))
            return false;
        Avi::StreamInfo info;
        info.type = Avi::StreamTypeVideo;
        info.scale = 1;
        info.rate = Fps;
        info.suggestedBufferSize = width * height * 4;
        info.right = std::int32_t(width);
        info.bottom = std::int32_t(height);
        if (!Avi::FileCreateStream(file, &plain, info))
            return false;
        Avi::CompressOptions options;
        Avi::CompressOptions* pointer = &options;
        // SaveOptions takes an array of option pointers, one per stream; here there is one stream
        // and one pointer.
        if (!Avi::SaveOptions(1, &plain, &pointer))
            return false;
        EXPECT_EQ(options.handler, Avi::UncompressedHandler);
        if (!Avi::MakeCompressedStream(&compressed, plain, options))
            return false;
        std::string header = BitmapHeader(width, height);
        return Avi::StreamSetFormat(compressed, 0, header.data(), header.size());
    }
    // The streams go before the file, and the file is released only while still held, since a test
    // may already have released it and cleared the field.
    void ReleaseAll() {
        Platform::Avi::StreamRelease(plain);
        Platform::Avi::StreamRelease(compressed);
        if (file) {
            EXPECT_TRUE(Platform::Avi::FileRelease(file));
        }
        plain = compressed = nullptr;
        file = nullptr;
    }

    TestSupport::TempDir dir;
    Platform::Avi::File* file = nullptr;
    Platform::Avi::Stream* plain = nullptr;
    Platform::Avi::Stream* compressed = nullptr;
};

TEST_F(AviStreamTest, VersionIsOnePointTen) {
    EXPECT_EQ(Platform::Avi::VideoForWindowsVersion(), 0x010A0000u);
}

TEST_F(AviStreamTest, WritesKeyFramesInOrderAndFinishesAtTheLastRelease) {
    namespace Avi = Platform::Avi;
    ASSERT_TRUE(OpenStreams(3, 2));
    // The file, the plain stream and the compressed stream count as one open handle each.
    EXPECT_EQ(Avi::GetOpenHandleCount(), 3);
    std::string frame = FrameBytes(3, 2, 0);
    // Starting at frame 1 is refused; frames must follow one another from 0.
    EXPECT_FALSE(Avi::StreamWrite(compressed, 1, 1, frame.data(), frame.size(), Avi::KeyFrame));  // out of order
    EXPECT_TRUE(Avi::StreamWrite(compressed, 0, 1, frame.data(), frame.size(), Avi::KeyFrame));
    frame = FrameBytes(3, 2, 1);
    EXPECT_TRUE(Avi::StreamWrite(compressed, 1, 1, frame.data(), frame.size(), Avi::KeyFrame));
    // The file is finished only when the streams' references are gone too.
    Avi::File* held = file;
    // Cleared so that ReleaseAll does not release the file a second time.
    file = nullptr;
    EXPECT_TRUE(Avi::FileRelease(held));
    EXPECT_EQ(dir.Read("movie.avi").substr(0, 4), std::string(4, '\0'));  // headers not yet written
    ReleaseAll();
    ParsedAvi avi;
    ASSERT_TRUE(TestSupport::ParseAvi(dir.Read("movie.avi"), avi));
    TestSupport::ExpectUncompressedMovie(avi, 3, 2, Fps, 2);
    EXPECT_EQ(avi.frames[1], FrameBytes(3, 2, 1));
}

TEST_F(AviStreamTest, CancelledOptionsLeaveNothingBehind) {
    // With the options hook set, OpenStreams fails; releasing what was made must also remove the
    // file that had been created.
    Platform::Avi::SetOptionsResult(true);
    EXPECT_FALSE(OpenStreams(2, 2));
    ReleaseAll();
    EXPECT_FALSE(dir.Exists("movie.avi"));
}

TEST_F(AviStreamTest, FileSizeLimitHookReachesTheWriter) {
    namespace Avi = Platform::Avi;
    // A 2 x 2 frame is 16 bytes, so the limit is exactly a one-frame movie: the first write fits,
    // the second is refused, and the file still parses with one frame.
    Avi::SetFileSizeLimit(AviWriter::FileSize(40, 16, 1));
    ASSERT_TRUE(OpenStreams(2, 2));
    std::string frame = FrameBytes(2, 2, 0);
    EXPECT_TRUE(Avi::StreamWrite(compressed, 0, 1, frame.data(), frame.size(), Avi::KeyFrame));
    EXPECT_FALSE(Avi::StreamWrite(compressed, 1, 1, frame.data(), frame.size(), Avi::KeyFrame));
    ReleaseAll();
    ParsedAvi avi;
    ASSERT_TRUE(TestSupport::ParseAvi(dir.Read("movie.avi"), avi));
    EXPECT_EQ(avi.totalFrames, 1u);
}

// ---- A standard player's reader ----

bool HasTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// Runs the command through the shell and returns everything it wrote to standard output. A failed
// popen gives an empty string, and the exit status is ignored.
std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

TEST_F(AviWriterTest, FfprobeReadsTheMovieAndFfmpegDecodesItUpright) {
    if (!HasTool("ffprobe") || !HasTool("ffmpeg"))
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
    const std::uint32_t width = 6, height = 4;
    // A 6 x 4 movie of three frames; the path is wrapped in single quotes for the shell.
    ASSERT_EQ(WriteMovie(width, height, 3), 3u);
    std::string probe = RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of default=nw=1 '" +
                            path + "' 2>&1");
    EXPECT_NE(probe.find("codec_name=rawvideo"), std::string::npos) << probe;
    // The trailing newline keeps width=6 from matching a longer number such as 64.
    EXPECT_NE(probe.find("width=6\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=4\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("r_frame_rate=33/1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=3"), std::string::npos) << probe;

    // Frame 0 as the player shows it: top row first, B, G, R, A.
    std::string decoded = RunCommand("ffmpeg -v error -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt bgra - 2>/dev/null");
    std::string stored = FrameBytes(width, height, 0);  // bottom row first
    ASSERT_EQ(decoded.size(), stored.size());
    const std::size_t row = width * 4;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < row; ++x) {
            if (x % 4 == 3)
                continue;  // the player may ignore alpha
            // Stored rows run bottom first, so decoded row y is stored row height-1-y; with height
            // 4, decoded row 0 is stored row 3.
            ASSERT_EQ(decoded[y * row + x], stored[(height - 1 - y) * row + x]) << "row " << y << " byte " << x;
        }
}

}  // namespace
