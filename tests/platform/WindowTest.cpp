/*
 * Drives the window layer, which offers Win32-style windows, messages, focus, key state, cursors
 * and resources on top of a display, by pushing events through test hooks. Each test registers one
 * class whose procedure records messages in received. Tests open windows through Open and call
 * Pump to take and dispatch queued messages as a main loop would. TearDown destroys those windows
 * before unregistering the class. Tests that depend on the focus or the pointer hold a DisplayLock
 * so that other test programs sharing the display wait. Later tests check emulated fullscreen
 * scaling, buffered input devices, and BMP icons and cursors read from a resource folder.
 */
#include "platform/Window.h"

#include "platform/CodePage.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/PictureLimits.h"
#include "platform/WindowTestHooks.h"
#include "tests/support/DisplayLock.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestProgramAgain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

using namespace Platform;

namespace {

// This is global because the procedure is a plain function pointer with no room for state; SetUp
// clears it.
std::vector<WindowMessage> received;
// When false, the procedure skips DefaultWindowProcedure and returns 0, so default processing
// queues no messages of its own.
bool passToDefault = true;

// Records each message except SetCursor, then hands it to the default procedure unless
// passToDefault is off.
std::intptr_t RecordingProcedure(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam) {
    // The shared pointer of the test display moves under other tests' windows.
    if (message != Message::SetCursor)
        received.push_back({window, message, wParam, lParam});
    if (!passToDefault)
        return 0;
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

class WindowLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        passToDefault = true;
        SetWindowsOpenGLCapable(false);  // nothing is drawn here
        ResetInput();
        ResetKeyState();
        // Every test uses this one class; if registering fails, the layer's error text is shown.
        ASSERT_TRUE(RegisterWindowClass({"test class", &RecordingProcedure, NoIcon, ArrowCursor}))
            << GetWindowSystemError();
    }
    void TearDown() override {
        // Windows go first, because unregistering a class fails while windows of it still exist.
        for (WindowHandle window : windows)
            DestroyWindow(window);
        // Undoes any ForceFocus a test left in place.
        ReleaseFocus();
        EXPECT_TRUE(UnregisterWindowClass("test class"));
        ResetInput();
        SetWindowsOpenGLCapable(true);
    }

    // Creates, shows and records a window for TearDown. A failed creation is reported but NoWindow
    // is still returned, so the test goes on.
    WindowHandle Open(WindowStyle style, int x, int y, std::uint32_t width, std::uint32_t height,
                      WindowHandle parent = NoWindow) {
        WindowPlacement placement;
        placement.style = style;
        placement.x = x;
        placement.y = y;
        placement.width = width;
        placement.height = height;
        WindowHandle window = CreateWindow("test class", "Test", placement, parent);
        EXPECT_NE(window, NoWindow);
        ShowWindow(window);
        windows.push_back(window);
        return window;
    }

    // Takes and dispatches every waiting message, as the main loop does.
    static void Pump() {
        WindowMessage message;
        while (PeekMessage(message))
            DispatchMessage(message);
    }

    std::vector<WindowHandle> windows;
};

}  // namespace

TEST_F(WindowLayerTest, WindowsAreCreatedPlacedAndDestroyedWithTheirChildren) {
    // The window rect is in screen coordinates at the requested place. The picture rect is
    // relative to the client area, so its right and bottom give the size.
    WindowHandle parent = Open(WindowStyle::Windowed, 100, 50, 320, 240);
    Platform::Rect rect{};
    ASSERT_TRUE(GetWindowRect(parent, rect));
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 240);
    ASSERT_TRUE(GetPictureRect(parent, rect));
    EXPECT_EQ(rect.right, 320);
    EXPECT_EQ(rect.bottom, 240);

    WindowHandle child = Open(WindowStyle::Child, 0, 0, 320, 240, parent);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetParent(parent), NoWindow);
    EXPECT_FALSE(UnregisterWindowClass("test class"));  // windows still exist
    // Destroying the parent takes the child with it.
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    // Handles are never reused.
    WindowHandle next = Open(WindowStyle::Windowed, 0, 0, 64, 64);
    EXPECT_NE(next, parent);
    EXPECT_NE(next, child);
    WindowPlacement childPlacement;
    childPlacement.style = WindowStyle::Child;
    // A child of a destroyed window is refused, and so is a window of a class never registered.
    EXPECT_EQ(CreateWindow("test class", "orphan", childPlacement, parent), NoWindow);
    EXPECT_EQ(CreateWindow("no such class", "x", WindowPlacement{}, NoWindow), NoWindow);
}

