#pragma once

// The whole run of the data builder: the game's root folder written from
// code into root, loose, or packed when pack is set; with a sheet path, the
// contact sheet of its pictures beside it. Relative paths are taken from the
// working folder. The folder may hold files of its own under data\ and
// ui\: a run removes only what the builder wrote there (RewriteGameFolder).

#include <functional>
#include <string>
#include <vector>

namespace DataBuild {

// Throws std::runtime_error naming what failed; before anything is removed
// or written where the folder has no room for the manifest (see
// RewriteGameFolder). The folder written is checked last (CheckGameFolder).
// Returns the paths under data and ui that the run left in place and that a
// log should name: in a folder without the builder's list, everything that
// is not the builder's.
// waiting is called where another build is writing root: this one waits
// for it to end.
std::vector<std::string> BuildGameFolder(const std::string& root, bool pack, const std::string& sheet = "",
                                         const std::function<void()>& waiting = nullptr);

// Every name of the manifest where the game looks for it under root (an
// absolute path): loose, or with pack an entry of "data\\pack0.pak" (the
// window layer's files stay loose). Throws std::runtime_error naming the
// first one missing and where it was looked for.
void CheckGameFolder(const std::string& root, bool pack);

}  // namespace DataBuild
