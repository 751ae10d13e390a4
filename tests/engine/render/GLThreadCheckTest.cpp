// GL belongs to the thread that made its context: a GL call on any other
// thread is a fault the layer reports by the context's name before it
// aborts the process. (A loading thread's textures, models and particle
// systems, which must not call GL, are drawn in SceneGLTest.)

#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

using namespace Brassmoth;

namespace {

// Everything the death test's process runs: a window and a render system on
// this thread, with the log written to a file, then one GL call (a clear)
// from another thread.
void ClearFromAnotherThread(const std::string& logFolder) {
    MessageManager log("Thread check", true, true, logFolder, "gl");
    FileManager files(&log, logFolder, "");
    Config config(&log, &files, logFolder, "test", false, "", false, false);
    config.videoMode = "320x240x32";
    config.fullscreen = 0;
    config.vsync = 0;
    Platform::D3D7::InstallDriver(nullptr);
    std::unique_ptr<Window> window;
    // A loaded virtual display now and then refuses a window: try again.
    for (int attempt = 0; window == nullptr; ++attempt) {
        try {
            window = std::make_unique<Window>(&log, &config, "Thread check", Platform::NoWindow, 0, false, 320, 240,
                                              false, true, WindowPosition{});
        } catch (const FatalError&) {
            if (attempt == 4) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    RenderSystem_D3D7 renderSystem(&log, &config, window.get(), false, false);
    Platform::D3D7::Device* device = renderSystem.GetDevice();
    std::thread([device] { device->Clear(Platform::D3D7::ClearTarget, 0xFF000000u, 1.0f, 0); }).join();
}

// The death test's child is the program started again, which runs this test
// from its start up to the statement: it finds the folder its parent made in
// the environment, and the parent reads the log after the child's end.
TEST(GLThreadCheckDeathTest, AGLCallOnAnotherThreadNamesTheContextInTheLogAndAborts) {
    if (!Platform::D3D7::IsThreadCheckBuiltIn())
        GTEST_SKIP() << "this build leaves the GL thread check out";
    const char* const variable = "MOSSGARDEN_THREAD_CHECK_FOLDER";
    std::optional<TestSupport::TempDir> folder;
    std::string path;
    if (const char* parentsFolder = std::getenv(variable)) {
        path = parentsFolder;
    } else {
        folder.emplace();
        path = folder->Path();
        setenv(variable, path.c_str(), 1);
    }
    const std::string line = "GL context \"Thread check\" called on a thread that did not make it";
    EXPECT_DEATH(ClearFromAnotherThread(path), line);
    unsetenv(variable);
    EXPECT_NE(folder->Read("gl.html").find("PROGRAM ABORTING: " + line), std::string::npos) << folder->Read("gl.html");
}

}  // namespace
