#pragma once

// The whole run of the data builder: the game's root folder written from
// code into root, loose, or packed when pack is set; with a sheet path, the
// contact sheet of its pictures beside it.

#include <string>

namespace DataBuild {

// Throws std::runtime_error naming what failed.
void BuildGameFolder(const std::string& root, bool pack, const std::string& sheet = "");

}  // namespace DataBuild
