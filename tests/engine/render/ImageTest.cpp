/*
 * Tests Image's in-memory operations, with no file access: create and free, resizing in each mode,
 * depth conversion, red/blue swap, vertical flip, clipped pasting, filling and the checkerboard.
 * Each picture is built from explicit bytes with MakeImage and read back with AllBytes or PixelAt.
 * Several operations take an optional target: given one, they write there and leave the source
 * unchanged; without one, they change the image itself. Tests check both forms.
 */
#include "engine/render/Image.h"

#include "tests/engine/render/ImageFixtures.h"

#include <gtest/gtest.h>

using namespace Brassmoth;
using ImageFixtures::AllBytes;
using ImageFixtures::MakeImage;
using ImageFixtures::PixelAt;

TEST(ImageTest, CreateGivesAZeroedBlockAndFreeEmpties) {
    Image image;
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetData(), nullptr);
    image.Create(nullptr, 3, 2, 24);
    EXPECT_FALSE(image.IsEmpty());
    EXPECT_EQ(AllBytes(image), std::vector<int>(18, 0));
    image.Free();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetData(), nullptr);
}

TEST(ImageTest, ResizeNearestPicksScaledSourcePixels) {
    Image source, target;
    MakeImage(source, 2, 2, 8, {10, 20, 30, 40});
    // Rows are scaled the same way as columns, so target rows 0 and 1 both copy source row 0 and
    // row 2 copies source row 1.
    source.Resize(3, 3, Image::Nearest, target);
    // Source column (2 - 1) * x / (3 - 1): 0, 0, 1.
    EXPECT_EQ(AllBytes(target), (std::vector<int>{10, 10, 20, 10, 10, 20, 30, 30, 40}));
    EXPECT_EQ(AllBytes(source), (std::vector<int>{10, 20, 30, 40}));
}

TEST(ImageTest, ResizeToTheSameSizeCopiesInEveryMode) {
    Image source;
    MakeImage(source, 3, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    // Mode 7 is tried as well, and the test expects a same-size resize to copy in that mode too.
    for (std::uint32_t mode : {0u, 1u, 2u, 7u}) {
        Image target;
        source.Resize(3, 2, mode, target);
        EXPECT_EQ(AllBytes(target), AllBytes(source)) << mode;
    }
}

TEST(ImageTest, ResizeBilinearWeighsTheLastRowsOneTo255) {
    // A 1-wide column 0, 0, 255 stretched to 3 rows: row 0 samples row 0,
    // row 1 samples row 1, the last row samples 1/256 of row 1 and 255/256 of row 2.
    Image source, target;
    // Only the first source column (bytes 0, 2 and 4, holding 0, 0, 255) feeds the 1-wide result.
    // The expected last value is 255 * 255 * 256 / 65536 = 16646400 / 65536 = 254 after
    // truncation.
    MakeImage(source, 2, 3, 8, {0, 0, 0, 0, 255, 0});
    source.Resize(1, 3, Image::Bilinear, target);
    ASSERT_EQ(target.GetWidth(), 1u);
    EXPECT_EQ(AllBytes(target), (std::vector<int>{0, 0, 255 * 255 * 256 / 65536}));

    // Halfway between two source pixels: (256 - 128) * a + 128 * b over 256.
    Image row, wide;
    MakeImage(row, 2, 1, 8, {0, 200});
    row.Resize(3, 1, Image::Bilinear, wide);
    // The middle target pixel falls halfway along: (128 * 0 + 128 * 200) / 256 = 100.
    EXPECT_EQ(AllBytes(wide), (std::vector<int>{0, 100, 200}));
}

TEST(ImageTest, ResizeBicubicKeepsFlatAreasAndClamps) {
    Image flat, target;
    MakeImage(flat, 3, 3, 24, std::vector<int>(27, 77));
    flat.Resize(7, 5, Image::Bicubic, target);
    // A uniform 77 must stay 77 at every output pixel, so any error in the weights of the bicubic
    // kernel would show up here.
    EXPECT_EQ(AllBytes(target), std::vector<int>(7 * 5 * 3, 77));

    // A step overshoots past 255 and below 0; the result is clamped.
    Image step, stretched;
    MakeImage(step, 4, 1, 8, {0, 0, 255, 255});
    step.Resize(10, 1, Image::Bicubic, stretched);
    std::vector<int> values = AllBytes(stretched);
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), 255);
    for (std::size_t i = 1; i < values.size(); ++i) {
        // After clamping, the stretched step must not decrease anywhere from its first value of 0
        // to its last value of 255.
        EXPECT_GE(values[i], values[i - 1]) << i;
    }
}

