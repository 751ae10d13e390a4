/*
 * Keeps one picture source per window in a process-wide map and reads a window's picture through
 * it. A source whose window no longer exists is dropped on the next read, and a picture whose
 * buffer is too short for its size is refused.
 */
#include "platform/WindowPicture.h"

#include <map>

namespace Platform {

namespace {

std::map<WindowHandle, WindowPictureSource>& Sources() {
    static std::map<WindowHandle, WindowPictureSource> sources;
    return sources;
}

}  // namespace

void SetWindowPictureSource(WindowHandle window, WindowPictureSource source) {
    if (source)
        Sources()[window] = std::move(source);
    else
        Sources().erase(window);
}

bool GetWindowPicture(WindowHandle window, WindowPicture& picture) {
    auto found = Sources().find(window);
    if (found == Sources().end())
        return false;
    if (!IsWindow(window)) {
        Sources().erase(found);  // handles are never reused
        return false;
    }
    WindowPictureSource source = found->second;  // the source may replace itself
    if (!source(picture))
        return false;
    // For example, a 2 x 2 picture needs at least 16 bytes.
    return picture.width > 0 && picture.height > 0 &&
           picture.pixels.size() >= std::size_t(picture.width) * picture.height * 4;
}

}  // namespace Platform
