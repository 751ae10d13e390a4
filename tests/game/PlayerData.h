#pragma once

// A user folder with the engine services that player data needs, and the
// game's sound player (no sound device) with the game's default volumes.

#include "engine/Config.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "framework/GameSoundPlayer.h"
#include "tests/support/TempDir.h"

#include <string>
#include <vector>

namespace PlayerData {

struct World {
    // "<temp>/user": the user data folder handed to the classes.
    std::string UserDirectory() const { return folder.File("user"); }
    // The texts of the log's error lines, as written.
    std::vector<std::string> ErrorTexts() const;
    std::vector<std::string> WarningTexts() const;
    std::vector<std::string> TextsOfType(Brassmoth::LogEntryType type) const;
    // The names in "user/profiles", sorted.
    std::vector<std::string> ProfileFolderNames() const;

    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};
    Brassmoth::TimerManager timers;
    Brassmoth::Config config{&log, &files, "", "test", false, "", false, false};
    GameFramework::GameSoundPlayer soundPlayer{&log, &config, nullptr, &timers, 0.37f, 0.48f};
};

}  // namespace PlayerData
