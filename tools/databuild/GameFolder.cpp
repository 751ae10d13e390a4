#include "tools/databuild/GameFolder.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileTextual.h"
#include "engine/StringUtils.h"
#include "engine/render/Image.h"
#include "platform/FileSystem.h"
#include "tools/databuild/Manifest.h"
#include "tools/writers/PackWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace DataBuild {

using namespace Brassmoth;
namespace fs = std::filesystem;

namespace {

fs::file_status StatusOf(const std::string& path) {
    std::error_code ignored;
    return fs::symlink_status(path, ignored);
}

// Before anything is removed or written: the run stops, naming the path,
// where writing a name would not leave a regular file at the name as
// written.
void CheckRoomFor(const std::string& root, const std::vector<std::string>& names) {
    const std::string untouched = " (nothing was removed or written)";
    auto otherCase = [&untouched](const std::string& other, const std::string& own) {
        return std::runtime_error(other + " and " + own +
                                  " are one name to the game, which matches names without regard to case: rename or "
                                  "remove " +
                                  other + untouched);
    };
    // Below a root that is not there yet nothing can stand in the way.
    const bool rootExists = fs::is_directory(root);
    // The game opens its packs in "Data" and its loose files in "data":
    // with both there, each would go to its own folder.
    if (rootExists)
        for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
            const std::string name = entry.path().filename().string(), lower = ToLowerCopy(name);
            if ((lower == "data" || lower == "ui") && name != lower)
                throw otherCase(Platform::ToNativePath(entry.path().string()),
                                Platform::ToNativePath(root + "/" + lower));
        }
    std::set<std::string> folders;
    auto checkPath = [&](const std::string& path, bool folder) {
        // The path rule takes the first entry of another case where the name
        // itself is missing. Both names have the same components but for
        // case, so the first that differs ends at the same place in both.
        const std::string native = Platform::ToNativePath(path), resolved = Platform::ResolvePath(path);
        if (rootExists && resolved != native) {
            const std::size_t differs =
                std::mismatch(native.begin(), native.end(), resolved.begin(), resolved.end()).first - native.begin();
            const std::size_t end = resolved.find('/', differs);
            throw otherCase(resolved.substr(0, end), native.substr(0, end));
        }
        const fs::file_status status = StatusOf(path);
        if (!fs::exists(status))
            return;
        std::error_code ignored;
        if (folder && !fs::is_directory(path, ignored))
            throw std::runtime_error(native + " is not a folder" + untouched);
        if (!folder && !fs::is_regular_file(status))
            throw std::runtime_error(native + " is not a regular file" + untouched);
    };
    for (const char* top : {"data", "ui"}) {
        folders.insert(top);
        checkPath(DiskPath(root, top), true);
    }
    for (const std::string& name : names) {
        for (std::size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 1))
            if (folders.insert(name.substr(0, at)).second)
                checkPath(DiskPath(root, name.substr(0, at)), true);
        checkPath(DiskPath(root, name), false);
    }
}

// Removes the folders on the way to name that are left empty, from the
// deepest up, never data or ui themselves.
void RemoveEmptyFoldersAbove(const std::string& root, const std::string& name) {
    for (std::size_t at = name.rfind('\\'); at != std::string::npos && at > 0; at = name.rfind('\\', at - 1)) {
        const std::string folder = name.substr(0, at);
        if (folder.find('\\') == std::string::npos)
            return;
        std::error_code error;
        if (!fs::is_directory(StatusOf(DiskPath(root, folder))) || !fs::is_empty(DiskPath(root, folder), error))
            return;
        fs::remove(DiskPath(root, folder));
    }
}

// The names the last run listed; none when there is no list, or none that
// can be read (the folder is then taken as one made before the list).
std::optional<std::vector<std::string>> ReadWrittenList(GameFolder& folder) {
    if (!fs::is_regular_file(StatusOf(DiskPath(folder.Root(), WrittenListName))))
        return std::nullopt;
    std::vector<std::string> names;
    try {
        std::unique_ptr<FileTextual> file(
            folder.Files().OpenTextual(WrittenListName, FileTextual::ModeRead, TextEncoding::Ansi));
        for (std::string line; file->ReadLine(line, false, false);)
            names.push_back(line);
    } catch (const Error&) {
        return std::nullopt;
    }
    return names;
}

// Written whole beside the list, then moved over it: a run stopped while
// writing it leaves the list before.
void WriteWrittenList(GameFolder& folder, const std::vector<std::string>& names) {
    const std::string temporary = std::string(WrittenListName) + ".new";
    try {
        {
            std::unique_ptr<FileTextual> file(
                folder.Files().OpenTextual(temporary, FileTextual::ModeWrite, TextEncoding::Ansi));
            for (const std::string& name : names) {
                file->WriteString(name);
                file->WriteNewLine();
            }
            file->Flush();
            folder.Files().ReplaceFile(file->GetFile(), WrittenListName);
        }
    } catch (const Error& error) {
        throw std::runtime_error(error.GetMessage());
    }
}

