/*
 * Tests ScreenCapture against a window whose picture is scripted instead of rendered. The fixture
 * installs a picture source that builds the picture from the current frameNumber. Frame fires
 * commands, calls Update, and only then advances frameNumber, so whatever is written during frame
 * n holds picture n. Screenshots are checked by file name, numbering and pixels through Image;
 * movies are parsed back from disk and compared byte for byte. TearDown resets the Avi test hooks
 * and expects every AVI handle closed and the AVI library's init count back to zero.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/render/Image.h"
#include "platform/Avi.h"
#include "platform/AviWriter.h"
#include "platform/WindowPicture.h"
#include "tests/support/AviParser.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Brassmoth::Image;
using Brassmoth::ScreenCapture;
namespace Avi = Platform::Avi;

// Small enough to keep 1000-file and per-pixel loops quick, yet wide and tall enough for the 16 by
// 16 block at x 16..31.
constexpr std::uint32_t ShotWidth = 40;
constexpr std::uint32_t ShotHeight = 32;

// The scripted picture of frame n: a blue ground with a red block at
// x 16..31, y 0..15 (from the bottom; one whole JPEG block of 16 x 16 pixels,
// so its colours do not bleed), the frame number in the green channel.
struct Colour {
    int red, green, blue;
};

// Green is frame · 8 mod 200, so frames 0..24 each differ: frame 3 gives 24, and frame 25 wraps
// back to 0.
Colour ScriptedColour(std::uint32_t x, std::uint32_t y, std::uint32_t frame) {
    bool block = x >= 16 && x < 32 && y < 16;
    return block ? Colour{230, int(frame * 8 % 200), 20} : Colour{10, int(frame * 8 % 200), 210};
}

// Pixels are 4 bytes in B, G, R, A order with rows stored from y = 0 up, matching the uncompressed
// movie frames byte for byte.
Platform::WindowPicture ScriptedPicture(std::uint32_t width, std::uint32_t height, std::uint32_t frame) {
    Platform::WindowPicture picture;
    picture.width = width;
    picture.height = height;
    // 40 · 32 · 4 = 5120 bytes for the fixture's size.
    picture.pixels.resize(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            Colour c = ScriptedColour(x, y, frame);
            std::uint8_t* p = &picture.pixels[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(c.blue);
            p[1] = std::uint8_t(c.green);
            p[2] = std::uint8_t(c.red);
            p[3] = 255;
        }
    return picture;
}

class ScreenCaptureTest : public TestSupport::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        Options options;
        options.width = ShotWidth;
        options.height = ShotHeight;
        OpenOrReport(options);
        ASSERT_TRUE(window);
        // The picture source must be in place before the capture is built.
        ScriptPicture(ShotWidth, ShotHeight);
        capture = std::make_unique<ScreenCapture>(&log, &files, &config, window.get());
    }

    void TearDown() override {
        // The capture is destroyed first, since destruction still finishes a movie (see
        // DestructionFinishesTheMovie) and needs the picture source and Avi hooks intact.
        capture.reset();
        if (window)
            Platform::SetWindowPictureSource(window->GetHandle(), nullptr);
        Avi::ResetTestHooks();
        // Every start path, including failed ones, must leave no AVI handle open and the library
        // uninitialised.
        EXPECT_EQ(Avi::GetOpenHandleCount(), 0);
        EXPECT_EQ(Avi::GetInitCount(), 0);
        WindowFixture::TearDown();
    }

    // From now on the window's picture is the scripted one of this size.
    void ScriptPicture(std::uint32_t width, std::uint32_t height) {
        // The lambda reads frameNumber through this at grab time, not at install time; width and
        // height are copied, which lets a test change the size in the middle of a recording.
        Platform::SetWindowPictureSource(window->GetHandle(), [this, width, height](Platform::WindowPicture& p) {
            p = ScriptedPicture(width, height, frameNumber);
            return true;
        });
    }

    // One engine frame: the commands fired, then the capture's update.
    void Frame(std::initializer_list<const char*> commands = {}) {
        for (const char* command : commands)
            config.SetCommandState(command, 0);
        capture->Update();
        // Advanced after Update, so the picture grabbed in this frame uses the old number.
        ++frameNumber;
    }

    int Count(const std::string& text) const {
        // Counts log lines containing text anywhere, so Count("Error") catches every error line.
        int count = 0;
        for (const std::string& line : LogLines())
            if (line.find(text) != std::string::npos)
                ++count;
        return count;
    }

    TestSupport::ParsedAvi Movie(const std::string& name) {
        TestSupport::ParsedAvi avi;
        // EXPECT rather than ASSERT: a file that fails to parse still returns an empty ParsedAvi,
        // whose empty frame list fails the caller's own checks.
        EXPECT_TRUE(TestSupport::ParseAvi(dir.Read("ScreenCaptures/" + name), avi));
        return avi;
    }

    // Every pixel of the loaded picture within tolerance of the scripted frame.
    void ExpectPicture(const std::string& name, std::uint32_t frame, int tolerance) {
        SCOPED_TRACE(name);
        Image image;
        ASSERT_TRUE(image.Load(&log, &files, "ScreenCaptures\\" + name));
        ASSERT_EQ(image.GetWidth(), ShotWidth);
        ASSERT_EQ(image.GetHeight(), ShotHeight);
        const std::uint32_t bytes = image.GetBytesPerPixel();
        // At least R, G and B must be present; an alpha byte, if any, is skipped by the stride.
        ASSERT_GE(bytes, 3u);
        int worst = 0;
        for (std::uint32_t y = 0; y < ShotHeight; ++y)
            for (std::uint32_t x = 0; x < ShotWidth; ++x) {
                // The decoder's chroma upsampling blends across the block's edge.
                bool nearEdge = (x >= 14 && x < 18) || (x >= 30 && x < 34) || (y >= 14 && y < 18);
                if (tolerance > 0 && nearEdge)
                    continue;
                const std::uint8_t* p = image.GetData() + (std::size_t(y) * ShotWidth + x) * bytes;
                Colour c = ScriptedColour(x, y, frame);
                // Loaded bytes are R, G, B; worst keeps the largest single-channel difference over
                // all checked pixels.
                worst = std::max({worst, std::abs(p[0] - c.red), std::abs(p[1] - c.green), std::abs(p[2] - c.blue)});
            }
        EXPECT_LE(worst, tolerance);
    }

    std::uint32_t frameNumber = 0;
    std::unique_ptr<ScreenCapture> capture;
};

// ---- Screenshots ----

TEST_F(ScreenCaptureTest, CommandsPickTheirFormatsAsTheyAlwaysHave) {
    struct Case {
        const char* command;
        std::int32_t format;
        const char* expected;
    } cases[] = {
        {"sc_take_screenshot", 0, "picture000.bmp"},
        {"sc_take_screenshot", 1, "picture000.tga"},
        {"sc_take_screenshot", 2, "picture000.jpg"},
        {"sc_take_screenshot", 7, "picture001.jpg"},
        {"sc_take_screenshot_tga", 1, "picture001.bmp"},  // the "tga" command makes a bmp picture
        {"sc_take_screenshot_jpg", 0, "picture001.tga"},  // and the "jpg" command a tga one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        config.screenshotFormat = c.format;
        Frame({c.command});
        EXPECT_EQ(capture->GetFileName(), std::string("ScreenCaptures\\") + c.expected);
        EXPECT_TRUE(dir.Exists(std::string("ScreenCaptures/") + c.expected));
        // After Update handles a command its state reads 1.
        EXPECT_EQ(config.GetCommandState(c.command), 1);
    }
    EXPECT_EQ(Count("Error"), 0);
}

TEST_F(ScreenCaptureTest, NegativeFormatReadsBackAsZero) {
    config.SetValue("sc_take_screenshot_format", "-3");
    Frame();
    // The negative value is stored back as "0" during the frame, which then selects bmp.
    EXPECT_EQ(config.GetValue("sc_take_screenshot_format"), "0");
    Frame({"sc_take_screenshot"});
    EXPECT_TRUE(dir.Exists("ScreenCaptures/picture000.bmp"));
}

TEST_F(ScreenCaptureTest, PicturesAreNumberedPerExtensionFromTheFirstUnused) {
    for (int n = 0; n < 5; ++n)
        dir.Write("ScreenCaptures/picture00" + std::to_string(n) + ".bmp", "x");
    dir.Write("ScreenCaptures/picture007.bmp", "x");
    Frame({"sc_take_screenshot"});
    EXPECT_EQ(capture->GetFileName(), "ScreenCaptures\\picture005.bmp");
    Frame({"sc_take_screenshot_jpg"});
    // tga has its own numbering, so it starts at 000 even though bmp files exist.
    EXPECT_EQ(capture->GetFileName(), "ScreenCaptures\\picture000.tga");
    Frame({"sc_take_screenshot"});
    EXPECT_EQ(capture->GetFileName(), "ScreenCaptures\\picture006.bmp");
}

TEST_F(ScreenCaptureTest, WhenEveryNumberIsTakenPicture999IsOverwritten) {
    for (int n = 0; n < 1000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "ScreenCaptures/picture%03d.tga", n);
        dir.Write(name, "taken");
    }
    // All 000–999 exist, so the capture writes over 999 and leaves 998 intact.
    Frame({"sc_take_screenshot_jpg"});
    EXPECT_EQ(capture->GetFileName(), "ScreenCaptures\\picture999.tga");
    EXPECT_NE(dir.Read("ScreenCaptures/picture999.tga"), "taken");
    EXPECT_EQ(dir.Read("ScreenCaptures/picture998.tga"), "taken");
    // Tolerance 0: tga keeps the picture exactly.
    ExpectPicture("picture999.tga", 0, 0);
}

TEST_F(ScreenCaptureTest, SavedPicturesHoldTheWindowsPicture) {
    struct Case {
        std::int32_t format;
        const char* name;
        int tolerance;
    } cases[] = {{0, "picture000.bmp", 0}, {1, "picture000.tga", 0}, {2, "picture000.jpg", 12}};
    for (const Case& c : cases) {
        config.screenshotFormat = c.format;
        // Read before Frame, since Frame advances it after the grab.
        std::uint32_t frame = frameNumber;
        Frame({"sc_take_screenshot"});
        ExpectPicture(c.name, frame, c.tolerance);
    }
}

TEST_F(ScreenCaptureTest, NoPictureLogsAndWritesNothing) {
    // With the source removed the grab fails, so exactly one error line is logged and no file is
    // made.
    Platform::SetWindowPictureSource(window->GetHandle(), nullptr);
    Frame({"sc_take_screenshot"});
    EXPECT_EQ(Count("Error: Failed to print image from screen!"), 1);
    EXPECT_FALSE(dir.Exists("ScreenCaptures/picture000.bmp"));
}

// ---- Movies ----

TEST_F(ScreenCaptureTest, RecordsOneFramePerFrameAt33FramesPerSecond) {
    EXPECT_TRUE(capture->IsAviAvailable());
    // The starting frame writes frame 0; two plain frames add 1 and 2, so the index reads 3, and
    // the stopping frame writes nothing.
    Frame({"sc_start_movie_record"});
    EXPECT_TRUE(capture->IsRecording());
    EXPECT_EQ(capture->GetMovieName(), "ScreenCaptures\\movie000.avi");
    Frame();
    Frame();
    EXPECT_EQ(capture->GetFrameIndex(), 3u);
    Frame({"sc_stop_movie_record"});
    EXPECT_FALSE(capture->IsRecording());
    EXPECT_EQ(Count("AVI recording is starting..."), 1);
    EXPECT_EQ(Count("AVI record finished"), 1);
    EXPECT_EQ(Count("Error"), 0);

    TestSupport::ParsedAvi avi = Movie("movie000.avi");
    TestSupport::ExpectUncompressedMovie(avi, ShotWidth, ShotHeight, 33, 3);
    for (std::uint32_t n = 0; n < avi.frames.size(); ++n) {
        Platform::WindowPicture expected = ScriptedPicture(ShotWidth, ShotHeight, n);
        // Movie frame n equals scripted picture n, so the AVI keeps the window's bottom-up BGRA
        // layout unchanged.
        EXPECT_EQ(avi.frames[n], std::string(expected.pixels.begin(), expected.pixels.end())) << "frame " << n;
    }
}

TEST_F(ScreenCaptureTest, MoviesAreNumberedUnderTheRootFolder) {
    dir.Write("ScreenCaptures/movie000.avi", "taken");
    // movie000.avi is taken, so the movie becomes movie001 and the old file is untouched.
    Frame({"sc_start_movie_record"});
    Frame({"sc_stop_movie_record"});
    EXPECT_EQ(capture->GetMovieName(), "ScreenCaptures\\movie001.avi");
    EXPECT_EQ(dir.Read("ScreenCaptures/movie000.avi"), "taken");
    Movie("movie001.avi");
}

TEST_F(ScreenCaptureTest, MovieFolderIsCreatedWhenMissing) {
    ASSERT_FALSE(dir.Exists("ScreenCaptures"));
    // Starting must create ScreenCaptures itself; the movie then holds only the starting frame.
    Frame({"sc_start_movie_record"});
    Frame({"sc_stop_movie_record"});
    TestSupport::ExpectUncompressedMovie(Movie("movie000.avi"), ShotWidth, ShotHeight, 33, 1);
}

TEST_F(ScreenCaptureTest, ScreenshotFrameWritesNoMovieFrame) {
    Frame({"sc_start_movie_record"});
    // A screenshot frame grabs for the picture but not for the movie, so the index stays 1; the
    // movie holds pictures 0 and 2, and picture000.bmp holds picture 1.
    Frame({"sc_take_screenshot"});
    EXPECT_EQ(capture->GetFrameIndex(), 1u);
    Frame();
    EXPECT_EQ(capture->GetFrameIndex(), 2u);
    Frame({"sc_stop_movie_record"});
    TestSupport::ParsedAvi avi = Movie("movie000.avi");
    ASSERT_EQ(avi.frames.size(), 2u);
    Platform::WindowPicture third = ScriptedPicture(ShotWidth, ShotHeight, 2);
    EXPECT_EQ(avi.frames[1], std::string(third.pixels.begin(), third.pixels.end()));
    ExpectPicture("picture000.bmp", 1, 0);
}

TEST_F(ScreenCaptureTest, StartingTwiceKeepsTheFirstRecording) {
    Frame({"sc_start_movie_record"});
    // The second start only logs an error; the first recording keeps going and still gains a frame
    // in this frame, so the file holds 2 frames and no movie001 appears.
    Frame({"sc_start_movie_record"});
    EXPECT_EQ(Count("Error: AVI recording was already started!"), 1);
    EXPECT_EQ(Count("AVI recording is starting..."), 1);
    EXPECT_TRUE(capture->IsRecording());
    Frame({"sc_stop_movie_record"});
    EXPECT_EQ(Movie("movie000.avi").frames.size(), 2u);
    EXPECT_FALSE(dir.Exists("ScreenCaptures/movie001.avi"));
}

TEST_F(ScreenCaptureTest, StoppingWhileIdleDoesNothing) {
    const std::size_t before = LogLines().size();
    Frame({"sc_stop_movie_record"});
    // Both the command and the direct call are no-ops when idle; not even a log line is added.
    capture->StopMovieRecord();
    EXPECT_EQ(LogLines().size(), before);
}

TEST_F(ScreenCaptureTest, CancelledCodecChoiceLeavesTheCaptureIdle) {
    // Makes the codec dialog report a cancel, so stream creation fails; the start logs both the
    // error and "finished", closes every handle and leaves no file.
    Avi::SetOptionsResult(true);
    Frame({"sc_start_movie_record"});
    EXPECT_FALSE(capture->IsRecording());
    EXPECT_EQ(Count("Error: Failed to create avi stream!"), 1);
    EXPECT_EQ(Count("AVI record finished"), 1);
    EXPECT_EQ(Avi::GetOpenHandleCount(), 0);
    EXPECT_EQ(Avi::GetInitCount(), 0);
    EXPECT_FALSE(dir.Exists("ScreenCaptures/movie000.avi"));
}

TEST_F(ScreenCaptureTest, FailedFirstGrabEndsTheStartCleanly) {
    // When the first grab fails, no stream is created or written; the start ends with one grab
    // error and no file.
    Platform::SetWindowPictureSource(window->GetHandle(), nullptr);
    Frame({"sc_start_movie_record"});
    EXPECT_FALSE(capture->IsRecording());
    EXPECT_EQ(Count("Error: Failed to print image from screen!"), 1);
    EXPECT_EQ(Count("AVI record finished"), 1);
    EXPECT_EQ(Count("Failed to create avi stream"), 0);
    EXPECT_EQ(Count("Failed to write to avi stream"), 0);
    EXPECT_EQ(Avi::GetOpenHandleCount(), 0);
    EXPECT_FALSE(dir.Exists("ScreenCaptures/movie000.avi"));
}

TEST_F(ScreenCaptureTest, ResizeDuringRecordingStopsWithTheFramesSoFar) {
    Frame({"sc_start_movie_record"});
    Frame();
    // Frames 0 and 1 are 40 wide; frame 2's picture no longer matches the movie size, so the grab
    // fails, recording stops, and the file keeps the two good frames.
    ScriptPicture(ShotWidth + 2, ShotHeight);  // the picture grew
    Frame();
    EXPECT_FALSE(capture->IsRecording());
    EXPECT_EQ(Count("Error: Failed to print image from screen!"), 1);
    EXPECT_EQ(Count("AVI record finished"), 1);
    EXPECT_EQ(Count("Failed to write to avi stream"), 0);
    TestSupport::ExpectUncompressedMovie(Movie("movie000.avi"), ShotWidth, ShotHeight, 33, 2);
}

TEST_F(ScreenCaptureTest, WindowModeChangeDuringRecordingStopsIt) {
    Frame({"sc_start_movie_record"});
    // The window's size changes while the scripted picture stays 40 by 32; the mismatch counts as
    // a failed grab, leaving only the starting frame.
    window->SetMode(ShotWidth, ShotHeight + 4, false, 1280, 1024);  // the picture keeps its old size
    Frame();
    EXPECT_FALSE(capture->IsRecording());
    EXPECT_EQ(Count("Error: Failed to print image from screen!"), 1);
    TestSupport::ExpectUncompressedMovie(Movie("movie000.avi"), ShotWidth, ShotHeight, 33, 1);
}

TEST_F(ScreenCaptureTest, SizeLimitStopsWithTheWriteFailure) {
    // The limit fits three frames of 40 · 32 · 4 = 5120 bytes. Frames 1–3 are written, and the
    // fourth write fails and stops the recording.
    Avi::SetFileSizeLimit(Platform::AviWriter::FileSize(40, ShotWidth * ShotHeight * 4, 3));
    Frame({"sc_start_movie_record"});
    Frame();
    Frame();
    EXPECT_TRUE(capture->IsRecording());
    Frame();
    EXPECT_FALSE(capture->IsRecording());
    EXPECT_EQ(Count("Error: Failed to write to avi stream!"), 1);
    EXPECT_EQ(Count("AVI record finished"), 1);
    TestSupport::ExpectUncompressedMovie(Movie("movie000.avi"), ShotWidth, ShotHeight, 33, 3);
}

TEST_F(ScreenCaptureTest, OldVideoForWindowsRefusesToRecord) {
    Avi::SetVideoForWindowsVersion(0x01090000);
    // Availability is decided when the capture is built, so the version hook must be set before
    // construction; StartMovieRecord then only logs.
    ScreenCapture old(&log, &files, &config, window.get());
    EXPECT_FALSE(old.IsAviAvailable());
    old.StartMovieRecord();
    EXPECT_EQ(Count("Error: Video For Windiws version is too old!"), 1);
    EXPECT_FALSE(old.IsRecording());
}

TEST_F(ScreenCaptureTest, DestructionFinishesTheMovie) {
    Frame({"sc_start_movie_record"});
    Frame();
    // Destroying the capture mid-recording finishes the file with its 2 frames; TearDown's own
    // reset then has nothing to destroy.
    capture.reset();
    EXPECT_EQ(Count("AVI record finished"), 1);
    TestSupport::ExpectUncompressedMovie(Movie("movie000.avi"), ShotWidth, ShotHeight, 33, 2);
}

}  // namespace
