/*
 * Tests saving Image pictures as JPEG and loading them back, using the log, file manager and
 * folder from the ImageSandbox fixture. Each test builds a 16 x 16 picture in two flat colours
 * with MakeHalves and saves it. It checks the raw bytes (start and end markers, and the component
 * count in the SOF0 frame header). Because JPEG is lossy, it loads the file again and compares
 * sample pixels within a tolerance. The tests cover colour, grey and 32-bit sources, a file cut
 * inside its scan data, and a save blocked by a folder.
 */
#include "engine/render/Image.h"

#include "tests/engine/render/ImageFixtures.h"

#include <cstdlib>

#include <gtest/gtest.h>

using namespace Brassmoth;
using namespace ImageFixtures;

namespace {

class ImageJpegTest : public ImageSandbox {
protected:
    // 16 x 16: the bottom half one colour, the top half another.
    void MakeHalves(Image& image, std::uint32_t bits, const std::vector<int>& bottom, const std::vector<int>& top) {
        // The channel count used in the index comes from color.size(), so callers pass as many
        // values as bits / 8: 3 for 24, 1 for 8, 4 for 32. Rows 0 to 7 get `bottom` and rows 8 to
        // 15 get `top`.
        image.Create(&log, 16, 16, bits);
        for (std::uint32_t y = 0; y < 16; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) {
                const std::vector<int>& color = y < 8 ? bottom : top;
                for (std::size_t c = 0; c < color.size(); ++c) {
                    // Worked index: y = 8, x = 0 with 3 channels gives (8 * 16 + 0) * 3 = 384, the
                    // first byte of the first `top` pixel.
                    image.GetData()[(y * 16 + x) * color.size() + c] = static_cast<std::uint8_t>(color[c]);
                }
            }
        }
    }

    static void ExpectNear(const std::vector<int>& actual, const std::vector<int>& expected, int tolerance) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t c = 0; c < actual.size(); ++c) {
            // The check is an absolute difference per channel, so lossy compression may move each
            // channel up or down by as much as the tolerance.
            EXPECT_LE(std::abs(actual[c] - expected[c]), tolerance) << "channel " << c;
        }
    }

    // The component count of the frame header (SOF0) of a baseline JPEG.
    static int FrameComponents(const Bytes& file) {
        std::size_t at = file.find("\xFF\xC0");
        // In SOF0 the marker (2 bytes) is followed by the length (2), precision (1), height (2)
        // and width (2), so the component count sits at offset 9. The result is -1 when no FF C0
        // pair is found.
        return at == Bytes::npos ? -1 : static_cast<unsigned char>(file[at + 9]);
    }
};

}  // namespace

