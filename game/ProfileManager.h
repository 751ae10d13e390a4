#pragma once

#include "framework/ProfileManagerBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Brassmoth {
class Engine;
class FileManager;
class MessageManager;
}

namespace GameFramework {
class GameSoundPlayer;
}

// The game's profile list: "profiles.pmf" with magic "QLPMF", version 100,
// over the game's own profiles (Quillmoor::Profile). Loads everything at
// construction.
namespace Quillmoor {

class ProfileManager : public GameFramework::ProfileManagerBase {
public:
    static constexpr std::uint32_t Version = 100;
    static const char* const Magic;

    ProfileManager(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                   const std::string& userDirectory);
    // The same over the engine services the list uses.
    ProfileManager(Brassmoth::MessageManager* log, Brassmoth::FileManager* files,
                   GameFramework::GameSoundPlayer* soundPlayer, const std::string& userDirectory);

    std::unique_ptr<GameFramework::ProfileBase> LoadProfile(const std::string& fileName) override;
    std::unique_ptr<GameFramework::ProfileBase> NewProfile(const std::u16string& displayName) override;
};

}  // namespace Quillmoor