TEST_F(WindowLayerTest, RequestedSizesAreClampedPerAxis) {
    // Each axis is clamped on its own: a width of 0 becomes 1, and a height of 20000 becomes
    // 16384.
    WindowHandle window = Open(WindowStyle::Windowed, 0, 0, 0, 20000);
    Platform::Rect rect{};
    ASSERT_TRUE(GetWindowRect(window, rect));
    EXPECT_EQ(rect.right - rect.left, 1);
    EXPECT_EQ(rect.bottom - rect.top, 16384);
}

// With default processing off, each pushed event must give exactly one message to the window. Keys
// pressed with Alt held, Alt itself and F10 arrive as system key messages, and window state
// changes arrive as SysCommand.
TEST_F(WindowLayerTest, EventsBecomeTheMessagesOfTheWindowProcedure) {
    WindowHandle window = Open(WindowStyle::Windowed, 0, 0, 200, 100);
    passToDefault = false;
    struct Case {
        const char* what;
        void (*push)(WindowHandle);
        Message message;
        std::uintptr_t wParam;
    };
    const Case cases[] = {
        {"A down", [](WindowHandle w) { PushKeyEvent(w, "A", true); }, Message::KeyDown, 'A'},
        {"A up", [](WindowHandle w) { PushKeyEvent(w, "A", false); }, Message::KeyUp, 'A'},
        {"repeat", [](WindowHandle w) { PushKeyEvent(w, "Down", true, false, true); }, Message::KeyDown, 0x28},
        {"keypad Enter", [](WindowHandle w) { PushKeyEvent(w, "Keypad Enter", true); }, Message::KeyDown, 0x0D},
        {"Alt itself", [](WindowHandle w) { PushKeyEvent(w, "Left Alt", true, true); }, Message::SysKeyDown, 0x12},
        {"Alt released", [](WindowHandle w) { PushKeyEvent(w, "Left Alt", false); }, Message::SysKeyUp, 0x12},
        {"with Alt", [](WindowHandle w) { PushKeyEvent(w, "Return", true, true); }, Message::SysKeyDown, 0x0D},
        {"F10", [](WindowHandle w) { PushKeyEvent(w, "F10", true); }, Message::SysKeyDown, 0x79},
        {"text", [](WindowHandle w) { PushTextEvent(w, "\xC3\xA9"); }, Message::Char, 0xE9},
        {"close", [](WindowHandle w) { PushWindowEvent(w, WindowEventKind::Close); }, Message::Close, 0},
        {"quit", [](WindowHandle) { PushQuitEvent(); }, Message::Quit, 0},
        {"minimised", [](WindowHandle w) { PushWindowEvent(w, WindowEventKind::Minimized); }, Message::SysCommand,
         CommandMinimize},
        {"restored", [](WindowHandle w) { PushWindowEvent(w, WindowEventKind::Restored); }, Message::SysCommand,
         CommandRestore},
        {"maximised", [](WindowHandle w) { PushWindowEvent(w, WindowEventKind::Maximized); }, Message::SysCommand,
         CommandMaximize},
    };
    // Typed text arrives as bytes of the current code page, so the text case needs a known page.
    ASSERT_TRUE(SetCodePage(1252));
    // Drains what opening the window queued, so each case sees only its own message.
    Pump();
    for (const Case& c : cases) {
        received.clear();
        c.push(window);
        Pump();
        ASSERT_EQ(received.size(), 1u) << c.what;
        EXPECT_EQ(received[0].window, window) << c.what;
        EXPECT_EQ(received[0].message, c.message) << c.what;
        EXPECT_EQ(received[0].wParam, c.wParam) << c.what;
    }
}

TEST_F(WindowLayerTest, TypedTextIsSentAsBytesOfTheCodePageDroppingWhatItCannotHold) {
    WindowHandle window = Open(WindowStyle::Windowed, 0, 0, 200, 100);
    // With code page 1251, each character the page holds becomes one Char message carrying its
    // byte. The four characters give three bytes because one of them has no byte in the page and
    // sends nothing.
    ASSERT_TRUE(SetCodePage(1251));
    Pump();
    received.clear();
    PushTextEvent(window, "a\xD0\xB6\xC3\xA9\xE2\x82\xAC");  // a, Cyrillic zhe, e acute, euro sign
    Pump();
    std::vector<std::uintptr_t> bytes;
    for (const WindowMessage& message : received)
        if (message.message == Message::Char)
            bytes.push_back(message.wParam);
    EXPECT_EQ(bytes, (std::vector<std::uintptr_t>{'a', 0xE6, 0x88}));
    SetCodePage(1252);
}

