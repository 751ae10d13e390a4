#pragma once

// Pictures drawn with Cairo: the window icon and the system cursor, which the
// window layer reads straight from disk as 32-bit BMPs with alpha.

#include "tools/databuild/GameFolder.h"

namespace DataBuild {

constexpr const char* IconName = "data\\ui\\icon.bmp";
constexpr const char* SystemCursorName = "data\\ui\\cursors\\cursor.bmp";

void WriteWindowPictures(GameFolder& folder);

}  // namespace DataBuild
