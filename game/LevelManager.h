#pragma once

#include "framework/LevelManagerBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Brassmoth {
class Engine;
class FileManager;
class FileTextual;
class MessageManager;
}

// The game's level catalogue. The stage list holds only the stage count; the
// file of stage i is "data\\levels\\stage<i>.ini": the level count, then per
// level its board name, item kinds (3..5), environment name and energy factor
// (a finite number of at least 0). Each level's progress value is the first
// number of "data\\boards\\<board>.ini". Anything missing, not wholly a
// number or out of range ends the program with a fatal error naming the file
// (see LevelManagerBase).
namespace Quillmoor {

struct StageEntry : GameFramework::StageEntry {};

struct LevelEntry : GameFramework::LevelEntry {
    std::string boardName;
    std::string cameraName;  // the board name + "_camera"
    std::uint32_t itemKinds = 0;
    std::string environmentName;
    float energyFactor = 0.0f;
    std::uint32_t progressValue = 0;
};

class LevelManager : public GameFramework::LevelManagerBase {
public:
    // Fewer than three kinds leave a board that can never be won: with one no
    // swap is legal, with two nearly every deal leaves matches standing.
    static constexpr std::int32_t MinimumItemKinds = 3;
    static constexpr std::int32_t MaximumItemKinds = 5;

    explicit LevelManager(Brassmoth::Engine* engine);
    // The same over the engine services the catalogue uses.
    LevelManager(Brassmoth::MessageManager* log, Brassmoth::FileManager* files);

    std::string GetLevelFileName(std::uint32_t stage) const override;
    std::unique_ptr<GameFramework::StageEntry> CreateStage() override;
    std::unique_ptr<GameFramework::LevelEntry> CreateLevel() override;
    void ReadLevel(GameFramework::LevelEntry& level, Brassmoth::FileTextual& file) override;

    // The game's record of a level; null for a position that does not exist.
    LevelEntry* GetGameLevel(std::uint32_t stage, std::uint32_t level) const;
    // The progress values of all levels of the stage, and of levels 0..lastLevel.
    std::uint32_t GetStageProgress(std::uint32_t stage) const;
    std::uint32_t GetStageProgress(std::uint32_t stage, std::uint32_t lastLevel) const;

private:
    std::uint32_t ReadProgressValue(const std::string& boardName) const;
};

}  // namespace Quillmoor
