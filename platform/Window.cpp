#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/PictureLimits.h"
#include "platform/WindowInternal.h"
#include "platform/WindowSDL.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

namespace Platform {

namespace {

// Resource ids of the program's icon and cursor, and their image files in the
// resource folder.
struct ResourceImage {
    std::uint32_t id;
    const char* file;
};
const ResourceImage resourceImages[] = {
    {101, "data/ui/icon.bmp"},
    {1000, "data/ui/cursors/cursor.bmp"},
};

std::string ResourcePath(std::uint32_t id) {
    for (const ResourceImage& image : resourceImages)
        if (image.id == id) {
            const std::string& folder = Layer().resourceFolder;
            return folder.empty() ? std::string(image.file) : folder + "/" + image.file;
        }
    return std::string();
}

// A closed terminal's SIGHUP ends the game as SIGTERM does, which SDL turns
// into its quit event: it is passed on as SIGTERM, to whatever SIGTERM does
// at the time. SIGQUIT is left to its default (an end at once, with a core).
void EndAsOnTermination(int) {
    const int saved = errno;
    raise(SIGTERM);
    errno = saved;
}

// Takes SIGHUP over unless the program was started with it ignored (nohup) or
// handled.
void PassHangUpOnAsTermination() {
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL)
        return;
    struct sigaction hangUp {};
    hangUp.sa_handler = EndAsOnTermination;
    sigemptyset(&hangUp.sa_mask);
    hangUp.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &hangUp, nullptr);
}

bool VideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// The image of a resource id, or null. Reading an image needs no video: the
// program's window loads its icon before the first window class starts it.
SDL_Surface* LoadResourceImage(std::uint32_t id, std::string* error) {
    std::string path = ResourcePath(id);
    if (path.empty())
        return nullptr;
    std::FILE* file = OpenRegularStream(path, "rb");
    if (!file) {
        if (error)
            *error = "\"" + path + "\": " + OpenFailureText(errno);
        return nullptr;
    }
    // SDL allocates the size the header claims before it reads a row.
    const std::string fault = BmpHeaderFault(file);
    SDL_RWops* source = fault.empty() ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (!source) {
        std::fclose(file);
        if (error)
            *error = "\"" + path + "\": " + (fault.empty() ? std::string(SDL_GetError()) : "refused: " + fault);
        return nullptr;
    }
    SDL_Surface* image = SDL_LoadBMP_RW(source, 1);
    if (!image && error)
        *error = "\"" + path + "\": " + SDL_GetError();
    return image;
}

void ReleaseImages() {
    WindowLayer& layer = Layer();
    for (auto& cursor : layer.cursors)
        SDL_FreeCursor(cursor.second);
    for (auto& icon : layer.icons)
        SDL_FreeSurface(icon.second);
    layer.cursors.clear();
    layer.icons.clear();
    layer.cursorsById.clear();
    layer.iconsById.clear();
}

void SetGLAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// Applies style, size and position to the SDL window. A fullscreen window
// is also placed over its display's bounds before it asks for fullscreen, so
// that it covers the screen where no window manager carries the request out
// (a bare X server); a window manager then keeps it there.
void ApplyPlacement(NativeWindow& window, const WindowPlacement& placement) {
    window.style = placement.style;
    window.clientWidth = ClampWindowExtent(placement.width);
    window.clientHeight = ClampWindowExtent(placement.height);
    SDL_SetWindowAlwaysOnTop(window.sdl, placement.topmost ? SDL_TRUE : SDL_FALSE);
    if (placement.style == WindowStyle::Fullscreen) {
        SDL_Rect bounds{0, 0, 0, 0};
        if ((SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN_DESKTOP &&
            SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window.sdl), &bounds) == 0) {
            SDL_SetWindowBordered(window.sdl, SDL_FALSE);
            SDL_SetWindowSize(window.sdl, bounds.w, bounds.h);
            SDL_SetWindowPosition(window.sdl, bounds.x, bounds.y);
        }
        SDL_SetWindowFullscreen(window.sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(window.sdl, 0);
    SDL_SetWindowBordered(window.sdl, placement.style == WindowStyle::Windowed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(window.sdl, static_cast<int>(window.clientWidth), static_cast<int>(window.clientHeight));
    SDL_SetWindowPosition(window.sdl, placement.x, placement.y);
}

// The window's area on the screen. A fullscreen window covers its display;
// the window system confirms the size only later, so the display's bounds are
// taken rather than the size SDL has seen so far.
Rect ScreenArea(const NativeWindow& window) {
    SDL_Rect bounds{0, 0, 0, 0};
    if (window.style == WindowStyle::Fullscreen &&
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window.sdl), &bounds) == 0)
        return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window.sdl, &x, &y);
    SDL_GetWindowSize(window.sdl, &width, &height);
    return {x, y, x + width, y + height};
}

