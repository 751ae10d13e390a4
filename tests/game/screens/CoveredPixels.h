#pragma once

// What covers what on the test display: a presented frame kept while the
// next is drawn, the pixel box of a window where it is drawn, and which
// boxes change between two drawings of the same frame (one drawn without a
// window that might cover them).

#include "engine/gui/GUIWindow.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "game/screens/GUIControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace ScreenTest {

// A presented frame, kept while the next is drawn; rows bottom first.
struct Picture {
    int width = 0, height = 0;
    std::uint32_t bytesPerPixel = 0;
    std::vector<std::uint8_t> data;
};

inline Picture PictureOf(const Brassmoth::Image& image) {
    Picture picture{
        static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()), image.GetBytesPerPixel(), {}};
    picture.data.assign(image.GetData(), image.GetData() + static_cast<std::size_t>(picture.width) * picture.height *
                                                               picture.bytesPerPixel);
    return picture;
}

struct Box {
    std::string name;
    int left, bottom, right, top;  // pixels, inclusive, origin bottom-left
};

inline int AreaOf(const Box& box) {
    return (box.right - box.left + 1) * (box.top - box.bottom + 1);
}

// The pixel's first three channels.
inline const std::uint8_t* PixelOf(const Picture& picture, int x, int y) {
    return picture.data.data() + (static_cast<std::size_t>(y) * picture.width + x) * picture.bytesPerPixel;
}

// The sum of the three channels' differences between two pixels of a picture.
inline int PixelDistance(const Picture& picture, int x, int y, int otherX, int otherY) {
    const std::uint8_t* a = PixelOf(picture, x, y);
    const std::uint8_t* b = PixelOf(picture, otherX, otherY);
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// A window's model where it is drawn, one pixel inside its edges; its box
// is in GUI units, scaled by the pixels per unit across and up.
inline Box BoxOf(const std::string& name, const Brassmoth::GUIWindow* window, float scaleX = 1.0f,
                 float scaleY = 1.0f) {
    const Brassmoth::BoundingBox& box = window->GetModel()->GetBox();
    return Box{name, static_cast<int>(std::ceil(box.GetScreenMin().x * scaleX)) + 1,
               static_cast<int>(std::ceil(box.GetScreenMin().y * scaleY)) + 1,
               static_cast<int>(std::floor(box.GetScreenMax().x * scaleX)) - 2,
               static_cast<int>(std::floor(box.GetScreenMax().y * scaleY)) - 2};
}

// The window that shows the control: its content once the opening animation
// has ended, the animated one before.
inline const Brassmoth::GUIWindow* Drawn(const Quillmoor::GUIControl* control) {
    const Brassmoth::GUIWindow* content = control->GetContentWindow();
    if (content != nullptr && content->GetModel() != nullptr && content->IsVisible())
        return content;
    return control->GetAnimatedWindow() != nullptr ? control->GetAnimatedWindow() : content;
}

// Every drawn control of the screen but its frame (its first control), in
// pixels at the given scale.
template <typename Screen>
std::vector<Box> ControlBoxes(const Screen& screen, float scaleX = 1.0f, float scaleY = 1.0f) {
    std::vector<Box> boxes;
    const std::vector<Quillmoor::GUIControl*>& controls = screen.GetControls();
    for (std::size_t i = 1; i < controls.size(); ++i)
        if (const Brassmoth::GUIWindow* window = Drawn(controls[i]);
            window != nullptr && window->GetModel() != nullptr && window->IsVisible())
            boxes.push_back(BoxOf("control " + std::to_string(i), window, scaleX, scaleY));
    return boxes;
}

// Pixels inside the box that differ between the two pictures by more than
// the tolerance in a channel (by default a rounding step).
inline int ChangedPixels(const Picture& a, const Picture& b, const Box& box, int tolerance = 2) {
    int count = 0;
    for (int y = std::max(0, box.bottom); y <= std::min(a.height - 1, box.top); ++y)
        for (int x = std::max(0, box.left); x <= std::min(a.width - 1, box.right); ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * a.bytesPerPixel;
            for (std::uint32_t c = 0; c < 3; ++c)
                if (std::abs(int(a.data[at + c]) - int(b.data[at + c])) > tolerance) {
                    ++count;
                    break;
                }
        }
    return count;
}

// The boxes where more than a twentieth of the pixels differ between the two
// pictures, with their counts: a drawn sparkle or two may move between two
// drawings, a window over a control changes most of its pixels.
inline std::string Differences(const Picture& a, const Picture& b, const std::vector<Box>& boxes) {
    std::ostringstream report;
    for (const Box& box : boxes) {
        const int count = ChangedPixels(a, b, box);
        const int area = (box.right - box.left + 1) * (box.top - box.bottom + 1);
        if (count * 20 > area)
            report << " " << box.name << " (" << box.left << ".." << box.right << ", " << box.bottom << ".." << box.top
                   << "): " << count << " pixels;";
    }
    return report.str();
}

}  // namespace ScreenTest