TEST_F(WindowLayerTest, DefaultProcessingTurnsAltF4IntoACloseRequest) {
    WindowHandle window = Open(WindowStyle::Windowed, 0, 0, 200, 100);
    Pump();
    received.clear();
    // F4 pressed with Alt held.
    PushKeyEvent(window, "F4", true, true);
    // Let the procedure see the close without destroying the window.
    WindowMessage message;
    std::vector<Message> seen;
    // Default processing turns the SysKeyDown into a SysCommand, and that into a Close; each is
    // queued and taken by this same loop.
    while (PeekMessage(message)) {
        seen.push_back(message.message);
        if (message.message != Message::Close)
            DispatchMessage(message);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], Message::SysKeyDown);
    EXPECT_EQ(seen[1], Message::SysCommand);
    EXPECT_EQ(seen[2], Message::Close);
    // Close was never dispatched, so the window still exists.
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(WindowLayerTest, FocusGainedWhileBelievedMinimisedRestores) {
    TestSupport::DisplayLock lock;
    WindowHandle window = Open(WindowStyle::Windowed, 0, 0, 200, 100);
    SetFocus(window);
    EXPECT_EQ(GetFocus(), window);
    // Once a posted minimise command makes the layer believe the window is minimised, losing the
    // focus sends nothing. Regaining it sends one restore command, and only while that belief
    // lasts.
    PostMessage(window, Message::SysCommand, CommandMinimize, 0);
    Pump();
    received.clear();
    PushWindowEvent(window, WindowEventKind::FocusLost);
    Pump();
    EXPECT_EQ(GetFocus(), NoWindow);
    EXPECT_TRUE(received.empty());
    PushWindowEvent(window, WindowEventKind::FocusGained);
    Pump();
    EXPECT_EQ(GetFocus(), window);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, Message::SysCommand);
    EXPECT_EQ(received[0].wParam, static_cast<std::uintptr_t>(CommandRestore));
    // Restored now: focus coming back again sends nothing more.
    received.clear();
    PushWindowEvent(window, WindowEventKind::FocusGained);
    Pump();
    EXPECT_TRUE(received.empty());
    // ForceFocus overrides what GetFocus reports until ReleaseFocus, which gives back the focus
    // the window really has.
    ForceFocus(NoWindow);
    EXPECT_EQ(GetFocus(), NoWindow);
    ReleaseFocus();
    EXPECT_EQ(GetFocus(), window);
}

TEST_F(WindowLayerTest, AsyncKeyStateKeepsGenericAndSidedKeysAndMouseButtons) {
    WindowHandle window = Open(WindowStyle::Windowed, 0, 0, 200, 100);
    // Left Shift goes down and up while Right Shift stays down, so the generic entry must stay
    // held while only one sided entry is held.
    PushKeyEvent(window, "Left Shift", true);
    PushKeyEvent(window, "Right Shift", true);
    PushKeyEvent(window, "Left Shift", false);
    PushKeyEvent(window, "Return", true);
    PushMouseButton(window, 1, true);
    PushMouseButton(window, 4, true);
    Pump();
    struct Case {
        int virtualKey;
        bool held;
    };
    // Each case pairs a virtual key code with whether its 0x8000 bit, which marks a held key, must
    // be set after the pushes above; mouse buttons are included.
    const Case cases[] = {{0x10, true}, {0xA0, false}, {0xA1, true},  {0x0D, true}, {0x02, true},
                          {0x06, true}, {0x01, false}, {0x11, false}, {0x41, false}};
    for (const Case& c : cases)
        EXPECT_EQ((GetAsyncKeyState(c.virtualKey) & 0x8000) != 0, c.held) << std::hex << c.virtualKey;
    PushKeyEvent(window, "Right Shift", false);
    Pump();
    // Once both shifts are up, the generic entry reads 0 outright, with no other bit left set.
    EXPECT_EQ(GetAsyncKeyState(0x10), 0);
}

