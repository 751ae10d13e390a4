#pragma once

// The level cameras' framing: each board as large as it fits into the play
// area, the GUI screen minus what covers the scene in a level (the HUD's
// panel, the plank and the title's mount, the flower, the leaf disc of the
// corner logo at the lower right, the guide figure and the band its speech
// bubble grows in), in the flat view, the tilted one and every blend
// between, at every turn of the board. The screen's shape
// does not matter: the perspective keeps a 4/3 aspect and the GUI screen is
// stretched over the window alike, so 4:3 and 5:4 pictures frame the same.

#include "tools/databuild/Levels.h"
#include "tools/databuild/Meshes.h"

#include <string>
#include <vector>

namespace DataBuild {

struct ScreenPoint {
    float x, y;
};

// The convex hull of the points, counter-clockwise.
std::vector<ScreenPoint> ConvexHull(std::vector<ScreenPoint> points);
// Whether a counter-clockwise convex polygon and a rectangle share more than
// a border.
bool Overlaps(const std::vector<ScreenPoint>& polygon, const GuiRect& r);

struct PlayAreaCover {
    std::string name;
    GuiRect rect;
};

// What covers the level scene, in GUI units; the speech band reaches the
// screen's right edge.
std::vector<PlayAreaCover> PlayAreaCovers();

// GUI units kept between a cell and a cover or the screen's edge.
constexpr float FramingMargin = 4.0f;

// heightFlat, offsetFlat, heightTilted, offsetTilted, distance.
std::vector<float> CameraNumbers(const LevelDesign& level);

}  // namespace DataBuild
