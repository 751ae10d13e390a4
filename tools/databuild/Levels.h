#pragma once

// The level catalogue: stage files, boards (QVBLF 103) with their progress
// value and camera file, and the environments the stages name. Boards are
// designed here on the doubled-row hex grid: (x, y) with neighbours (x, y+-2)
// and (x+-1, y+-1).

#include "tools/databuild/GameFolder.h"
#include "tools/writers/BoardWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DataBuild {

constexpr float CellRadius = 20.0f;  // circumradius of the layout's hexes

struct CellDesign {
    int x = 0, y = 0;
    std::uint32_t layers = 1;
    bool closed = false;
    bool blocked = false;
};

struct LevelDesign {
    std::string board;
    std::uint32_t itemKinds = 4;
    std::string environment;
    float energyFactor = 1.0f;
    std::vector<CellDesign> cells;  // grid coordinates from 0, row order
};

// Stage by stage.
const std::vector<std::vector<LevelDesign>>& LevelDesigns();
std::vector<std::string> EnvironmentNames();

// The board's mana target: the sum of its layers.
std::uint32_t ProgressValue(const LevelDesign& level);
std::uint32_t InitialEnergy(const LevelDesign& level);
// A fault of the design ("" when it keeps every rule the board needs).
std::string DesignFault(const LevelDesign& level);

// World position of a grid cell before the board is centred.
void CellPosition(int x, int y, float& px, float& py);

// The board file of the level: its cells centred on the board's middle.
DataWriters::BoardFile BoardFileOf(const LevelDesign& level);

void WriteLevels(GameFolder& folder);

}  // namespace DataBuild