TEST_F(WindowLayerTest, PumpFeedsTheInputDevices) {
    WindowHandle window = Open(WindowStyle::Windowed, 0, 0, 200, 100);
    // Two acquired devices, each buffering up to 16 records, collect what Pump hands them.
    std::unique_ptr<InputSystem> system;
    ASSERT_EQ(InputSystem::Create(system), InputResult::Ok);
    std::unique_ptr<InputDevice> keyboard, mouse;
    ASSERT_EQ(system->CreateDevice(InputDeviceKind::Keyboard, keyboard), InputResult::Ok);
    ASSERT_EQ(system->CreateDevice(InputDeviceKind::Mouse, mouse), InputResult::Ok);
    for (auto* device : {keyboard.get(), mouse.get()}) {
        // Each device takes the data format of its own kind.
        ASSERT_EQ(device->SetDataFormat(device->GetKind()), InputResult::Ok);
        ASSERT_EQ(device->SetBufferSize(16), InputResult::Ok);
        ASSERT_EQ(device->Acquire(), InputResult::Ok);
    }
    // Drains what opening the window queued, ahead of the events below.
    Pump();
    PushKeyEvent(window, "Space", true);
    PushKeyEvent(window, "Space", true, false, true);  // repeats give no record
    PushKeyEvent(window, "Keypad Enter", true);
    PushMouseWheel(window, 1, false);
    PushMouseWheel(window, 2, true);  // a flipped wheel is negated
    PushMouseMotion(window, 3, -2);
    PushMouseButton(window, 2, true);
    Pump();
    // count goes in as the room in records and comes back as the number written, so it is reset
    // before the second call.
    InputRecord records[16];
    std::uint32_t count = 16;
    ASSERT_EQ(keyboard->GetDeviceData(records, count), InputResult::Ok);
    ASSERT_EQ(count, 2u);
    // Only two keyboard records arrive: the repeated Space adds nothing.
    EXPECT_EQ(records[0].offset, 0x39u);
    EXPECT_EQ(records[1].offset, 0x9Cu);
    count = 16;
    ASSERT_EQ(mouse->GetDeviceData(records, count), InputResult::Ok);
    ASSERT_EQ(count, 5u);
    // A wheel notch counts 120, and a flipped wheel is negated, so one notch gives 120 and two
    // flipped notches give -240. Motion gives one record per axis, and button 2 lands at
    // MouseOffsetButton0 + 2.
    EXPECT_EQ(static_cast<std::int32_t>(records[0].data), 120);
    EXPECT_EQ(static_cast<std::int32_t>(records[1].data), -240);
    EXPECT_EQ(records[2].offset, MouseOffsetX);
    EXPECT_EQ(records[3].offset, MouseOffsetY);
    EXPECT_EQ(records[4].offset, MouseOffsetButton0 + 2);
}

TEST_F(WindowLayerTest, EmulatedFullscreenLetterboxesAndMapsTheCursor) {
    TestSupport::DisplayLock lock;
    std::uint32_t desktopWidth = 0, desktopHeight = 0;
    ASSERT_TRUE(GetDesktopSize(desktopWidth, desktopHeight));
    WindowHandle window = Open(WindowStyle::Fullscreen, 0, 0, 640, 480);
    Pump();
    // The display shows the window over the whole screen, also where no
    // window manager makes it so.
    WindowPicture shown;
    ASSERT_TRUE(ReadWindowShown(window, shown));
    EXPECT_EQ(shown.width, desktopWidth);
    EXPECT_EQ(shown.height, desktopHeight);
    Platform::Rect picture{};
    ASSERT_TRUE(GetPictureRect(window, picture));
    // For example, on a 1920 x 1080 desktop a 640 x 480 picture fills the height and is 1440 wide.
    // Its left edge is then 240 and its right edge 1680, leaving 240 on each side, which the two
    // centring checks compare.
    int width = picture.right - picture.left, height = picture.bottom - picture.top;
    // Aspect kept, one side filled, centred.
    EXPECT_NEAR(static_cast<double>(width) / height, 640.0 / 480.0, 0.01);
    EXPECT_TRUE(width == static_cast<int>(desktopWidth) || height == static_cast<int>(desktopHeight));
    EXPECT_NEAR(picture.left, (static_cast<int>(desktopWidth) - picture.right), 1);
    EXPECT_NEAR(picture.top, (static_cast<int>(desktopHeight) - picture.bottom), 1);

    struct Point {
        int x, y;
    };
    // Client point to screen, cursor placed there, read back and mapped to the client: each point
    // must survive the scaling unchanged.
    const auto roundTrip = [](WindowHandle on, const std::vector<Point>& points) {
        for (const Point& point : points) {
            int x = point.x, y = point.y;
            ASSERT_TRUE(ClientToScreen(on, x, y));
            ASSERT_TRUE(SetCursorPos(x, y));
            int readX = 0, readY = 0;
            ASSERT_TRUE(GetCursorPos(readX, readY));
            ASSERT_TRUE(ScreenToClient(on, readX, readY));
            EXPECT_EQ(readX, point.x);
            EXPECT_EQ(readY, point.y);
        }
    };
    roundTrip(window, {{0, 0}, {320, 240}, {639, 479}, {17, 400}});
    // The bars map to the nearest edge of the client area.
    int x = 0, y = 0;
    // The screen origin lies in a bar or at the picture's corner and maps to client (0, 0); the
    // desktop's last pixel maps to the client's last pixel, (639, 479).
    ASSERT_TRUE(ScreenToClient(window, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = static_cast<int>(desktopWidth) - 1;
    y = static_cast<int>(desktopHeight) - 1;
    ASSERT_TRUE(ScreenToClient(window, x, y));
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);

    // A picture that is not a whole multiple of the client area: every
    // client point still comes back from the screen as itself.
    WindowHandle scaled = Open(WindowStyle::Fullscreen, 0, 0, 1024, 768);
    Pump();
    std::vector<Point> all;
    // Every seventh column, each paired with a row spread over the height by 3x mod 768, plus a
    // chosen inner point and the last pixel.
    for (int x = 0; x < 1024; x += 7)
        all.push_back({x, (x * 3) % 768});
    all.push_back({565, 253});
    all.push_back({1023, 767});
    roundTrip(scaled, all);

    // Back to a window: the picture is the whole client area again.
    WindowPlacement placement;
    placement.x = 30;
    placement.y = 40;
    placement.width = 300;
    placement.height = 200;
    SetWindowPlacement(window, placement);
    Pump();
    ASSERT_TRUE(GetPictureRect(window, picture));
    EXPECT_EQ(picture.right - picture.left, 300);
    EXPECT_EQ(picture.bottom - picture.top, 200);
    // The picture starts at the client origin again, so client (10, 20) of a window at (30, 40)
    // lands at screen (40, 60).
    x = 10, y = 20;
    ASSERT_TRUE(ClientToScreen(window, x, y));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 60);
    ASSERT_TRUE(ReadWindowShown(window, shown));
    EXPECT_EQ(shown.width, 300u);
    EXPECT_EQ(shown.height, 200u);

    // And fullscreen again: the whole screen.
    placement.style = WindowStyle::Fullscreen;
    SetWindowPlacement(window, placement);
    Pump();
    ASSERT_TRUE(ReadWindowShown(window, shown));
    EXPECT_EQ(shown.width, desktopWidth);
    EXPECT_EQ(shown.height, desktopHeight);
}

