/*
 * Splits a registry fuzz input into its key path, value name and hive text, and supplies the seed
 * inputs that both registry targets start from.
 */
#pragma once

// Shared by the registry targets. An input is "key path\nvalue name\nhive text".

#include <string>
#include <vector>

namespace FuzzRegistry {

struct Lookup {
    std::string key;
    std::string value;
    std::string hive;
};

// False when the input has no two line breaks.
inline bool Split(const std::string& input, Lookup& lookup) {
    const std::size_t keyEnd = input.find('\n');
    // With no first break, npos is carried through, so the single test below rejects the input.
    const std::size_t valueEnd = keyEnd == std::string::npos ? keyEnd : input.find('\n', keyEnd + 1);
    if (valueEnd == std::string::npos)
        return false;
    lookup.key = input.substr(0, keyEnd);
    // For "K\nA\nA=0", keyEnd is 1 and valueEnd is 3, so the key is "K", the value is "A" and the
    // hive is "A=0".
    lookup.value = input.substr(keyEnd + 1, valueEnd - keyEnd - 1);
    lookup.hive = input.substr(valueEnd + 1);
    return true;
}

// The seeds cover a byte-order mark, CRLF line ends, section names in another case, comments,
// padding spaces, an unclosed section, a value of 4100 bytes, and lines without '='. The last seed
// brings its own key and value lines.
inline std::vector<std::string> Seeds() {
    const std::string key = "SOFTWARE\\Harrowlight Games\\Mossgarden\n";
    return {
        key + "Version\n[SOFTWARE\\Harrowlight Games\\Mossgarden]\nVersion=104\nLanguage=en\n",
        key + "InstallPath\n\xEF\xBB\xBF; machine\n[software\\harrowlight games\\MOSSGARDEN]\r\n"
              "  InstallPath =  /opt/games/moss#garden  \r\n# x=y\n[Other]\nInstallPath=no\n",
        key + "A\n[K\nA=1\n[SOFTWARE\\Harrowlight Games\\Mossgarden]\nA=" + std::string(4100, 'x') + "\n",
        "K\nA\nA=0\n[K]\nA\nA=a=b\n[k]\na=2",
    };
}

}  // namespace FuzzRegistry
