// Textures without a device: cache keys, power-of-two sizes, the mip-level
// reduction and the pixel packer.

#include "engine/render/Texture2D.h"
#include "engine/render/Texture2D_D3D7.h"
#include "engine/render/TextureManager.h"

#include "engine/Config.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/render/Image.h"
#include "platform/D3D7.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Brassmoth;
using TestSupport::TempDir;
namespace D3D7 = Platform::D3D7;

namespace {

// Checks texture logic that needs no device: cache keys from TextureManager::MakeTextureKey,
// NearestPowerOfTwo's rounding and limit, and Texture2D_D3D7::PackPixel over several pixel
// formats. It also covers Texture2D's Downsample box filter and the rule for when mip mapping is
// on. The reduction tests share a fixture whose Make fills an image's bytes directly, bottom row
// first, and whose Texture2D is built with no mip request.
TEST(TextureKey, NamesInLowerCaseWithOpacityAndMipParts) {
    struct Case {
        bool mip;
        const char* diffuse;
        const char* opacity;
        const char* key;
    } cases[] = {
        {true, "Data\\Wood.JPG", "", "diffuse_data\\wood.jpg_with_mip_mapping"},
        {false, "Data\\Wood.JPG", "data\\wood_a.jpg", "diffuse_data\\wood.jpg_plus_opacity_data\\wood_a.jpg"},
        {true, "a.bmp", "B.TGA", "diffuse_a.bmp_plus_opacity_b.tga_with_mip_mapping"},
        {false, "", "", "diffuse_"},
    };
    // Keys are lower-cased and start with diffuse_. They add _plus_opacity_ and the opacity name
    // only when one is given, and end with _with_mip_mapping when mip mapping is asked for.
    for (const auto& c : cases) {
        EXPECT_EQ(TextureManager::MakeTextureKey(c.mip, c.diffuse, c.opacity), c.key);
    }
}

TEST(TextureSize, NearestPowerOfTwoWithTiesUpAndTheDeviceLimit) {
    struct Case {
        std::uint32_t size, maximum, expected;
    } cases[] = {
        {96, 2048, 128}, {200, 2048, 256}, {80, 2048, 64}, {384, 2048, 512}, {1024, 256, 256},
        {1, 2048, 1},    {2, 2048, 2},     {3, 2048, 4},   {64, 2048, 64},   {5000, 4096, 4096},
    };
    // Ties go up, so 96 and 384 sit halfway and become 128 and 512, while 80 goes down to 64. The
    // maximum then caps the result, so 1024 with 256 gives 256 and 5000 with 4096 gives 4096.
    for (const auto& c : cases) {
        EXPECT_EQ(TextureManager::NearestPowerOfTwo(c.size, c.maximum), c.expected) << c.size;
    }
}

// One pixel-format case: the channels going in and the packed value expected.
struct PackCase {
    const char* format;
    D3D7::PixelFormat pixelFormat;
    std::uint8_t r, g, b, a;
    std::uint32_t expected;
};

TEST(TexturePacker, ChannelsMovedToTheirMasksAndAbsentMasksSkipped) {
    const PackCase cases[] = {
        {"A8R8G8B8", D3D7::MakeFormatA8R8G8B8(), 0x12, 0x34, 0x56, 0x78, 0x78123456u},
        {"X8R8G8B8", D3D7::MakeFormatX8R8G8B8(), 0x12, 0x34, 0x56, 0x78, 0x00123456u},
        {"R5G6B5", D3D7::MakeFormatR5G6B5(), 0xFF, 0x80, 0x08, 0x00, (31u << 11) | (32u << 5) | 1u},
        {"A1R5G5B5", D3D7::MakeFormatA1R5G5B5(), 0x08, 0xFF, 0x00, 0x80, 0x8000u | (1u << 10) | (31u << 5)},
        {"A1R5G5B5 clear", D3D7::MakeFormatA1R5G5B5(), 0, 0, 0, 0x7F, 0u},
        {"X1R5G5B5", D3D7::MakeFormatX1R5G5B5(), 0xFF, 0xFF, 0xFF, 0xFF, 0x7FFFu},
    };
    // Each channel keeps its top bits for its mask width: in R5G6B5, 0xFF gives 31, 0x80 >> 2
    // gives 32 and 0x08 >> 3 gives 1. A one-bit alpha is set from 0x80 and clear at 0x7F, and the
    // X formats drop alpha entirely.
    for (const auto& c : cases) {
        EXPECT_EQ(Texture2D_D3D7::PackPixel(c.pixelFormat, c.r, c.g, c.b, c.a), c.expected) << c.format;
    }
}

class TextureReductionTest : public ::testing::Test {
protected:
    // An image whose pixel bytes are given row by row, bottom row first.
    std::unique_ptr<Image> Make(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                const std::vector<int>& bytes) {
        auto made = std::make_unique<Image>();
        Image& image = *made;
        image.Create(&log, width, height, bits);
        // The byte list must cover exactly width * height * bits / 8 bytes.
        EXPECT_EQ(bytes.size(), std::size_t(width) * height * bits / 8);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            image.GetData()[i] = static_cast<std::uint8_t>(bytes[i]);
        }
        return made;
    }