// Clears what the last run wrote; returns what it left in place.
std::vector<std::string> ClearEarlierRun(GameFolder& folder, const std::vector<std::string>& names) {
    const std::string& root = folder.Root();
    const std::optional<std::vector<std::string>> listed = ReadWrittenList(folder);
    std::vector<std::string> kept;
    for (const std::string& name : listed ? *listed : names) {
        // A list damaged by hand never names anything outside data and ui.
        if (!IsGameFolderName(name))
            continue;
        const std::string path = DiskPath(root, name);
        const fs::file_status status = StatusOf(path);
        if (fs::is_regular_file(status)) {
            fs::remove(path);
            RemoveEmptyFoldersAbove(root, name);
        } else if (fs::exists(status)) {
            kept.push_back(path);
        }
    }
    if (listed)
        return kept;
    for (const char* top : {"data", "ui"}) {
        const std::string path = DiskPath(root, top);
        if (!fs::is_directory(StatusOf(path)))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
            if (!entry.is_directory() || entry.is_symlink())
                kept.push_back(entry.path().string());
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

}  // namespace

GameFolder::GameFolder(const std::string& rootFolder)
    : root(rootFolder), log("Data builder", false, false, "", ""), files(&log, rootFolder, "") {}

void GameFolder::Remember(const std::string& name) {
    if (!IsGameFolderName(name))
        throw std::runtime_error("not a root-relative lower-case name under data or ui: " + name);
    written.push_back(name);
}

void GameFolder::WriteBinary(const std::string& name, const std::string& bytes) {
    Remember(name);
    try {
        std::unique_ptr<FileBinary> file(files.Open(name, true, false));
        file->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    } catch (const Error& error) {
        throw std::runtime_error(error.GetMessage());
    }
}

void GameFolder::WriteTable(const std::string& name, const std::vector<TextEntry>& entries) {
    Remember(name);
    try {
        std::unique_ptr<FileTextual> file(
            files.OpenTextual(name, FileTextual::ModeWrite, TextEncoding::Utf16LittleEndian));
        for (const TextEntry& entry : entries) {
            file->WriteString("[" + entry.first + "]");
            file->WriteNewLine();
            for (char16_t c : entry.second)
                file->WriteCharW(c);
            file->WriteNewLine();
        }
        file->Flush();
    } catch (const Error& error) {
        throw std::runtime_error(error.GetMessage());
    }
}

void GameFolder::WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    Remember(name);
    try {
        std::unique_ptr<FileTextual> file(files.OpenTextual(name, FileTextual::ModeWrite, TextEncoding::Ansi));
        for (const std::string& line : lines) {
            file->WriteString(line);
            file->WriteNewLine();
        }
        file->Flush();
    } catch (const Error& error) {
        throw std::runtime_error(error.GetMessage());
    }
}

void GameFolder::SaveImage(const std::string& name, Image& image) {
    Remember(name);
    if (!image.Save(&files, name))
        throw std::runtime_error("failed to save the picture " + name);
}

std::string DiskPath(const std::string& root, const std::string& name) {
    std::string path = root + "/" + name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool IsGameFolderName(const std::string& name) {
    if (name.rfind("data\\", 0) != 0 && name.rfind("ui\\", 0) != 0)
        return false;
    for (char c : name)
        if (c == '/' || (c >= 'A' && c <= 'Z'))
            return false;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('\\', start), name.size());
        const std::string component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> RewriteGameFolder(const std::string& root, const std::vector<std::string>& names,
                                           const std::function<void(GameFolder&)>& write) {
    std::vector<std::string> ownNames = names;
    ownNames.push_back(WrittenListName);
    ownNames.push_back(std::string(WrittenListName) + ".new");
    CheckRoomFor(root, ownNames);
    fs::create_directories(root);
    GameFolder folder(root);
    const std::vector<std::string> kept = ClearEarlierRun(folder, names);

    WriteWrittenList(folder, names);
    auto listWritten = [&folder, &names]() {
        std::vector<std::string> all = names;
        const std::set<std::string> given(names.begin(), names.end());
        for (const std::string& name : folder.Written())
            if (!given.count(name))
                all.push_back(name);
        if (all.size() != names.size())
            WriteWrittenList(folder, all);
    };
    try {
        write(folder);
    } catch (...) {
        listWritten();
        throw;
    }
    listWritten();
    return kept;
}

void PackGameFolder(const std::string& root, const std::vector<std::string>& names) {
    std::vector<DataWriters::PackItem> items;
    for (const std::string& name : names) {
        if (IsWindowResource(name))
            continue;
        if (name.size() > 254)
            throw std::runtime_error("a pack entry name longer than 254 characters: " + name);
        std::ifstream in(DiskPath(root, name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in)
            throw std::runtime_error("cannot read back " + name);
        items.push_back({name, bytes.str()});
    }
    const std::string pack = DataWriters::MakePack(items);
    for (const DataWriters::PackItem& item : items) {
        fs::remove(DiskPath(root, item.name));
        RemoveEmptyFoldersAbove(root, item.name);
    }
    std::ofstream out(DiskPath(root, PackName), std::ios::binary | std::ios::trunc);
    out.write(pack.data(), static_cast<std::streamsize>(pack.size()));
    if (!out)
        throw std::runtime_error(std::string("cannot write ") + PackName);
}

}  // namespace DataBuild
