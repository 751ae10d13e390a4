// databuild: writes the game's root folder (data\ and ui\texts\) from code.
//
//   databuild [--pack] [--sheet <png file>] <root folder>
//
// Relative paths are taken from the working folder. Exits 1, naming the
// file, when the folder written lacks a file of the manifest.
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
        DataBuild::BuildGameFolder(root, pack, sheet);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "databuild: %s\n", error.what());
        status = 1;
    }
    // Cairo keeps caches for the process's life; the sanitized build's leak
    // check would report them.
    cairo_debug_reset_static_data();
    return status;
}
