// The profile list file, read as the game's profile list reads it at start-up
// over a profiles folder holding two good profiles. A damaged list is
// replaced by a fresh one; either way one of the profiles becomes current.

#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/Bytes.h"

using Quillmoor::Profile;
using Quillmoor::ProfileManager;
using TestSupport::CountedTextW;
using TestSupport::F32;
using TestSupport::U32;

namespace {

// The two profiles every list is read over, made once.
void MakeProfiles() {
    static bool made = [] {
        FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
        Profile anna(&folder.log, &folder.files, u"Anna", folder.UserDirectory());
        Profile bob(&folder.log, &folder.files, u"Bob", folder.UserDirectory());
        return true;
    }();
    (void)made;
}

std::string ListFile() {
    return FuzzSupport::TheDataFolder().folder.Read("user/profiles.pmf");
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    MakeProfiles();
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    std::vector<std::string> seeds;
    {
        ProfileManager manager(&folder.log, &folder.files, nullptr, folder.UserDirectory());
        seeds.push_back(ListFile());  // Anna current
        manager.SetCurrentProfile(manager.FindProfile(u"bob"), true);
        seeds.push_back(ListFile());
    }
    const std::string entries = U32(2) + U32(1) + U32(2) + CountedTextW(u"Anna") + F32(0.5f) + U32(0) + U32(0) +
                                CountedTextW(u"") + F32(-1.0f);
    seeds.push_back(Versioned(ProfileManager::Magic, ProfileManager::Version, CountedTextW(u"Bob") + entries));
    seeds.push_back(Versioned(ProfileManager::Magic, ProfileManager::Version, CountedTextW(u"Nobody") + U32(0)));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MakeProfiles();
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("user/profiles.pmf", data, size);
    ProfileManager manager(&folder.log, &folder.files, nullptr, folder.UserDirectory());
    // Both profiles load whatever the list holds, and one of them is current.
    if (manager.GetProfileCount() != 2 || (manager.GetCurrentProfile() != manager.GetProfile(0) &&
                                           manager.GetCurrentProfile() != manager.GetProfile(1)))
        std::abort();
    // Every entry kept stood in the file: 13 bytes at least each.
    if (manager.GetListEntries().size() > size / GameFramework::ProfileManagerBase::MinimumEntrySize)
        std::abort();
    return 0;
}
