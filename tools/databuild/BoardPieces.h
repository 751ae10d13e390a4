#pragma once

// The board's pieces: cells, their selection ring, web and tutorial pointer,
// the border pieces, the butterfly with its shadow, and the three bonus glows.

#include "tools/databuild/GameFolder.h"

#include <string>
#include <vector>

namespace DataBuild {

// Circumradius of a cell model: within 0.8 of the layout's hex, so that the
// pick boxes of diagonal neighbours stay out of each other's hexes.
constexpr float CellModelRadius = 15.5f;
// The height of a cell's top (where items land) and of its foot: the single
// cell's box, every cell's pick box.
constexpr float CellTop = 0.0f, CellFoot = -6.0f;
// The tutorial's pointer: its tip's height over the cell's top at rest, and
// how far its bob lifts and lowers it.
constexpr float PointerTipHeight = 20.0f, PointerBob = 5.0f;
constexpr std::uint32_t ButterflyFrames = 80;
constexpr std::uint32_t CellSelectFrames = 51;

// Every file the pieces write, model names first (".mlf" beside ".srf").
std::vector<std::string> BoardPieceModels();
std::vector<std::string> BoardPieceTextures();

void WriteBoardPieces(GameFolder& folder);

}  // namespace DataBuild
