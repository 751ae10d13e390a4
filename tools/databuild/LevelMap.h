#pragma once

// The level map of the start-game screen: the five marker models (six looks
// each: reachable, passed, hovered, selected, locked, shadow),
// "ui\\menus\\map\\map.gmf", one marker per level on a winding trail, and
// the map's picture: a garden with the trail's way through it, which the
// start-game window's frame shows.

#include "tools/databuild/GameFolder.h"
#include "tools/databuild/Meshes.h"

#include <string>
#include <vector>

namespace DataBuild {

constexpr const char* LevelMapName = "data\\ui\\menus\\map\\map.gmf";
constexpr std::uint32_t MarkerFrames = 6;

// Root-relative names without extension.
std::vector<std::string> MapMarkerModels();
// The markers' pictures and the map's.
std::vector<std::string> LevelMapTextures();
// Where the markers' middles lie on the GUI screen: inside the start-game
// window's map, clear of its buttons below and of the guide figure at the
// screen's lower left.
constexpr GuiRect MapArea{200, 150, 660, 450};
struct MapSpot {
    float x, y;
};
// One spot per level in catalogue order.
std::vector<MapSpot> MapSpots();

// The start-game window's frame: once unrolled it shows the whole of the
// map's picture (data-relative names), which is drawn in the frame's GUI
// units. Its way runs straight from spot to spot in level order,
// MapWayHalfWidth to each side, in MapWayColour; each stage's stretch is
// edged in its own tint.
constexpr GuiRect MapFrame{60, 40, 740, 560};
constexpr const char* MapPicture = "ui\\menus\\models\\start_game\\map.jpg";
constexpr const char* MapPictureAlpha = "ui\\menus\\models\\start_game\\map_alpha.jpg";
constexpr float MapWayHalfWidth = 18;
constexpr Colour MapWayColour{0.33, 0.22, 0.13};

// The element types in catalogue order: a start, then paths; every later
// stage a check point, then paths; the very last a finish.
std::vector<std::uint32_t> MapElementTypes();

void WriteLevelMap(GameFolder& folder);

}  // namespace DataBuild
