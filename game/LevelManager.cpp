#include "game/LevelManager.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "framework/ReadRequiredWord.h"
#include "engine/StringUtils.h"

#include <cmath>

namespace Quillmoor {

using namespace Brassmoth;
using GameFramework::ReadRequiredWord;

LevelManager::LevelManager(Engine* engine) : LevelManagerBase(engine) {
    Load();
}

LevelManager::LevelManager(MessageManager* log, FileManager* files) : LevelManagerBase(log, files) {
    Load();
}

std::string LevelManager::GetLevelFileName(std::uint32_t stage) const {
    return "stage" + UnsignedToText(stage) + ".ini";
}

std::unique_ptr<GameFramework::StageEntry> LevelManager::CreateStage() {
    return std::make_unique<StageEntry>();
}

std::unique_ptr<GameFramework::LevelEntry> LevelManager::CreateLevel() {
    return std::make_unique<LevelEntry>();
}

void LevelManager::ReadLevel(GameFramework::LevelEntry& entry, FileTextual& file) {
    LevelEntry& level = static_cast<LevelEntry&>(entry);
    level.boardName = ReadRequiredWord(file, GetReadingFileName());
    std::int32_t itemKinds = ReadRequiredInt(file);
    level.cameraName = level.boardName + "_camera";
    level.environmentName = ReadRequiredWord(file, GetReadingFileName());
    float energyFactor = ReadRequiredFloat(file);
    // Fewer than three kinds make a board that cannot be won, more than the
    // five item materials would reach past them; a negative or infinite
    // factor would make the level's energy meaningless.
    if (itemKinds < MinimumItemKinds || itemKinds > MaximumItemKinds || !std::isfinite(energyFactor) || energyFactor < 0.0f)
        throw FormatError();
    level.itemKinds = static_cast<std::uint32_t>(itemKinds);
    level.energyFactor = energyFactor;
    level.progressValue = ReadProgressValue(level.boardName);
}

std::uint32_t LevelManager::ReadProgressValue(const std::string& boardName) const {
    std::string name = "data\\boards\\" + boardName + ".ini";
    // A board of neither file is a name the stage file got wrong (a damaged
    // byte); a board missing only this file is the board's own fault.
    if (!files->Exists(name) && !files->Exists("data\\boards\\" + boardName + ".blf"))
        throw FileError("Incorrect \"" + GetReadingFileName() + "\" file format: the board \"" + boardName +
                        "\" does not exist");
    std::unique_ptr<FileTextual> board(files->OpenTextual(name, FileTextual::ModeRead, TextEncoding::Ansi));
    return static_cast<std::uint32_t>(GameFramework::ReadRequiredInt(*board, name));
}

LevelEntry* LevelManager::GetGameLevel(std::uint32_t stage, std::uint32_t level) const {
    return static_cast<LevelEntry*>(GetLevel(stage, level));
}

std::uint32_t LevelManager::GetStageProgress(std::uint32_t stage) const {
    std::uint32_t count = GetLevelCount(stage);
    return count == 0 ? 0 : GetStageProgress(stage, count - 1);
}

std::uint32_t LevelManager::GetStageProgress(std::uint32_t stage, std::uint32_t lastLevel) const {
    std::uint32_t sum = 0;
    for (std::uint32_t level = 0; level <= lastLevel && level < GetLevelCount(stage); ++level)
        sum += GetGameLevel(stage, level)->progressValue;
    return sum;
}

}  // namespace Quillmoor
