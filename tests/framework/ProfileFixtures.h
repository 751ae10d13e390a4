/*
 * A minimal concrete profile and profile list, so framework code can be tested without a game.
 * TestProfile passes the base a file tag and a number. TestProfileManager builds a TestProfile
 * both when loading a saved profile by file name and when creating one by display name. The
 * manager loads every stored profile in its constructor, so a new instance rereads whatever
 * earlier instances saved.
 */
#pragma once

// A profile and a profile list as a game derives them, with nothing of
// their own: the framework's fields and files only.

#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"

#include <memory>
#include <string>

namespace FrameworkFixtures {

class TestProfile : public GameFramework::ProfileBase {
public:
    TestProfile(Brassmoth::MessageManager* log, Brassmoth::FileManager* files, const std::string& userDirectory)
        : ProfileBase(log, files, userDirectory, "TPROF", 100) {}
};

class TestProfileManager : public GameFramework::ProfileManagerBase {
public:
    TestProfileManager(Brassmoth::MessageManager* log, Brassmoth::FileManager* files,
                       GameFramework::GameSoundPlayer* soundPlayer, const std::string& userDirectory)
        : ProfileManagerBase(log, files, soundPlayer, userDirectory, "TPLST", 100), log(log), files(files) {
        // Called in the body, after log and files are initialised, because loading each stored
        // profile goes through LoadProfile, which uses both.
        LoadAll();
    }

    std::unique_ptr<GameFramework::ProfileBase> LoadProfile(const std::string& fileName) override {
        auto profile = std::make_unique<TestProfile>(log, files, GetUserDirectory());
        profile->Load(fileName);
        return profile;
    }
    std::unique_ptr<GameFramework::ProfileBase> NewProfile(const std::u16string& displayName) override {
        auto profile = std::make_unique<TestProfile>(log, files, GetUserDirectory());
        profile->Create(displayName);
        return profile;
    }

private:
    Brassmoth::MessageManager* log;
    Brassmoth::FileManager* files;
};

}  // namespace FrameworkFixtures
