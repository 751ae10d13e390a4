#pragma once

// The one door to files for the whole system.
//
// Files are named relative to the root folder with backslash separators
// ("data\\models\\box.mlf"); a name is absolute when it begins with '/' or with
// two backslashes. Reading takes the loose file under the root when there is
// one, else the entry of the first pack file ("*.pak", loaded from the pack
// folder at construction, in name order) that holds the name; writing always
// goes to disk under the root. Opened files belong to the caller, who deletes
// them. Failures are FileErrors naming the file.
//
// Threads: after construction the manager's state is fixed, but for the
// files it could not set aside (under a lock of its own). A loading thread
// may open files while the main thread does; reads of one pack's entries are
// serialised by that pack's own lock.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Brassmoth {

class FileBinary;
class FileTextual;
class MessageManager;
enum class TextEncoding : std::uint32_t;

struct PackEntry {
    std::uint32_t offset;  // from byte 0 of the pack file
    std::uint32_t size;    // bytes
};

// One read-only pack archive: a directory of named entries inside one file.
//
// Layout (little-endian): u32 total length (the file's own length), the magic
// "QZPAK", u32 version 100, u32 entry count N, N names (u8 count = length + 1,
// the name and a zero byte), then N records {u32 offset, u32 size}. Names are
// kept in lower case; a name met twice keeps its first record.
class PackFile {
public:
    // Opens and checks the pack and reads its directory. A pack that fails is
    // logged ("...Pack file <path> found...", "......" and the error) and the
    // constructor throws an Error with an empty message.
    PackFile(MessageManager* log, const std::string& path);
    virtual ~PackFile();
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    void Close();
    bool Exists(const std::string& name) const;
    bool GetFileSize(const std::string& name, std::uint32_t& size) const;
    // Throws FileError "Failed to read <size> bytes from "<pack path>" file" when
    // the entry's record reaches past the end of the pack.
    void CheckEntry(const std::string& name) const;
    // Copies the entry's bytes into destination (GetFileSize bytes); false when
    // the name is not in the pack. Throws as CheckEntry does, before reading.
    bool ReadFile(const std::string& name, std::uint8_t* destination);
    // Appends every entry under folder whose remainder holds the mask's text
    // before its first '*' (so "*.prf" takes every entry under the folder).
    void FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list) const;

private:
    const PackEntry* FindEntry(const std::string& name) const;

    [[maybe_unused]] MessageManager* log;
    std::string path;
    std::unique_ptr<FileBinary> file;
    std::map<std::string, PackEntry> directory;
    std::mutex readLock;  // guards the file's one read position
};

class FileManager {
public:
    // Root: the given folder, else the executable's folder. Loads every "*.pak"
    // found in root + "\\" + packFolder (root itself when packFolder is empty);
    // a pack that fails is left out. A folder named as a pack there is logged
    // as an error and counts as a pack that could not be used (Open names it).
    FileManager(MessageManager* log, const std::string& rootDirectory, const std::string& packFolder);
    virtual ~FileManager();
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    const std::string& GetRootDirectory() const { return rootDirectory; }

