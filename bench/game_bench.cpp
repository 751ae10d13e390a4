// The game's start-up and frame benchmark: the whole program started through
// RunProgram and driven by the scripted runs' per-frame driver (manual clock,
// 1/30 s a frame; wall and CPU times are measured on the real clocks).
//
//   game_bench --prepare <folder>   makes a user folder holding one profile
//                                   (the game run from the welcome screen,
//                                   where a name is typed, through the
//                                   introduction into level 1-1) and copies
//                                   it to <folder>
//   game_bench --user <folder> [--frames N] [--real-clock]
//                                   one measured start from a copy of it:
//                                   the main menu's start and the level
//                                   map's clicked through the window layer;
//                                   with --real-clock the game reads the
//                                   real clock instead of the run's manual
//                                   one, so its timed animations take their
//                                   own length and its frames their real
//                                   time
//
// A measured start prints one line of "name value" pairs:
//   first_present_ms, main_menu_ms, level_ms: from the process's start to the
//     end of the first presented frame, to the frame the main menu is first
//     shown in, and to the first frame of level 1-1 with its HUD;
//   game_load_ms, level_load_ms: each loading screen's start (the first frame
//     it is shown in) to its answer (the first frame it is gone);
//   game_load_frame_ms, level_load_frame_ms, game_load_cpu_ms,
//     level_load_cpu_ms: the work of each loading screen: its longest frame
//     (the load runs in one frame) and the main thread's CPU time over the
//     frames it is shown in;
//   logos_ms, menu_intro_ms: the time before the main menu: the logos' first
//     frame to their first frame gone (a timed animation), and that frame to
//     the main menu's first (the menu background's timed intro, with the
//     game-loading screen's work, game_load_ms, behind it);
//   over N frames of level 1-1 after the camera's intro, the input player
//     moving: frame_ms and frame_p95_ms (wall time between two frames),
//     engine_cpu_ms (the main thread's CPU time in the engine's begin- and
//     end-frame steps), engine_nodraw_cpu_ms (the same without the draw and
//     present steps), game_cpu_ms (the game's own update between them), all
//     medians per frame; rss_kib (resident memory at the end);
//   frame_worst_ms and frames_over_50_ms: the longest measured frame and the
//     frames longer than 50 ms;
//   first_present_cpu_ms: the main thread's CPU time from its start to the
//     end of the first presented frame;
//   compiles, compile_ms: the software renderer's shader compiles over the
//     measured frames (calls into LLVM, and the main thread's CPU time in
//     them, both 0 without bench/game.sh's preloaded counter);
//     long_frames_compiling: the frames over 50 ms that compiled;
//     level_load_compiles: the compiles while the level's
//     loading screen was shown;
//   raster_wait_ms, raster_wait_max_ms: the time the renderer's raster
//     threads waited on the run queue (/proc's schedstat), per frame, the
//     mean over the threads and the most of one thread; raster_threads;
//   raster_cpu_ms: the time the raster threads ran (/proc's schedstat), per
//     frame, summed over the threads: the drawing's work, which a loaded
//     machine stretches less than the frame time;
//   load_start, load_end: the machine's one-minute load at the start and
//     after the measured frames;
//   frames, player_faults: the frames measured and the player's give-ups.
// With MOSSGARDEN_BENCH_MAPS=<file>, the resident-memory step also writes
// the process's mappings (/proc's smaps) and the C library's heap figures
// (malloc_info) to that file.
// Under callgrind (--instr-atstart=no) only the measured frames are
// instrumented, so that the program's own instructions per frame can be
// counted (valgrind's header is used when it is installed).
// Times of a frame's steps are read at the steps' starts, as the engine's
// step observer reports them; the end of the last begin-frame step and of
// the last end-frame step are taken at their own starts (both only clear a
// list). The process's start is read from /proc (10 ms resolution).

