#pragma once

#include <cstddef>
#include <string>

// Read-only stand-in for the system registry, backed by two INI-style files.
//
// A hive file is UTF-8 text. A line "[KEY\PATH]" starts a key; a line
// "Name=Value" under it is one text value. Key paths and value names compare
// case-insensitively (ASCII), blanks around names and values are trimmed, and
// a line whose first non-blank character is ';' or '#' is a comment. The first
// definition of a value wins. An absent file, key or value simply gives no
// value; nothing here ever fails loudly, so the caller's defaults apply. A
// hive that is there but is not a regular file of at most RegistryHiveLimit
// bytes (a folder, a FIFO, a device, a link to one) gives no values either and
// writes one line to the standard error; reading it never blocks.
//
// The machine hive is "registry.ini" beside the executable, the user hive
// "$XDG_CONFIG_HOME/brassmoth/registry.ini" ("$HOME/.config/..." when the
// variable is unset). Tests point either at files of their own.
//
// Called from the main thread only; the hive paths are plain globals.
namespace Platform {

// The predefined roots, numbered as the system's root indexes.
enum class RegistryRoot : unsigned {
    ClassesRoot = 0,
    CurrentConfig = 1,
    CurrentUser = 2,
    LocalMachine = 3,
    Users = 4,
};

// The largest hive file read, in bytes.
constexpr std::size_t RegistryHiveLimit = 1024 * 1024;

// A value this long or longer does not fit the caller's buffer and counts as missing.
constexpr std::size_t RegistryValueLimit = 4096;

// The file that backs a root: LocalMachine and CurrentUser have one; the
// other roots have no stand-in and give an empty path.
std::string GetRegistryHivePath(RegistryRoot root);
// Replaces the file behind LocalMachine or CurrentUser (ignored for the other
// roots); an empty path restores the default location.
void SetRegistryHivePath(RegistryRoot root, const std::string& path);

// Reads the text value valueName of key keyPath under root. Returns false and
// leaves out unchanged when the hive, key or value is missing or the value
// holds RegistryValueLimit bytes or more.
bool ReadRegistryText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                      std::string& out);

// The same look-up over the text of a hive already in memory.
bool FindRegistryText(const std::string& hiveText, const std::string& keyPath,
                      const std::string& valueName, std::string& out);

}  // namespace Platform
