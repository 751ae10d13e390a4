#pragma once

// Pictures drawn with Cairo: the window icon and the system cursor, which the
// window layer reads straight from disk as 32-bit BMPs with alpha.

#include "tools/databuild/GameFolder.h"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace DataBuild {

constexpr const char* IconName = "data\\ui\\icon.bmp";
constexpr const char* SystemCursorName = "data\\ui\\cursors\\cursor.bmp";

void WriteWindowPictures(GameFolder& folder);

// The splashes, the backdrop's plain picture, the corner logo and its hover
// look, and the drawn cursor.
std::vector<std::string> ScreenPictureNames();
void WriteScreenPictures(GameFolder& folder);

// Draws on a width x height ARGB surface and turns it into a 32-bit image:
// straight (not premultiplied) R, G, B, A, row 0 at the bottom.
void DrawPicture(Brassmoth::Image& image, Brassmoth::MessageManager* log, int width, int height,
                 const std::function<void(cairo_t*)>& paint);

// Adds a rectangle with corners rounded to radius r as a closed sub-path.
void RoundedBox(cairo_t* c, double x0, double y0, double x1, double y1, double r);

// The studio's mark: six leaves around a light, centred at (x, y), size the
// leaves' length.
void LeafLantern(cairo_t* c, double x, double y, double size);

// A picture as a JPEG of its colours and, when alphaName is given, a grey
// JPEG of its opacity.
void SavePicture(GameFolder& folder, Brassmoth::Image& picture, const std::string& colourName,
                 const std::string& alphaName = "");

}  // namespace DataBuild
