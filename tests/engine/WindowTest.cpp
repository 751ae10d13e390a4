/*
 * Drives the engine Window through TestSupport::WindowFixture. The fixture supplies Open to create
 * the window, Pump to deliver queued platform messages, the config holding console values, Fired
 * to see which commands ran, and LogLines and dir to read the log and saved files. Input is faked
 * by pushing platform events or posting messages to the window's handle and then pumping. Update
 * runs the per-frame checks for focus and for the Alt+Enter toggle. The tests cover creation and
 * teardown, close requests, pending-key capture, code page translation, fullscreen and minimise
 * behaviour, gamma clamping, placement, child windows and a failed class registration.
 */
#include "engine/Window.h"

#include "engine/Error.h"

#include "platform/CodePage.h"
#include "platform/Display.h"
#include "tests/support/WindowFixture.h"

#include <algorithm>
#include <functional>

using namespace Brassmoth;
using Platform::Message;
using Platform::WindowEventKind;

namespace {

class WindowTest : public TestSupport::WindowFixture {};

// Whether lines holds expected as a subsequence.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    auto at = lines.begin();
    for (const std::string& line : expected) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end())
            return false;
        ++at;
    }
    return true;
}

}  // namespace

TEST_F(WindowTest, CreationAndDestructionWriteTheirLogLinesInOrder) {
    Open();
    Platform::WindowHandle handle = window->GetHandle();
    EXPECT_TRUE(Platform::IsWindow(handle));
    EXPECT_EQ(window->GetWidth(), 320u);
    EXPECT_EQ(window->GetHeight(), 240u);
    // Destroying the Window must also destroy its platform handle.
    window.reset();
    EXPECT_FALSE(Platform::IsWindow(handle));
    EXPECT_TRUE(InOrder(LogLines(), {" ", "Window creation:", "...Registering the window class...",
                                     "...Creating a device context...", "\nWindow destroying:",
                                     "...Releasing device context...", "...Releasing window...",
                                     "...Unregistering class..."}));
    // The class went with the window: a second window can be made.
    Open();
    EXPECT_TRUE(Platform::IsWindow(window->GetHandle()));
}

TEST_F(WindowTest, EveryCloseRequestFiresExitAndKeepsTheWindow) {
    Open();
    struct Case {
        const char* what;
        std::function<void(Platform::WindowHandle)> request;
    };
    const Case cases[] = {
        {"close button", [](Platform::WindowHandle w) { Platform::PushWindowEvent(w, WindowEventKind::Close); }},
        {"quit", [](Platform::WindowHandle) { Platform::PushQuitEvent(); }},
        {"Alt+F4", [](Platform::WindowHandle w) { Platform::PushKeyEvent(w, "F4", true, true); }},
        {"close command",
         [](Platform::WindowHandle w) { Platform::PostMessage(w, Message::SysCommand, Platform::CommandClose, 0); }},
    };
    for (const Case& c : cases) {
        // The exit state is set again before each request, so each case is judged on its own.
        config.SetCommandState("exit", 1);
        c.request(window->GetHandle());
        Pump();
        EXPECT_TRUE(Fired("exit")) << c.what;
        // Every close path only fires exit; none of them destroys the window.
        EXPECT_TRUE(Platform::IsWindow(window->GetHandle())) << c.what;
    }
}

TEST_F(WindowTest, PendingKeyHoldsTheLastKeyOrCharacterOfTheFrame) {
    // The character cases depend on a fixed code page, so it is set first.
    ASSERT_TRUE(Platform::SetCodePage(1252));
    Open();
    Platform::WindowHandle handle = window->GetHandle();
    struct Case {
        const char* what;
        std::function<void()> input;
        bool pending;
        bool character;
        std::uint16_t code;
    };
    // Each case sends one frame of input. When a key and a character both arrive, the later one is
    // pending. Enter's control character arriving after its key leaves the key pending, not a
    // character.
    const Case cases[] = {
        {"key then its character",
         [&] {
             Platform::PushKeyEvent(handle, "A", true);
             Platform::PushTextEvent(handle, "a");
         },
         true, true, u'a'},
        {"character then Enter",
         [&] {
             Platform::PushTextEvent(handle, "x");
             Platform::PushKeyEvent(handle, "Return", true);
         },
         true, false, 0x0D},
        {"Enter and its control character",
         [&] {
             Platform::PushKeyEvent(handle, "Return", true);
             Platform::PostMessage(handle, Message::Char, 13, 0);
         },
         true, false, 0x0D},
        {"Alt key", [&] { Platform::PushKeyEvent(handle, "Left Alt", true, true); }, true, false, 0x12},
        {"code page character", [&] { Platform::PushTextEvent(handle, "\xE2\x82\xAC"); }, true, true, 0x20AC},
        {"key up only", [&] { Platform::PushKeyEvent(handle, "B", false); }, false, false, 0},
    };
    for (const Case& c : cases) {
        // Clearing first keeps one case's pending key from leaking into the next.
        window->ClearPendingKey();
        c.input();
        Pump();
        ASSERT_EQ(window->HasPendingKey(), c.pending) << c.what;
        // With nothing pending, the kind and code are not checked.
        if (!c.pending)
            continue;
        EXPECT_EQ(window->IsPendingCharacter(), c.character) << c.what;
        EXPECT_EQ(window->GetPendingKey(), c.code) << c.what;
    }
}

