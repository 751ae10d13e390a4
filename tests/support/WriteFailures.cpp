#include "tests/support/WriteFailures.h"

#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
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
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        chmod(temp.File(relative.substr(0, slash)).c_str(), 0755);
    std::string folder = temp.File(relative);
    chmod(folder.c_str(), 0555);

    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        const uid_t nobody = 65534;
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
    chmod(folder.c_str(), 0755);
    if (!WIFEXITED(status))
        std::fprintf(stderr, "the read-only run died\n");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace TestSupport
