/*
 * Makes saving fail in three ways: by lowering the thread's capabilities to override file modes,
 * by a file-size limit with its signal ignored, or by running a body in a forked child that may
 * not write a folder. The constructor and destructor of each scoped class change and restore
 * process or thread state, so they must nest and not overlap.
 */
#include "tests/support/WriteFailures.h"

#include <csignal>
#include <cstdint>
#include <cstdio>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// The calling thread's effective capabilities: with override set, those that
// read and write past a file's mode are raised again from the permitted set;
// without it they are lowered.
void SetModeOverride(bool override) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    // With the version 3 header and pid 0, capget reads the calling thread's sets; if it fails,
    // nothing is changed.
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    const std::uint32_t rights = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    // Raising adds only rights that are in the permitted set, so a process that lacks them gains
    // nothing.
    data[0].effective = override ? data[0].effective | (data[0].permitted & rights) : data[0].effective & ~rights;
    syscall(SYS_capset, &header, data);
}

}  // namespace

FileModesEnforced::FileModesEnforced() {
    SetModeOverride(false);
}

FileModesEnforced::~FileModesEnforced() {
    SetModeOverride(true);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // process.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // Only the soft limit is lowered; the hard limit stays, so the destructor can raise it back.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
}

bool RunWithReadOnlyFolder(const TempDir& temp, const std::string& relative, const std::function<bool()>& body) {
    // Every folder from the temporary root down must be passable by the child.
    chmod(temp.Path().c_str(), 0755);
    // For "a/b/c", this makes "a" and "a/b" passable; only "a/b/c" becomes 0555.
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        chmod(temp.File(relative.substr(0, slash)).c_str(), 0755);
    std::string folder = temp.File(relative);
    chmod(folder.c_str(), 0555);

    // Buffered output is flushed first so the child does not write it a second time.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        // The group is dropped before the user, because after setuid the process could no longer
        // change its group.
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) {
            std::fprintf(stderr, "the test could not drop its rights\n");
            _exit(2);
        }
        bool passed = body();
        std::fflush(nullptr);
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The folder is made writable again before the status is read, so a child that died still
    // leaves it writable.
    chmod(folder.c_str(), 0755);
    if (!WIFEXITED(status))
        std::fprintf(stderr, "the read-only run died\n");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace TestSupport
