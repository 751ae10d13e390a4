// The cut cascade's dissolve benchmark: how long one Board::DissolveMatches
// call takes over the dissolve's tables of boards (DissolveBoards: the
// planted tables of both draws, and the comb from 4 to 24 teeth with three
// kinds and with 92 teeth and four kinds), on boards built from the data
// builder's designs over the game's data, the items dealt as the tests deal
// them (older items locked where the deal locks them).
//
//   dissolve_bench --root <game folder> [--runs N]
//
// Each board's call runs N times (5), the board dealt again before each, and
// its time is the median of them; a table's line gives its boards, the calls
// that searched (an area stood), the bound reached, the fallbacks, the ways
// not found, the most nodes of one call, and the worst and the 99th
// percentile of a call's time in milliseconds.

#include "engine/Engine.h"
#include "engine/EngineSettings.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ScoreKeeper.h"
#include "game/GUIGameLogicTextManager.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/board/Board.h"
#include "game/board/Bonus.h"
#include "game/board/Cell.h"
#include "game/board/Character.h"
#include "game/board/GameLogicData.h"
#include "game/board/Item.h"
#include "game/board/ItemManager.h"
#include "platform/Clock.h"
#include "tools/databuild/Levels.h"
#include "tools/dissolveboards/DissolveBoards.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string root;
    int runs = 5;
};

// One table's figures.
struct Figures {
    std::uint32_t boards = 0, searched = 0, bounds = 0, fallbacks = 0, notFound = 0, mostNodes = 0;
    std::vector<double> milliseconds;
};

// A level over the game's data, its board file written into a scratch root
// that links every other entry of the game's folder.
class BenchLevel {
public:
    BenchLevel(const fs::path& game, const fs::path& scratch) : scratch(scratch) {
        for (const fs::directory_entry& entry : fs::directory_iterator(game))
            if (entry.path().filename() != "data")
                fs::create_directory_symlink(entry.path(), scratch / entry.path().filename());
        fs::create_directories(scratch / "data" / "boards");
        for (const fs::directory_entry& entry : fs::directory_iterator(game / "data"))
            if (entry.path().filename() != "boards")
                fs::create_symlink(entry.path(), scratch / "data" / entry.path().filename());
        Brassmoth::EngineSettings settings;
        settings.title = "dissolve_bench";
        settings.version = 100;
        settings.rootDirectory = scratch.string();
        settings.configName = "bench";
        settings.configDirectory = scratch.string();
        settings.logDirectory = scratch.string();
        settings.logEnabled = false;
        settings.packDirectory = "data";
        settings.videoModeOverridesConfig = true;
        settings.videoMode = "640x480x32";
        settings.fullscreenOverridesConfig = true;
        settings.fullscreen = false;
        engine = std::make_unique<Brassmoth::Engine>(settings);
        gameData = std::make_unique<Quillmoor::GameData>(engine.get(), "en");
        gameData->Load();
        gameData->WaitLoaded();
        soundPlayer = std::make_unique<GameFramework::GameSoundPlayer>(engine.get(), 1.0f, 1.0f);
        level.boardName = "dissolve";
        level.environmentName = "fernhollow";
    }
    ~BenchLevel() {
        board.reset();
        itemManager.reset();
        bonusManager.reset();
        textManager.reset();
        character.reset();
        data.reset();
        soundPlayer.reset();
        gameData.reset();
        engine.reset();
    }

    void MakeBoard(const DataBuild::LevelDesign& design) {
        {
            std::ofstream file(scratch / "data" / "boards" / "dissolve.blf", std::ios::binary);
            file << DataBuild::BoardFileOf(design).Bytes();
        }
        level.itemKinds = design.itemKinds;
        board.reset();
        itemManager.reset();
        data = std::make_unique<Quillmoor::GameLogicData>(engine.get(), "en", &stage, &level);
        data->Load();
        data->WaitLoaded();
        character = std::make_unique<Quillmoor::Character>(engine.get(), nullptr, nullptr, soundPlayer.get(), nullptr,
                                                           nullptr);
        textManager = std::make_unique<Quillmoor::GUIGameLogicTextManager>(engine.get(), nullptr);
        bonusManager = std::make_unique<Quillmoor::BonusManager>(engine.get(), gameData.get());
        itemManager = std::make_unique<Quillmoor::ItemManager>(engine.get(), &level, gameData.get(), bonusManager.get());
        board = std::make_unique<Quillmoor::Board>(engine.get(), soundPlayer.get(), gameData.get(), data.get(),
                                                   character.get(), &scoreKeeper, bonusManager.get(),
                                                   itemManager.get(), textManager.get(), false, design.energyFactor);
    }

