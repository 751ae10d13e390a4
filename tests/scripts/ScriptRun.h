#pragma once

#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace TestSupport {

// What a shell command printed (standard output and error together) and its
// exit status (-1 when it did not exit by itself).
struct ScriptRun {
    int status = -1;
    std::string output;
};

inline ScriptRun RunScript(const std::string& commandLine) {
    ScriptRun run;
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A script of this repository, by its path from the root.
inline std::string RepositoryScript(const std::string& path) {
    return std::string(MOSSGARDEN_SOURCE_DIR) + "/" + path;
}

}  // namespace TestSupport
