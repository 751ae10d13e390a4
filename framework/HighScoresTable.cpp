/*
 * Keeps one list of high-score entries for all table keys, loaded from the user folder at
 * construction and written back after every change. Load passes the file to Read, which appends
 * entries through Insert in the order the file holds them; Write emits the list in its current
 * order. AddScore inserts with the next sequence number, re-sorts the whole list by score then
 * sequence, trims only the scored key past entriesPerKey, and saves. GetEntryCount and GetEntry
 * filter the shared list by key, so rank n of a key is its n-th appearance in list order.
 */
#include "framework/HighScoresTable.h"

#include "engine/BinaryReader.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "framework/BinaryFields.h"

#include <algorithm>

namespace GameFramework {

using namespace Brassmoth;

HighScoresTable::HighScoresTable(Engine* engine, std::uint32_t entriesPerKey, const std::string& userDirectory)
    : HighScoresTable(engine->GetMessageManager(), engine->GetFileManager(), entriesPerKey, userDirectory) {
    // Set after the delegated constructor has already run Load; the other constructor leaves
    // engine null.
    this->engine = engine;
}

HighScoresTable::HighScoresTable(MessageManager* log, FileManager* files, std::uint32_t entriesPerKey,
                                 const std::string& userDirectory)
    : log(log), files(files), tableFile(files, "GFHSF", Version), entriesPerKey(entriesPerKey),
      userDirectory(userDirectory) {
    // The file is read during construction, so a table that is missing or unreadable is dealt with
    // here and nothing is thrown to the caller.
    Load();
}

HighScoresTable::~HighScoresTable() = default;

std::string HighScoresTable::GetPath() const {
    return userDirectory + "\\high_scores.hsf";
}

void HighScoresTable::Load() {
    try {
        tableFile.ReadWhole(GetPath(), [this](FileBinary& file) { Read(file); });
    } catch (const FileError& error) {
        // A missing file also lands here; only one that exists is logged and set aside, so a first
        // run starts silently.
        if (files->Exists(GetPath())) {
            if (log)
                log->Error(error.GetMessage());
            files->SetAsideUnreadable(GetPath(), "high-score table");
        }
        // Clears any entries Read appended before failing, and writes the empty table.
        Reset();
    }
}

void HighScoresTable::Read(FileBinary& file) {
    BinaryReader in(file);
    nextSequence = in.ReadU32();
    std::uint32_t count = in.ReadU32();
    // Checked before the reserve below, which is sized by this count.
    VersionedFile::CheckCount(file, count, MinimumEntrySize);
    entries.reserve(entries.size() + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::u16string name = in.ReadWString();
        std::uint32_t key = in.ReadU32();
        std::uint32_t score = in.ReadU32();
        std::uint32_t sequence = in.ReadU32();
        // Entries keep the file's order and stored sequence numbers; no sort runs on load.
        Insert(name, key, score, sequence);
    }
}

void HighScoresTable::Write(FileBinary& file) {
    WriteU32(file, nextSequence);
    WriteU32(file, static_cast<std::uint32_t>(entries.size()));
    for (const std::unique_ptr<HighScoreEntry>& entry : entries) {
        file.WriteWString(entry->name);
        WriteU32(file, entry->tableKey);
        WriteU32(file, entry->score);
        WriteU32(file, entry->sequence);
    }
}

void HighScoresTable::Reset() {
    nextSequence = 0;
    entries.clear();
    Save();
}

void HighScoresTable::Save() {
    tableFile.Save(log, GetPath(), [this](FileBinary& file) { Write(file); });
}

HighScoreEntry* HighScoresTable::Insert(const std::u16string& name, std::uint32_t tableKey, std::uint32_t score,
                                        std::uint32_t sequence) {
    auto entry = std::make_unique<HighScoreEntry>();
    entry->name = name;
    entry->tableKey = tableKey;
    entry->score = score;
    entry->sequence = sequence;
    entries.push_back(std::move(entry));
    return entries.back().get();
}

const HighScoreEntry* HighScoresTable::AddScore(const std::u16string& name, std::uint32_t tableKey,
                                                std::uint32_t score) {
    const HighScoreEntry* added = Insert(name, tableKey, score, nextSequence);
    // The sequence is the tie-breaker and is saved with the table, so of equal scores the one
    // entered earlier ranks higher across runs.
    ++nextSequence;
    // Example: (50, seq 3), (70, seq 1), (50, seq 0) sort to 70/1, 50/0, 50/3.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::unique_ptr<HighScoreEntry>& a, const std::unique_ptr<HighScoreEntry>& b) {
                         if (a->score != b->score)
                             return a->score > b->score;
                         return a->sequence < b->sequence;
                     });
    // Counts only entries of this key in ranked order; other keys are never trimmed here. With
    // entriesPerKey 3 and four entries of the key, the fourth is erased; if that is the new one,
    // null is returned. With entriesPerKey 0 every entry of the key goes.
    std::uint32_t seen = 0;
    for (auto entry = entries.begin(); entry != entries.end();) {
        if ((*entry)->tableKey != tableKey) {
            ++entry;
            continue;
        }
        if (++seen <= entriesPerKey) {
            ++entry;
            continue;
        }
        if (entry->get() == added)
            added = nullptr;
        // erase returns the following element, so the loop must not advance again.
        entry = entries.erase(entry);
    }
    Save();
    return added;
}

std::uint32_t HighScoresTable::GetEntryCount(std::uint32_t tableKey) const {
    return static_cast<std::uint32_t>(
        std::count_if(entries.begin(), entries.end(),
                      [tableKey](const std::unique_ptr<HighScoreEntry>& entry) { return entry->tableKey == tableKey; }));
}

// n counts down over this key's entries only; n equal to the key's count or more gives null.
const HighScoreEntry* HighScoresTable::GetEntry(std::uint32_t tableKey, std::uint32_t n) const {
    for (const std::unique_ptr<HighScoreEntry>& entry : entries) {
        if (entry->tableKey != tableKey)
            continue;
        if (n == 0)
            return entry.get();
        --n;
    }
    return nullptr;
}

}  // namespace GameFramework
