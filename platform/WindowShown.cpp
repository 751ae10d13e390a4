// The window hooks that go to the X server itself: reading back and painting
// over what the display shows in a window, and moving the pointer as another
// client. Kept apart from the other hooks
// because Xlib's macros (None, Bool, Status...) would reach every header
// included after it.

#include "platform/WindowInternal.h"
#include "platform/WindowTestHooks.h"

#include <cstdint>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Platform {

namespace {

struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
    int width = 0;
    int height = 0;
    Visual* visual = nullptr;
};

bool FindX11Window(WindowHandle handle, X11Window& found) {
    SDL_Window* sdl = FindWindow(handle) ? FindWindow(handle)->sdl : nullptr;
    if (!sdl)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    found.display = info.info.x11.display;
    found.window = info.info.x11.window;
    XSync(found.display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(found.display, found.window, &attributes))
        return false;
    found.width = attributes.width;
    found.height = attributes.height;
    found.visual = attributes.visual;
    return found.width > 0 && found.height > 0 && found.visual != nullptr;
}

// Where a colour mask of the visual starts, and its largest value.
void MaskRange(unsigned long mask, int& shift, unsigned long& top) {
    shift = 0;
    while (mask != 0 && ((mask >> shift) & 1) == 0)
        ++shift;
    top = mask >> shift;
}

// The channel's value (0-255) in a pixel under the visual's mask.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    unsigned long top = 0;
    MaskRange(mask, shift, top);
    return top == 0 ? 0 : static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

unsigned long Pixel(std::uint8_t value, unsigned long mask) {
    int shift = 0;
    unsigned long top = 0;
    MaskRange(mask, shift, top);
    return ((static_cast<unsigned long>(value) * top / 255) << shift) & mask;
}

}  // namespace

bool ReadWindowShown(WindowHandle window, WindowPicture& picture) {
    X11Window x;
    if (!FindX11Window(window, x))
        return false;
    XImage* image = XGetImage(x.display, x.window, 0, 0, unsigned(x.width), unsigned(x.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    picture.width = std::uint32_t(x.width);
    picture.height = std::uint32_t(x.height);
    picture.pixels.assign(std::size_t(x.width) * std::size_t(x.height) * 4, 0);
    for (int row = 0; row < x.height; ++row) {
        // Bottom row first.
        std::uint8_t* out = picture.pixels.data() + std::size_t(x.height - 1 - row) * std::size_t(x.width) * 4;
        for (int column = 0; column < x.width; ++column, out += 4) {
            const unsigned long pixel = XGetPixel(image, column, row);
            out[0] = Channel(pixel, x.visual->blue_mask);
            out[1] = Channel(pixel, x.visual->green_mask);
            out[2] = Channel(pixel, x.visual->red_mask);
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return true;
}

bool PaintWindowShown(WindowHandle window, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    X11Window x;
    if (!FindX11Window(window, x))
        return false;
    GC context = XCreateGC(x.display, x.window, 0, nullptr);
    if (!context)
        return false;
    XSetForeground(
        x.display, context,
        Pixel(red, x.visual->red_mask) | Pixel(green, x.visual->green_mask) | Pixel(blue, x.visual->blue_mask));
    XFillRectangle(x.display, x.window, context, 0, 0, unsigned(x.width), unsigned(x.height));
    XFreeGC(x.display, context);
    XSync(x.display, False);
    return true;
}

// Runs act on a connection of its own to the display, as another X client
// would, and waits until the server has handled what it sent; false when no
// connection could be made, else what act answers.
template <typename Act>
bool AsAnotherClient(const Act& act) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool done = act(display);
    XSync(display, False);
    XCloseDisplay(display);
    return done;
}

bool MovePointerAsAnotherClient(int x, int y) {
    return AsAnotherClient([&](Display* display) {
        XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        return true;
    });
}

bool SetFocusAsAnotherClient(WindowHandle window) {
    X11Window x;
    if (window != NoWindow && !FindX11Window(window, x))
        return false;
    return AsAnotherClient([&](Display* display) {
        XSetInputFocus(display, window != NoWindow ? x.window : PointerRoot, RevertToPointerRoot, CurrentTime);
        return true;
    });
}

bool SendLeftButtonAsAnotherClient(WindowHandle window, int clientX, int clientY, bool down) {
    X11Window x;
    if (!FindX11Window(window, x))
        return false;
    return AsAnotherClient([&](Display* display) {
        XEvent event{};
        XButtonEvent& button = event.xbutton;
        button.type = down ? ButtonPress : ButtonRelease;
        button.display = display;
        button.window = x.window;
        button.root = DefaultRootWindow(display);
        button.time = CurrentTime;
        button.x = clientX;
        button.y = clientY;
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, x.window, button.root, clientX, clientY, &rootX, &rootY, &child);
        button.x_root = rootX;
        button.y_root = rootY;
        button.state = down ? 0 : Button1Mask;
        button.button = Button1;
        button.same_screen = True;
        return XSendEvent(display, x.window, False, down ? ButtonPressMask : ButtonReleaseMask, &event) != 0;
    });
}

}  // namespace Platform
