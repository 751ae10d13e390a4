#pragma once

// The level map of the start-game screen: the five marker models (six looks
// each: reachable, passed, hovered, selected, locked, shadow) and
// "ui\\menus\\map\\map.gmf", one marker per level on a winding trail.

#include "tools/databuild/GameFolder.h"

#include <string>
#include <vector>

namespace DataBuild {

constexpr const char* LevelMapName = "data\\ui\\menus\\map\\map.gmf";
constexpr std::uint32_t MarkerFrames = 6;

// Root-relative names without extension.
std::vector<std::string> MapMarkerModels();
std::vector<std::string> MapMarkerTextures();
// The element types in catalogue order: a start, then paths; every later
// stage a check point, then paths; the very last a finish.
std::vector<std::uint32_t> MapElementTypes();

void WriteLevelMap(GameFolder& folder);

}  // namespace DataBuild