TEST_F(ImageJpegTest, ColourRoundTripKeepsTheTopAtTheLastRow) {
    Image image;
    MakeHalves(image, 24, {20, 40, 220}, {230, 30, 20});
    // Save chooses the format from an upper-case .JPG extension. The backslash name ends up on
    // disk as shots/colour.JPG, and the load below finds it under a lower-case name.
    ASSERT_TRUE(image.Save(&files, "shots\\colour.JPG")) << LoggedText();
    Bytes file = ReadFile("shots/colour.JPG");
    ASSERT_GT(file.size(), 4u);
    // FF D8 opens a JPEG stream and FF D9 ends it.
    EXPECT_EQ(file.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(file.substr(file.size() - 2), "\xFF\xD9");
    EXPECT_EQ(FrameComponents(file), 3);

    Image loaded;
    ASSERT_TRUE(loaded.Load(&log, &files, "shots\\colour.jpg")) << LoggedText();
    EXPECT_EQ(loaded.GetWidth(), 16u);
    EXPECT_EQ(loaded.GetHeight(), 16u);
    EXPECT_EQ(loaded.GetBitsPerPixel(), 24u);
    // Pixel (4, 2) lies in rows 0 to 7, which hold the first colour, and (11, 13) lies in rows 8
    // to 15, which hold the second.
    ExpectNear(PixelAt(loaded, 4, 2), {20, 40, 220}, 12);
    ExpectNear(PixelAt(loaded, 11, 13), {230, 30, 20}, 12);
}

TEST_F(ImageJpegTest, GreyRoundTripLoadsAsEightBits) {
    Image image;
    MakeHalves(image, 8, {50}, {200});
    ASSERT_TRUE(image.SaveJpeg(&files, "grey.jpeg", 90)) << LoggedText();
    // An 8-bit source is written with a single component, and the load below gives 8 bits back.
    // The grey tolerance of 6 is tighter than the colour one.
    EXPECT_EQ(FrameComponents(ReadFile("grey.jpeg")), 1);

    Image loaded;
    ASSERT_TRUE(loaded.Load(&log, &files, "grey.jpeg")) << LoggedText();
    EXPECT_EQ(loaded.GetBitsPerPixel(), 8u);
    ExpectNear(PixelAt(loaded, 3, 3), {50}, 6);
    ExpectNear(PixelAt(loaded, 12, 12), {200}, 6);
}

TEST_F(ImageJpegTest, ThirtyTwoBitImagesAreWrittenAsColourAndLeftAlone) {
    Image image;
    // The fourth bytes (7 and 9) differ between halves, so the byte snapshot would show any change
    // the save made to the source.
    MakeHalves(image, 32, {10, 200, 10, 7}, {200, 200, 200, 9});
    std::vector<int> before = AllBytes(image);
    ASSERT_TRUE(image.SaveJpeg(&files, "rgba.jpg", 85)) << LoggedText();
    EXPECT_EQ(image.GetBitsPerPixel(), 32u);
    EXPECT_EQ(AllBytes(image), before);
    // Only three components are stored, so the fourth channel is dropped from the file and the
    // load returns 24 bits.
    EXPECT_EQ(FrameComponents(ReadFile("rgba.jpg")), 3);

    Image loaded;
    ASSERT_TRUE(loaded.LoadJpeg(&log, &files, "rgba.jpg"));
    EXPECT_EQ(loaded.GetBitsPerPixel(), 24u);
    ExpectNear(PixelAt(loaded, 5, 1), {10, 200, 10}, 12);
}

TEST_F(ImageJpegTest, ACutScanStillDecodesToTheFullSize) {
    // The source supplies an end marker where the data stops; the library
    // fills the missing part and the load goes on, with a warning naming the
    // file (a whole file gives none).
    Image image;
    MakeHalves(image, 24, {0, 0, 0}, {255, 255, 255});
    ASSERT_TRUE(image.SaveJpeg(&files, "whole.jpg", 85));
    Image whole;
    ASSERT_TRUE(whole.Load(&log, &files, "whole.jpg"));
    // The whole file must load without the warning first, because the log is not cleared; a later
    // match can then only come from the cut file.
    EXPECT_EQ(LoggedText().find("ends before"), std::string::npos) << LoggedText();
    Bytes file = ReadFile("whole.jpg");
    std::size_t scan = file.find("\xFF\xDA");
    ASSERT_NE(scan, Bytes::npos);
    // Everything up to the start-of-scan marker is kept, plus a few bytes after it, so the headers
    // are whole and the entropy-coded data is cut short.
    WriteFile("cut.jpg", file.substr(0, scan + 20));
    Image loaded;
    EXPECT_TRUE(loaded.Load(&log, &files, "cut.jpg")) << LoggedText();
    EXPECT_EQ(loaded.GetWidth(), 16u);
    EXPECT_EQ(loaded.GetHeight(), 16u);
    EXPECT_NE(LoggedText().find("The picture \"cut.jpg\" ends before its data"), std::string::npos) << LoggedText();
    // The last message is a warning rather than an error, which fits the load still returning
    // true.
    EXPECT_EQ(log.GetMessage(log.GetMessageCount() - 1).type, LogWarning);
}

TEST_F(ImageJpegTest, SaveFailureIsLoggedWithTheName) {
    // Writing a file inside taken.jpg makes taken.jpg a directory, so the save cannot open it as a
    // file.
    folder.Write("taken.jpg/inside", "x");  // a folder where the file should go
    Image image;
    MakeHalves(image, 24, {1, 2, 3}, {4, 5, 6});
    EXPECT_FALSE(image.Save(&files, "taken.jpg"));
    EXPECT_NE(LoggedText().find("Failed to save \"taken.jpg\""), std::string::npos) << LoggedText();
}
