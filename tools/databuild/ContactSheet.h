#pragma once

// A contact sheet for a person to look at: every picture the builder wrote
// (opacity pictures left out; atlases shown with their alpha over a dark
// ground), scaled into one grid, saved as a PNG outside the game's folder.

#include "tools/databuild/GameFolder.h"

#include <string>

namespace DataBuild {

void WriteContactSheet(GameFolder& folder, const std::string& path);

}  // namespace DataBuild
