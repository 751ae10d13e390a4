#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <string>

// Text values of the game's own registry key ("Version", "InstallPath",
// "Language"), read through the registry stand-in. Roots are numbered as the
// system numbers them: 0 classes root, 1 current config, 2 current user,
// 3 local machine, 4 users; any other number means the current user. Only the
// machine and user roots hold values here; the others always answer "no value".
// A missing key or value, or one of 4096 bytes or more, is simply not there:
// nothing here throws or logs. Main thread only.
namespace GameFramework {

Platform::RegistryRoot GetRegistryRootKey(std::uint32_t rootIndex);

// True and out set when the value exists; false and out unchanged otherwise.
bool ReadRegistryString(std::uint32_t rootIndex, const std::string& keyPath, const std::string& valueName,
                        std::string& out);

// The machine-wide value when there is one, else the user's.
bool ReadRegistryStringAnyRoot(const std::string& keyPath, const std::string& valueName, std::string& out);

}  // namespace GameFramework
