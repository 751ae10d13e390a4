#pragma once

// Ways to make saving fail, for the tests of crash-safe writers.

#include "tests/support/TempDir.h"

#include <functional>
#include <string>

#include <sys/resource.h>

namespace TestSupport {

// While it lives, no file of this process may grow past the limit: each write
// past it fails (short or refused) as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

// While it lives, the calling thread (and the threads it starts) may open a
// file only as the file's mode allows, also when the tests run as root: the
// rights to read and write past a file's mode are taken from the thread's
// effective set, and given back at the end. A file of mode 0 then refuses
// its open (EACCES) as it does for a player. Folders the thread made stay
// its own to write in.
class FileModesEnforced {
public:
    FileModesEnforced();
    ~FileModesEnforced();
    FileModesEnforced(const FileModesEnforced&) = delete;
    FileModesEnforced& operator=(const FileModesEnforced&) = delete;
};

// Runs body in a child process for which the folder temp/relative cannot be
// written (mode 0555, run as an unprivileged user when the tests run as root;
// the folders above it are made passable). Returns what body returned; a
// child that could not drop its rights or that died counts as false, with
// the reason on stderr. The folder is writable again afterwards.
bool RunWithReadOnlyFolder(const TempDir& temp, const std::string& relative, const std::function<bool()>& body);

}  // namespace TestSupport