// At a scale that is not a whole number (a 1024 x 768 picture on a larger
// desktop), every client pixel placed on the screen reads back as itself.
TEST_F(WindowLayerTest, EmulatedFullscreenMapsEveryClientPixelBackToItself) {
    WindowHandle window = Open(WindowStyle::Fullscreen, 0, 0, 1024, 768);
    Pump();
    Platform::Rect picture{};
    ASSERT_TRUE(GetPictureRect(window, picture));
    // At a scale of one, the round trip would prove nothing.
    ASSERT_NE(picture.right - picture.left, 1024) << "the test needs a scaled picture";
    int wrong = 0;
    std::string first;
    for (int x = 0; x < 1024; ++x)
        for (int y = 0; y < 768; ++y) {
            int screenX = x, screenY = y;
            ASSERT_TRUE(ClientToScreen(window, screenX, screenY));
            int readX = screenX, readY = screenY;
            ASSERT_TRUE(ScreenToClient(window, readX, readY));
            // Counts every wrong pixel but keeps only the first for the failure message.
            if ((readX != x || readY != y) && wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(y) + " reads " + std::to_string(readX) + "," +
                        std::to_string(readY);
        }
    EXPECT_EQ(wrong, 0) << "first: " << first;
}

// Pointer motion made by another client of the X server (the X test
// extension, a remote desktop) reaches the cursor position as the window
// receives it, windowed and fullscreen alike.
TEST_F(WindowLayerTest, TheCursorFollowsMotionAnotherClientMakes) {
    TestSupport::DisplayLock lock;
    struct Case {
        const char* name;
        WindowStyle style;
        int x, y;
    };
    for (const Case& c :
         {Case{"windowed", WindowStyle::Windowed, 120, 90}, Case{"fullscreen", WindowStyle::Fullscreen, 0, 0}}) {
        SCOPED_TRACE(c.name);
        WindowHandle window = Open(c.style, c.x, c.y, 320, 240);
        Pump();
        // Each style gets a fresh window, and the cursor starts at client (20, 30) before the
        // other client moves it to each target.
        int x = 20, y = 30;
        ASSERT_TRUE(ClientToScreen(window, x, y));
        ASSERT_TRUE(SetCursorPos(x, y));
        Pump();
        for (const auto& [clientX, clientY] : {std::pair<int, int>{200, 150}, {5, 230}, {317, 2}}) {
            int screenX = clientX, screenY = clientY;
            ASSERT_TRUE(ClientToScreen(window, screenX, screenY));
            // The move is made by another client of the display; Pump must then bring the new
            // position to GetCursorPos.
            ASSERT_TRUE(MovePointerAsAnotherClient(screenX, screenY));
            Pump();
            int readX = 0, readY = 0;
            ASSERT_TRUE(GetCursorPos(readX, readY));
            EXPECT_EQ(readX, screenX) << "moved to client " << clientX << ", " << clientY;
            EXPECT_EQ(readY, screenY) << "moved to client " << clientX << ", " << clientY;
        }
        // Popped so that TearDown does not destroy the window a second time.
        DestroyWindow(window);
        windows.pop_back();
    }
}

namespace {

// Set, with a pipe's end, in the environment of this test program started
// again, which shows a window on the display and says so on the pipe.
const char* const ShowsAWindowVariable = "MOSSGARDEN_SHOWS_A_WINDOW";

// A blocked request of the process in the kernel's list of file locks: it
// waits for a lock another process holds.
bool WaitsOnAFileLock(pid_t process) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: -> FLOCK  ADVISORY  READ  <pid> <device>:<inode> 0 EOF"
        std::istringstream fields(line);
        std::string number, arrow, kind, advisory, mode;
        long pid = 0;
        // The second field "->" marks a blocked request, and the sixth field is the process id.
        if (fields >> number >> arrow >> kind >> advisory >> mode >> pid && arrow == "->" && pid == process)
            return true;
    }
    return false;
}

}  // namespace

