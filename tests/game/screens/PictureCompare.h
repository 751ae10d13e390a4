#pragma once

// Two drawings of the same frame compared over boxes of the screen: a
// presented frame kept while the next is drawn, and the pixels that differ
// between two of them, so that a check can say what a window covers or
// draws by drawing once with it and once without.

#include "engine/render/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace ScreenTest {

// A presented frame, kept while the next is drawn: rows bottom first.
struct Picture {
    int width = 0, height = 0;
    std::uint32_t bytesPerPixel = 0;
    std::vector<std::uint8_t> data;

    static Picture Keep(const Brassmoth::Image& image) {
        Picture picture{
            static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()), image.GetBytesPerPixel(), {}};
        picture.data.assign(image.GetData(), image.GetData() + static_cast<std::size_t>(picture.width) *
                                                                   picture.height * picture.bytesPerPixel);
        return picture;
    }
    const std::uint8_t* At(int x, int y) const {
        return data.data() + (static_cast<std::size_t>(y) * width + x) * bytesPerPixel;
    }
    // The sum of the three channels' differences between two pixels.
    int Distance(int x, int y, int otherX, int otherY) const {
        const std::uint8_t* a = At(x, y);
        const std::uint8_t* b = At(otherX, otherY);
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
};

struct Box {
    std::string name;
    int left, bottom, right, top;  // pixels, inclusive, origin bottom-left

    int Area() const { return (right - left + 1) * (top - bottom + 1); }
};

// Pixels inside the box (clipped to the pictures) that differ between the
// two pictures by more than a rounding step in any channel.
inline int ChangedPixels(const Picture& a, const Picture& b, const Box& box) {
    int count = 0;
    for (int y = std::max(0, box.bottom); y <= std::min(a.height - 1, box.top); ++y)
        for (int x = std::max(0, box.left); x <= std::min(a.width - 1, box.right); ++x) {
            const std::uint8_t* p = a.At(x, y);
            const std::uint8_t* q = b.At(x, y);
            for (std::uint32_t c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > 2) {
                    ++count;
                    break;
                }
        }
    return count;
}

// The boxes where more than a twentieth of the pixels changed, with their
// counts: a drawn sparkle or two may move between two drawings, a window
// over a control changes most of its pixels. Empty when none did.
inline std::string Differences(const Picture& a, const Picture& b, const std::vector<Box>& boxes) {
    std::ostringstream report;
    for (const Box& box : boxes) {
        const int count = ChangedPixels(a, b, box);
        if (count * 20 > box.Area())
            report << " " << box.name << " (" << box.left << ".." << box.right << ", " << box.bottom << ".." << box.top
                   << "): " << count << " pixels;";
    }
    return report.str();
}

}  // namespace ScreenTest
