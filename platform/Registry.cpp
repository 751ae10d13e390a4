#include "platform/Registry.h"

#include "platform/ExecutablePath.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

std::string machineHiveOverride;
std::string userHiveOverride;

std::string ExecutableFolder() {
    std::string path = GetExecutablePath();
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string DefaultUserHivePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config)
        return std::string(config) + "/brassmoth/registry.ini";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/brassmoth/registry.ini";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string Trimmed(const std::string& text, std::size_t begin, std::size_t end) {
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool KeyEqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

}  // namespace

std::string GetRegistryHivePath(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::LocalMachine:
        return machineHiveOverride.empty() ? ExecutableFolder() + "/registry.ini" : machineHiveOverride;
    case RegistryRoot::CurrentUser:
        return userHiveOverride.empty() ? DefaultUserHivePath() : userHiveOverride;
    default:
        return std::string();
    }
}

void SetRegistryHivePath(RegistryRoot root, const std::string& path) {
    if (root == RegistryRoot::LocalMachine)
        machineHiveOverride = path;
    else if (root == RegistryRoot::CurrentUser)
        userHiveOverride = path;
}

bool FindRegistryText(const std::string& hiveText, const std::string& keyPath,
                      const std::string& valueName, std::string& out) {
    std::size_t position = 0;
    // A UTF-8 byte-order mark is not part of the first line.
    if (hiveText.compare(0, 3, "\xEF\xBB\xBF") == 0)
        position = 3;
    bool inKey = false;
    while (position < hiveText.size()) {
        std::size_t lineEnd = hiveText.find('\n', position);
        if (lineEnd == std::string::npos)
            lineEnd = hiveText.size();
        std::string line = Trimmed(hiveText, position, lineEnd);
        position = lineEnd + 1;

        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            std::size_t close = line.rfind(']');
            inKey = close != std::string::npos && KeyEqualNoCase(Trimmed(line, 1, close), keyPath);
            continue;
        }
        if (!inKey)
            continue;
        std::size_t equals = line.find('=');
        if (equals == std::string::npos || !KeyEqualNoCase(Trimmed(line, 0, equals), valueName))
            continue;
        std::string value = Trimmed(line, equals + 1, line.size());
        if (value.size() >= RegistryValueLimit)
            return false;
        out = value;
        return true;
    }
    return false;
}

namespace {

// The one line a hive that cannot be read writes; the caller's defaults apply.
void LogIgnoredHive(const std::string& path, const char* why) {
    std::fprintf(stderr, "Registry: \"%s\" %s; it gives no values\n", path.c_str(), why);
}

// The hive's text, or false when it is absent (silently) or is not a regular
// file of at most RegistryHiveLimit bytes (with one log line). It is never
// read past the limit, however its size changes while it is read.
bool ReadHive(const std::string& path, std::string& text) {
    const int descriptor = OpenRegularFile(path, O_RDONLY);
    if (descriptor < 0) {
        if (errno == EISDIR || errno == ENXIO)
            LogIgnoredHive(path, "is not a regular file");
        else if (errno != ENOENT && errno != ENOTDIR)
            LogIgnoredHive(path, "cannot be opened");
        return false;
    }
    struct stat info;
    const char* fault = nullptr;
    if (fstat(descriptor, &info) != 0) {
        fault = "cannot be read";
    } else if (static_cast<std::uint64_t>(info.st_size) > RegistryHiveLimit) {
        fault = "is larger than 1 MiB";
    } else {
        // The size may change while it is read: the text grows past the size
        // found until the file ends, up to one byte over the limit, which is
        // enough to know. (A buffer of the whole limit would cost a megabyte
        // for every look-up.)
        const std::size_t limit = RegistryHiveLimit + 1;
        text.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t filled = 0;
        while (true) {
            if (filled == text.size()) {
                if (text.size() == limit)
                    break;
                text.resize(std::min(2 * text.size(), limit));
            }
            const ssize_t got = read(descriptor, &text[filled], text.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                fault = "cannot be read";
                break;
            }
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        if (fault == nullptr && filled > RegistryHiveLimit)
            fault = "is larger than 1 MiB";
        text.resize(filled);
    }
    close(descriptor);
    if (fault != nullptr) {
        LogIgnoredHive(path, fault);
        text.clear();
        return false;
    }
    return true;
}

}  // namespace

bool ReadRegistryText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                      std::string& out) {
    std::string path = GetRegistryHivePath(root);
    if (path.empty())
        return false;
    std::string text;
    if (!ReadHive(path, text))
        return false;
    return FindRegistryText(text, keyPath, valueName, out);
}

}  // namespace Platform