#include "bench/ProcessClock.h"
#include "engine/Engine.h"
#include "framework/GameLogicBase.h"
#include "framework/screens/GUIGameLogicWindowBase.h"
#include "framework/screens/GUILoadingWindowBase.h"
#include "game/board/CameraControl.h"
#include "game/board/GameLogic.h"
#include "game/screens/GUILogosWindow.h"
#include "platform/Clock.h"
#include "tools/scriptedplay/GameRun.h"
#include "tools/scriptedplay/InputPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

namespace {

using ScriptedPlay::GameRun;
using ScriptedPlay::InputAction;

using BenchClock::Now;

double Wall() {
    return Now(CLOCK_MONOTONIC);
}
double Cpu() {
    return Now(CLOCK_THREAD_CPUTIME_ID);
}

long ResidentKib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

// With MOSSGARDEN_BENCH_MAPS set, the process's mappings (/proc's smaps) and
// the C library's heap figures (malloc_info) at the resident-memory step go
// to that file, to show where the resident memory lies.
void KeepMemoryMap() {
    const char* path = std::getenv("MOSSGARDEN_BENCH_MAPS");
    if (path == nullptr || *path == '\0')
        return;
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr)
        return;
    {
        std::ifstream smaps("/proc/self/smaps");
        std::string line;
        while (std::getline(smaps, line))
            std::fprintf(out, "%s\n", line.c_str());
    }
    malloc_info(0, out);
    std::fclose(out);
}

double LoadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    double load = 0.0;
    loadavg >> load;
    return load;
}

// The software renderer's shader compiles so far (bench/compile_counter.cpp,
// when preloaded): calls and milliseconds.
struct Compiles {
    std::uint32_t calls = 0;
    double ms = 0.0;
};
Compiles CompilesSoFar() {
    using Stats = void (*)(std::uint32_t*, double*);
    static const auto stats = reinterpret_cast<Stats>(dlsym(RTLD_DEFAULT, "MossgardenCompileStats"));
    Compiles compiles;
    if (stats)
        stats(&compiles.calls, &compiles.ms);
    return compiles;
}

// Milliseconds each raster thread of Mesa's software renderer ("llvmpipe-N")
// has run and waited on a run queue, by thread id.
struct RasterTimes {
    double running = 0.0;
    double waiting = 0.0;
};
std::map<std::string, RasterTimes> RasterThreadTimes() {
    std::map<std::string, RasterTimes> times;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return times;
    while (dirent* task = readdir(tasks)) {
        const std::string id = task->d_name;
        if (id == "." || id == "..")
            continue;
        std::ifstream comm("/proc/self/task/" + id + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe-", 0) != 0)
            continue;
        std::ifstream schedstat("/proc/self/task/" + id + "/schedstat");
        double running = 0.0, waiting = 0.0;
        if (schedstat >> running >> waiting)
            times[id] = {running / 1.0e6, waiting / 1.0e6};
    }
    closedir(tasks);
    return times;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double Percentile95(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(0.95 * static_cast<double>(values.size())))];
}

Quillmoor::GameLogic* Level(GameRun& run) {
    return dynamic_cast<Quillmoor::GameLogic*>(run.GetParts().gameLogic);
}

bool InFirstLevel(GameRun& run) {
    Quillmoor::GameLogic* logic = Level(run);
    return logic != nullptr && logic->GetStage() == 0 && logic->GetLevel() == 0 &&
           run.GetParts().hud->GetGameLogic() == logic;
}

// The CPU times of one frame's engine steps, from the step observer.
struct FrameSteps {
    std::map<std::string, double> at;  // CPU time at the step's start
    std::string last;
    double draw = 0.0, present = 0.0;

    void Step(const std::string& step) {
        const double now = Cpu();
        if (last == "ModelManager::Render")
            draw = now - at[last];
        if (last == "ModelManager::Present")
            present = now - at[last];
        if (step == "Config::Update") {
            at.clear();
            draw = present = 0.0;
        }
        at[step] = now;
        last = step;
    }
    bool Complete() const {
        return at.count("Config::Update") && at.count("MessageManager::ClearMessages") &&
               at.count("RenderSystem::Refresh") && at.count("Config::ClearChangedFlags");
    }
    double Begin() const { return at.at("MessageManager::ClearMessages") - at.at("Config::Update"); }
    double End() const { return at.at("Config::ClearChangedFlags") - at.at("RenderSystem::Refresh"); }
    double Game() const { return at.at("RenderSystem::Refresh") - at.at("MessageManager::ClearMessages"); }
};

