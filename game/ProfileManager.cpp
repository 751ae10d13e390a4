/*
 * Supplies the framework's profile list with its magic and version, and with the two factory
 * methods that make the game's own Profile. Each constructor then loads the whole list.
 */
#include "game/ProfileManager.h"

#include "game/Profile.h"

namespace Quillmoor {

using namespace Brassmoth;

const char* const ProfileManager::Magic = "QLPMF";

ProfileManager::ProfileManager(Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                               const std::string& userDirectory)
    : ProfileManagerBase(engine, soundPlayer, userDirectory, Magic, Version) {
    LoadAll();
}

ProfileManager::ProfileManager(MessageManager* log, FileManager* files, GameFramework::GameSoundPlayer* soundPlayer,
                               const std::string& userDirectory)
    : ProfileManagerBase(log, files, soundPlayer, userDirectory, Magic, Version) {
    LoadAll();
}

std::unique_ptr<GameFramework::ProfileBase> ProfileManager::LoadProfile(const std::string& fileName) {
    // A manager built over an engine makes its profiles over that engine, otherwise over the same
    // log and file services, so each profile uses the services its list was given.
    if (engine)
        return std::make_unique<Profile>(engine, fileName, GetUserDirectory());
    return std::make_unique<Profile>(log, files, fileName, GetUserDirectory());
}

std::unique_ptr<GameFramework::ProfileBase> ProfileManager::NewProfile(const std::u16string& displayName) {
    if (engine)
        return std::make_unique<Profile>(engine, displayName, GetUserDirectory());
    return std::make_unique<Profile>(log, files, displayName, GetUserDirectory());
}

}  // namespace Quillmoor
