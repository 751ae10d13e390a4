// databuild: writes the game's root folder (data\ and ui\texts\) from code.
//
//   databuild [--pack] [--sheet <png file>] <root folder>
//
// Relative paths are taken from the working folder. Exits 1, naming the
// file, when the folder written lacks a file of the manifest, and before
// writing anything, naming the path, where the folder has no room for it
// (a folder or a link at a name to be written, data or ui not a folder, a
// link on the way to a name, a folder of another case such as Data). Removes
// only what it wrote: files of the folder's own under data and ui stay, and
// in a folder written before the builder listed its files each one kept is
// named on standard output. A second build into one folder waits for the
// first, saying so.
//
// Runs the same way every time: fixed seeds, no time stamps, nothing taken
// from the locale or the environment.

#include "tools/databuild/Build.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <cairo.h>

int main(int argc, char** argv) {
    bool pack = false;
    std::string root, sheet;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pack") == 0)
            pack = true;
        else if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc)
            sheet = argv[++i];
        else if (root.empty() && argv[i][0] != '-')
            root = argv[i];
        else
            root.clear(), i = argc;
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: databuild [--pack] [--sheet <png file>] <root folder>\n");
        return 2;
    }
    int status = 0;
    try {
        auto waiting = [&root]() {
            std::printf("databuild: waiting for another build writing %s to end\n", root.c_str());
            std::fflush(stdout);
        };
        for (const std::string& path : DataBuild::BuildGameFolder(root, pack, sheet, waiting))
            std::printf("databuild: kept %s (not written by this build)\n", path.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "databuild: %s\n", error.what());
        status = 1;
    }
    // Cairo keeps caches for the process's life; the sanitized build's leak
    // check would report them.
    cairo_debug_reset_static_data();
    return status;
}