// The picture rectangle of a window in drawable pixels (no high-DPI scaling:
// a drawable pixel is a screen pixel).
Rect PictureRect(const NativeWindow& window) {
    Rect area = ScreenArea(window);
    int drawableWidth = area.right - area.left;
    int drawableHeight = area.bottom - area.top;
    if (window.style != WindowStyle::Fullscreen)
        return {0, 0, drawableWidth, drawableHeight};
    double scale = std::min(static_cast<double>(drawableWidth) / window.clientWidth,
                            static_cast<double>(drawableHeight) / window.clientHeight);
    int width = std::max(1, static_cast<int>(std::lround(window.clientWidth * scale)));
    int height = std::max(1, static_cast<int>(std::lround(window.clientHeight * scale)));
    int left = (drawableWidth - width) / 2;
    int top = (drawableHeight - height) / 2;
    return {left, top, left + width, top + height};
}

}  // namespace

WindowLayer& Layer() {
    static WindowLayer layer;
    return layer;
}

void TakeFocus(const std::function<void()>& step) {
    if (Layer().focusGate)
        Layer().focusGate(step);
    else
        step();
}

NativeWindow* FindWindow(WindowHandle window) {
    auto found = Layer().windows.find(window);
    return found == Layer().windows.end() ? nullptr : found->second.get();
}

NativeWindow* FindWindowBySDLId(Uint32 id) {
    for (auto& entry : Layer().windows)
        if (SDL_GetWindowID(entry.second->sdl) == id)
            return entry.second.get();
    return nullptr;
}

NativeWindow* MainWindow() {
    for (auto& entry : Layer().windows)
        if (entry.second->style != WindowStyle::Child)
            return entry.second.get();
    return nullptr;
}

std::uint32_t ClampWindowExtent(std::uint32_t extent) {
    return std::min<std::uint32_t>(std::max<std::uint32_t>(extent, 1), 16384);
}

