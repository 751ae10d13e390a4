#pragma once

// A scripted run of the whole program over a copy of the game's folder with
// one file damaged, as a player with a damaged install would meet it: the
// run goes to the screen or level that reads the file, and its end is sorted
// into one of the outcomes a damaged file may have. The game's damaged-data
// test and the sweep tool (tools/damagesweep) share it.
//
// The copy: every file of the game's root folder linked into a folder of the
// run's own (the program finds it as its executable's folder), the damaged
// file a real file, or absent when deleted. The run draws through the D3D7
// layer's recording backend (no picture is read), its log emptied every
// frame so that a long run keeps no history.
//
// Outcomes:
// (a) runs on: the script finished, exit code 0, and an error or warning
//     line of the log (or a line of standard error, where the caller sends
//     it to a file: RunExtras) names the file;
// (b) runs on with the damage only seen or heard: as (a) but no log line
//     names it; the file was opened (seen through inotify);
// (c) exits non-zero, and the fatal box (standard error's line) and the
//     log's "PROGRAM ABORTING" line both name the file;
// anything else is a fault, and so are a stored player's files changed by
// the run (Route::storedPlayer), "Unhandled exception!", a step not
// done within its frame budget, and 30 s of wall time without a frame drawn
// (a frame of the game or an idle pass of a loading screen, which
// re-presents). A run that stops drawing altogether is ended by a watchdog
// that writes the fault to standard error and leaves the process with exit
// code 124.
//
// A file is named when its root-relative name, without its extension and
// the leading "data\", appears (any case, either separator): a damaged
// sound's lookup may name the ".ogg" it tried instead.
//
// Main thread only; one run at a time (a GameRun).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ScriptedPlay {

enum class Damage {
    Deleted,
    CutToHalf,
    CutToTen,
    RandomBytes,
    Emptied,
    HeaderBitFlipped,  // one bit of one of the first 16 bytes
    OversizedPicture,  // a picture's size fields at 16384 x 16384 (BMP) or 65535 x 65535
    CountReadAsOne,    // a text file's first number read as 1 (its first digit "1", the rest gone)
    // Something else in the file's place, the file gone: a FIFO with neither
    // reader nor writer, an empty folder, a link to the endless /dev/zero.
    ReplacedByFifo,
    ReplacedByFolder,
    LinkedToDevZero,
};

// "deleted", "cut to half", "cut to 10 bytes", "random bytes", "emptied",
// "header bit flipped", "oversized picture", "count read as 1", "a FIFO",
// "a folder", "a link to /dev/zero".
const char* DamageName(Damage damage);
// Whether the damage means anything for the file: an oversized picture only
// for BMP, TGA and JPEG files, a count read as 1 only for a file whose first
// word is a number other than 1; the rest for every file.
bool DamageFits(const std::string& name, const std::string& bytes, Damage damage);
// The file's bytes after the damage (none when deleted or replaced by
// something else). Random bytes, as many as the file had, and the flipped bit
// come from the seed.
std::optional<std::string> Damaged(const std::string& bytes, Damage damage, std::uint32_t seed);

// Where a run goes to have its file read.
struct Route {
    enum Kind { MainMenu, LevelMap, Level };
    Kind kind = MainMenu;
    std::uint32_t stage = 0;  // Level: counted from 0
    std::uint32_t level = 0;
    // A player stored at level 2-3 (furthest 2-3, a game in progress) before
    // the start, whose files must come through the run unchanged: the run
    // then goes to the main menu without the welcome screen.
    bool storedPlayer = false;
    // "main menu", "level map", "level 1-1".
    std::string Describe() const;
};

// The place that reads a file of the data builder's manifest (root-relative,
// backslashes): a board's three files the level that plays it, an
// environment's files the first level set in it, the levels' music level
// 1-1, the level map's file the level map; everything else is read at
// start-up, before the main menu opens. The level catalogue's files are read
// with a stored player (Route::storedPlayer), whose progress they must never
// lower.
Route RouteFor(const std::string& name);

enum class Outcome { RunsOnLogged, RunsOnUnseen, ExitsNamingFile, Fault };
// "a", "b", "c", or "fault".
const char* OutcomeName(Outcome outcome);

struct DamagedResult {
    Outcome outcome = Outcome::Fault;
    // The log or box line that names the file, or what the fault was.
    std::string detail;
    int exitCode = 0;
    std::uint32_t frames = 0;  // driven frames of the game
    double seconds = 0.0;      // the run's wall time
    double longestGap = 0.0;   // the longest wall time between frames drawn
    // When the program returned, on the system's monotonic clock
    // (std::chrono::steady_clock), which other processes read alike.
    std::chrono::steady_clock::time_point ended;
};

// What a run may be given besides its file and route.
struct RunExtras {
    // The file is one of the player's, named relative to the user folder
    // ("profiles.pmf", "profiles\\Ada.prf"), and made damaged there before
    // the start; it is named with its extension (the user folder holds the
    // game's title as well). Only the in-place damages fit it: the run
    // starts from a fresh user folder.
    bool playerFile = false;
    // A file this process's standard error is sent to by the caller: a line
    // of it that names the file counts as a log line does (the log's own file
    // is named there).
    std::string standardError;
    // Called once the route's place is reached and its frames have run; the
    // run then goes on until the program is asked to quit from outside (a
    // signal), where it would otherwise quit by itself.
    std::function<void()> arrived;
    // Called with the user folder ('/' separated) before the program starts,
    // and again once it has ended, before the run's folder goes: to put the
    // player's files there and to read them back.
    std::function<void(const std::string& userFolder)> beforeStart;
    std::function<void(const std::string& userFolder)> afterEnd;
};

// Runs the program from gameRoot (the folder holding "data" and "ui") with
// the file `name` damaged, along the route.
DamagedResult RunDamaged(const std::string& gameRoot, const std::string& name, Damage damage, const Route& route,
                         const RunExtras& extras = RunExtras());

}  // namespace ScriptedPlay
