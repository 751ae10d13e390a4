#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace Platform {

namespace {

ErrorBoxRecorder& Recorder() {
    static ErrorBoxRecorder recorder;
    return recorder;
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

bool ShowErrorBox(const std::string& caption, const std::string& text) {
    const std::string utf8Caption = NarrowToUtf8(caption);
    const std::string utf8Text = NarrowToUtf8(text);
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    if (Recorder()) {
        try {
            Recorder()(utf8Caption, utf8Text);
        } catch (...) {
        }
        return true;
    }
    if (!HasDisplay())
        return false;
    // SDL starts what it needs for the box itself; the game's window is gone by now.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Caption.c_str(), utf8Text.c_str(), nullptr) == 0;
}

void SetErrorBoxRecorder(ErrorBoxRecorder recorder) {
    Recorder() = std::move(recorder);
}

}  // namespace Platform
