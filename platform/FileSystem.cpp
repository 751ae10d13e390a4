/*
 * Turns the engine's names (slash or backslash separated, matched without regard to case) into
 * POSIX paths and does file work on them. ResolvePath walks each component against its folder's
 * entries. The queries, FindFiles, DeleteTree, the moves and File's opens all go through it;
 * OpenRegularFile and OpenRegularStream take a native name as given. OpenRegularFile opens without
 * blocking, keeps only a regular file and then restores blocking mode, and File builds on it with
 * pread and pwrite at explicit offsets. The only shared state is two function-local observers,
 * called after a folder sync in SyncFolderOf and before the fsync in File::Sync.
 */
#include "platform/FileSystem.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Names are code-page text: letters fold as the current code page folds them,
// the rule pack entries follow too, so a name is found alike on disk and in a pack.
char FoldCase(char c) {
    // The byte goes through unsigned char so bytes above 127 reach ToLowerByte as 128..255 rather
    // than as negative values.
    return static_cast<char>(ToLowerByte(static_cast<unsigned char>(c)));
}

// Folding is byte for byte, so names of different lengths can never be equal.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// Folded bytes are compared unsigned, then a shorter prefix sorts first, then plain byte order
// breaks ties. This keeps the order strict for std::sort: "a.txt" comes before "B.txt" although
// 'B' is below 'a' as a byte, and "Readme" before "readme".
bool LessNoCase(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(FoldCase(a[i]));
        unsigned char y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// Both separators split and empty runs are dropped, so "\\\\srv//a\\" gives "srv" and "a". A
// leading separator leaves no trace here, which is why callers test IsAbsolutePath first.
std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> components;
    std::string current;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!current.empty())
                components.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        components.push_back(current);
    return components;
}

// An empty folder means the current folder. The root "/" already ends in a slash, so Join("/",
// "a") gives "/a", not "//a".
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// lstat, not stat: a dangling link still counts as present, so ResolvePath keeps its exact name
// and DeleteTree can remove it.
bool ExistsNoFollow(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The entry of the folder that equals the name but for case; the first in byte
// order when several do, "" when none.
std::string FindNameNoCase(const std::string& folder, const std::string& name) {
    // An empty folder stands for the current folder, as relative resolved names start out empty.
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory)
        return {};
    std::string best;
    while (dirent* entry = readdir(directory)) {
        std::string candidate = entry->d_name;
        // The smallest candidate in byte order wins whatever order readdir gives: with "DATA" and
        // "Data" both present, "DATA" is taken.
        if (EqualNoCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    closedir(directory);
    return best;
}

// A run of '*' collapses into one. A trailing '*' accepts the rest, otherwise each later start in
// the name is tried recursively. For "a.TXT" against "*.txt", the start "a.TXT" fails at 'a'
// against '.', and ".TXT" matches.
bool MatchFrom(const char* name, const char* mask) {
    while (*mask) {
        if (*mask == '*') {
            while (*mask == '*')
                ++mask;
            if (!*mask)
                return true;
            for (const char* rest = name; *rest; ++rest)
                if (MatchFrom(rest, mask))
                    return true;
            return false;
        }
        if (!*name)
            return false;
        if (*mask != '?' && FoldCase(*mask) != FoldCase(*name))
            return false;
        ++mask;
        ++name;
    }
    // Both must be used up: "ab" does not match "a".
    return *name == '\0';
}

// The error code is ignored so nothing throws; success is judged by IsFolder afterwards, so a
// folder that already existed also counts.
bool MakeFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return IsFolder(path);
}

}  // namespace

bool IsAbsolutePath(const std::string& path) {
    return (!path.empty() && path[0] == '/') || (path.size() >= 2 && path[0] == '\\' && path[1] == '\\');
}

std::string ToNativePath(const std::string& path) {
    // The root prefix is added here because SplitComponents drops it: "/" alone gives "/", and
    // "\\\\srv\\x" gives "/srv/x".
    std::string native = IsAbsolutePath(path) ? "/" : "";
    for (const std::string& component : SplitComponents(path))
        native = Join(native, component);
    return native;
}

std::string ResolvePath(const std::string& path) {
    std::string resolved = IsAbsolutePath(path) ? "/" : "";
    // Once a component is missing nothing below it can exist: stop looking.
    bool parentExists = true;
    for (const std::string& component : SplitComponents(path)) {
        std::string exact = Join(resolved, component);
        // After one missing component the rest is appended as written, without any folder listing.
        if (!parentExists || ExistsNoFollow(exact)) {
            resolved = exact;
            continue;
        }
        // "." and ".." are never replaced by a case match; an empty match marks the component as
        // missing.
        std::string match =
            (component == "." || component == "..") ? std::string() : FindNameNoCase(resolved, component);
        parentExists = !match.empty();
        // For "Data\\New.txt" with a folder "data" holding no such file, "data" is found, then
        // "New.txt" is kept as written: "data/New.txt".
        resolved = parentExists ? Join(resolved, match) : exact;
    }
    return resolved;
}

