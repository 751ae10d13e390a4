// The registry stand-in's hive text. An input is "key path\nvalue name\nhive text".

#include "platform/Registry.h"
#include "tests/fuzz/FuzzRegistry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

std::vector<std::string> FuzzSupport::Seeds() {
    return FuzzRegistry::Seeds();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzRegistry::Lookup lookup;
    // An input without two line breaks has no lookup in it and is skipped.
    if (!FuzzRegistry::Split(FuzzSupport::AsString(data, size), lookup))
        return 0;
    // The sentinel shows whether a failed lookup left its output alone.
    std::string found = "unchanged";
    if (Platform::FindRegistryText(lookup.hive, lookup.key, lookup.value, found)) {
        // A value that was found must stay shorter than RegistryValueLimit.
        if (found.size() >= Platform::RegistryValueLimit)
            std::abort();
    } else if (found != "unchanged") {
        std::abort();
    }
    return 0;
}
