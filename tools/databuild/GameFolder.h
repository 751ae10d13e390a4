#pragma once

// The game's root folder as the data builder writes it: every file goes
// through the engine's own FileManager and writers (images through
// Image::Save, text through FileTextual), named root-relative with
// backslashes as the game opens it ("data\\ui\\fonts\\en.ini"). The folder
// remembers every name it wrote, in order, for the pack and the checks.
//
// The builder deletes only what it wrote: the names of each run are listed
// in WrittenListName at the root, outside data\ and ui\, so that neither a
// pack nor the game reads the list, and the next run removes exactly those.
//
// Failures throw std::runtime_error naming the file; the builder stops.

#include "engine/FileManager.h"
#include "engine/MessageManager.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Brassmoth {
class Image;
}

namespace DataBuild {

// One key of a text table and its one line of text.
using TextEntry = std::pair<std::string, std::u16string>;

class GameFolder {
public:
    explicit GameFolder(const std::string& root);

    const std::string& Root() const { return root; }
    Brassmoth::FileManager& Files() { return files; }
    Brassmoth::MessageManager& Log() { return log; }

    void WriteBinary(const std::string& name, const std::string& bytes);
    // A text table: UTF-16 little-endian with its byte-order mark, "[KEY]" then the text.
    void WriteTable(const std::string& name, const std::vector<TextEntry>& entries);
    // A list read word by word: 8-bit lines ended by CR LF.
    void WriteLines(const std::string& name, const std::vector<std::string>& lines);
    // By the name's extension (BMP, TGA, JPEG at quality 85).
    void SaveImage(const std::string& name, Brassmoth::Image& image);

    const std::vector<std::string>& Written() const { return written; }

private:
    void Remember(const std::string& name);

    std::string root;
    Brassmoth::MessageManager log;
    Brassmoth::FileManager files;
    std::vector<std::string> written;
};

constexpr const char* PackName = "data\\pack0.pak";
// One root-relative name a line, as written, CR LF.
constexpr const char* WrittenListName = "databuild-written.txt";

// The path on disk of a root-relative name.
std::string DiskPath(const std::string& root, const std::string& name);

// A name the builder may write: under data\ or ui\, lower case, backslashes,
// no empty, "." or ".." component, no control byte.
bool IsGameFolderName(const std::string& name);

// One run of the builder over root (an absolute path): names are every name
// write will write, in the case the game looks for them.
//   - Runs over one root wait for each other: the root is made when missing
//     and locked; waiting, when given, is called once where this run has to
//     wait for another.
//   - First, before anything is removed or written, throws naming the path
//     where data or ui is not a folder, where a name is taken by anything
//     but a regular file (a folder, a link, a device) or a folder on its way
//     by anything but a folder (a link to a folder is a link), where a link
//     stands on the way to a name the last run listed, where a line of the
//     list holds a control byte, and where an entry of another case stands
//     beside data or ui, or on the way where a name is missing (names on
//     disk are matched without regard to case: the writers would write into
//     it while the checks look at the name as written, and the game opens
//     its packs in "Data" but its loose files in "data"). So nothing outside
//     the root is written or removed through a link.
//   - Then removes the regular files the last run listed (a name dropped
//     since goes too) with the folders they leave empty below data and ui;
//     in a folder without a readable list (made before the builder kept
//     one), only the regular files at the names given.
//   - Lists names before write runs, so a run stopped half way is cleared
//     by the next, and every name written after it returns or throws.
// Returns the paths it left in place, for the log: in a folder without the
// list every file, link or other entry under data and ui that is not a name
// given; with the list, each listed name that is no longer a regular file.
std::vector<std::string> RewriteGameFolder(const std::string& root, const std::vector<std::string>& names,
                                           const std::function<void(GameFolder&)>& write,
                                           const std::function<void()>& waiting = nullptr);

// Moves every written file except those the window layer reads from disk into
// PackName (entry names as written), and removes the loose copies and the
// folders they leave empty.
void PackGameFolder(const std::string& root, const std::vector<std::string>& names);

}  // namespace DataBuild