TEST(ImageTest, ResizeToOnePixelWideOrHighCopiesTheFirstColumnOrRow) {
    Image source;
    MakeImage(source, 3, 2, 8, {1, 2, 3, 4, 5, 6});
    // Bilinear's last row still weighs the row before it by 1/256:
    // (1 * 1 + 255 * 4) / 256 = 3.99, truncated.
    const std::vector<int> columns[] = {{1, 4}, {1, 3}, {1, 4}};
    for (std::uint32_t mode : {0u, 1u, 2u}) {
        Image column, row, single;
        source.Resize(1, 2, mode, column);
        EXPECT_EQ(AllBytes(column), columns[mode]) << mode;
        source.Resize(3, 1, mode, row);
        EXPECT_EQ(AllBytes(row), (std::vector<int>{1, 2, 3})) << mode;
        source.Resize(1, 1, mode, single);
        EXPECT_EQ(AllBytes(single), (std::vector<int>{1})) << mode;
    }
    // Growing a one-pixel picture reads nothing past it.
    Image one, grown;
    MakeImage(one, 1, 1, 32, {9, 8, 7, 6});
    for (std::uint32_t mode : {0u, 1u, 2u}) {
        one.Resize(2, 3, mode, grown);
        // Pixel (1, 2) is the far corner of the grown picture, and in each mode it must equal the
        // single source pixel.
        EXPECT_EQ(PixelAt(grown, 1, 2), (std::vector<int>{9, 8, 7, 6})) << mode;
    }
}

TEST(ImageTest, ResizeInPlaceReplacesThePixels) {
    Image image;
    MakeImage(image, 2, 1, 8, {0, 200});
    // The result matches the bilinear example above, and the image takes the new width.
    image.ResizeInPlace(3, 1, Image::Bilinear);
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(AllBytes(image), (std::vector<int>{0, 100, 200}));
}

struct ConvertCase {
    const char* name;
    std::uint32_t fromBits;
    std::vector<int> from;
    std::uint32_t toBits;
    std::vector<int> to;
};

TEST(ImageTest, ConvertBetweenDepths) {
    // The grey values fit weights of 0.222 for red and 0.707 for green, truncated: 100 * 0.222 =
    // 22.2 gives 22 and 100 * 0.707 = 70.7 gives 70. Going from 32 bits to 8 keeps the alpha byte
    // instead.
    const ConvertCase cases[] = {
        {"white to grey", 24, {255, 255, 255}, 8, {255}},
        {"red to grey", 24, {100, 0, 0}, 8, {22}},
        {"green to grey", 24, {0, 100, 0}, 8, {70}},
        {"alpha to grey", 32, {1, 2, 3, 200}, 8, {200}},
        {"opaque alpha added", 24, {1, 2, 3}, 32, {1, 2, 3, 255}},
        {"alpha dropped", 32, {1, 2, 3, 4}, 24, {1, 2, 3}},
        {"grey spread to colour", 8, {90}, 24, {90, 90, 90}},
        {"grey spread to colour and alpha", 8, {90}, 32, {90, 90, 90, 255}},
        {"same depth copies", 24, {4, 5, 6}, 24, {4, 5, 6}},
    };
    for (const ConvertCase& c : cases) {
        Image source, converted;
        MakeImage(source, 1, 1, c.fromBits, c.from);
        // Converting into a target leaves the source bytes unchanged. The call below with no
        // target converts the source itself.
        source.Convert(c.toBits, &converted);
        EXPECT_EQ(converted.GetBitsPerPixel(), c.toBits) << c.name;
        EXPECT_EQ(AllBytes(converted), c.to) << c.name;
        EXPECT_EQ(AllBytes(source), c.from) << c.name;

        source.Convert(c.toBits);
        EXPECT_EQ(AllBytes(source), c.to) << c.name << " in place";
    }
}

