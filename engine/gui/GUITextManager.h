#pragma once

// Every text the player sees, keyed by text key, in the current language.
//
// Text tables are text files (ANSI, UTF-8 or UTF-16 by their byte-order mark;
// "//" starts a comment) of key lines and text lines:
//   [MAIN_MENU_START]
//   Start the game
// A key line is, once its comment is cut and its blanks trimmed, "[" + a
// non-empty key + "]"; the key is stored upper-cased. The first non-empty line
// after a key line is its text, whatever that line holds (a line that looks
// like a key line too: "[A]", "[B]", "x" gives A = "[B]" and leaves B
// undefined); the text keeps its blanks. Every other line is ignored, "[]"
// included. A later definition of a key replaces the earlier one.
//
// Reading failures are logged as errors, never thrown: what was read before
// the failure stays. A table that reads but is not well formed is logged as
// at most two warnings naming the file as it was given: one counting the
// lines that are neither a key line nor a key's text (blank and comment-only
// lines are not counted), one when the file ends with a key still waiting
// for its text. A well-formed table logs nothing. Main thread only; the services are not owned.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Brassmoth {

class FileManager;
class FileTextual;
class MessageManager;

class GUITextManager {
public:
    GUITextManager(MessageManager* log, FileManager* files);
    virtual ~GUITextManager();
    GUITextManager(const GUITextManager&) = delete;
    GUITextManager& operator=(const GUITextManager&) = delete;

    // Reads the text file path (relative to the root folder) into the table.
    void LoadFile(const std::string& path);
    // Reads a text file held in memory; name is used in error lines only.
    void LoadFromMemory(const std::string& name, const std::uint8_t* data, std::size_t size);

    void SetText(const std::string& key, const std::u16string& text);
    // The text of key (any case), with the decimal digits of index appended to
    // the key when index is not -1; "UNKNOWN" for a key not in the table.
    std::u16string GetText(const std::string& key, std::int32_t index = -1) const;

private:
    void Read(FileTextual& file, const std::string& name);

    MessageManager* log;
    FileManager* files;
    std::map<std::string, std::u16string> texts;
};

}  // namespace Brassmoth