    MessageManager log{"Test", false, false, "", ""};
    TempDir dir;
    FileManager files{&log, dir.Path(), "data"};
    Config config{&log, &files, dir.Path() + "\\cfg", "game", false, "", false, false};
    Texture2D texture{&log, &config, nullptr, "t", false};
};

TEST_F(TextureReductionTest, BoxFilterAveragesTwoByTwoWithRounding) {
    // 4 x 2, 32 bits: two output pixels.
    auto source = Make(4, 2, 32,
                        {0, 10, 255, 1,   1, 20, 255, 2,   100, 0, 0, 0,   100, 0, 0, 0,
                         2, 30, 255, 3,   2, 40, 254, 4,   100, 0, 0, 255, 101, 0, 0, 255});
    Image level;
    // Reduces the 4 x 2 source to 2 x 1, each output pixel averaging its 2 x 2 block byte by byte.
    texture.Downsample(*source, level, 2, 1, false);
    ASSERT_EQ(level.GetBitsPerPixel(), 32u);
    // In pixel 0, byte 1 is (10 + 20 + 30 + 40 + 2) >> 2 = 25 and byte 2 is (1019 + 2) >> 2 = 255.
    // In pixel 1, alpha is (0 + 0 + 255 + 255 + 2) >> 2 = 128.
    const std::uint8_t expected[8] = {(0 + 1 + 2 + 2 + 2) >> 2, 25, 255, (1 + 2 + 3 + 4 + 2) >> 2,
                                      (401 + 2) >> 2,           0,  0,   (510 + 2) >> 2};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(level.GetData()[i], expected[i]) << "byte " << i;
    }

    // Single-channel mode keeps the alpha of 32-bit pixels, the first byte of others.
    Image alpha;
    texture.Downsample(*source, alpha, 2, 1, true);
    ASSERT_EQ(alpha.GetBitsPerPixel(), 8u);
    // Alpha bytes 1, 2, 3 and 4 give (10 + 2) >> 2 = 3.
    EXPECT_EQ(alpha.GetData()[0], 3);
    EXPECT_EQ(alpha.GetData()[1], 128);
    // For a 24-bit 2 x 2 image, single-channel mode averages byte 0 of each pixel: 10 + 20 + 30 +
    // 41 = 101, which gives 25.
    auto grey = Make(2, 2, 24, {10, 0, 0, 20, 0, 0, 30, 0, 0, 41, 0, 0});
    texture.Downsample(*grey, alpha, 1, 1, true);
    EXPECT_EQ(alpha.GetData()[0], (10 + 20 + 30 + 41 + 2) >> 2);
}

TEST_F(TextureReductionTest, ASideOfOneRepeatsItsOnlyRowOrColumn) {
    // A 1 x 4 column reduced to 1 x 2 uses each row twice per block: (10 + 10 + 20 + 20 + 2) >> 2
    // = 15 and (30 + 30 + 41 + 41 + 2) >> 2 = 36.
    auto column = Make(1, 4, 8, {10, 20, 30, 41});
    Image level;
    texture.Downsample(*column, level, 1, 2, false);
    EXPECT_EQ(level.GetData()[0], 15);
    EXPECT_EQ(level.GetData()[1], 36);
    // A 2 x 1 row reduced to 1 x 1 gives (7 + 8 + 7 + 8 + 2) >> 2 = 8.
    auto row = Make(2, 1, 8, {7, 8});
    texture.Downsample(*row, level, 1, 1, false);
    EXPECT_EQ(level.GetData()[0], 8);
}

TEST_F(TextureReductionTest, MipMappingNeedsTheRequestAndTheSetting) {
    config.useMipMapping = 1;
    // Mip mapping is on only when the constructor asks for it and the config's useMipMapping is
    // set; either one off turns it off.
    EXPECT_TRUE(Texture2D(&log, &config, nullptr, "a", true).IsMipMapping());
    EXPECT_FALSE(Texture2D(&log, &config, nullptr, "a", false).IsMipMapping());
    config.useMipMapping = 0;
    EXPECT_FALSE(Texture2D(&log, &config, nullptr, "a", true).IsMipMapping());
}

}  // namespace