// The frame's keys are kept once: the pending key is the list's last, also
// when more keys came than the list holds.
TEST_F(WindowTest, PendingKeyIsTheListsLastAlsoPastTheListsSize) {
    ASSERT_TRUE(Platform::SetCodePage(1252));
    Open();
    // This sends six more characters than the list holds, with codes from 40 upwards.
    const std::size_t count = Brassmoth::Window::MaxPendingKeys + 6;
    for (std::size_t i = 0; i < count; ++i)
        Platform::PostMessage(window->GetHandle(), Message::Char, 40 + i, 0);
    Pump();
    const std::vector<Brassmoth::PendingKey>& keys = window->GetPendingKeys();
    ASSERT_EQ(keys.size(), Brassmoth::Window::MaxPendingKeys);
    EXPECT_EQ(keys.front().code, 40u) << "the first key kept";
    // The list keeps the first keys of the frame but puts the frame's last key in its final entry,
    // so the front is 40 while the back is 40 + count − 1.
    EXPECT_EQ(keys.back().code, 40u + count - 1) << "the frame's last key last";
    EXPECT_TRUE(keys.back().isCharacter);
    // GetPendingKey agrees with the last entry of the list.
    EXPECT_EQ(window->GetPendingKey(), keys.back().code);
    EXPECT_TRUE(window->IsPendingCharacter());
    window->ClearPendingKey();
    EXPECT_FALSE(window->HasPendingKey());
}

TEST_F(WindowTest, TranslateCharReadsTheByteInTheCurrentCodePage) {
    struct Case {
        unsigned int codePage;
        unsigned char byte;
        char16_t unit;
    };
    const Case cases[] = {{1252, 'a', u'a'}, {1252, 0x80, 0x20AC}, {1252, 0xE9, 0x00E9},
                          {1252, 0x81, u'A'}, {1251, 0xE6, 0x0436}, {1250, 0x8A, 0x0160}};
    for (const Case& c : cases) {
        // The byte is read in whatever code page is current, so each case sets its own.
        ASSERT_TRUE(Platform::SetCodePage(c.codePage));
        EXPECT_EQ(Window::TranslateChar(c.byte), c.unit) << c.codePage << " " << int(c.byte);
    }
    // Restores 1252 so later tests start from the same code page.
    Platform::SetCodePage(1252);
}

TEST_F(WindowTest, MaximiseSwitchesToFullscreenSavesAndAsksForTheModeOnce) {
    Open();
    Platform::PushWindowEvent(window->GetHandle(), WindowEventKind::Maximized);
    Pump();
    // Maximising turns fullscreen on, runs the mode change and saves the setting to test.ini.
    EXPECT_EQ(config.fullscreen, 1);
    EXPECT_TRUE(Fired("v_window_change_mode"));
    EXPECT_NE(dir.Read("test.ini").find("v_fullscreen 1"), std::string::npos);
    // Already fullscreen: the command does nothing.
    config.SetCommandState("v_window_change_mode", 1);
    // A maximise command while already fullscreen leaves the mode alone, so the mode change does
    // not fire again.
    Platform::PostMessage(window->GetHandle(), Message::SysCommand, Platform::CommandMaximize, 0);
    Pump();
    EXPECT_FALSE(Fired("v_window_change_mode"));
}

