#pragma once

// The level map file "data\\ui\\menus\\map\\map.gmf" (QVGMF 100): after the
// versioned header a u32 element count, then per element a u32 type and a
// row-major 4 x 4 placement matrix (68 bytes an element).
//
// Elements keep their file order and are numbered as they are read: a check
// point begins a new stage (stage + 1, level 0), and every element takes the
// running (stage, level) and moves the level on by one. So the first stage
// counts from the start marker (0, 0), and the numbers are the level
// positions of the profile.

#include "engine/Matrix4.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {
class FileManager;
}

namespace Quillmoor {

enum LevelMapElementType : std::uint32_t {
    MapElementStart = 0,
    MapElementFinish = 1,
    MapElementCheckPoint = 2,
    MapElementPath = 3,
};

struct LevelMapElement {
    // 0 to 3 as above; any other value is kept and has no model.
    std::uint32_t type = MapElementPath;
    Brassmoth::Matrix4 placement;
    std::uint32_t stage = 0;
    std::uint32_t level = 0;
};

constexpr const char* LevelMapFileName = "data\\ui\\menus\\map\\map.gmf";
constexpr std::uint32_t LevelMapVersion = 100;
constexpr std::uint32_t LevelMapElementSize = 68;

// Reads and numbers the elements of a map file (named as the file manager
// names files). A wrong header, a count the file cannot hold or a short
// file throws the versioned file's FileError; nothing is allocated for a
// count before it has been checked against what is left of the file.
std::vector<LevelMapElement> ReadLevelMap(Brassmoth::FileManager& files, const std::string& name);

}  // namespace Quillmoor