    // Deals the types (older items locked where the deal locks them) and
    // times one dissolve; its report is the board's. Two frames of 5 s
    // before it let the items released before fly away and return to the
    // item manager's pool, as they do in play between two cut steps.
    double Dissolve(const DissolveBoards::Deal& deal) {
        for (int frame = 0; frame < 2; ++frame) {
            clock->Advance(5.0);
            engine->BeginFrame();
            itemManager->Update();
            bonusManager->Update();
            engine->EndFrame(0);
        }
        refilled.clear();
        const auto& cells = board->GetCells();
        for (std::size_t i = 0; i < deal.types.size(); ++i) {
            Quillmoor::Item* item = nullptr;
            if (deal.types[i] >= 0) {
                item = itemManager->TakeItem(static_cast<std::uint32_t>(deal.types[i]));
                item->SetLocked(deal.locked[i]);
            }
            itemManager->ReleaseItem(board->GetItem(cells[i].get()));
            board->SetItem(cells[i].get(), item);
            if (deal.fresh[i])
                refilled.push_back(cells[i].get());
        }
        const auto start = std::chrono::steady_clock::now();
        board->DissolveMatches(refilled);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    const Quillmoor::DissolveReport& Report() const { return board->GetLastDissolve(); }

private:
    fs::path scratch;
    Platform::ScopedManualClock clock;  // before the engine's timers read it
    std::unique_ptr<Brassmoth::Engine> engine;
    std::unique_ptr<Quillmoor::GameData> gameData;
    std::unique_ptr<GameFramework::GameSoundPlayer> soundPlayer;
    Quillmoor::StageEntry stage;
    Quillmoor::LevelEntry level;
    GameFramework::ScoreKeeper scoreKeeper{0};
    std::unique_ptr<Quillmoor::GameLogicData> data;
    std::unique_ptr<Quillmoor::Character> character;
    std::unique_ptr<Quillmoor::GUIGameLogicTextManager> textManager;
    std::unique_ptr<Quillmoor::BonusManager> bonusManager;
    std::unique_ptr<Quillmoor::ItemManager> itemManager;
    std::unique_ptr<Quillmoor::Board> board;
    std::vector<Quillmoor::Cell*> refilled;
};

// One board's call, run `runs` times: its median time and its report.
void Measure(BenchLevel& level, const DissolveBoards::Deal& deal, int runs, Figures& figures) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
        times.push_back(level.Dissolve(deal));
    std::sort(times.begin(), times.end());
    const Quillmoor::DissolveReport& report = level.Report();
    ++figures.boards;
    if (report.passes == 0)
        return;
    ++figures.searched;
    figures.bounds += report.boundReached ? 1 : 0;
    figures.fallbacks += report.fallback ? 1 : 0;
    figures.notFound += !report.found && !report.fallback ? 1 : 0;
    figures.mostNodes = std::max(figures.mostNodes, report.nodes);
    figures.milliseconds.push_back(times[times.size() / 2]);
}

void Print(const std::string& name, Figures& figures) {
    std::vector<double>& ms = figures.milliseconds;
    std::sort(ms.begin(), ms.end());
    const double worst = ms.empty() ? 0.0 : ms.back();
    // The 99th percentile: the value below which 99 % of the calls lie
    // (nearest rank).
    const double p99 =
        ms.empty() ? 0.0 : ms[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(ms.size()))) - 1];
    std::printf("%-22s boards %4u searched %4u bound %3u fallbacks %u not_found %3u most_nodes %6u worst_ms %.3f "
                "p99_ms %.3f\n",
                name.c_str(), figures.boards, figures.searched, figures.bounds, figures.fallbacks, figures.notFound,
                figures.mostNodes, worst, p99);
    std::fflush(stdout);
}

int Run(const Options& options) {
    const fs::path scratch = fs::temp_directory_path() / ("dissolve_bench_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    {
        BenchLevel level(fs::absolute(options.root), scratch);
        Figures combs;
        for (std::uint32_t draw = 0; draw < 2; ++draw)
            for (const DissolveBoards::PlantedTable& table : DissolveBoards::PlantedTables(draw)) {
                const DataBuild::LevelDesign design = DissolveBoards::DesignOf(table);
                level.MakeBoard(design);
                const DissolveBoards::Neighbours neighbours = DissolveBoards::NeighboursOf(design);
                std::mt19937 random(table.seed);
                Figures figures;
                for (std::uint32_t k = 0; k < table.boards; ++k)
                    Measure(level, DissolveBoards::Plant(neighbours, table.kinds, table.lockedPercent, random),
                            options.runs, figures);
                Print(std::string(table.name) + " draw " + std::to_string(draw + 1), figures);
            }
        struct Comb {
            std::uint32_t teeth, kinds;
        };
        for (const Comb comb : {Comb{4, 3}, Comb{8, 3}, Comb{12, 3}, Comb{16, 3}, Comb{20, 3}, Comb{24, 3}, Comb{92, 4}}) {
            const DataBuild::LevelDesign design = DissolveBoards::CombDesign(comb.teeth, comb.kinds);
            level.MakeBoard(design);
            Measure(level, DissolveBoards::CombDeal(design, comb.teeth, comb.kinds), options.runs, combs);
        }
        Print("comb 4-24 3 kinds, 92 4", combs);
    }
    fs::remove_all(scratch);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc)
            options.root = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: dissolve_bench --root <game folder> [--runs N]\n");
            return 2;
        }
    }
    if (options.root.empty()) {
        std::fprintf(stderr, "usage: dissolve_bench --root <game folder> [--runs N]\n");
        return 2;
    }
    try {
        return Run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dissolve_bench: %s\n", error.what());
        return 1;
    }
}
