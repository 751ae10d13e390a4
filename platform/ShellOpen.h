#pragma once

// Opening a web shortcut beside the program ("website.url", "play.url") in
// the user's browser, safely.
//
// The file is a Windows Internet shortcut: an "[InternetShortcut]" section
// with a "URL=" line. Handing the file itself to the desktop's opener would
// usually open it as text, and a shortcut's contents are outside input, so
// only the URL is handed over, and only when it is plainly a web address:
// at most MaxShortcutBytes of the file are read; the value of the section's
// first "URL=" line, trimmed, must begin with "http://" or "https://"
// (letter case ignored) and hold no control character. The opener
// ("xdg-open") is started with that URL as its one argument through
// posix_spawnp, never a shell, in a session of its own, with its standard
// streams on /dev/null and none of the program's other descriptors. It is
// not waited for; ReapOpeners collects the finished ones so that no zombie
// stays (OpenWebShortcut calls it too).
//
// Nothing throws; the result says what happened and why nothing was opened.
// Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace Platform {

constexpr std::size_t MaxShortcutBytes = 4096;

struct ShortcutOpenResult {
    // The URL was handed to the opener.
    bool opened = false;
    std::string url;
    // Why nothing was opened (empty when opened).
    std::string problem;
};

// The trimmed value of the first "URL=" line of the "[InternetShortcut]"
// section of text (section and key names without regard to case); empty
// when there is none.
std::string ReadShortcutUrl(const std::string& text);

// Begins with "http://" or "https://" (any case), has more than the scheme,
// and holds no control character (below 32, or 127).
bool IsWebUrl(const std::string& url);

// Opens the shortcut at path when it is a regular file that opens for
// reading and holds a web URL (see above).
ShortcutOpenResult OpenWebShortcut(const std::string& path);

// Collects every opener that has ended; never blocks.
void ReapOpeners();
// Openers started and not yet collected.
std::size_t CountRunningOpeners();

// Test hook: while set, the opener is not started; the hook receives the
// argument vector (program first) and answers whether the start succeeded.
// Null restores the real start.
using SpawnHook = std::function<bool(const std::vector<std::string>& arguments)>;
void SetSpawnHook(SpawnHook hook);

}  // namespace Platform
