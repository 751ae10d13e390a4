#pragma once

// Board files for the level-data tests and the board reader's fuzz seeds,
// through the data builder's board writer.

#include "tools/writers/BoardWriter.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace TestSupport {

inline DataWriters::BoardCellRecord BoardCell(std::uint32_t x, std::uint32_t y, std::uint32_t layers = 1) {
    DataWriters::BoardCellRecord cell;
    cell.x = x;
    cell.y = y;
    cell.layers = layers;
    return cell;
}

inline DataWriters::BoardFile BoardOf(std::uint32_t width, std::uint32_t height,
                                      std::vector<DataWriters::BoardCellRecord> cells) {
    DataWriters::BoardFile board;
    board.width = width;
    board.height = height;
    board.cells = std::move(cells);
    return board;
}

}  // namespace TestSupport