// A window manager hands the focus to the window as the pointer comes in or
// as the window is clicked, and a frame that ran long takes that focus and
// the press in one pump. The press is the player's all the same: the mouse
// device reports it as it reports every press, focused or not. Run by hand,
// test programs share one display, and a window another of them shows
// takes the focus there (SDL hands a shown window the focus where no window
// manager runs): while this test holds the display, such a window waits.
TEST_F(WindowLayerTest, APressThatArrivesWithTheFocusIsKept) {
    // In the program started again: make a window, then write 'S' on the pipe before showing it
    // and 'D' after.
    if (const char* pipeEnd = std::getenv(ShowsAWindowVariable)) {
        const int told = std::atoi(pipeEnd);
        WindowPlacement placement;
        placement.width = 100;
        placement.height = 80;
        const WindowHandle window = CreateWindow("test class", "Another", placement, NoWindow);
        ASSERT_NE(window, NoWindow);
        windows.push_back(window);
        ASSERT_EQ(write(told, "S", 1), 1);  // about to show it
        ShowWindow(window);
        ASSERT_EQ(write(told, "D", 1), 1);  // shown
        return;
    }
    TestSupport::DisplayLock lock;
    struct Case {
        const char* name;
        bool pumpBetween;  // a frame runs between the focus and the press
        bool anotherShows;  // meanwhile another test program shows a window
    };
    for (const Case& c : {Case{"focus and press in one frame", false, false},
                          Case{"focus a frame before", true, false},
                          Case{"another program shows a window meanwhile", true, true}}) {
        SCOPED_TRACE(c.name);
        WindowHandle window = Open(WindowStyle::Windowed, 40, 30, 200, 100);
        Pump();
        std::unique_ptr<InputSystem> system;
        ASSERT_EQ(InputSystem::Create(system), InputResult::Ok);
        std::unique_ptr<InputDevice> mouse;
        ASSERT_EQ(system->CreateDevice(InputDeviceKind::Mouse, mouse), InputResult::Ok);
        ASSERT_EQ(mouse->SetDataFormat(InputDeviceKind::Mouse), InputResult::Ok);
        ASSERT_EQ(mouse->SetBufferSize(16), InputResult::Ok);
        ASSERT_EQ(mouse->Acquire(), InputResult::Ok);

        // The focus is taken away and pumped first, so handing it back below is a change that the
        // next pump sees along with the press.
        ASSERT_TRUE(SetFocusAsAnotherClient(NoWindow));
        Pump();
        ASSERT_TRUE(SetFocusAsAnotherClient(window));
        std::unique_ptr<TestSupport::TestProgramAgain> another;
        if (c.anotherShows) {
            int told[2];
            ASSERT_EQ(pipe(told), 0);
            // The child gets the write end's number through its environment. Closing this
            // process's copy lets a read see end of file once the child is gone, instead of
            // waiting.
            another = std::make_unique<TestSupport::TestProgramAgain>(
                std::vector<std::string>{std::string(ShowsAWindowVariable) + "=" + std::to_string(told[1])});
            close(told[1]);
            char said = 0;
            // Reading 'S' first means the child made its window and is about to show it.
            const bool started = read(told[0], &said, 1) == 1 && said == 'S';
            // Until the window is shown or the program waits on the lock.
            bool shown = false;
            const auto start = std::chrono::steady_clock::now();
            // Polls in 10 ms steps until 'D' arrives, the child is seen blocked on a file lock, or
            // 20 seconds pass; the blocked child is the expected outcome.
            while (started && !shown && !WaitsOnAFileLock(another->pid) &&
                   std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
                pollfd readable{told[0], POLLIN, 0};
                shown = poll(&readable, 1, 10) == 1 && read(told[0], &said, 1) == 1 && said == 'D';
            }
            close(told[0]);
            ASSERT_TRUE(started) << "the other program did not open its window";
            EXPECT_FALSE(shown) << "the other program showed its window while this test held the display";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (c.pumpBetween) {
            // Here the focus change is handled a frame before the press arrives.
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        // The left button goes down and up at client (100, 50), sent by another client as a real
        // click would be.
        ASSERT_TRUE(SendLeftButtonAsAnotherClient(window, 100, 50, true));
        ASSERT_TRUE(SendLeftButtonAsAnotherClient(window, 100, 50, false));
        Pump();

        InputRecord records[16];
        std::uint32_t count = 16;
        ASSERT_EQ(mouse->GetDeviceData(records, count), InputResult::Ok);
        std::vector<std::uint32_t> buttons;
        for (std::uint32_t i = 0; i < count; ++i)
            if (records[i].offset == MouseOffsetButton0)
                buttons.push_back(records[i].data);
        // Button 0 data is 0x80 for the press and 0 for the release.
        EXPECT_EQ(buttons, (std::vector<std::uint32_t>{0x80, 0})) << "the press and the release, in order";
        EXPECT_EQ(GetFocus(), window);
        DestroyWindow(window);
        windows.pop_back();
    }
}

TEST_F(WindowLayerTest, CursorShowsWhileTheDisplayCountIsNotNegative) {
    Open(WindowStyle::Windowed, 0, 0, 64, 64);
    // ShowCursor returns the count after its change, so start is the count before it. With a count
    // c: true gives c + 1, false gives c, false again gives c - 1 = start - 1, and true gives c =
    // start.
    int start = ShowCursor(true) - 1;
    ShowCursor(false);
    EXPECT_EQ(ShowCursor(false), start - 1);
    EXPECT_EQ(ShowCursor(true), start);
    // Unknown resource ids fall back to the arrow cursor and to no icon.
    EXPECT_EQ(LoadCursorResource(4242), ArrowCursor);
    EXPECT_EQ(LoadIconResource(4242), NoIcon);
}

namespace {

// A 24-bit BMP file whose header claims width x height pixels (a negative
// height: rows from the top), followed by rowBytes bytes of rows.
std::string Bitmap(int width, int height, std::size_t rowBytes) {
    // Little-endian 16- and 32-bit fields, as BMP stores them.
    auto u16 = [](unsigned value) { return std::string{char(value & 0xFF), char(value >> 8)}; };
    auto u32 = [&](unsigned value) { return u16(value & 0xFFFF) + u16(value >> 16); };
    std::string rows(rowBytes, '\x7F');
    // A 40-byte info header: width, height, one plane, 24 bits per pixel, no compression and the
    // size of the row bytes.
    std::string info = u32(40) + u32(unsigned(width)) + u32(unsigned(height)) + u16(1) + u16(24) + u32(0) +
                       u32(unsigned(rows.size())) + u32(2835) + u32(2835) + u32(0) + u32(0);
    // The 14-byte file header: "BM", the total size, a reserved zero and the offset of the rows,
    // 54. With 16 row bytes the whole file is 70 bytes.
    return "BM" + u32(unsigned(14 + info.size() + rows.size())) + u32(0) + u32(unsigned(14 + info.size())) + info +
           rows;
}

// A 2 x 2 24-bit BMP file.
std::string TinyBitmap() {
    // Each row of two 24-bit pixels is 6 bytes padded to 8, so two rows take 16.
    return Bitmap(2, 2, 16);
}

}  // namespace

TEST_F(WindowLayerTest, IconAndCursorResourcesComeFromImagesInTheResourceFolder) {
    TestSupport::TempDir data;
    data.Write("data/ui/icon.bmp", TinyBitmap());
    data.Write("data/ui/cursors/cursor.bmp", TinyBitmap());
    SetResourceFolder(data.Path());
    // Id 101 reads icon.bmp and id 1000 reads cursors/cursor.bmp under data/ui in the resource
    // folder; a second load gives back the first load's handle.
    IconHandle icon = LoadIconResource(101);
    CursorHandle cursor = LoadCursorResource(1000);
    EXPECT_NE(icon, NoIcon);
    EXPECT_NE(cursor, ArrowCursor);
    EXPECT_EQ(LoadIconResource(101), icon);  // loaded once
    EXPECT_EQ(LoadCursorResource(1000), cursor);
    SetCursor(cursor);
    SetCursor(ArrowCursor);
    SetResourceFolder("");
}

// The header's sizes are checked before the library allocates what they
// claim: a few bytes must not cost a gigabyte.
TEST_F(WindowLayerTest, BmpHeadersLargerThanTheirFileOrTheLimitAreFaults) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;  // "" for a sound header
    };
    // The cases fix these limits. Each side may be at most 4096 pixels, whatever the sign of the
    // height. The rows must fit in the file, except for the last row's filler, so a 2 x 2 image
    // needs 8 + 6 = 14 row bytes. Its 13-byte case is refused at 54 + 13 = 67 bytes. A file
    // shorter than the 54 header bytes is cut short. An empty fault means the check lets the file
    // through, even one that is no BMP.
    const Case cases[] = {
        {"16384 x 16384", Bitmap(16384, 16384, 16), "16384 x 16384 pixels, more than 4096 x 4096"},
        {"20000 x 20000 from the top", Bitmap(20000, -20000, 16), "20000 x 20000 pixels, more than 4096 x 4096"},
        {"whole rows one pixel past the limit", Bitmap(4097, 1, 4097 * 3), "4097 x 1 pixels, more than 4096 x 4096"},
        {"rows the file cannot hold", Bitmap(2, 2, 13), "2 x 2 pixels whose rows the file (67 bytes) cannot hold"},
        {"header cut short", Bitmap(2, 2, 16).substr(0, 30), "header cut short"},
        {"whole rows but the last one's filler", Bitmap(2, 2, 14), ""},
        {"whole rows from the top", Bitmap(2, -2, 16), ""},
        {"whole rows at the limit", Bitmap(4096, 1, 4096 * 3), ""},
        {"not a BMP: the library says why", std::string(40, 'Z'), ""},
    };
    TestSupport::TempDir data;
    for (const Case& c : cases) {
        data.Write("picture.bmp", c.bytes);
        std::FILE* file = std::fopen(data.File("picture.bmp").c_str(), "rb");
        ASSERT_NE(file, nullptr) << c.what;
        EXPECT_EQ(BmpHeaderFault(file), c.fault) << c.what;
        // The check must put the file position back where it found it.
        EXPECT_EQ(std::ftell(file), 0) << c.what << ": the reader starts where the check began";
        std::fclose(file);
    }
}

