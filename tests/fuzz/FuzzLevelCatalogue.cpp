// The game's level catalogue: the stage list and the stage files, read as the
// game reads them at start-up over a few board files. An input is the stage
// list, then each stage file in turn, separated by form feeds. A catalogue
// that does not hold together ends the program (a FatalError); one that
// loads keeps every count and field within the game's limits.

#include "game/LevelManager.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <filesystem>

using Quillmoor::LevelManager;

namespace {

constexpr std::size_t MostStageFiles = 8;

void MakeBoards() {
    static bool made = [] {
        FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
        folder.folder.Write("data/boards/meadow.ini", "30 // progress\r\n12\r\n");
        folder.folder.Write("data/boards/grove.ini", "45\r\n");
        folder.folder.Write("data/boards/ruins.ini", "-7");
        folder.folder.Write("data/boards/empty.ini", "// nothing\r\n");
        return true;
    }();
    (void)made;
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    return {
        "2\r\n\f2 // levels\r\nmeadow 3 forest 1.5\r\ngrove 4 lake 0.75\r\n\f1\r\nruins 5 swamp 0\r\n",
        "1\f1\nmeadow 1 a 0\n",
        "1\f3\nmeadow 2 a 1e3\ngrove 5 b 2\nruins 1 c 0.5 // last\n\f",
        "3 // stages\r\n\f1 grove 1 x 1\f1 meadow 1 y 0\f1 empty 2 z 1\r\n",
        "1\f1\nmeadow 6 a nan\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MakeBoards();
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    // Split at the form feeds; the stage files beyond the last piece are removed.
    const std::string input = FuzzSupport::AsString(data, size);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (pieces.size() <= MostStageFiles) {
        const std::size_t end = input.find('\f', start);
        pieces.push_back(input.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    folder.folder.Write("data/levels/stages_info.ini", pieces[0]);
    for (std::size_t stage = 0; stage < MostStageFiles; ++stage) {
        const std::string name = "data/levels/stage" + std::to_string(stage) + ".ini";
        if (stage + 1 < pieces.size())
            folder.folder.Write(name, pieces[stage + 1]);
        else
            std::filesystem::remove(folder.folder.File(name));
    }
    folder.log.ClearMessages();

    FuzzSupport::Tolerate([&] {
        LevelManager levels(&folder.log, &folder.files);
        const std::uint32_t stages = levels.GetStageCount();
        if (stages < 1 || stages > LevelManager::MaximumCount)
            std::abort();
        for (std::uint32_t stage = 0; stage < stages; ++stage) {
            const std::uint32_t count = levels.GetLevelCount(stage);
            if (count < 1 || count > LevelManager::MaximumCount)
                std::abort();
            for (std::uint32_t level = 0; level < count; ++level) {
                const Quillmoor::LevelEntry* entry = levels.GetGameLevel(stage, level);
                if (!entry || entry->itemKinds < LevelManager::MinimumItemKinds ||
                    entry->itemKinds > LevelManager::MaximumItemKinds ||
                    !std::isfinite(entry->energyFactor) || entry->energyFactor < 0.0f)
                    std::abort();
            }
            levels.GetStageProgress(stage);
        }
        if (levels.GetNextLevel(stages - 1, levels.GetLevelCount(stages - 1) - 1) !=
            GameFramework::LevelPosition{stages - 1, levels.GetLevelCount(stages - 1) - 1})
            std::abort();  // the very last level has no next one
    }, [](const Brassmoth::FatalError&) { return true; });  // every fault of a catalogue is fatal by design
    return 0;
}