TEST_F(WindowTest, LosingFocusMinimisesAndFocusComingBackRestores) {
    Open();
    // Update checks focus; while the window has focus it stays as it is.
    window->Update();
    Pump();
    EXPECT_FALSE(window->IsMinimized());
    Platform::ForceFocus(Platform::NoWindow);
    window->Update();
    Pump();
    EXPECT_TRUE(window->IsMinimized());
    Platform::ForceFocus(window->GetHandle());
    // Regaining focus restores the window through the event alone, without an Update.
    Platform::PushWindowEvent(window->GetHandle(), WindowEventKind::FocusGained);
    Pump();
    EXPECT_FALSE(window->IsMinimized());
}

TEST_F(WindowTest, WithoutMinimiseOnFocusLossTheWindowStays) {
    Options options;
    // With minimizeOnFocusLoss off, the same focus loss as in the previous test leaves the window
    // shown.
    options.minimizeOnFocusLoss = false;
    Open(options);
    Platform::ForceFocus(Platform::NoWindow);
    window->Update();
    Pump();
    EXPECT_FALSE(window->IsMinimized());
}

TEST_F(WindowTest, AltEnterTogglesFullscreenOncePerPress) {
    Open();
    Platform::WindowHandle handle = window->GetHandle();
    Platform::PushKeyEvent(handle, "Left Alt", true, true);
    Platform::PushKeyEvent(handle, "Return", true, true);
    Pump();
    // The toggle happens in Update, which sees Alt and Return both down after the pump.
    window->Update();
    EXPECT_EQ(config.fullscreen, 1);
    EXPECT_TRUE(Fired("v_window_change_mode"));
    EXPECT_NE(dir.Read("test.ini").find("v_fullscreen 1"), std::string::npos);
    config.SetCommandState("v_window_change_mode", 1);
    // While the keys are held for three more frames, the toggle does not repeat and the command
    // does not fire.
    for (int frame = 0; frame < 3; ++frame)
        window->Update();  // still held
    EXPECT_EQ(config.fullscreen, 1);
    EXPECT_FALSE(Fired("v_window_change_mode"));
    Platform::PushKeyEvent(handle, "Return", false, true);
    Pump();
    // Releasing Return rearms the toggle, so the next press switches back to windowed.
    window->Update();
    Platform::PushKeyEvent(handle, "Return", true, true);
    Pump();
    window->Update();
    EXPECT_EQ(config.fullscreen, 0);
    EXPECT_TRUE(Fired("v_window_change_mode"));
}

TEST_F(WindowTest, ApplyGammaClampsTheVariablesIntoRange) {
    Open();
    struct Case {
        float brightness, contrast, gamma;
        float clampedBrightness, clampedContrast, clampedGamma;
    };
    // Gamma above 2 is cut to 2 and brightness below 0 is raised to 0; contrast 1.5 and gamma 0
    // are within range and are kept.
    const Case cases[] = {{1.0f, 1.0f, 5.0f, 1.0f, 1.0f, 2.0f}, {-1.0f, 1.5f, 0.0f, 0.0f, 1.5f, 0.0f}};
    for (const Case& c : cases) {
        config.brightness = c.brightness;
        config.contrast = c.contrast;
        config.gamma = c.gamma;
        window->ApplyGamma();
        EXPECT_FLOAT_EQ(config.brightness, c.clampedBrightness);
        EXPECT_FLOAT_EQ(config.contrast, c.clampedContrast);
        EXPECT_FLOAT_EQ(config.gamma, c.clampedGamma);
    }
    // The console value is the clamped float written with six decimals.
    EXPECT_EQ(config.GetValue("v_gamma"), "0.000000");
}

TEST_F(WindowTest, FullscreenCoversTheDesktopWithTheModeSizedClient) {
    std::uint32_t desktopWidth = 0, desktopHeight = 0;
    ASSERT_TRUE(Platform::GetDesktopSize(desktopWidth, desktopHeight));
    Options options;
    options.fullscreen = true;
    options.width = 640;
    options.height = 480;
    Open(options);
    EXPECT_TRUE(window->IsFullscreen());
    Platform::Rect rect{};
    ASSERT_TRUE(Platform::GetWindowRect(window->GetHandle(), rect));
    // In fullscreen the outer window spans the whole desktop, while the reported client width
    // stays at the mode's 640.
    EXPECT_EQ(rect.right - rect.left, static_cast<int>(desktopWidth));
    EXPECT_EQ(rect.bottom - rect.top, static_cast<int>(desktopHeight));
    EXPECT_EQ(window->GetWidth(), 640u);

    // Back to a window larger than the desktop: centred, negative coordinates.
    window->SetMode(desktopWidth + 200, desktopHeight + 100, false, desktopWidth, desktopHeight);
    Pump();
    EXPECT_FALSE(window->IsFullscreen());
    ASSERT_TRUE(Platform::GetWindowRect(window->GetHandle(), rect));
    // Centring places the window at (desktop − window) / 2: −200 / 2 = −100 across and −100 / 2 =
    // −50 down.
    EXPECT_EQ(rect.left, -100);
    EXPECT_EQ(rect.top, -50);
    EXPECT_EQ(window->GetWidth(), desktopWidth + 200);
}

