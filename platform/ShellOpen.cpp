/*
 * Opens the web address held in an Internet shortcut file. OpenWebShortcut reads at most
 * MaxShortcutBytes of the file, takes the URL= line of its [InternetShortcut] section, accepts
 * only http or https with no control characters, and starts xdg-open for it. Started process ids
 * go into one shared list. Each OpenWebShortcut call first collects finished ones through
 * ReapOpeners, and CountRunningOpeners reports the rest. A hook set with SetSpawnHook takes the
 * place of the real start, and then no id is kept.
 */
#include "platform/ShellOpen.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so the opener inherits the program's environment.
extern char** environ;

namespace Platform {

namespace {

const char* const OpenerProgram = "xdg-open";

SpawnHook& Hook() {
    static SpawnHook hook;
    return hook;
}

std::vector<pid_t>& Openers() {
    static std::vector<pid_t> openers;
    return openers;
}

std::string Trim(const std::string& text) {
    // Only these four count as blanks, so a line ending in CR LF loses its CR.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isSpace(text[first])) ++first;
    while (last > first && isSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // Only the text is lowered, so the prefix must be given in lower case.
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// Starts the opener detached; its process id is kept for ReapOpeners.
bool Spawn(const std::vector<std::string>& arguments) {
    // The hook's answer stands for the start, and no process id is recorded for it.
    if (Hook()) return Hook()(arguments);

    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // The opener gets /dev/null for its three standard streams and no other descriptor of the
    // program's, and a new session, detached from the program's terminal.
    bool prepared = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
                    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
                    posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
                    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID) == 0;
    pid_t child = -1;
    // The p variant searches PATH for the program name.
    const bool started =
        prepared && posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ) == 0;
    // Both are released whether or not the start succeeded.
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started) Openers().push_back(child);
    return started;
}

}  // namespace

std::string ReadShortcutUrl(const std::string& text) {
    bool inSection = false;
    std::size_t start = 0;
    // Using <= reads a last line with no newline, and an empty text as one empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            inSection = Lower(line) == "[internetshortcut]";
        } else if (inSection && StartsWithNoCase(line, "url=")) {
            // The key is matched in any case, and blanks after '=' are dropped.
            return Trim(line.substr(4));
        }
    }
    return std::string();
}

bool IsWebUrl(const std::string& url) {
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    if (schemeLength == 0 || url.size() <= schemeLength) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes of 128 and above pass, so UTF-8 addresses are accepted.
        return u < 32 || u == 127;
    });
}

ShortcutOpenResult OpenWebShortcut(const std::string& path) {
    // Collected first so the list does not grow with openers that have already ended.
    ReapOpeners();
    ShortcutOpenResult result;
    const std::string native = ResolvePath(path);
    if (!IsRegularFile(native)) {
        result.problem = "\"" + path + "\" is not a file";
        return result;
    }
    std::FILE* file = OpenRegularStream(native, "rb");
    if (file == nullptr) {
        result.problem = "\"" + path + "\" cannot be opened: " + OpenFailureText(errno);
        return result;
    }
    // Anything past MaxShortcutBytes is never read; the text shrinks to the bytes actually read.
    std::string text(MaxShortcutBytes, '\0');
    text.resize(std::fread(&text[0], 1, MaxShortcutBytes, file));
    std::fclose(file);

    result.url = ReadShortcutUrl(text);
    if (result.url.empty()) {
        result.problem = "\"" + path + "\" holds no URL of an [InternetShortcut] section";
        return result;
    }
    if (!IsWebUrl(result.url)) {
        result.problem = "\"" + path + "\" holds a URL that is not an http or https address";
        return result;
    }
    // The address is passed as a single argument with no shell, so its characters are not
    // interpreted.
    if (!Spawn({OpenerProgram, result.url})) {
        result.problem = std::string("\"") + OpenerProgram + "\" could not be started";
        return result;
    }
    result.opened = true;
    return result;
}

void ReapOpeners() {
    std::vector<pid_t>& openers = Openers();
    openers.erase(std::remove_if(openers.begin(), openers.end(),
                                 [](pid_t child) {
                                     int status = 0;
                                     // WNOHANG never blocks. ECHILD means the id is no longer this
                                     // program's child to wait for, so it is dropped too.
                                     const pid_t done = waitpid(child, &status, WNOHANG);
                                     return done == child || (done < 0 && errno == ECHILD);
                                 }),
                  openers.end());
}

// Counts ids not yet seen to end at the last collection; some may have ended since.
std::size_t CountRunningOpeners() { return Openers().size(); }

void SetSpawnHook(SpawnHook hook) { Hook() = std::move(hook); }

}  // namespace Platform
