#pragma once

// The level-map file (QVGMF 100): the element count, then per element its
// type and a row-major 4 x 4 placement (translation in elements 3, 7, 11).

#include <cstdint>
#include <string>
#include <vector>

namespace DataWriters {

enum MapElementType : std::uint32_t { MapStart = 0, MapFinish = 1, MapCheckPoint = 2, MapPath = 3 };

struct MapElementRecord {
    std::uint32_t type = MapPath;
    float placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// A placement that only moves by (x, y, z).
MapElementRecord MapElementAt(std::uint32_t type, float x, float y, float z = 0.0f);

struct LevelMapFile {
    std::vector<MapElementRecord> elements;
    // Faults to plant.
    std::uint32_t version = 100;
    std::int64_t declaredCount = -1;  // -1: the real count
    std::string trailing;

    std::string Bytes() const;
};

}  // namespace DataWriters
