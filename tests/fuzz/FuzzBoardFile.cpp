// The board file of a level, read as the level's data reads it. A board that
// does not hold together is refused with a FileError; one that is read keeps
// every cell inside a grid of at most 4096 cells, once, with at most two
// layers.

#include "game/board/GameLogicData.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/BoardFixtures.h"

#include <vector>

using DataWriters::BoardCellRecord;
using Quillmoor::GameLogicData;
using TestSupport::BoardOf;

namespace {

// Builds a cell at x, y with a layer count and flags, and spreads its position by x and y so seed
// cells carry distinct coordinates.
BoardCellRecord Cell(std::uint32_t x, std::uint32_t y, std::uint32_t layers, bool closed, bool blocked) {
    BoardCellRecord cell = TestSupport::BoardCell(x, y, layers);
    cell.closed = closed;
    cell.blocked = blocked;
    cell.position[0] = float(x) * 1.5f;
    cell.position[2] = float(y) * 0.866f;
    return cell;
}

}  // namespace

// Seeds include 5 by 10 with 25 cells, as y starts at x % 2 and steps by 2. The others are an
// empty 64 by 64, a cell with zero layers, trailing bytes, three cells declared but one written,
// version 102, and two cells at 1,1.
std::vector<std::string> FuzzSupport::Seeds() {
    std::vector<BoardCellRecord> hexagon;
    for (std::uint32_t x = 0; x < 5; ++x)
        for (std::uint32_t y = x % 2; y < 10; y += 2)
            hexagon.push_back(Cell(x, y, 1 + (x + y) % 2, x == 2 && y == 4, x == 1 && y == 3));
    DataWriters::BoardFile trailing = BoardOf(2, 2, {Cell(1, 1, 2, false, false)});
    trailing.trailing = "tail";
    DataWriters::BoardFile overCounted = BoardOf(2, 2, {Cell(0, 0, 1, false, false)});
    overCounted.declaredCellCount = 3;
    DataWriters::BoardFile oldVersion = BoardOf(1, 1, {});
    oldVersion.version = 102;
    return {
        BoardOf(5, 10, hexagon).Bytes(),
        BoardOf(64, 64, {}).Bytes(),
        BoardOf(1, 1, {Cell(0, 0, 0, true, true)}).Bytes(),
        trailing.Bytes(),
        overCounted.Bytes(),
        oldVersion.Bytes(),
        BoardOf(3, 3, {Cell(1, 1, 1, false, false), Cell(1, 1, 2, false, false)}).Bytes(),
    };
}

// Tolerate wraps the read so a refused board does not end the run; a board that is read must pass
// every check below, or abort stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/boards/fuzz.blf", data, size);
    FuzzSupport::Tolerate([&] {
        Quillmoor::BoardFile board = GameLogicData::ReadBoardFile(folder.files, "data\\boards\\fuzz.blf");
        // Computed in 64 bits so width times height cannot overflow before it is compared with
        // MaximumCells.
        const std::uint64_t gridCells = std::uint64_t(board.width) * board.height;
        if (gridCells > GameLogicData::MaximumCells || board.cells.size() > gridCells)
            std::abort();
        // One flag per grid cell, to catch a cell read twice.
        std::vector<bool> taken(static_cast<std::size_t>(gridCells), false);
        for (const auto& cell : board.cells) {
            if (cell->x >= board.width || cell->y >= board.height || cell->layers > GameLogicData::MaximumLayers)
                std::abort();
            // Row-major index, in range because x and y were checked against the grid first.
            const std::size_t index = std::size_t(cell->y) * board.width + cell->x;
            if (taken[index])
                std::abort();
            taken[index] = true;
        }
    });
    return 0;
}
