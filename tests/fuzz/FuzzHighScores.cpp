// The high-score table, loaded as the game loads it at start-up (a damaged
// table is kept aside and replaced by a fresh one), then given a score as
// the game does after a level: each table key keeps at most its ten places.

#include "framework/HighScoresTable.h"
#include "tests/fuzz/FuzzSupport.h"

using GameFramework::HighScoresTable;

namespace {

constexpr std::uint32_t Places = 10;

std::string TableFile() {
    return FuzzSupport::TheDataFolder().folder.Read("user/high_scores.hsf");
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    std::vector<std::string> seeds;
    HighScoresTable table(&folder.log, &folder.files, Places, folder.UserDirectory());
    seeds.push_back(TableFile());  // fresh
    table.AddScore(u"Anna", 0, 1200);
    table.AddScore(u"Bob", 1, 800);
    table.AddScore(u"\u0416\u0435\u043D\u044F", 0, 1200);
    seeds.push_back(TableFile());
    for (std::uint32_t i = 0; i < Places + 2; ++i)
        table.AddScore(u"Zoe", 2, 100 * i);
    seeds.push_back(TableFile());  // a full key
    std::string older = TableFile();
    older[9] = 100;  // another version
    seeds.push_back(older);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("user/high_scores.hsf", data, size);
    HighScoresTable table(&folder.log, &folder.files, Places, folder.UserDirectory());
    // Every entry read stood in the file: 13 bytes at least each.
    if (table.GetEntries().size() > size / HighScoresTable::MinimumEntrySize)
        std::abort();
    const std::uint32_t key = table.GetEntries().empty() ? 0 : table.GetEntries().front()->tableKey;
    const std::uint32_t score = table.GetEntries().empty() ? 0 : table.GetEntries().front()->score;
    table.AddScore(u"Fuzz", key, score);
    if (table.GetEntryCount(key) > Places || table.GetEntry(key, table.GetEntryCount(key)) != nullptr)
        std::abort();
    return 0;
}