TEST(ImageTest, SwapRedBlueAndFlipVertical) {
    Image image, swapped, flipped;
    MakeImage(image, 1, 3, 32, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    image.SwapRedBlue(&swapped);
    // The first and third bytes of each pixel trade places, and the fourth byte stays where it is.
    EXPECT_EQ(AllBytes(swapped), (std::vector<int>{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12}));
    image.FlipVertical(&flipped);
    EXPECT_EQ(AllBytes(flipped), (std::vector<int>{9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));
    EXPECT_EQ(AllBytes(image), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    image.FlipVertical();
    EXPECT_EQ(AllBytes(image), AllBytes(flipped));

    Image grey;
    MakeImage(grey, 2, 1, 8, {1, 2});
    grey.SwapRedBlue();
    // An 8-bit picture has no red or blue to swap, so its bytes stay the same.
    EXPECT_EQ(AllBytes(grey), (std::vector<int>{1, 2}));
}

TEST(ImageTest, PasteClipsToTheTarget) {
    Image target, source;
    target.Create(nullptr, 8, 8, 8);
    std::vector<int> sourceBytes(100);
    for (int i = 0; i < 100; ++i) {
        sourceBytes[i] = i + 1;  // row r, column c holds 10 r + c + 1
    }
    MakeImage(source, 10, 10, 8, sourceBytes);
    // Only the 3 x 3 overlap is copied, from source rows and columns 0 to 2. For example, target
    // (7, 7) gets 10 * 2 + 2 + 1 = 23.
    target.Paste(5, 5, source);
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            int expected = (x >= 5 && y >= 5) ? static_cast<int>(10 * (y - 5) + (x - 5) + 1) : 0;
            EXPECT_EQ(PixelAt(target, x, y)[0], expected) << x << "," << y;
        }
    }
    // Entirely outside: nothing changes.
    Image before;
    // A paste placed at x = 8 or y = 8 starts at the target's width or height, so nothing overlaps
    // and the snapshot must still match.
    before.CopyFrom(target);
    target.Paste(8, 0, source);
    target.Paste(0, 8, source);
    EXPECT_EQ(AllBytes(target), AllBytes(before));
}

TEST(ImageTest, PasteConvertsTheSourceAndCanWriteACopy) {
    Image target, source, result;
    target.Create(nullptr, 2, 1, 24);
    MakeImage(source, 1, 1, 32, {10, 20, 30, 40});
    // The 32-bit source is converted to the target's 24 bits, so alpha 40 is dropped. The result
    // goes to `result`, and the target stays zeroed.
    target.Paste(1, 0, source, &result);
    EXPECT_EQ(AllBytes(result), (std::vector<int>{0, 0, 0, 10, 20, 30}));
    EXPECT_EQ(AllBytes(target), (std::vector<int>(6, 0)));
}

TEST(ImageTest, FillByDepth) {
    const Vector4 color(1.0f, 0.5f, 0.0f, 0.25f);
    struct Case {
        std::uint32_t bits;
        std::vector<int> pixel;
    } cases[] = {
        {8, {static_cast<int>(255.0f * (0.222f * 1.0f + 0.707f * 0.5f))}},
        {24, {255, 127, 0}},
        {32, {255, 127, 0, 63}},
    };
    // Worked values for the colour (1, 0.5, 0, 0.25). Grey is 255 * (0.222 + 0.3535) = 146.75,
    // truncated to 146. Green is 127.5, giving 127. Alpha is 63.75, giving 63.
    for (const Case& c : cases) {
        Image image, copy;
        image.Create(nullptr, 2, 2, c.bits);
        image.Fill(color, &copy);
        EXPECT_EQ(PixelAt(copy, 1, 1), c.pixel) << c.bits;
        EXPECT_EQ(PixelAt(image, 1, 1), std::vector<int>(c.bits / 8, 0)) << c.bits;
        image.Fill(color);
        EXPECT_EQ(PixelAt(image, 0, 0), c.pixel) << c.bits;
    }
}

TEST(ImageTest, CheckerboardIsYellowAndBlackSquares) {
    Image board;
    board.MakeCheckerboard(nullptr);
    ASSERT_EQ(board.GetWidth(), 64u);
    ASSERT_EQ(board.GetHeight(), 64u);
    ASSERT_EQ(board.GetBitsPerPixel(), 24u);
    const std::vector<int> yellow{255, 255, 0}, black{0, 0, 0};
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            // The squares are 8 pixels on a side, and the square at (0, 0) is yellow.
            bool even = (x / 8 + y / 8) % 2 == 0;
            ASSERT_EQ(PixelAt(board, x, y), even ? yellow : black) << x << "," << y;
        }
    }
}
