#pragma once

// A main window with its log, file manager and configuration over a fresh
// folder, for the tests of the window and of input. The layer's shared state
// (input devices, held keys, forced focus) is reset around each test.

#include "engine/Config.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/Window.h"
#include "platform/Input.h"
#include "platform/WindowTestHooks.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class WindowFixture : public ::testing::Test {
protected:
    struct Options {
        bool fullscreen = false;
        std::uint32_t width = 320;
        std::uint32_t height = 240;
        Platform::WindowHandle parent = Platform::NoWindow;
        bool minimizeOnFocusLoss = true;
        bool center = true;
        Brassmoth::WindowPosition position{10, 20};
    };

    void SetUp() override {
        Platform::SetWindowsOpenGLCapable(false);  // nothing is drawn here
        Platform::ResetInput();
        Platform::ResetKeyState();
    }
    void TearDown() override {
        window.reset();
        Platform::ReleaseFocus();
        Platform::ResetInput();
        Platform::ResetKeyState();
        Platform::SetWindowsOpenGLCapable(true);
    }

    // Opens the window and gives it the focus (the test display has no
    // window manager, and other tests share it).
    void Open(const Options& options) {
        window = std::make_unique<Brassmoth::Window>(&log, &config, "Test window", options.parent, 0,
                                                     options.minimizeOnFocusLoss, options.width, options.height,
                                                     options.fullscreen, options.center, options.position);
        Platform::ForceFocus(options.parent == Platform::NoWindow ? window->GetHandle() : options.parent);
        Pump();
    }
    void Open() { Open(Options{}); }
    // Open for a SetUp: a refused window fails the test with the reason.
    void OpenOrReport(const Options& options) {
        MakeOrReport(log, [&] { Open(options); });
    }

    // Dispatches every waiting message, as the main loop does.
    static void Pump() {
        Platform::WindowMessage message;
        while (Platform::PeekMessage(message))
            Platform::DispatchMessage(message);
    }

    bool Fired(const std::string& command) const { return config.GetCommandState(command) == 0; }

    // The log's lines so far, each without its trailing line break.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i) {
            std::string text = log.GetMessage(i).text;
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            lines.push_back(text);
        }
        return lines;
    }

    TempDir dir;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, dir.Path(), "data"};
    Brassmoth::Config config{&log, &files, dir.Path(), "test", false, "", false, false};
    std::unique_ptr<Brassmoth::Window> window;
};

}  // namespace TestSupport
