/*
 * Checks two helpers of the layer: ComputePresentRect, which fits a picture of the display mode's
 * aspect into the drawable and centres it, and ConvertPixel, which repacks one pixel between the
 * formats built by the MakeFormat functions.
 */
#include <gtest/gtest.h>

#include "platform/D3D7.h"
#include "platform/D3D7_Memory.h"

namespace {

using namespace Platform::D3D7;

TEST(PresentRect, FitsThePictureWithItsAspectCentred) {
    // Worked case: an 800x600 mode is 4:3, so on 1920x1080 the picture is 1440 wide and (1920 -
    // 1440) / 2 = 240 gives left 240 and right 1680; on 1280x1024 it is 960 high, giving top 32
    // and bottom 992; a zero drawable yields an empty rect.
    struct Case {
        std::uint32_t drawW, drawH, modeW, modeH;
        std::int32_t left, top, right, bottom;
    } cases[] = {
        {800, 600, 800, 600, 0, 0, 800, 600},        // windowed: the whole drawable
        {1920, 1080, 800, 600, 240, 0, 1680, 1080},  // pillar-boxed
        {1280, 1024, 800, 600, 0, 32, 1280, 992},    // letter-boxed
        {0, 0, 800, 600, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Platform::D3D7::Rect r = ComputePresentRect(c.drawW, c.drawH, c.modeW, c.modeH);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
    }
}

TEST(ConvertPixel, MovesChannelsBetweenLayouts) {
    // Red 0xFF becomes 31 << 11 = 0xF800 and green 0x80 becomes 32 << 5 = 0x400, so the result is
    // 0xFC00; a format without alpha gets alpha 0xFF.
    EXPECT_EQ(ConvertPixel(0xFFFF8000, MakeFormatA8R8G8B8(), MakeFormatR5G6B5()), 0xFC00u);
    EXPECT_EQ(ConvertPixel(0xF800, MakeFormatR5G6B5(), MakeFormatA8R8G8B8()), 0xFFFF0000u);
    EXPECT_EQ(ConvertPixel(0x001F, MakeFormatX1R5G5B5(), MakeFormatX8R8G8B8()), 0x000000FFu);
    EXPECT_EQ(ConvertPixel(0x8000, MakeFormatA1R5G5B5(), MakeFormatA8R8G8B8()), 0xFF000000u);
}

}  // namespace
