// The registry stand-in's hive text. An input is "key path\nvalue name\nhive text".

#include "platform/Registry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

std::vector<std::string> FuzzSupport::Seeds() {
    const std::string key = "SOFTWARE\\Harrowlight Games\\Mossgarden\n";
    return {
        key + "Version\n[SOFTWARE\\Harrowlight Games\\Mossgarden]\nVersion=104\nLanguage=en\n",
        key + "InstallPath\n\xEF\xBB\xBF; machine\n[software\\harrowlight games\\MOSSGARDEN]\r\n"
              "  InstallPath =  /opt/games/moss#garden  \r\n# x=y\n[Other]\nInstallPath=no\n",
        key + "A\n[K\nA=1\n[SOFTWARE\\Harrowlight Games\\Mossgarden]\nA=" + std::string(4100, 'x') + "\n",
        "K\nA\nA=0\n[K]\nA\nA=a=b\n[k]\na=2",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input = FuzzSupport::AsString(data, size);
    std::size_t keyEnd = input.find('\n');
    std::size_t valueEnd = keyEnd == std::string::npos ? keyEnd : input.find('\n', keyEnd + 1);
    if (valueEnd == std::string::npos)
        return 0;
    std::string key = input.substr(0, keyEnd);
    std::string value = input.substr(keyEnd + 1, valueEnd - keyEnd - 1);
    std::string found = "unchanged";
    if (Platform::FindRegistryText(input.substr(valueEnd + 1), key, value, found)) {
        if (found.size() >= Platform::RegistryValueLimit)
            std::abort();
    } else if (found != "unchanged") {
        std::abort();
    }
    return 0;
}
