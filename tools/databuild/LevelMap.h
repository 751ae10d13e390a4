#pragma once

// The level map of the start-game screen: the five marker models (six looks
// each: reachable, passed, hovered, selected, locked, shadow) and
// "ui\\menus\\map\\map.gmf", one marker per level on a winding trail.

#include "tools/databuild/GameFolder.h"
#include "tools/databuild/Meshes.h"

#include <string>
#include <vector>

namespace DataBuild {

constexpr const char* LevelMapName = "data\\ui\\menus\\map\\map.gmf";
constexpr std::uint32_t MarkerFrames = 6;

// Root-relative names without extension.
std::vector<std::string> MapMarkerModels();
std::vector<std::string> MapMarkerTextures();
// Where the markers' middles lie on the GUI screen: inside the start-game
// window's map, clear of its buttons below and of the guide figure at the
// screen's lower left.
constexpr GuiRect MapArea{200, 150, 660, 450};
struct MapSpot {
    float x, y;
};
// One spot per level in catalogue order.
std::vector<MapSpot> MapSpots();

// The element types in catalogue order: a start, then paths; every later
// stage a check point, then paths; the very last a finish.
std::vector<std::uint32_t> MapElementTypes();

void WriteLevelMap(GameFolder& folder);

}  // namespace DataBuild
