/*
 * Reads the stage list and each stage's file into stages and levels, indexed by stage then level,
 * through factory and read hooks that derived classes override. Load wraps ReadCatalogue: any
 * FileError empties both arrays and goes to Fatal. readingFile names the file being read, so the
 * protected number readers and FormatError report it. Each entry is created, given its position
 * and stored before its read hook runs.
 */
#include "framework/LevelManagerBase.h"

#include "engine/Engine.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "framework/ReadRequiredWord.h"

namespace GameFramework {

using namespace Brassmoth;

const char* const LevelManagerBase::StageListName = "data\\levels\\stages_info.ini";

LevelManagerBase::LevelManagerBase(Engine* engine)
    : LevelManagerBase(engine->GetMessageManager(), engine->GetFileManager()) {
    // Set after delegation; the services come from the engine, and the other constructor leaves
    // engine null.
    this->engine = engine;
}

LevelManagerBase::LevelManagerBase(MessageManager* log, FileManager* files) : log(log), files(files) {}

LevelManagerBase::~LevelManagerBase() = default;

void LevelManagerBase::GetLevelResourceFiles(const LevelEntry&, std::vector<std::string>&) const {}

std::string LevelManagerBase::GetLevelFileName(std::uint32_t stage) const {
    return "stage" + UnsignedToText(stage) + "\\levels_info.ini";
}

void LevelManagerBase::ReadStage(StageEntry& stage, FileTextual&) {
    // levelCount is filled later from the stage's own file, whatever a derived ReadStage leaves.
    stage.levelCount = 0;
}

void LevelManagerBase::ReadLevel(LevelEntry&, FileTextual&) {}

void LevelManagerBase::Load() {
    try {
        ReadCatalogue();
    } catch (const FileError& error) {
        // Both arrays are cleared so a failure leaves an empty catalogue, not a partial one.
        stages.clear();
        levels.clear();
        log->Fatal(error.GetMessage());
    }
    log->Message("\nLevel Manager: Found " + UnsignedToText(GetStageCount()) + " stages with " +
                 UnsignedToText(GetTotalLevelCount()) + " levels...");
}

void LevelManagerBase::ReadCatalogue() {
    readingFile = StageListName;
    std::unique_ptr<FileTextual> list(files->OpenTextual(readingFile, FileTextual::ModeRead, TextEncoding::Ansi));
    // ReadCount allows only 1..1000, so the unsigned casts below never see a negative value.
    std::int32_t stageCount = ReadCount(*list);
    for (std::int32_t i = 0; i < stageCount; ++i) {
        std::unique_ptr<StageEntry> stage = CreateStage();
        stage->stage = static_cast<std::uint32_t>(i);
        stages.push_back(std::move(stage));
        // The entry is owned by stages before ReadStage runs, so a throw from the hook leaves it
        // in the list that Load clears.
        ReadStage(*stages.back(), *list);
    }
    // readingFile still names the stage list until the loop below, so a surplus stage file is
    // reported as the stage list's format error. Example: the list says 3, but
    // "stage3\\levels_info.ini" exists.
    list.reset();
    // A count read short (one damaged digit) would drop whole stages and the
    // progress stored in them: the stage after the last must have no file.
    if (files->Exists("data\\levels\\" + GetLevelFileName(static_cast<std::uint32_t>(stageCount))))
        throw FormatError();

    // One inner vector per stage, so levels[i] lines up with stages[i].
    levels.resize(stages.size());
    for (std::uint32_t i = 0; i < stages.size(); ++i) {
        // From here errors name this stage's file.
        readingFile = "data\\levels\\" + GetLevelFileName(i);
        // A missing stage file is as likely a stage count read too high: both
        // files are named.
        if (!files->Exists(readingFile))
            throw FileError("Incorrect \"" + std::string(StageListName) + "\" file format: it counts " +
                            UnsignedToText(static_cast<std::uint32_t>(stages.size())) + " stages, and \"" +
                            readingFile + "\" is missing");
        std::unique_ptr<FileTextual> file(files->OpenTextual(readingFile, FileTextual::ModeRead, TextEncoding::Ansi));
        std::int32_t levelCount = ReadCount(*file);
        // M is 1..1000 by ReadCount.
        stages[i]->levelCount = static_cast<std::uint32_t>(levelCount);
        levels[i].reserve(static_cast<std::size_t>(levelCount));
        for (std::int32_t j = 0; j < levelCount; ++j) {
            std::unique_ptr<LevelEntry> level = CreateLevel();
            level->stage = i;
            level->level = static_cast<std::uint32_t>(j);
            levels[i].push_back(std::move(level));
            ReadLevel(*levels[i].back(), *file);
        }
        // A count read short would drop the levels listed after it.
        std::string extra;
        // Any word left after the last counted level makes this stage file's format error.
        if (file->ReadWord(extra, false))
            throw FormatError();
    }
}

std::int32_t LevelManagerBase::ReadCount(FileTextual& file) const {
    std::int32_t count = ReadRequiredInt(file);
    // 0, a negative number or 1001 are all the format error of readingFile.
    if (count < 1 || count > MaximumCount)
        throw FormatError();
    return count;
}

FileError LevelManagerBase::FormatError() const {
    return FileFormatError(readingFile);
}

std::int32_t LevelManagerBase::ReadRequiredInt(FileTextual& file) const {
    return GameFramework::ReadRequiredInt(file, readingFile);
}

float LevelManagerBase::ReadRequiredFloat(FileTextual& file) const {
    return GameFramework::ReadRequiredFloat(file, readingFile);
}

std::uint32_t LevelManagerBase::GetLevelCount(std::uint32_t stage) const {
    // Out-of-range stages answer 0 rather than indexing past the vector.
    return stage < stages.size() ? stages[stage]->levelCount : 0;
}

StageEntry* LevelManagerBase::GetStage(std::uint32_t stage) const {
    return stage < stages.size() ? stages[stage].get() : nullptr;
}

LevelEntry* LevelManagerBase::GetLevel(std::uint32_t stage, std::uint32_t level) const {
    if (stage >= levels.size() || level >= levels[stage].size())
        return nullptr;
    return levels[stage][level].get();
}

// Sums the counts stored in the stages, which match the sizes of the inner level vectors after a
// successful read.
std::uint32_t LevelManagerBase::GetTotalLevelCount() const {
    std::uint32_t total = 0;
    for (const std::unique_ptr<StageEntry>& stage : stages)
        total += stage->levelCount;
    return total;
}

bool LevelManagerBase::IsLastLevel(std::uint32_t stage, std::uint32_t level) const {
    // Example: 3 stages, stage 2 having 5 levels: only (2, 4) is last.
    return stage + 1 == GetStageCount() && level + 1 == GetLevelCount(stage);
}

LevelPosition LevelManagerBase::GetNextLevel(std::uint32_t stage, std::uint32_t level) const {
    // Example: stage 0 with 4 levels: (0, 2) gives (0, 3), and (0, 3) gives (1, 0). At the final
    // level the same position comes back, which a caller can compare against to detect the end.
    if (level + 1 < GetLevelCount(stage))
        return {stage, level + 1};
    if (stage + 1 < GetStageCount())
        return {stage + 1, 0};
    return {stage, level};
}

}  // namespace GameFramework