bool PathExists(const std::string& path) {
    struct stat info;
    // stat follows links, so a link to an existing file or folder counts here, unlike in
    // IsRegularFile below, which uses lstat.
    return stat(ResolvePath(path).c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(ResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return lstat(ResolvePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CreateFolder(const std::string& path) {
    // An existing folder makes mkdir fail, so this returns false; the mode is 0777 less the umask.
    return mkdir(ResolvePath(path).c_str(), 0777) == 0;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
    return MatchFrom(name.c_str(), mask.c_str());
}

std::vector<FoundFile> FindFiles(const std::string& folder, const std::string& mask) {
    std::vector<FoundFile> found;
    // A name holding a NUL byte names no folder: the system would read it only
    // up to the NUL, and a caller that descends into what it lists would then
    // list the same folder again without end.
    if (folder.find('\0') != std::string::npos)
        return found;
    // The folder is resolved once, and each entry is then joined to that native name.
    std::string native = ResolvePath(folder);
    DIR* directory = opendir(native.empty() ? "." : native.c_str());
    if (!directory)
        return found;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchesMask(name, mask))
            continue;
        struct stat link;
        struct stat target;
        std::string full = Join(native, name);
        if (lstat(full.c_str(), &link) != 0)
            continue;  // vanished
        // A link that leads nowhere (dangling, or round in a loop) is no folder.
        bool folderEntry = stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        if (folderEntry && S_ISLNK(link.st_mode))
            continue;
        found.push_back({name, folderEntry});
    }
    closedir(directory);
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return LessNoCase(a.name, b.name); });
    return found;
}

std::string GetAppDataPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string path;
    // A relative $XDG_DATA_HOME is ignored in favour of $HOME.
    if (dataHome && dataHome[0] == '/') {
        path = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0])
            return {};
        path = std::string(home) + "/.local/share";
    }
    return MakeFolders(path) ? path : std::string();
}

bool DeleteTree(const std::string& path) {
    // Components are checked before any disk access, so a refused name touches nothing.
    std::vector<std::string> components = SplitComponents(path);
    if (components.empty())
        return false;  // "" or the root folder
    // "." would name the folder a component stands for, the root among them.
    for (const std::string& component : components)
        if (component == ".." || component == ".")
            return false;
    std::string native = ResolvePath(path);
    // ExistsNoFollow, so a dangling link can still be deleted.
    if (!ExistsNoFollow(native))
        return false;
    // remove_all removes a link itself and never descends through one.
    std::error_code error;
    // The error_code overload, so failure is reported in the result rather than thrown.
    std::filesystem::remove_all(native, error);
    return !error;
}

namespace {

// Function-local statics are built on first use. They are read without a lock, which is why tests
// set them only while no other thread writes files.
std::function<void(const std::string&)>& FolderSyncObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

std::function<bool(const std::string&)>& FileSyncObserver() {
    static std::function<bool(const std::string&)> observer;
    return observer;
}

// Forces the folder's entries (a rename into it) to disk.
void SyncFolderOf(const std::string& nativePath) {
    const std::size_t slash = nativePath.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/", and "/x/a.txt" gives "/x".
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : nativePath.substr(0, slash);
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    // The observer hears only of syncs that succeeded.
    if (synced && FolderSyncObserver())
        FolderSyncObserver()(folder);
}

// The second name is made by link and the first removed after: never a
// replacement, as link refuses a taken name. Should the first name stay, the
// second goes again, so the file is where it was.
bool LinkThenUnlink(const std::string& from, const std::string& to) {
    // linkat fails when the new name is taken, so nothing there is ever replaced; its errno is
    // left for the caller.
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0)
        return false;
    if (unlink(from.c_str()) == 0)
        return true;
    // errno is saved because the undoing unlink may overwrite it, and callers of MoveToFreeName
    // read it.
    const int error = errno;
    unlink(to.c_str());
    errno = error;
    return false;
}

}  // namespace

void SetFolderSyncObserver(std::function<void(const std::string& folder)> observer) {
    FolderSyncObserver() = std::move(observer);
}

void SetFileSyncObserver(std::function<bool(const std::string& file)> observer) {
    FileSyncObserver() = std::move(observer);
}

