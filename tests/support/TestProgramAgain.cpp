/*
 * Starts the running test again in a child process: the same executable, filtered to the current
 * test, with the given variables set over the inherited environment. HasEnded checks on the child
 * without blocking, and Wait blocks until the child ends. Once the status is collected, neither
 * calls waitpid again. The destructor kills and reaps a child that was not collected.
 */
#include "tests/support/TestProgramAgain.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

TestProgramAgain::TestProgramAgain(const std::vector<std::string>& variables) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // The variables given, then this program's but those they replace.
    std::vector<std::string> environment;
    // The watchdog's variable is always dropped, so the child runs without the per-test limit.
    // Each given "NAME=value" adds its "NAME=" prefix to this list.
    std::vector<std::string> names = {"MOSSGARDEN_TEST_SECONDS="};
    for (const std::string& variable : variables)
        if (!variable.empty()) {
            environment.push_back(variable);
            names.push_back(variable.substr(0, variable.find('=') + 1));
        }
    // Inherited entries that match a prefix are skipped, so the given values win.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool replaced = false;
        for (const std::string& name : names)
            replaced = replaced || std::strncmp(*entry, name.c_str(), name.size()) == 0;
        if (!replaced)
            environment.emplace_back(*entry);
    }
    // The argument and environment arrays are built before fork, so the child only calls open,
    // dup2, execve and _exit.
    std::vector<char*> arguments = {const_cast<char*>(path.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    std::vector<char*> pointers;
    for (std::string& variable : environment)
        pointers.push_back(variable.data());
    pointers.push_back(nullptr);
    // Flushing first keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    pid = fork();
    if (pid == 0) {
        const int nowhere = open("/dev/null", O_WRONLY);
        // The child's standard output is thrown away, while its standard error still goes where
        // the parent's does.
        dup2(nowhere, STDOUT_FILENO);
        execve(path.c_str(), arguments.data(), pointers.data());
        // Reached only when execve fails, with 127 as the exit status.
        _exit(127);
    }
}

TestProgramAgain::~TestProgramAgain() {
    if (pid > 0 && !collected) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool TestProgramAgain::HasEnded(int& endStatus) {
    if (!collected && pid > 0 && waitpid(pid, &status, WNOHANG) == pid)
        collected = true;
    endStatus = status;
    return collected;
}

int TestProgramAgain::Wait() {
    // An interrupted wait is retried; any other failure leaves the status as it was.
    while (!collected && pid > 0) {
        if (waitpid(pid, &status, 0) == pid)
            collected = true;
        else if (errno != EINTR)
            break;
    }
    return status;
}

}  // namespace TestSupport
