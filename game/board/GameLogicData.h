#pragma once

// What one level needs from disk besides the shared game resources: the
// board file and the environment's decoration models with their flags. A
// resource keeper built threaded, so its load normally runs on the keeper's
// own worker behind the level-loading screen; nothing reads it before the
// keeper's WaitLoaded has returned.
//
// Board file "data\\boards\\<board>.blf", little-endian: the versioned header
// (magic "QVBLF", version 103 and no other), u32 width, u32 height, u32 cell
// count N, then N records of RecordSize bytes: u32 layers, u8 closed, u8
// blocked, u32 x, u32 y, 3 x f32 position, 4 x f32 orientation (x, y, z, w),
// 3 x f32 offset, 3 x f32 extra. Bytes after the last record are ignored.
// Before anything is kept the file must hold together: N records fit in what
// is left, width x height is at most MaximumCells (for every N, 0 included),
// every (x, y) lies inside the grid and no two records share one, and no
// cell has more than two layers. A file that does not is the versioned file's
// format error for it; a wrong version its version error.
//
// Environment list "data\\environments\\<environment>\\environment.ini": a
// counted list (game/CountedEntries.h) of four words per entry: a model name
// (underscores kept) and three flags (integers, non-zero set). Entry i loads
// "environments\\<environment>\\models\\<name>.mlf" without a camera as a
// template (a file that cannot be read gives the model manager's box), filed
// anonymously with the keeper.
//
// Any FileError of either file ends the program: the log's fatal path with
// the error's text, whose FatalError reaches the loading screen's caller.

#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "framework/DataKeeper.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class FileManager;
class Model;
}

namespace Quillmoor {

struct StageEntry;
struct LevelEntry;

struct BoardCellDesc {
    std::uint32_t layers = 0;  // 0 empty, 1 single, 2 double
    bool closed = false;       // no item until the cell opens
    bool blocked = false;      // a web holds the item fast
    std::uint32_t x = 0;       // doubled-row grid coordinates
    std::uint32_t y = 0;
    Brassmoth::Vector3 position;
    Brassmoth::Quaternion orientation;
    Brassmoth::Vector3 offset;  // added to the position to place the cell's model
    Brassmoth::Vector3 extra;   // kept; no rule reads it
};

// A board file as read: the grid's size and its records in file order.
struct BoardFile {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::unique_ptr<BoardCellDesc>> cells;
};

class GameLogicData : public GameFramework::DataKeeper {
public:
    static constexpr std::uint32_t BoardVersion = 103;
    static constexpr std::uint32_t RecordSize = 66;
    static constexpr std::uint64_t MaximumCells = 64 * 64;
    static constexpr std::uint32_t MaximumLayers = 2;

    // The chosen stage's and level's entries of the level list (not owned).
    GameLogicData(Brassmoth::Engine* engine, const std::string& language, const StageEntry* stage,
                  const LevelEntry* level);
    ~GameLogicData() override;

    // The board file, then the environment list.
    void LoadResources() override;

    // Reads and checks a board file (name as the file manager takes it);
    // throws FileError.
    static BoardFile ReadBoardFile(Brassmoth::FileManager& files, const std::string& name);
    static std::string GetBoardFileName(const std::string& boardName);
    static std::string GetEnvironmentListName(const std::string& environmentName);

    const StageEntry* GetStageEntry() const { return stageEntry; }
    const LevelEntry* GetLevelEntry() const { return levelEntry; }
    std::uint32_t GetWidth() const { return board.width; }
    std::uint32_t GetHeight() const { return board.height; }
    const std::vector<std::unique_ptr<BoardCellDesc>>& GetCells() const { return board.cells; }
    const std::vector<Brassmoth::Model*>& GetEnvironmentModels() const { return environmentModels; }
    const std::vector<std::array<bool, 3>>& GetEnvironmentFlags() const { return environmentFlags; }

private:
    void ReadEnvironmentList();

    const StageEntry* stageEntry;
    const LevelEntry* levelEntry;
    std::vector<Brassmoth::Model*> environmentModels;  // filed with the keeper
    std::vector<std::array<bool, 3>> environmentFlags;
    BoardFile board;
};

}  // namespace Quillmoor
