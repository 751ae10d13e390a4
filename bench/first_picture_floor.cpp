// The floor under the game's first picture: the engine made as the game
// makes it (its 1024x768 mode in desktop fullscreen, the same window and GL
// context through the same render system), one frame that draws nothing but
// the clear, presented. Prints "floor_cpu_ms <ms> floor_wall_ms <ms>": the
// main thread's CPU time from the process's start to the end of that
// present, and the wall time over the same span. bench/game.sh runs it in
// turns with the game's starts; the game's main-thread CPU to its first
// picture less this floor is what the game itself adds.

#include "bench/ProcessClock.h"
#include "engine/Engine.h"
#include "engine/EngineSettings.h"
#include "engine/Error.h"
#include "platform/D3D7_GL.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <time.h>
#include <unistd.h>

namespace {

using BenchClock::Now;

class TemporaryRoot {
public:
    TemporaryRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "first_picture_floor.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~TemporaryRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TemporaryRoot(const TemporaryRoot&) = delete;
    TemporaryRoot& operator=(const TemporaryRoot&) = delete;
    std::filesystem::path path;
};

int Run(double processStart) {
    TemporaryRoot root;
    Brassmoth::EngineSettings settings;
    settings.title = "first_picture_floor";
    settings.version = 100;
    settings.rootDirectory = root.path.string();
    settings.configName = "floor";
    settings.configDirectory = root.path.string();
    settings.packDirectory = "Data";
    settings.videoModeOverridesConfig = true;
    settings.videoMode = "1024x768x32";
    settings.fullscreenOverridesConfig = true;
    settings.fullscreen = true;
    settings.centerWindow = true;
    auto engine = std::make_unique<Brassmoth::Engine>(settings);
    Platform::WindowMessage message;
    while (Platform::PeekMessage(message))
        Platform::DispatchMessage(message);
    engine->BeginFrame();
    engine->EndFrame(0);
    const double cpu = Now(CLOCK_THREAD_CPUTIME_ID);
    const double wall = Now(CLOCK_MONOTONIC) - processStart;
    std::printf("floor_cpu_ms %.1f floor_wall_ms %.1f\n", cpu, wall);
    std::fflush(stdout);
    Platform::D3D7::FinishDrawing();
    engine.reset();
    return 0;
}

}  // namespace

int main() {
    const double processStart = BenchClock::ProcessStart();
    try {
        return Run(processStart);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "first_picture_floor: %s\n", e.what());
        return 1;
    } catch (const Brassmoth::Error& e) {
        std::fprintf(stderr, "first_picture_floor: %s\n", e.GetMessage().c_str());
        return 1;
    }
}
