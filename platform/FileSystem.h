#pragma once

// The file system as the engine sees it, over POSIX.
//
// Names inside the system keep the backslashes of the game's data ("data\\models\\box.mlf").
// At this boundary a backslash becomes '/', empty components (from doubled
// separators) are dropped, and every component is looked up without regard to
// case (an exact match first), so "Data" and "data" name one folder on every
// machine. Case is that of the current code page (platform/CodePage.h), the
// engine's rule for pack entries as well. A name is absolute when it begins
// with '/' or with two backslashes; a single leading backslash stays relative.
//
// Nothing here throws; failures are reported by the results. The functions keep
// no state and may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// True when the name begins with '/' or with two backslashes.
bool IsAbsolutePath(const std::string& path);

// The name with '/' separators and without empty components; an absolute name
// keeps one leading '/' ("/" alone for the root). No disk access.
std::string ToNativePath(const std::string& path);

// ToNativePath, then each component matched against its folder's entries: the
// exact name when it exists, else the first (in byte order) that differs only in
// case, else the component as written (so a file about to be created keeps its name).
std::string ResolvePath(const std::string& path);

// A file or a folder exists at the name (links followed).
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
// A regular file is at the name itself: not a folder, device or link.
bool IsRegularFile(const std::string& path);

// Creates one folder; false when it could not be made (also when it exists).
bool CreateFolder(const std::string& path);

// '*' matches any run of characters, '?' any one; letters match either case
// (of the current code page).
bool MatchesMask(const std::string& name, const std::string& mask);

struct FoundFile {
    std::string name;  // the entry's own name, without its folder
    bool isFolder;
};

// The entries of a folder whose names match the mask, without "." and "..",
// sorted by name without regard to case (byte order breaks ties). Links to
// folders are left out, so a search never walks into them; links to files,
// and links that lead nowhere (dangling, or round in a loop), are listed as
// files, for the caller to name when it cannot use them. An unreadable folder
// gives an empty list.
std::vector<FoundFile> FindFiles(const std::string& folder, const std::string& mask);

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; created when missing. "" when neither is known or the
// folder cannot be made.
std::string GetAppDataPath();

// Removes a file, or a folder with everything in it. Links are removed, never
// followed. Refuses (false, nothing touched) an empty name, the root folder and
// any name with a ".." or "." component.
bool DeleteTree(const std::string& path);

// Moves a finished temporary file over the target in one step, so the target
// is either the old file or the whole new one. The temporary file is never
// opened here: its writer has forced its bytes to disk first (File::Sync on
// the descriptor that wrote them). After the rename the target's folder is
// synced, so the new name itself survives a power cut. False when the rename
// fails; a folder that cannot be synced (a file system without folder sync)
// leaves the replacement done and reported as such.
bool ReplaceFile(const std::string& temporary, const std::string& target);

// Moves whatever is at a name (a file of any mode, a folder, a FIFO) to a name
// that nothing holds yet, in one step, and syncs the folder: the file is never
// opened, and nothing at the new name is ever replaced, not even by a move
// that races another. False with errno set when nothing was moved: EEXIST
// when the new name is taken. Where the file system cannot rename without
// replacing, a file is linked under the new name and then unlinked from the
// old one; a folder then stays where it is (EPERM).
bool MoveToFreeName(const std::string& from, const std::string& to);

// Test seams, set and cleared by tests while no other thread writes files.
// Called with the folder's native name each time ReplaceFile or
// MoveToFreeName has synced a folder.
void SetFolderSyncObserver(std::function<void(const std::string& folder)> observer);
// Called with the file's native name each time File::Sync is about to force a
// file's bytes to disk; false makes that sync fail, as a failing disk would.
void SetFileSyncObserver(std::function<bool(const std::string& file)> observer);

// Removes one file or link (never a folder); false when nothing was removed.
bool RemoveFile(const std::string& path);

// The one way the program opens a file by name (every reader and writer goes
// through it): the name is taken as it is (no ResolvePath), the open never
// waits on what is there (a FIFO without a writer or reader, a terminal, a
// device) and only a regular file is kept. flags are open(2)'s (O_CLOEXEC is
// added); a file that is made gets mode 0666 less the umask. Returns the
// descriptor, in blocking mode again, or -1 with errno set: EISDIR for a
// folder, ENXIO for any other kind of file that is not a regular one (a FIFO,
// a socket, a device, a link to one), else open(2)'s own.
int OpenRegularFile(const std::string& nativePath, int flags);
// OpenRegularFile as a C stream; mode is fopen's "r", "w" (truncates) or "a"
// (appends), each also with a 'b', which changes nothing. Null with errno set.
std::FILE* OpenRegularStream(const std::string& nativePath, const char* mode);
// What errno after a failed OpenRegularFile says, for a message: "not a
// regular file" for EISDIR and ENXIO, else the system's text.
std::string OpenFailureText(int error);

// One open operating-system file, read or written at explicit offsets, so two
// users of one object never disturb each other through a shared position.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing regular file for reading (OpenRegularFile): anything
    // else at the name fails at once.
    bool OpenForReading(const std::string& path);
    // Creates or truncates a regular file for writing (OpenRegularFile):
    // anything else at the name fails at once.
    bool OpenForWriting(const std::string& path);
    void Close();
    bool IsOpen() const { return descriptor >= 0; }
    // Forces the bytes written through this descriptor to disk (fsync); false
    // when they could not be, or when no file is open.
    bool Sync();

    // Size in bytes of the file opened for reading.
    std::uint64_t GetSize() const { return size; }

    // Bytes transferred; fewer than asked at the end of the file or on failure.
    std::size_t ReadAt(std::uint64_t offset, void* destination, std::size_t count);
    std::size_t WriteAt(std::uint64_t offset, const void* source, std::size_t count);

private:
    int descriptor = -1;
    std::uint64_t size = 0;
    std::string nativePath;  // of a file opened for writing, for the sync seam
};

}  // namespace Platform
