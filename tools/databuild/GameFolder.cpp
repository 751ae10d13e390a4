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
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace DataBuild {

using namespace Brassmoth;
namespace fs = std::filesystem;

namespace {

// A byte no name may hold: the file system would end a name at a zero, and
// the others are no part of a name the game uses.
bool IsControlByte(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

fs::file_status StatusOf(const std::string& path) {
    std::error_code ignored;
    return fs::symlink_status(path, ignored);
}

// The engine names a file by the root and the game's name joined with
// backslashes; the builder names paths on disk, as its own checks do.
std::runtime_error OnDisk(const Error& error) {
    std::string message = error.GetMessage();
    std::replace(message.begin(), message.end(), '\\', '/');
    return std::runtime_error(message);
}

// Two runs over one root would remove what the other wrote and write one
// temporary list: the second waits until the first ends. The lock is on the
// root folder itself, so nothing is left behind, and it goes with the
// process however the run ends.
class RootLock {
public:
    RootLock(const std::string& root, const std::function<void()>& waiting)
        : descriptor(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (descriptor < 0)
            throw std::runtime_error("cannot open the folder " + root + ": " + std::strerror(errno));
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return;
        int error = errno;
        if (error == EWOULDBLOCK) {
            if (waiting)
                waiting();
            while ((error = flock(descriptor, LOCK_EX) == 0 ? 0 : errno) == EINTR) {
            }
        }
        if (error != 0) {
            close(descriptor);
            throw std::runtime_error("cannot lock the folder " + root +
                                     " against another build: " + std::strerror(error));
        }
    }
    ~RootLock() { close(descriptor); }
    RootLock(const RootLock&) = delete;
    RootLock& operator=(const RootLock&) = delete;

private:
    int descriptor;
};

// Before anything is removed or written: the run stops, naming the path,
// where writing a name would not leave a regular file at the name as
// written, and where a link stands on the way to a name listed by the last
// run (its removal would reach outside the root).
void CheckRoomFor(const std::string& root, const std::vector<std::string>& names,
                  const std::vector<std::string>& listed) {
    const std::string untouched = " (nothing was removed or written)";
    auto otherCase = [&untouched](const std::string& other, const std::string& own) {
        return std::runtime_error(other + " and " + own +
                                  " are one name to the game, which matches names without regard to case: rename or "
                                  "remove " +
                                  other + untouched);
    };
    // The game opens its packs in "Data" and its loose files in "data":
    // with both there, each would go to its own folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string(), lower = ToLowerCopy(name);
        if ((lower == "data" || lower == "ui") && name != lower)
            throw otherCase(Platform::ToNativePath(entry.path().string()), Platform::ToNativePath(root + "/" + lower));
    }
    std::set<std::string> folders;
    auto checkPath = [&](const std::string& path, bool folder) {
        // The path rule takes the first entry of another case where the name
        // itself is missing. Both names have the same components but for
        // case, so the first that differs ends at the same place in both.
        const std::string native = Platform::ToNativePath(path), resolved = Platform::ResolvePath(path);
        if (resolved != native) {
            const std::size_t differs =
                std::mismatch(native.begin(), native.end(), resolved.begin(), resolved.end()).first - native.begin();
            const std::size_t end = resolved.find('/', differs);
            throw otherCase(resolved.substr(0, end), native.substr(0, end));
        }
        // A link to a folder is no folder: the writers would write through it.
        const fs::file_status status = StatusOf(path);
        if (!fs::exists(status))
            return;
        if (fs::is_symlink(status))
            throw std::runtime_error(native + " is a link, not a " + (folder ? "folder" : "regular file") + untouched);
        if (folder && !fs::is_directory(status))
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
    // A listed name is removed only where it is a regular file, and nothing
    // else may stand on its way but folders and what is missing.
    for (const std::string& name : listed) {
        if (!IsGameFolderName(name))
            continue;
        for (std::size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 1))
            if (folders.insert(name.substr(0, at)).second) {
                const std::string path = DiskPath(root, name.substr(0, at));
                if (fs::is_symlink(StatusOf(path)))
                    throw std::runtime_error(Platform::ToNativePath(path) + " is a link, not a folder, on the way to " +
                                             name + ", which " + WrittenListName + " names" + untouched);
            }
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
// can be read (the folder is then taken as one made before the list). A
// line holding a control byte (a zero among them) was not written by the
// builder, and the file system would see another name than the line: the
// run stops, naming the list.
std::optional<std::vector<std::string>> ReadWrittenList(GameFolder& folder) {
    const std::string path = DiskPath(folder.Root(), WrittenListName);
    if (!fs::is_regular_file(StatusOf(path)))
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
    for (std::size_t line = 0; line < names.size(); ++line)
        if (std::any_of(names[line].begin(), names[line].end(), IsControlByte))
            throw std::runtime_error(Platform::ToNativePath(path) + ", line " + std::to_string(line + 1) +
                                     ", holds a control byte, which no name may hold: remove the line, or the "
                                     "list with it (nothing was removed or written)");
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
        throw OnDisk(error);
    }
}

// Clears what the last run wrote (listed, or names where there is no
// list); returns what it left in place.
std::vector<std::string> ClearEarlierRun(GameFolder& folder, const std::vector<std::string>& names,
                                         const std::optional<std::vector<std::string>>& listed) {
    const std::string& root = folder.Root();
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
        throw OnDisk(error);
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
        throw OnDisk(error);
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
        throw OnDisk(error);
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
        if (c == '/' || (c >= 'A' && c <= 'Z') || IsControlByte(c))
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
                                           const std::function<void(GameFolder&)>& write,
                                           const std::function<void()>& waiting) {
    std::vector<std::string> ownNames = names;
    ownNames.push_back(WrittenListName);
    ownNames.push_back(std::string(WrittenListName) + ".new");
    // A root made here is empty: nothing below it can stand in the way.
    fs::create_directories(root);
    const RootLock lock(root, waiting);
    GameFolder folder(root);
    const std::optional<std::vector<std::string>> listed = ReadWrittenList(folder);
    CheckRoomFor(root, ownNames, listed ? *listed : std::vector<std::string>());
    const std::vector<std::string> kept = ClearEarlierRun(folder, names, listed);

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
