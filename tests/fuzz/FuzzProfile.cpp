// Player profiles, loaded as the profile list loads each one: the game's
// profile (the framework's body and the game's flags) from the profiles
// folder of the user folder.

#include "engine/StringUtils.h"
#include "game/Profile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/Bytes.h"

using GameFramework::LevelResult;
using Quillmoor::Profile;

namespace {

// The file the game itself saves for the profile.
std::string Saved(const Profile& profile) {
    return FuzzSupport::TheDataFolder().folder.Read("user/profiles/" + profile.GetFileName());
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    Profile fresh(&folder.log, &folder.files, u"Anna", folder.UserDirectory());
    Profile played(&folder.log, &folder.files, u"  Keeper of the Glade ", folder.UserDirectory());
    played.mode = 1;
    played.score = 123456;
    played.furthestStage = 2;
    played.furthestLevel = 7;
    played.gameInProgress = 1;
    played.tutorialCameraPending = 0;
    played.AddLevelResult(std::make_unique<LevelResult>(LevelResult{0, 1, 2, 42.5f}));
    played.AddLevelResult(std::make_unique<LevelResult>(LevelResult{1, 0, 0, 3.25f}));
    Profile other(&folder.log, &folder.files, u"\u0416\u0435\u043D\u044F", folder.UserDirectory());
    std::string older = Saved(fresh);
    older[9] = 103;  // another version
    return {Saved(fresh), Saved(played), Saved(other), older};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("user/profiles/fuzz.prf", data, size);
    FuzzSupport::Tolerate([&] {
        Profile profile(&folder.log, &folder.files, "fuzz.prf", folder.UserDirectory());
        // Every result stood in the file: 16 bytes each.
        if (profile.GetLevelResults().size() > size / GameFramework::ProfileBase::LevelResultSize)
            std::abort();
    });
    return 0;
}
