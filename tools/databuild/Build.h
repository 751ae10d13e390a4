#pragma once

// The whole run of the data builder: the game's root folder written from
// code into root, loose, or packed when pack is set; with a sheet path, the
// contact sheet of its pictures beside it. Relative paths are taken from the
// working folder.

#include <string>

namespace DataBuild {

// Throws std::runtime_error naming what failed; the folder written is
// checked last (CheckGameFolder).
void BuildGameFolder(const std::string& root, bool pack, const std::string& sheet = "");

// Every name of the manifest where the game looks for it under root (an
// absolute path): loose, or with pack an entry of "data\\pack0.pak" (the
// window layer's files stay loose). Throws std::runtime_error naming the
// first one missing and where it was looked for.
void CheckGameFolder(const std::string& root, bool pack);

}  // namespace DataBuild