TEST_F(WindowTest, AWindowThatIsNotCentredGoesToItsPosition) {
    Options options;
    options.center = false;
    options.position = {40, 30};
    Open(options);
    Platform::Rect rect{};
    ASSERT_TRUE(Platform::GetWindowRect(window->GetHandle(), rect));
    // With centring off, the outer rect of the window starts at the given position.
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
}

namespace {

std::intptr_t HostProcedure(Platform::WindowHandle window, Platform::Message message, std::uintptr_t wParam,
                            std::intptr_t lParam) {
    // Gives the host window plain default handling for every message.
    return Platform::DefaultWindowProcedure(window, message, wParam, lParam);
}

}  // namespace

TEST_F(WindowTest, ChildWindowCoversItsParentFollowsItsFocusAndExitsWithIt) {
    // Registers a plain top-level window class to act as the parent.
    ASSERT_TRUE(Platform::RegisterWindowClass({"host", &HostProcedure, Platform::NoIcon, Platform::ArrowCursor}));
    Platform::WindowPlacement placement;
    placement.x = 50;
    placement.y = 60;
    placement.width = 300;
    placement.height = 200;
    Platform::WindowHandle host = Platform::CreateWindow("host", "Host", placement, Platform::NoWindow);
    ASSERT_NE(host, Platform::NoWindow);
    Platform::ShowWindow(host);

    Options options;
    options.parent = host;
    options.fullscreen = true;  // a child is never fullscreen
    Open(options);
    EXPECT_TRUE(window->IsChild());
    EXPECT_FALSE(window->IsFullscreen());
    // The child takes the parent's 300 by 200 client size rather than a mode size.
    EXPECT_EQ(window->GetWidth(), 300u);
    EXPECT_EQ(window->GetHeight(), 200u);
    EXPECT_EQ(window->GetAncestors(), std::vector<Platform::WindowHandle>{host});
    // HasFocus follows the parent: it is true while the host has focus and false once focus moves
    // to the child itself.
    EXPECT_TRUE(window->HasFocus());
    Platform::ForceFocus(window->GetHandle());
    EXPECT_FALSE(window->HasFocus());

    // No minimising and no mode changes for a child.
    window->Update();
    Platform::PostMessage(window->GetHandle(), Message::SysCommand, Platform::CommandMinimize, 0);
    Pump();
    // The minimise command is ignored for a child.
    EXPECT_FALSE(window->IsMinimized());
    window->SetMode(800, 600, true, 1280, 1024);
    // SetMode is ignored for a child, so the size stays the parent's.
    EXPECT_EQ(window->GetWidth(), 300u);
    EXPECT_FALSE(Fired("exit"));

    // The host goes (and the child window with it): the game exits.
    Platform::DestroyWindow(host);
    // Update notices that the host is gone and fires exit.
    window->Update();
    EXPECT_TRUE(Fired("exit"));
    window.reset();
    // Unregistering here lets later tests register the host class again.
    EXPECT_TRUE(Platform::UnregisterWindowClass("host"));
}

TEST_F(WindowTest, AClassThatCannotBeRegisteredIsFatal) {
    ASSERT_TRUE(Platform::RegisterWindowClass(
        {Window::ClassName, &HostProcedure, Platform::NoIcon, Platform::ArrowCursor}));
    try {
        Open();
        FAIL() << "no fatal error";
    } catch (const FatalError& error) {
        // Open throws FatalError carrying this message.
        EXPECT_EQ(error.GetMessage(), "Failed to register the window class");
    }
    std::vector<std::string> lines = LogLines();
    // The failure is also written to the log as an abort line.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               return line.find("PROGRAM ABORTING: Failed to register the window class") !=
                                      std::string::npos;
                           }),
              lines.end());
    // Frees the class name so later tests can open windows.
    EXPECT_TRUE(Platform::UnregisterWindowClass(Window::ClassName));
}
