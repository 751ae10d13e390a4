/*
 * Maps a numeric root to a registry root and reads text values through Platform::ReadRegistryText.
 */
#include "framework/RegistryReader.h"

namespace GameFramework {

namespace {

constexpr std::uint32_t RootLocalMachine = 3;
constexpr std::uint32_t RootCurrentUser = 2;

}  // namespace

Platform::RegistryRoot GetRegistryRootKey(std::uint32_t rootIndex) {
    // Any number above Users falls back to the current user; 7, for example, reads the user root.
    if (rootIndex > static_cast<std::uint32_t>(Platform::RegistryRoot::Users))
        return Platform::RegistryRoot::CurrentUser;
    // The cast relies on the enum's values following the system numbering of 0 to 4.
    return static_cast<Platform::RegistryRoot>(rootIndex);
}

bool ReadRegistryString(std::uint32_t rootIndex, const std::string& keyPath, const std::string& valueName,
                        std::string& out) {
    return Platform::ReadRegistryText(GetRegistryRootKey(rootIndex), keyPath, valueName, out);
}

bool ReadRegistryStringAnyRoot(const std::string& keyPath, const std::string& valueName, std::string& out) {
    // The user root is read only when the machine read fails, and a failed read leaves out as it
    // was.
    return ReadRegistryString(RootLocalMachine, keyPath, valueName, out) ||
           ReadRegistryString(RootCurrentUser, keyPath, valueName, out);
}

}  // namespace GameFramework
