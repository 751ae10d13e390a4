// The loading benchmark: how long the game's resource sets take to load from
// the data builder's output, and how much memory the process needs for it.
//
//   load_data --root <game folder> --case gamedata|level [--runs N]
//
// gamedata loads the game's shared set (GameData) from the folder, loose or
// packed (whatever the folder holds; a pack0.pak under data\ is read as the
// game reads it); level loads the level data (GameLogicData) of the level
// whose board has the most cells. Each load runs as the game runs it: the
// set's own worker started by Load, waited for by WaitLoaded, on an engine
// with its window open.
//
// Cold is the first load of the process after the folder's files were
// dropped from the page cache (posix_fadvise; the line says when the kernel
// kept them); warm is the median of the next runs, the files cached and the
// engine's allocations made once. Peak RSS is the process's high-water mark
// (VmHWM), before the first load (the engine alone) and at the end.
// One line on standard output:
//   <case> cells <n> cold_ms <t> warm_ms <t> engine_peak_kib <k> peak_kib <k> [cache kept <n> files]

#include "engine/Engine.h"
#include "engine/EngineSettings.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/board/GameLogicData.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Brassmoth;

namespace {

struct Options {
    std::string root;
    std::string which;
    int runs = 5;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--root" && i + 1 < argc)
            options.root = argv[++i];
        else if (arg == "--case" && i + 1 < argc)
            options.which = argv[++i];
        else if (arg == "--runs" && i + 1 < argc)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else
            throw std::invalid_argument("unknown argument " + arg);
    }
    if (options.root.empty() || (options.which != "gamedata" && options.which != "level"))
        throw std::invalid_argument("usage: load_data --root <game folder> --case gamedata|level [--runs N]");
    return options;
}

// The process's resident high-water mark in KiB.
long PeakKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Asks the kernel to drop every file under root from the page cache; the
// number of files it kept some pages of.
int DropFromPageCache(const std::filesystem::path& root) {
    int kept = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        // Pages still dirty from the data builder's run stay cached.
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        // Whether any page stayed: mincore over a map of the file.
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_size > 0) {
            void* map = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) {
                const long page = ::sysconf(_SC_PAGESIZE);
                std::vector<unsigned char> resident((info.st_size + page - 1) / page);
                if (::mincore(map, static_cast<std::size_t>(info.st_size), resident.data()) == 0 &&
                    std::any_of(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }))
                    ++kept;
                ::munmap(map, static_cast<std::size_t>(info.st_size));
            }
        }
        ::close(fd);
    }
    return kept;
}

double Milliseconds(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Run(const Options& options) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("load_data_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);

    EngineSettings settings;
    settings.title = "load_data";
    settings.version = 100;
    settings.rootDirectory = options.root;
    settings.configName = "bench";
    settings.configDirectory = scratch.string();
    settings.logDirectory = scratch.string();
    settings.logEnabled = false;
    settings.packDirectory = "data";
    settings.videoModeOverridesConfig = true;
    settings.videoMode = "800x600x32";
    settings.fullscreenOverridesConfig = true;
    settings.fullscreen = false;
    auto engine = std::make_unique<Engine>(settings);

    // The level case: the level whose board has the most cells.
    Quillmoor::StageEntry stage;
    Quillmoor::LevelEntry level;
    std::size_t cells = 0;
    if (options.which == "level") {
        Quillmoor::LevelManager levels(engine.get());
        for (std::uint32_t s = 0; s < levels.GetStageCount(); ++s)
            for (std::uint32_t l = 0; l < levels.GetLevelCount(s); ++l) {
                const Quillmoor::LevelEntry* entry = levels.GetGameLevel(s, l);
                const Quillmoor::BoardFile board = Quillmoor::GameLogicData::ReadBoardFile(
                    *engine->GetFileManager(), Quillmoor::GameLogicData::GetBoardFileName(entry->boardName));
                if (board.cells.size() > cells) {
                    cells = board.cells.size();
                    level = *entry;
                }
            }
    }

    auto load = [&] {
        if (options.which == "gamedata") {
            Quillmoor::GameData data(engine.get(), "en");
            data.Load();
            data.WaitLoaded();
            cells = data.GetModels().size();
        } else {
            Quillmoor::GameLogicData data(engine.get(), "en", &stage, &level);
            data.Load();
            data.WaitLoaded();
        }
    };

    const long enginePeak = PeakKib();
    const int kept = DropFromPageCache(options.root);
    const double cold = Milliseconds(load);
    std::vector<double> warm;
    for (int i = 0; i < options.runs; ++i)
        warm.push_back(Milliseconds(load));
    const long peak = PeakKib();

    std::printf("%s %s %zu cold_ms %.1f warm_ms %.1f engine_peak_kib %ld peak_kib %ld", options.which.c_str(),
                options.which == "gamedata" ? "models" : "cells", cells, cold, Median(warm), enginePeak, peak);
    if (kept)
        std::printf(" [cache kept %d files]", kept);
    std::printf("\n");
    std::fflush(stdout);
    engine.reset();
    std::filesystem::remove_all(scratch);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(ParseOptions(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "load_data: %s\n", e.what());
        return 1;
    } catch (const Error& e) {
        std::fprintf(stderr, "load_data: %s\n", e.GetMessage().c_str());
        return 1;
    }
}
