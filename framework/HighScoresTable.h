#pragma once

#include "framework/VersionedFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class Engine;
class FileBinary;
class FileManager;
class MessageManager;
}  // namespace Brassmoth

// The best scores of all players, in "<user>\\high_scores.hsf" (magic "GFHSF",
// version 101).
//
// Entries are grouped by a table key (the game mode of the profile that
// scored); each key keeps its best entriesPerKey entries. All keys share one
// list in table order: higher score first, equal scores by lower sequence
// number (the older entry) first.
//
// Body: next sequence number (u32), entry count N (u32), N entries in table
// order: name (wide string), table key, score, sequence number (u32 each).
//
// A table that is missing starts empty; one that exists but cannot be read
// (damaged, another version, or of a mode that refuses the player) is kept as
// "high_scores.hsf.bad" (or the next free ".bad.<n>": an older copy is never
// replaced) and a fresh table is written; where it cannot be moved it stays,
// and no save replaces it. Saves are crash-safe; a failed one is logged. Main
// thread only.
namespace GameFramework {

struct HighScoreEntry {
    std::u16string name;
    std::uint32_t tableKey = 0;
    std::uint32_t score = 0;
    std::uint32_t sequence = 0;
};

class HighScoresTable {
public:
    static constexpr std::uint32_t Version = 101;
    // A name of the count byte alone and three u32.
    static constexpr std::uint32_t MinimumEntrySize = 13;

    // Loads the table (see above).
    HighScoresTable(Brassmoth::Engine* engine, std::uint32_t entriesPerKey, const std::string& userDirectory);
    // The same over the engine services the table uses.
    HighScoresTable(Brassmoth::MessageManager* log, Brassmoth::FileManager* files, std::uint32_t entriesPerKey,
                    const std::string& userDirectory);
    virtual ~HighScoresTable();
    HighScoresTable(const HighScoresTable&) = delete;
    HighScoresTable& operator=(const HighScoresTable&) = delete;

    // Enters the score; the key's entries past entriesPerKey leave the table.
    // Saves. The new entry, or null when it did not make the table.
    const HighScoreEntry* AddScore(const std::u16string& name, std::uint32_t tableKey, std::uint32_t score);
    std::uint32_t GetEntryCount(std::uint32_t tableKey) const;
    // The n-th (from 0) entry of the key in table order; null past the end.
    const HighScoreEntry* GetEntry(std::uint32_t tableKey, std::uint32_t n) const;
    // Sequence 0, no entries, file written.
    void Reset();
    void Save();
    // Appends without sorting.
    HighScoreEntry* Insert(const std::u16string& name, std::uint32_t tableKey, std::uint32_t score,
                           std::uint32_t sequence);

    // The body; Read appends to the entries as they stand.
    void Read(Brassmoth::FileBinary& file);
    void Write(Brassmoth::FileBinary& file);

    std::uint32_t GetNextSequence() const { return nextSequence; }
    std::uint32_t GetEntriesPerKey() const { return entriesPerKey; }
    const std::vector<std::unique_ptr<HighScoreEntry>>& GetEntries() const { return entries; }
    // "<user>\\high_scores.hsf"
    std::string GetPath() const;

private:
    void Load();

    Brassmoth::Engine* engine = nullptr;
    Brassmoth::MessageManager* log;
    Brassmoth::FileManager* files;
    VersionedFile tableFile;
    std::uint32_t entriesPerKey;
    std::vector<std::unique_ptr<HighScoreEntry>> entries;
    std::string userDirectory;
    std::uint32_t nextSequence = 0;
};

}  // namespace GameFramework