bool ReplaceFile(const std::string& temporary, const std::string& target) {
    const std::string to = ResolvePath(target);
    if (rename(ResolvePath(temporary).c_str(), to.c_str()) != 0)
        return false;
    // The folder sync's outcome does not change the result; the rename is already done.
    SyncFolderOf(to);
    return true;
}

bool MoveToFreeName(const std::string& from, const std::string& to) {
    const std::string source = ResolvePath(from);
    const std::string destination = ResolvePath(to);
    // With RENAME_NOREPLACE a taken destination fails with EEXIST and is left alone.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
        // EINVAL: a file system that cannot rename without replacing; ENOSYS: a kernel without the call.
        if ((errno != EINVAL && errno != ENOSYS) || !LinkThenUnlink(source, destination))
            return false;
    }
    SyncFolderOf(destination);
    return true;
}

bool RemoveFile(const std::string& path) {
    return unlink(ResolvePath(path).c_str()) == 0;
}

int OpenRegularFile(const std::string& nativePath, int flags) {
    // O_NONBLOCK lets an open of a FIFO without a partner return at once. O_NOCTTY keeps a
    // terminal from becoming the controlling terminal. 0666 is used only when O_CREAT makes a
    // file.
    const int descriptor = open(nativePath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return -1;
    int error = 0;
    struct stat info;
    if (fstat(descriptor, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    // A regular file's reads and writes then wait for the disk as they always do.
    int status = 0;
    // Blocking mode is restored only on a regular file. The old flags are read first so only
    // O_NONBLOCK is cleared.
    if (error == 0 &&
        ((status = fcntl(descriptor, F_GETFL)) == -1 || fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) == -1))
        error = errno;
    // errno is restored after close, which could otherwise change it.
    if (error != 0) {
        close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

std::FILE* OpenRegularStream(const std::string& nativePath, const char* mode) {
    int flags = 0;
    // Only the first character sets the flags, so "rb" opens as "r" does; fdopen below gets the
    // whole mode.
    switch (mode[0]) {
    case 'r':
        flags = O_RDONLY;
        break;
    case 'w':
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = O_WRONLY | O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    const int descriptor = OpenRegularFile(nativePath, flags);
    if (descriptor < 0)
        return nullptr;
    std::FILE* stream = fdopen(descriptor, mode);
    if (!stream) {
        // errno from fdopen is kept across the close.
        const int error = errno;
        close(descriptor);
        errno = error;
    }
    return stream;
}

std::string OpenFailureText(int error) {
    return error == EISDIR || error == ENXIO ? std::string("not a regular file") : std::string(std::strerror(error));
}

File::~File() {
    Close();
}

bool File::OpenForReading(const std::string& path) {
    Close();
    // nativePath stays empty for a reading file, so Sync on one passes "" to the file sync
    // observer.
    const int opened = OpenRegularFile(ResolvePath(path), O_RDONLY);
    if (opened < 0)
        return false;
    struct stat info;
    // The second fstat gives the size; on failure the descriptor is closed and the object stays
    // closed.
    if (fstat(opened, &info) != 0) {
        close(opened);
        return false;
    }
    descriptor = opened;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool File::OpenForWriting(const std::string& path) {
    Close();
    nativePath = ResolvePath(path);
    descriptor = OpenRegularFile(nativePath, O_WRONLY | O_CREAT | O_TRUNC);
    // size is never updated by writes, so GetSize stays 0 for a file opened for writing.
    size = 0;
    return descriptor >= 0;
}

bool File::Sync() {
    if (descriptor < 0)
        return false;
    // A false answer from the observer skips the fsync entirely.
    if (FileSyncObserver() && !FileSyncObserver()(nativePath))
        return false;
    return fsync(descriptor) == 0;
}

// Close resets every field, so a second call, and the destructor after it, do nothing.
void File::Close() {
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
    size = 0;
    nativePath.clear();
}

std::size_t File::ReadAt(std::uint64_t offset, void* destination, std::size_t count) {
    std::size_t done = 0;
    char* bytes = static_cast<char*>(destination);
    // A signal (EINTR) retries; end of file (0) or an error stops the loop, and short reads
    // continue. With count 100, a read of 60 followed by 0 returns 60.
    while (descriptor >= 0 && done < count) {
        ssize_t got = pread(descriptor, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t File::WriteAt(std::uint64_t offset, const void* source, std::size_t count) {
    std::size_t done = 0;
    const char* bytes = static_cast<const char*>(source);
    // Same loop as ReadAt: EINTR retries, a short write continues from where it stopped, and 0 or
    // an error ends with the count so far.
    while (descriptor >= 0 && done < count) {
        ssize_t put = pwrite(descriptor, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    return done;
}

}  // namespace Platform
