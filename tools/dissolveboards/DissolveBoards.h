#pragma once

// Boards for the cut cascade's dissolve (Board::DissolveMatches), each a
// level design the data builder accepts and a deal of types on it: the
// planted tables (areas of three planted on a deal that holds none) and the
// comb (a board where no way exists and a search that goes back one cell at
// a time proves it again for every combination of unrelated cells).

#include "tools/databuild/Levels.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace DissolveBoards {

// By cell index in the design's order: the type (-1 for no item), whether
// this step's refill dealt the item, and whether an older item is locked
// (flying in, so the dissolve may not deal it).
struct Deal {
    std::vector<int> types;
    std::vector<bool> fresh;
    std::vector<bool> locked;
};

// The cells beside each cell, by cell index, in direction order.
using Neighbours = std::vector<std::vector<std::size_t>>;
Neighbours NeighboursOf(const DataBuild::LevelDesign& design);

// Whether the cell lies in a connected same-type area of three or more.
bool InArea(const Neighbours& neighbours, const std::vector<int>& types, std::size_t cell);

// A table of planted boards: a level's board, or a hexagonal grid of width
// x height (every place with x + y even) when level is empty.
struct PlantedTable {
    const char* name;
    const char* level;
    std::uint32_t width, height, kinds;
    std::uint32_t boards;
    std::uint32_t lockedPercent;  // of the older items
    std::uint32_t seed;
};
DataBuild::LevelDesign DesignOf(const PlantedTable& table);
// The tables of one draw (0 or 1: the same tables, other seeds): 5 x 5 with
// three kinds; mossbank2's board and a 60-cell three-kind grid, each with
// every older item free and with 30 % of them locked; a 200-cell five-kind
// grid.
std::vector<PlantedTable> PlantedTables(std::uint32_t draw);

// A deal holding no area (each cell in order takes a random type, or the
// next that makes no area with the cells before it), then 2 to 8 areas of
// three planted on it, most of the planted items dealt by this step's
// refill; then, with lockedPercent, each older item locked at that chance.
Deal Plant(const Neighbours& neighbours, std::uint32_t kinds, std::uint32_t lockedPercent, std::mt19937& random);

// The comb with F teeth on a grid (2F + 5) x 10, cells in the builder's row
// order. The open cells: a zigzag chain (x, 4 + x mod 2), x = 0 .. 2F, and
// beyond its end a triangle of three mutually adjacent cells with the locked
// cells around it: with three kinds (2F + 1, 5), (2F + 2, 6), (2F + 1, 7),
// within two steps of the chain's last refilled cell and after the chain in
// board order; with four (2F + 2, 6), (2F + 3, 7), (2F + 2, 8). Every other
// place is a closed cell. The chain's even places hold locked older items
// of kind 0, its F odd places this step's refill of kind 0 (each in the
// chain's area, each fitting every other kind); the triangle holds refilled
// kind-0 items, and each of its cells fits two kinds only, the same two, so
// that two of the three must share one beside a locked item of it: no way
// exists, and the rings add nothing (every cell around is locked or closed).
// Kinds 3 or 4.
DataBuild::LevelDesign CombDesign(std::uint32_t teeth, std::uint32_t kinds);
Deal CombDeal(const DataBuild::LevelDesign& design, std::uint32_t teeth, std::uint32_t kinds);

}  // namespace DissolveBoards