    // A new file the caller deletes. Reading: the loose file under the root wins
    // over a pack entry of the same name. Writing creates the missing folders
    // first. Throws FileError "Failed to open "<root>\<name>" file" when the name
    // is found nowhere (or cannot be created); a name under the root that is
    // found nowhere while a pack could not be used adds ": the pack file
    // "<pack path>" cannot be used".
    FileBinary* Open(const std::string& name, bool forWrite, bool preload);
    // Open(name, mode == 1, false) wrapped as text; mode 1 writes, any other reads.
    FileTextual* OpenTextual(const std::string& name, std::uint32_t mode, TextEncoding encoding);
    // A loose file or folder under the root, else an entry of any pack.
    bool Exists(const std::string& name) const;
    // The first pack holding the name (lower case, doubled backslashes made
    // single) answers: its size and, when data is given, its bytes.
    bool FindInPacks(const std::string& name, std::uint32_t* size, std::uint8_t* data) const;
    // What ListFiles looks at.
    enum class ListScope {
        // Files under the folder on disk, its matching sub-folders searched in
        // turn, then the matching entries of each pack; names that differ only
        // in case are listed once (the first stays), the list's earlier
        // contents included.
        DiskAndPacks,
        // The regular files in the folder itself on disk, in the folder's order:
        // no sub-folder is entered, links and pack entries are never listed
        // (for files the system writes there itself and later opens or removes).
        // Each matching name left out for what it is (a folder, a link, a FIFO)
        // is named in a warning of the log.
        DiskFilesOnly,
    };
    // Appends the files of root + "\\" + folder (the folder itself when
    // absolute) whose names match the mask: disk files as absolute paths,
    // pack entries by their names in the pack.
    void ListFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list,
                   ListScope scope = ListScope::DiskAndPacks) const;
    // Moves a finished file over name (named as for Open), so name holds
    // either its old bytes or all the new ones. written is the file as Open
    // made it for writing under a temporary name, still open: its bytes are
    // forced to disk through its own descriptor first, then it is renamed.
    // Throws FileError "Failed to replace "<path>" file", the old file left as
    // it was: also when the new bytes could not be forced to disk (nothing is
    // renamed then), and without trying when name is a file that
    // SetAsideUnreadable kept in place.
    void ReplaceFile(FileBinary& written, const std::string& name) const;
    // How many set-aside copies one file may have: "<name>.bad", then
    // "<name>.bad.2" up to "<name>.bad.<SetAsideCopies>".
    static constexpr std::uint32_t SetAsideCopies = 10;
    // Sets aside a file of the player's data that exists but cannot be read
    // (named as for Open), so that the next save does not destroy what may
    // still be recovered: whatever its mode, it is moved, unopened, to the
    // first of its set-aside names that nothing holds. An earlier copy is
    // never replaced: the oldest damage, most likely the player's own data,
    // is the one worth keeping. The log's warning "The unreadable <what> was
    // kept as "<kept path>"" says where it went. When no copy can be made
    // (all its names taken, or a folder that cannot be written), the file
    // stays where it is and is kept from every save: no ReplaceFile of this
    // manager puts another file in its place; the log's error names the file,
    // says that it is kept as it is and why. Returns the path the file is at.
    std::string SetAsideUnreadable(const std::string& name, const std::string& what);
    // Removes the file name (named as for Open) from disk, if it is there; a
    // folder is never removed. Failures are ignored.
    void RemoveFile(const std::string& name) const;
    // Where a name is on disk, as Open and RemoveFile take it: the name itself
    // when absolute, else root + "\\" + name.
    std::string PathOf(const std::string& name) const;

    // Path helpers; they use neither the root nor the packs.
    static std::string GetDataPath(const std::string& name);   // "data\\" + name unless absolute
    static std::string GetDirectory(const std::string& path);  // before the last backslash
    static std::string GetExtension(const std::string& path);  // after the last '.'
    static bool HasExtension(const std::string& path, const std::string& extension);
    static void ChangeExtension(std::string& path, const std::string& extension);
    // The one rule for where a name lies on disk when no root is given (the
    // file layer and the log use it too): the name itself when absolute, else
    // the executable's folder + "\\" + name.
    static std::string GetAbsolutePath(const std::string& path);
    static bool FileExistsOnDisk(const std::string& path);  // a file or a folder
    // Creates every folder named before a separator of the path; the last
    // component is taken for a file and not created. Failures are ignored.
    static void CreateDirectories(const std::string& path);
    // Disk search below folder: files whose names match the mask, and the
    // matching subfolders searched in turn (their files come back absolute).
    static void FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list);
    static std::string GetAppDataPath();
    // Deletes a file, or a folder with all it holds, silently; links are removed,
    // never followed. An empty path, the root folder and paths with a ".."
    // component are refused.
    static void DeleteTree(const std::string& path);

private:
    PackFile* FindPack(const std::string& name) const;

    MessageManager* log;
    std::string rootDirectory;
    std::vector<std::unique_ptr<PackFile>> packs;
    std::vector<std::string> unusablePacks;  // their paths, in the order found
    // The native paths of the unreadable files left where they are.
    std::set<std::string> keptInPlace;
    mutable std::mutex keptLock;
};

}  // namespace Brassmoth
