#pragma once

// The program's steps, kept out of main so that tests run the whole program:
// the loader runs the game to its end, then the companion files beside the
// executable are offered.
//
// Companion files: "play.url" (a regular file that opens for reading) has
// its http or https address handed to the shell-open layer as the one
// argument of the opener; anything else in it is ignored. The companion
// program "fscommand\wgame.exe" is never started: a Windows program means
// nothing here, and starting a program found beside the executable would run
// foreign code; when it is there, one line on standard error says so.
//
// Main thread only.

#include <string>

namespace Quillmoor {

// 0 after a normal end, 1 when the game ended in the "Fatal Error" box. The
// companion files are offered in both cases, after the box.
int RunProgram(int argc, char** argv);

// The companion files of the folder (ending in a separator or not).
void OfferCompanionFiles(const std::string& folder);

// Test seam: the folder RunProgram offers the companion files of (empty:
// the executable's folder).
void SetCompanionFolderForTests(const std::string& folder);

}  // namespace Quillmoor