void CopyFolder(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(to);
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

int Prepare(const std::string& folder) {
    GameRun run;
    ScriptedPlay::ThroughWelcome(run);
    ScriptedPlay::FromTheMainMenuIntoTheFirstLevel(run);
    run.Wait("level 1-1 in play", 3000, [](GameRun& r) { return InFirstLevel(r); });
    const int code = run.Run();
    if (code != 0 || run.Failed() || !run.GetBoxes().empty()) {
        for (const std::string& failure : run.GetFailures())
            std::fprintf(stderr, "game_bench: %s\n", failure.c_str());
        return 1;
    }
    std::filesystem::remove_all(folder);
    CopyFolder(run.DataHome(), folder + "/data");
    CopyFolder(run.ConfigHome(), folder + "/config");
    return 0;
}

int Measure(const std::string& folder, std::uint32_t frameCount, bool realClock, double processStart) {
    GameRun run;
    if (realClock)
        Platform::SetClock(nullptr);
    CopyFolder(folder + "/data", run.DataHome());
    CopyFolder(folder + "/config", run.ConfigHome());

    double firstPresent = 0.0, firstPresentCpu = 0.0, mainMenu = 0.0, level = 0.0;
    Compiles levelLoadCompilesAtStart, levelLoadCompiles, measuredCompilesAtStart, lastCompiles;
    std::uint32_t longFrames = 0, longFramesCompiling = 0;
    std::map<std::string, RasterTimes> rasterAtStart;
    const double loadStart = LoadAverage();
    double loadEnd = 0.0;
    double gameLoadStart = 0.0, gameLoad = 0.0, levelLoadStart = 0.0, levelLoad = 0.0;
    double logosStart = 0.0, logos = 0.0, logosEnd = 0.0;
    // Each loading screen's longest frame and main-thread CPU time.
    double previousFrame = 0.0, gameLoadFrame = 0.0, levelLoadFrame = 0.0;
    double gameLoadCpuStart = 0.0, gameLoadCpu = 0.0, levelLoadCpuStart = 0.0, levelLoadCpu = 0.0;
    bool presentPending = false, welcomeSeen = false;
    FrameSteps steps;
    std::vector<double> frameMs, engineCpu, engineNoDraw, gameCpu;
    double lastFrame = 0.0;
    bool measuring = false;
    std::uint32_t playerFaults = 0;
    std::unique_ptr<ScriptedPlay::InputPlayer> player;

    run.ListenToSteps([&](const std::string& step) {
        if (presentPending && firstPresent == 0.0) {
            firstPresent = Wall();
            firstPresentCpu = Cpu();
        }
        presentPending = step == "ModelManager::Present";
        if (measuring)
            steps.Step(step);
    });
    run.EveryFrame([&](GameRun& r) {
        const GameFramework::GameBase::View parts = r.GetParts();
        const double now = Wall();
        welcomeSeen = welcomeSeen || GameRun::IsShown(parts.welcome);
        // The logos hold their splash windows from their making to their Hide.
        const auto* logosScreen = dynamic_cast<const Quillmoor::GUILogosWindow*>(parts.logos);
        const bool logosShown = logosScreen != nullptr &&
                                (logosScreen->GetFirstSplash() != nullptr || logosScreen->GetSecondSplash() != nullptr);
        if (logosShown && logosStart == 0.0)
            logosStart = now;
        if (!logosShown && logosStart != 0.0 && logos == 0.0) {
            logos = now - logosStart;
            logosEnd = now;
        }
        if (mainMenu == 0.0 && GameRun::IsShown(parts.mainMenu))
            mainMenu = now;
        const double cpu = Cpu();
        const double frameTime = previousFrame != 0.0 ? now - previousFrame : 0.0;
        previousFrame = now;
        const bool gameLoading = parts.gameLoading && parts.gameLoading->GetKeeper() != nullptr;
        if (gameLoading && gameLoadStart == 0.0) {
            gameLoadStart = now;
            gameLoadCpuStart = cpu;
        } else if (gameLoadStart != 0.0 && gameLoad == 0.0) {
            // The frame that ends here was one of the screen's.
            gameLoadFrame = std::max(gameLoadFrame, frameTime);
        }
        if (!gameLoading && gameLoadStart != 0.0 && gameLoad == 0.0) {
            gameLoad = now - gameLoadStart;
            gameLoadCpu = cpu - gameLoadCpuStart;
        }
        const bool levelLoading = parts.levelLoading && parts.levelLoading->GetKeeper() != nullptr;
        if (levelLoading && levelLoadStart == 0.0) {
            levelLoadStart = now;
            levelLoadCpuStart = cpu;
            levelLoadCompilesAtStart = CompilesSoFar();
        } else if (levelLoadStart != 0.0 && levelLoad == 0.0) {
            levelLoadFrame = std::max(levelLoadFrame, frameTime);
        }
        if (!levelLoading && levelLoadStart != 0.0 && levelLoad == 0.0) {
            levelLoad = now - levelLoadStart;
            levelLoadCpu = cpu - levelLoadCpuStart;
            levelLoadCompiles.calls = CompilesSoFar().calls - levelLoadCompilesAtStart.calls;
        }
        if (level == 0.0 && InFirstLevel(r))
            level = now;
    });
    // On the real clock the logos and the loads last as long as they take,
    // but frames are as short as the machine draws them (a few milliseconds
    // at eight raster threads on a quiet machine): the waits' frame limits
    // grow with it.
    const std::uint32_t budgetScale = realClock ? 20 : 1;
    ScriptedPlay::FromTheMainMenuIntoTheFirstLevel(run, false, 1800 * budgetScale);
    run.Wait("level 1-1 in play", 3000 * budgetScale, [](GameRun& r) { return InFirstLevel(r); });
    run.Wait("the camera's intro over", 600 * budgetScale,
             [](GameRun& r) { return !Level(r)->GetCameraControl()->IsIntroActive(); });
    run.Then("frames of level 1-1", 0, [&](GameRun& r) {
        const double now = Wall();
        const Compiles compiles = CompilesSoFar();
        if (!measuring) {
            measuredCompilesAtStart = compiles;
            rasterAtStart = RasterThreadTimes();
            CALLGRIND_START_INSTRUMENTATION;
        }
        if (measuring) {
            frameMs.push_back(now - lastFrame);
            if (frameMs.back() > 50.0) {
                ++longFrames;
                if (compiles.calls != lastCompiles.calls)
                    ++longFramesCompiling;
            }
            if (steps.Complete()) {
                engineCpu.push_back(steps.Begin() + steps.End());
                engineNoDraw.push_back(steps.Begin() + steps.End() - steps.draw - steps.present);
                gameCpu.push_back(steps.Game());
            }
        }
        lastFrame = now;
        lastCompiles = compiles;
        measuring = true;
        Quillmoor::GameLogic* logic = Level(r);
        if (logic == nullptr || frameMs.size() >= frameCount)
            return true;
        if (!player)
            player = std::make_unique<ScriptedPlay::InputPlayer>(r.GetBase().GetEngine());
        const InputAction action = player->Step(*logic);
        if (action == InputAction::Failed) {
            ++playerFaults;
            player.reset();
        }
        return action == InputAction::LevelOver;
    });
    long residentKib = 0;
    Compiles measuredCompiles;
    double rasterWait = 0.0, rasterWaitMax = 0.0, rasterCpu = 0.0;
    std::size_t rasterThreads = 0;
    run.Do("the resident memory", [&](GameRun&) {
        CALLGRIND_STOP_INSTRUMENTATION;
        residentKib = ResidentKib();
        KeepMemoryMap();
        loadEnd = LoadAverage();
        const Compiles compiles = CompilesSoFar();
        measuredCompiles.calls = compiles.calls - measuredCompilesAtStart.calls;
        measuredCompiles.ms = compiles.ms - measuredCompilesAtStart.ms;
        const double frames = static_cast<double>(std::max<std::size_t>(frameMs.size(), 1));
        for (const auto& [id, times] : RasterThreadTimes()) {
            const auto before = rasterAtStart.find(id);
            const RasterTimes start = before != rasterAtStart.end() ? before->second : RasterTimes{};
            const double perFrame = (times.waiting - start.waiting) / frames;
            rasterCpu += (times.running - start.running) / frames;
            rasterWait += perFrame;
            rasterWaitMax = std::max(rasterWaitMax, perFrame);
            ++rasterThreads;
        }
        if (rasterThreads > 0)
            rasterWait /= static_cast<double>(rasterThreads);
    });
    const int code = run.Run();
    for (const std::string& failure : run.GetFailures())
        std::fprintf(stderr, "game_bench: %s\n", failure.c_str());
    for (const std::string& box : run.GetBoxes())
        std::fprintf(stderr, "game_bench: error box: %s\n", box.c_str());
    if (code != 0 || run.Failed() || !run.Finished())
        return 1;
    if (welcomeSeen)
        std::fprintf(stderr, "game_bench: the welcome screen was shown although the user folder has a profile\n");
    std::printf(
        "first_present_ms %.1f main_menu_ms %.1f level_ms %.1f game_load_ms %.1f level_load_ms %.1f "
        "frame_ms %.2f frame_p95_ms %.2f engine_cpu_ms %.2f engine_nodraw_cpu_ms %.2f game_cpu_ms %.2f "
        "rss_kib %ld frames %zu player_faults %u frame_worst_ms %.2f frames_over_50_ms %u first_present_cpu_ms %.1f "
        "compiles %u compile_ms %.1f long_frames_compiling %u level_load_compiles %u "
        "raster_wait_ms %.3f raster_wait_max_ms %.3f raster_threads %zu load_start %.2f load_end %.2f "
        "logos_ms %.1f menu_intro_ms %.1f game_load_frame_ms %.1f level_load_frame_ms %.1f game_load_cpu_ms %.1f "
        "level_load_cpu_ms %.1f raster_cpu_ms %.3f\n",
        firstPresent - processStart, mainMenu - processStart, level - processStart, gameLoad, levelLoad,
        Median(frameMs), Percentile95(frameMs), Median(engineCpu), Median(engineNoDraw), Median(gameCpu), residentKib,
        frameMs.size(), playerFaults, frameMs.empty() ? 0.0 : *std::max_element(frameMs.begin(), frameMs.end()),
        longFrames, firstPresentCpu, measuredCompiles.calls, measuredCompiles.ms, longFramesCompiling,
        levelLoadCompiles.calls, rasterWait, rasterWaitMax, rasterThreads, loadStart, loadEnd, logos,
        mainMenu != 0.0 && logosEnd != 0.0 ? mainMenu - logosEnd : 0.0, gameLoadFrame, levelLoadFrame, gameLoadCpu,
        levelLoadCpu, rasterCpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const double processStart = BenchClock::ProcessStart();
    std::string prepare, user;
    std::uint32_t frames = 600;
    bool realClock = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--real-clock") == 0) {
            realClock = true;
            continue;
        }
        if (i + 1 >= argc)
            break;
        if (std::strcmp(argv[i], "--prepare") == 0)
            prepare = argv[i + 1];
        else if (std::strcmp(argv[i], "--user") == 0)
            user = argv[i + 1];
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        ++i;
    }
    if (prepare.empty() == user.empty()) {
        std::fprintf(stderr, "usage: game_bench --prepare <folder> | --user <folder> [--frames N] [--real-clock]\n");
        return 2;
    }
    try {
        return prepare.empty() ? Measure(user, frames, realClock, processStart) : Prepare(prepare);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "game_bench: %s\n", error.what());
        return 1;
    }
}