TEST_F(WindowLayerTest, AnIconOrCursorLargerThanTheLimitIsRefusedNamingTheFile) {
    Open(WindowStyle::Windowed, 0, 0, 64, 64);
    TestSupport::TempDir data;
    data.Write("data/ui/icon.bmp", Bitmap(16384, 16384, 16));
    // The cursor claims 4 x 4 pixels but has only 4 row bytes, 58 bytes in all.
    data.Write("data/ui/cursors/cursor.bmp", Bitmap(4, 4, 4));
    SetResourceFolder(data.Path());
    std::string iconError, cursorError;
    EXPECT_EQ(LoadIconResource(101, &iconError), NoIcon);
    EXPECT_EQ(LoadCursorResource(1000, &cursorError), ArrowCursor);
    SetResourceFolder("");
    // The error is the quoted path, then "refused:" and the fault that BmpHeaderFault gives.
    EXPECT_EQ(iconError,
              "\"" + data.Path() + "/data/ui/icon.bmp\": refused: 16384 x 16384 pixels, more than 4096 x 4096");
    EXPECT_EQ(cursorError,
              "\"" + data.Path() +
                  "/data/ui/cursors/cursor.bmp\": refused: 4 x 4 pixels whose rows the file (58 bytes) cannot hold");
}

TEST_F(WindowLayerTest, AnUnreadableIconOrCursorImageSaysWhichFileAndWhy) {
    Open(WindowStyle::Windowed, 0, 0, 64, 64);
    TestSupport::TempDir data;
    // A 10-byte icon cuts the header short; the cursor is all 'Z' bytes at the tiny bitmap's size.
    data.Write("data/ui/icon.bmp", TinyBitmap().substr(0, 10));
    data.Write("data/ui/cursors/cursor.bmp", std::string(TinyBitmap().size(), 'Z'));
    SetResourceFolder(data.Path());
    std::string iconError, cursorError;
    EXPECT_EQ(LoadIconResource(101, &iconError), NoIcon);
    EXPECT_EQ(LoadCursorResource(1000, &cursorError), ArrowCursor);
    EXPECT_NE(iconError.find(data.Path() + "/data/ui/icon.bmp\": "), std::string::npos) << iconError;
    // A reason must follow the quoted path and its colon.
    EXPECT_GT(iconError.size(), iconError.find("\": ") + 3) << "the reason follows the file";
    EXPECT_NE(cursorError.find(data.Path() + "/data/ui/cursors/cursor.bmp\": "), std::string::npos) << cursorError;
    std::string none;
    EXPECT_EQ(LoadIconResource(4242, &none), NoIcon);
    EXPECT_EQ(none, "") << "an unknown id has no file to name";
    SetResourceFolder("");
}
