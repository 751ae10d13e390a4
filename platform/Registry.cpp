#include "platform/Registry.h"

#include "platform/ExecutablePath.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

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

bool EqualNoCase(const std::string& a, const std::string& b) {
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
            inKey = close != std::string::npos && EqualNoCase(Trimmed(line, 1, close), keyPath);
            continue;
        }
        if (!inKey)
            continue;
        std::size_t equals = line.find('=');
        if (equals == std::string::npos || !EqualNoCase(Trimmed(line, 0, equals), valueName))
            continue;
        std::string value = Trimmed(line, equals + 1, line.size());
        if (value.size() >= RegistryValueLimit)
            return false;
        out = value;
        return true;
    }
    return false;
}

bool ReadRegistryText(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                      std::string& out) {
    std::string path = GetRegistryHivePath(root);
    if (path.empty())
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return FindRegistryText(text, keyPath, valueName, out);
}

}  // namespace Platform
