#pragma once

// The game's root folder as the data builder writes it: every file goes
// through the engine's own FileManager and writers (images through
// Image::Save, text through FileTextual), named root-relative with
// backslashes as the game opens it ("data\\ui\\fonts\\en.ini"). The folder
// remembers every name it wrote, in order, for the pack and the checks.
//
// Failures throw std::runtime_error naming the file; the builder stops.

#include "engine/FileManager.h"
#include "engine/MessageManager.h"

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

// The path on disk of a root-relative name.
std::string DiskPath(const std::string& root, const std::string& name);

// Moves every written file except those the window layer reads from disk into
// "data\\pack0.pak" (entry names as written), and removes the loose copies.
void PackGameFolder(const std::string& root, const std::vector<std::string>& names);

}  // namespace DataBuild