bool StartVideo() {
    // The engine minimises itself when it loses focus; SDL must not.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A press is the player's whatever the focus: the mouse device reports
    // presses in the background too. SDL would drop a press it takes within
    // 10 ms of taking the focus, and after a long frame the focus a window
    // manager handed over 150 ms before the press is taken together with it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Without a Wayland display there is nothing to probe before X11.
    if (!SDL_getenv("WAYLAND_DISPLAY"))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    // The first connection to the display is now and then refused by a loaded
    // X server ("x11 not available"): it is asked again a few times, each
    // refusal written to standard error, before the refusal stands.
    constexpr int attempts = 5;
    for (int attempt = 1;; ++attempt) {
        SDL_ClearError();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            PassHangUpOnAsTermination();
            return true;
        }
        std::fprintf(stderr, "Window layer: the display refused a connection (%s), attempt %d of %d\n", SDL_GetError(),
                     attempt, attempts);
        if (attempt == attempts)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void StopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool RegisterWindowClass(const WindowClass& windowClass) {
    SDL_ClearError();  // so that GetWindowSystemError speaks of this call only
    WindowLayer& layer = Layer();
    if (windowClass.name.empty() || !windowClass.procedure || layer.classes.count(windowClass.name))
        return false;
    if (layer.classes.empty()) {
        if (!StartVideo())
            return false;
        SDL_DisableScreenSaver();
        SDL_StartTextInput();
    }
    layer.classes[windowClass.name] = windowClass;
    return true;
}

bool UnregisterWindowClass(const std::string& name) {
    WindowLayer& layer = Layer();
    if (!layer.classes.count(name))
        return false;
    for (auto& entry : layer.windows)
        if (entry.second->className == name)
            return false;
    layer.classes.erase(name);
    if (layer.classes.empty()) {
        ReleaseImages();
        SDL_ShowCursor(SDL_ENABLE);
        layer.cursorCount = 0;
        layer.currentCursor = ArrowCursor;
        StopVideo();
    }
    return true;
}

WindowHandle CreateWindow(const std::string& className, const std::string& title, const WindowPlacement& placement,
                          WindowHandle parent) {
    SDL_ClearError();  // so that GetWindowSystemError speaks of this call only
    WindowLayer& layer = Layer();
    auto windowClass = layer.classes.find(className);
    if (windowClass == layer.classes.end() || !VideoRunning())
        return NoWindow;
    WindowPlacement place = placement;
    NativeWindow* parentWindow = FindWindow(parent);
    if (place.style == WindowStyle::Child) {
        if (!parentWindow)
            return NoWindow;
        int parentX = 0, parentY = 0;
        SDL_GetWindowPosition(parentWindow->sdl, &parentX, &parentY);
        place.x += parentX;
        place.y += parentY;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (layer.openGLCapable) {
        SetGLAttributes();
        flags |= SDL_WINDOW_OPENGL;
    }
    if (place.style == WindowStyle::Fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (place.style == WindowStyle::Child)
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    if (place.topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // A fullscreen window is made over the first display's bounds, so that
    // it covers the screen also where no window manager carries the
    // fullscreen request out.
    SDL_Rect area{place.x, place.y, static_cast<int>(ClampWindowExtent(place.width)),
                  static_cast<int>(ClampWindowExtent(place.height))};
    SDL_Rect bounds{0, 0, 0, 0};
    if (place.style == WindowStyle::Fullscreen && SDL_GetDisplayBounds(0, &bounds) == 0)
        area = bounds;
    SDL_Window* sdl = SDL_CreateWindow(NarrowToUtf8(title).c_str(), area.x, area.y, area.w, area.h, flags);
    if (!sdl)
        return NoWindow;
    auto window = std::make_unique<NativeWindow>();
    window->handle = layer.nextHandle++;
    window->className = className;
    window->sdl = sdl;
    window->parent = parentWindow ? parent : NoWindow;
    window->style = place.style;
    window->clientWidth = ClampWindowExtent(place.width);
    window->clientHeight = ClampWindowExtent(place.height);
    auto icon = layer.icons.find(windowClass->second.icon);
    if (icon != layer.icons.end())
        SDL_SetWindowIcon(sdl, icon->second);
    WindowHandle handle = window->handle;
    layer.windows[handle] = std::move(window);
    return handle;
}

bool DestroyWindow(WindowHandle handle) {
    WindowLayer& layer = Layer();
    NativeWindow* window = FindWindow(handle);
    if (!window)
        return false;
    // Children go with their parent.
    std::vector<WindowHandle> children;
    for (auto& entry : layer.windows)
        if (entry.second->parent == handle)
            children.push_back(entry.first);
    for (WindowHandle child : children)
        DestroyWindow(child);
    SDL_DestroyWindow(window->sdl);
    layer.windows.erase(handle);
    if (layer.focus == handle)
        layer.focus = NoWindow;
    layer.queue.erase(std::remove_if(layer.queue.begin(), layer.queue.end(),
                                     [&](const WindowMessage& message) { return message.window == handle; }),
                      layer.queue.end());
    return true;
}

bool IsWindow(WindowHandle window) {
    return FindWindow(window) != nullptr;
}

WindowHandle GetParent(WindowHandle handle) {
    NativeWindow* window = FindWindow(handle);
    return window ? window->parent : NoWindow;
}

// Where no window manager runs (Xvfb), SDL hands the focus to a window it
// shows: showing and placing a window (which shows it) take the focus, as
// SetFocus does.
void SetWindowPlacement(WindowHandle handle, const WindowPlacement& placement) {
    NativeWindow* window = FindWindow(handle);
    if (!window)
        return;
    TakeFocus([&] {
        ApplyPlacement(*window, placement);
        SDL_ShowWindow(window->sdl);
    });
}

void ShowWindow(WindowHandle handle) {
    if (NativeWindow* window = FindWindow(handle))
        TakeFocus([&] { SDL_ShowWindow(window->sdl); });
}

void SetFocus(WindowHandle handle) {
    NativeWindow* window = FindWindow(handle);
    if (!window)
        return;
    // Without a window manager (Xvfb) nobody else hands out the focus. SDL
    // reports the change later; the layer takes it at once, as the platform's
    // own call does.
    TakeFocus([&] {
        SDL_RaiseWindow(window->sdl);
        SDL_SetWindowInputFocus(window->sdl);
    });
    Layer().focus = handle;
}

WindowHandle GetFocus() {
    const WindowLayer& layer = Layer();
    if (layer.focusForced)
        return layer.forcedFocus;
    return layer.focus;
}

void SetWindowTitle(WindowHandle handle, const std::string& title) {
    if (NativeWindow* window = FindWindow(handle))
        SDL_SetWindowTitle(window->sdl, NarrowToUtf8(title).c_str());
}

std::string GetWindowTitle(WindowHandle handle) {
    NativeWindow* window = FindWindow(handle);
    return window ? std::string(SDL_GetWindowTitle(window->sdl)) : std::string();
}

bool GetWindowRect(WindowHandle handle, Rect& rect) {
    NativeWindow* window = FindWindow(handle);
    if (!window)
        return false;
    rect = ScreenArea(*window);
    return true;
}

bool GetPictureRect(WindowHandle handle, Rect& rect) {
    NativeWindow* window = FindWindow(handle);
    if (!window)
        return false;
    rect = PictureRect(*window);
    return true;
}

SDL_Window* GetSDLWindow(WindowHandle handle) {
    NativeWindow* window = FindWindow(handle);
    return window ? window->sdl : nullptr;
}

void MinimizeNativeWindow(NativeWindow& window) {
    window.minimized = true;
    window.expectMinimize = true;
    window.expectRestore = false;
    SDL_MinimizeWindow(window.sdl);
}

void RestoreNativeWindow(NativeWindow& window) {
    window.minimized = false;
    window.expectRestore = true;
    window.expectMinimize = false;
    TakeFocus([&] { SDL_RestoreWindow(window.sdl); });  // shows the window
}

void MaximizeNativeWindow(NativeWindow& window) {
    window.expectMaximize = true;
    SDL_MaximizeWindow(window.sdl);
}

// Over a window the pointer is read from that window's mouse state, which
// follows every motion event the window receives. SDL's global position is
// refreshed only by some of the server's events and stays where it was under
// motion another client makes (the X test extension, remote desktops), so it
// serves only where no window of ours has the pointer.
bool GetCursorPos(int& x, int& y) {
    if (!VideoRunning())
        return false;
    SDL_Window* under = SDL_GetMouseFocus();
    if (!under) {
        SDL_GetGlobalMouseState(&x, &y);
        return true;
    }
    SDL_GetMouseState(&x, &y);
    WindowPointToScreen(under, x, y);
    return true;
}

void WindowPointToScreen(SDL_Window* sdl, int& x, int& y) {
    int left = 0, top = 0;
    if (NativeWindow* window = FindWindowBySDLId(SDL_GetWindowID(sdl))) {
        const Rect area = ScreenArea(*window);
        left = area.left;
        top = area.top;
    } else {
        SDL_GetWindowPosition(sdl, &left, &top);
    }
    x += left;
    y += top;
}

bool SetCursorPos(int x, int y) {
    if (!VideoRunning())
        return false;
    if (SDL_WarpMouseGlobal(x, y) != 0)
        return false;
    // The window learns of the warp from the motion event it causes: taken in
    // now, a read straight after the warp gives the new place.
    SDL_PumpEvents();
    return true;
}

bool ScreenToClient(WindowHandle handle, int& x, int& y) {
    NativeWindow* window = FindWindow(handle);
    if (!window)
        return false;
    Rect area = ScreenArea(*window);
    x -= area.left;
    y -= area.top;
    if (window->style == WindowStyle::Fullscreen) {
        Rect picture = PictureRect(*window);
        // The client pixel under the centre of the screen pixel, so that a
        // point placed by ClientToScreen reads back as itself whatever the
        // scale (a pixel's left edge would read 392 for 393 at 1.25).
        auto map = [](int value, int offset, int pictureExtent, std::uint32_t clientExtent) {
            long long client = (2LL * (value - offset) + 1) * clientExtent / (2LL * std::max(1, pictureExtent));
            if (value < offset)
                client = 0;
            return static_cast<int>(std::clamp<long long>(client, 0, static_cast<long long>(clientExtent) - 1));
        };
        x = map(x, picture.left, picture.right - picture.left, window->clientWidth);
        y = map(y, picture.top, picture.bottom - picture.top, window->clientHeight);
    }
    return true;
}

bool ClientToScreen(WindowHandle handle, int& x, int& y) {
    NativeWindow* window = FindWindow(handle);
    if (!window)
        return false;
    if (window->style == WindowStyle::Fullscreen) {
        Rect picture = PictureRect(*window);
        auto map = [](int value, int offset, int pictureExtent, std::uint32_t clientExtent) {
            long long client = std::clamp<long long>(value, 0, static_cast<long long>(clientExtent) - 1);
            // The centre of the client pixel's area in the picture.
            return offset + static_cast<int>((2 * client + 1) * pictureExtent / (2LL * clientExtent));
        };
        x = map(x, picture.left, picture.right - picture.left, window->clientWidth);
        y = map(y, picture.top, picture.bottom - picture.top, window->clientHeight);
    }
    Rect area = ScreenArea(*window);
    x += area.left;
    y += area.top;
    return true;
}

int ShowCursor(bool show) {
    WindowLayer& layer = Layer();
    layer.cursorCount += show ? 1 : -1;
    if (VideoRunning())
        SDL_ShowCursor(layer.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return layer.cursorCount;
}

void SetCursor(CursorHandle cursor) {
    WindowLayer& layer = Layer();
    if (!VideoRunning())
        return;
    auto loaded = layer.cursors.find(cursor);
    if (loaded != layer.cursors.end()) {
        SDL_SetCursor(loaded->second);
        layer.currentCursor = cursor;
        return;
    }
    SDL_SetCursor(SDL_GetDefaultCursor());
    layer.currentCursor = ArrowCursor;
}

CursorHandle LoadCursorResource(std::uint32_t id, std::string* error) {
    WindowLayer& layer = Layer();
    auto known = layer.cursorsById.find(id);
    if (known != layer.cursorsById.end())
        return known->second;
    if (!VideoRunning())
        return ArrowCursor;
    SDL_Surface* image = LoadResourceImage(id, error);
    SDL_Cursor* cursor = image ? SDL_CreateColorCursor(image, 0, 0) : nullptr;
    SDL_FreeSurface(image);
    if (!cursor)
        return ArrowCursor;
    CursorHandle handle = layer.nextCursor++;
    layer.cursors[handle] = cursor;
    layer.cursorsById[id] = handle;
    return handle;
}

IconHandle LoadIconResource(std::uint32_t id, std::string* error) {
    WindowLayer& layer = Layer();
    auto known = layer.iconsById.find(id);
    if (known != layer.iconsById.end())
        return known->second;
    SDL_Surface* image = LoadResourceImage(id, error);
    if (!image)
        return NoIcon;
    IconHandle handle = layer.nextIcon++;
    layer.icons[handle] = image;
    layer.iconsById[id] = handle;
    return handle;
}

void SetWindowsOpenGLCapable(bool capable) {
    Layer().openGLCapable = capable;
}

std::string GetWindowSystemError() {
    return SDL_GetError();
}

void SetResourceFolder(const std::string& folder) {
    Layer().resourceFolder = folder;
}

std::int16_t GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    return Layer().keysHeld[static_cast<std::size_t>(virtualKey)] ? static_cast<std::int16_t>(0x8000) : 0;
}

}  // namespace Platform
