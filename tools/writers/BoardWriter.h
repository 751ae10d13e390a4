#pragma once

// The board file (QVBLF 103): width, height, the cell count, then one
// 66-byte record per cell. The version, the declared count and bytes after
// the records can be set so that tests plant the faults a reader meets.

#include <cstdint>
#include <string>
#include <vector>

namespace DataWriters {

struct BoardCellRecord {
    std::uint32_t layers = 1;  // 0 empty, 1 single, 2 double
    bool closed = false;
    bool blocked = false;  // a web holds the cell's item
    std::uint32_t x = 0, y = 0;  // doubled-row grid coordinates
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};  // x, y, z, w
    float offset[3] = {0, 0, 0};
    float extra[3] = {0, 0, 0};
};

struct BoardFile {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<BoardCellRecord> cells;
    // Faults to plant.
    std::uint32_t version = 103;
    std::int64_t declaredCellCount = -1;  // -1: the real count
    std::string trailing;

    std::string Bytes() const;
};

}  // namespace DataWriters
