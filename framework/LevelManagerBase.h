#pragma once

#include "engine/Error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class Engine;
class FileManager;
class FileTextual;
class MessageManager;
}

// The catalogue of the game's stages and their levels, read once at start-up
// and read-only afterwards.
//
// "data\\levels\\stages_info.ini" holds the stage count N (1..1000) and
// whatever the game's stages read after it; the file of stage i
// ("data\\levels\\" + GetLevelFileName(i)) holds the level count M (1..1000)
// and the fields of each level as the game reads them. Files are words
// separated by blanks with "//" comments. A missing file, a count out of
// range, a word missing before the counted entries end or a field the game
// refuses ends the program: MessageManager::Fatal with the error, which names
// the file. So does a count that disagrees with what is there: a file for
// the stage after the last (the stage list is at fault), or a word after a
// stage file's last level (the stage file is). There is never a partial
// catalogue.
//
// A position is (stage, level), both from 0. Main thread only.
namespace GameFramework {

struct StageEntry {
    virtual ~StageEntry() = default;
    std::uint32_t stage = 0;
    std::uint32_t levelCount = 0;
};

struct LevelEntry {
    virtual ~LevelEntry() = default;
    std::uint32_t stage = 0;
    std::uint32_t level = 0;
};

struct LevelPosition {
    std::uint32_t stage = 0;
    std::uint32_t level = 0;
    bool operator==(const LevelPosition& other) const { return stage == other.stage && level == other.level; }
    bool operator!=(const LevelPosition& other) const { return !(*this == other); }
};

class LevelManagerBase {
public:
    static constexpr std::int32_t MaximumCount = 1000;

    // Empty catalogue; the derived constructor then calls Load.
    explicit LevelManagerBase(Brassmoth::Engine* engine);
    // The same over the engine services the catalogue uses.
    LevelManagerBase(Brassmoth::MessageManager* log, Brassmoth::FileManager* files);
    virtual ~LevelManagerBase();
    LevelManagerBase(const LevelManagerBase&) = delete;
    LevelManagerBase& operator=(const LevelManagerBase&) = delete;

    // Extra resource files of a level; none in the base.
    virtual void GetLevelResourceFiles(const LevelEntry& level, std::vector<std::string>& fileNames) const;
    virtual void Load();
    // The stage's file under "data\\levels\\": "stage<i>\\levels_info.ini" in the base.
    virtual std::string GetLevelFileName(std::uint32_t stage) const;
    virtual std::unique_ptr<StageEntry> CreateStage() = 0;
    virtual std::unique_ptr<LevelEntry> CreateLevel() = 0;
    // The stage's part of the stage list; the base reads nothing.
    virtual void ReadStage(StageEntry& stage, Brassmoth::FileTextual& file);
    // The level's part of its stage file; the base reads nothing.
    virtual void ReadLevel(LevelEntry& level, Brassmoth::FileTextual& file);

    std::uint32_t GetStageCount() const { return static_cast<std::uint32_t>(stages.size()); }
    // 0 for a stage that does not exist.
    std::uint32_t GetLevelCount(std::uint32_t stage) const;
    // Null for a position that does not exist.
    StageEntry* GetStage(std::uint32_t stage) const;
    LevelEntry* GetLevel(std::uint32_t stage, std::uint32_t level) const;
    std::uint32_t GetTotalLevelCount() const;

    bool IsLastLevel(std::uint32_t stage, std::uint32_t level) const;
    // The next level of the stage, else level 0 of the next stage, else (at
    // the very last level) the same position.
    LevelPosition GetNextLevel(std::uint32_t stage, std::uint32_t level) const;

    static const char* const StageListName;

protected:
    // Numbers of the file being read (the required-number reads of
    // ReadRequiredWord.h with its name); a missing word, or one that is not
    // wholly a number, is the format error of that file.
    std::int32_t ReadRequiredInt(Brassmoth::FileTextual& file) const;
    float ReadRequiredFloat(Brassmoth::FileTextual& file) const;
    // The format error of the file being read.
    Brassmoth::FileError FormatError() const;
    // The name (as given to the file manager) of the file being read.
    const std::string& GetReadingFileName() const { return readingFile; }

    Brassmoth::Engine* engine = nullptr;
    Brassmoth::MessageManager* log;
    Brassmoth::FileManager* files;

private:
    void ReadCatalogue();
    std::int32_t ReadCount(Brassmoth::FileTextual& file) const;

    std::vector<std::unique_ptr<StageEntry>> stages;
    std::vector<std::vector<std::unique_ptr<LevelEntry>>> levels;
    std::string readingFile;
};

}  // namespace GameFramework
