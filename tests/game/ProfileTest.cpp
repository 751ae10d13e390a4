/*
 * Tests single profile files. Building a Profile from a display name makes and writes a new
 * profile, with a file name taken from the name's letters and random digits; building one from a
 * file name loads an existing profile. Tests load the file again after each change to see what
 * actually reached disk. They cover the exact bytes of a new profile, round trips of every field,
 * best times for level results, forward-only progress, file name choice and collisions, the
 * logging and setting aside of unusable files, failed saves that leave the old file, and deletion
 * limited to the profile's own file and folder.
 */
#include "game/Profile.h"
#include "game/ProfileManager.h"

#include "engine/Error.h"
#include "engine/Random.h"
#include "tests/game/PlayerData.h"
#include "tests/support/Bytes.h"
#include "tests/support/WriteFailures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <regex>
#include <string>

namespace {

using GameFramework::LevelResult;
using GameFramework::ProfileBase;
using Quillmoor::Profile;
using TestSupport::CountedTextW;
using TestSupport::U32;

// Shares World's log, files, sound player and temporary folder with the manager tests.
class ProfileTest : public ::testing::Test, protected PlayerData::World {
protected:
    // The u16string constructor makes a new profile and writes its file at once, as the folder
    // counts in ProfileFileNames show.
    std::unique_ptr<Profile> NewProfile(const std::u16string& name) {
        return std::make_unique<Profile>(&log, &files, name, UserDirectory());
    }
    // The std::string constructor loads the named file from the profiles folder. For an unusable
    // file it throws Brassmoth::Error, as UnusableFilesAreLoggedAndRefused catches.
    std::unique_ptr<Profile> LoadProfile(const std::string& fileName) {
        return std::make_unique<Profile>(&log, &files, fileName, UserDirectory());
    }
    // The profile's file bytes as they stand on disk.
    std::string Stored(const ProfileBase& profile) const {
        return folder.Read("user/profiles/" + profile.GetFileName());
    }
};

TEST_F(ProfileTest, NewProfileOfTheListIsExactlyTheseBytes) {
    Quillmoor::ProfileManager manager(&log, &files, &soundPlayer, UserDirectory());
    ProfileBase* anna = manager.AddProfile(u"Anna");
    // The file name is the name's letters in lower case, an underscore and 11 digits, before
    // ".prf".
    EXPECT_TRUE(std::regex_match(anna->GetFileName(), std::regex("anna_[0-9]{11}\\.prf"))) << anna->GetFileName();
    std::string expected = std::string("\x4E\0\0\0QMPRF\x68\0\0\0", 13) + CountedTextW(u"Anna") + U32(0) + U32(3) +
                           U32(0) + std::string(16, '\0') + std::string(5, '\0') +
                           std::string("\x00\xA4\x70\xBD\x3E\x8F\xC2\xF5\x3E", 9) +
                           std::string("\x00\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01", 12);
    // Checks the hand-built literal's length before comparing, so a slip in the literal fails here
    // rather than as a byte mismatch.
    ASSERT_EQ(expected.size(), 78u);
    EXPECT_EQ(Stored(*anna), expected);

    std::unique_ptr<Profile> read = LoadProfile(anna->GetFileName());
    EXPECT_EQ(read->GetDisplayName(), u"Anna");
    EXPECT_EQ(read->mode, 0u);
    // A new profile starts with carried value 3, the same value ResetGame restores below.
    EXPECT_EQ(read->carriedValue, 3u);
    EXPECT_EQ(read->score, 0u);
    EXPECT_EQ(read->currentStage + read->currentLevel + read->furthestStage + read->furthestLevel, 0u);
    EXPECT_EQ(read->gameCompleted, 0);
    EXPECT_TRUE(read->GetLevelResults().empty());
    EXPECT_EQ(read->gameInProgress, 0);
    EXPECT_EQ(read->GetVolumes().musicVolume, 0.37f);
    EXPECT_EQ(read->GetVolumes().soundVolume, 0.48f);
    EXPECT_EQ(read->relaxMode, 0);
    for (std::uint8_t flag : {read->relaxOfferPending, read->introductionPending, read->gameCompleteSpeechPending,
                              read->tutorialSwapPending, read->tutorialDoubleManaPending,
                              read->tutorialClosedCellPending, read->tutorialWebItemPending,
                              read->tutorialFirstBonusPending, read->tutorialSecondBonusPending,
                              read->tutorialThirdBonusPending, read->tutorialCameraPending})
        EXPECT_EQ(flag, 1);
}

TEST_F(ProfileTest, EveryFieldSurvivesSavingAndLoading) {
    std::unique_ptr<Profile> profile = NewProfile(u"Bert");
    profile->mode = 2;
    profile->carriedValue = 9;
    profile->score = 123456;
    profile->currentStage = 1;
    profile->currentLevel = 4;
    profile->furthestStage = 2;
    profile->furthestLevel = 7;
    profile->gameCompleted = 1;
    profile->gameInProgress = 1;
    profile->GetVolumes() = {0.25f, 0.75f};
    profile->relaxMode = 1;
    profile->tutorialCameraPending = 0;
    profile->tutorialWebItemPending = 0;
    // AddLevelResult saves the whole profile, which is what writes the fields set above; no Save
    // call comes before the load.
    profile->AddLevelResult(std::make_unique<LevelResult>(LevelResult{2, 1, 3, 42.5f}));
    std::unique_ptr<Profile> read = LoadProfile(profile->GetFileName());
    EXPECT_EQ(read->mode, 2u);
    EXPECT_EQ(read->carriedValue, 9u);
    EXPECT_EQ(read->score, 123456u);
    EXPECT_EQ(read->currentStage, 1u);
    EXPECT_EQ(read->currentLevel, 4u);
    EXPECT_EQ(read->furthestStage, 2u);
    EXPECT_EQ(read->furthestLevel, 7u);
    EXPECT_EQ(read->gameCompleted, 1);
    EXPECT_EQ(read->gameInProgress, 1);
    // The braced pair's first member is read back as the sound volume and the second as the music
    // volume.
    EXPECT_EQ(read->GetVolumes().soundVolume, 0.25f);
    EXPECT_EQ(read->GetVolumes().musicVolume, 0.75f);
    EXPECT_EQ(read->relaxMode, 1);
    EXPECT_EQ(read->tutorialCameraPending, 0);
    EXPECT_EQ(read->tutorialWebItemPending, 0);
    EXPECT_EQ(read->tutorialThirdBonusPending, 1);
    ASSERT_NE(read->FindLevelResult(2, 1, 3), nullptr);
    EXPECT_EQ(read->FindLevelResult(2, 1, 3)->time, 42.5f);
    EXPECT_EQ(read->GetBasePath(), profile->GetBasePath());

    // ResetGame restores the carried value and score in memory only; the file keeps 123456 until
    // something saves.
    read->ResetGame();
    EXPECT_EQ(read->carriedValue, 3u);
    EXPECT_EQ(read->score, 0u);
    EXPECT_EQ(LoadProfile(profile->GetFileName())->score, 123456u) << "a new game is not saved by itself";
}

TEST_F(ProfileTest, LevelResultsKeepTheBestTime) {
    std::unique_ptr<Profile> profile = NewProfile(u"Bert");
    // A slower time for the same (0, 1, 2) is not kept. A differing first number makes a second
    // result, and a faster time replaces the stored one. Every add is saved, since each load after
    // an add sees it.
    profile->AddLevelResult(std::make_unique<LevelResult>(LevelResult{0, 1, 2, 50.0f}));
    profile->AddLevelResult(std::make_unique<LevelResult>(LevelResult{0, 1, 2, 60.0f}));
    profile->AddLevelResult(std::make_unique<LevelResult>(LevelResult{1, 1, 2, 70.0f}));
    EXPECT_EQ(profile->GetLevelResults().size(), 2u);
    EXPECT_EQ(LoadProfile(profile->GetFileName())->FindLevelResult(0, 1, 2)->time, 50.0f);
    profile->AddLevelResult(std::make_unique<LevelResult>(LevelResult{0, 1, 2, 40.0f}));
    std::unique_ptr<Profile> read = LoadProfile(profile->GetFileName());
    EXPECT_EQ(read->FindLevelResult(0, 1, 2)->time, 40.0f);
    EXPECT_EQ(read->FindLevelResult(1, 1, 2)->time, 70.0f);
    // A triple that was never recorded yields nullptr.
    EXPECT_EQ(read->FindLevelResult(0, 1, 3), nullptr);
}

TEST_F(ProfileTest, ReachedLevelMovesOnlyForward) {
    struct Case {
        std::uint32_t stage, level;
        bool completed;
        std::uint32_t furthestStage, furthestLevel;
        std::uint8_t gameCompleted;
    };
    // From furthest (1, 2), not completed.
    for (const Case& c : {Case{1, 2, false, 1, 2, 0}, Case{1, 2, true, 1, 2, 1}, Case{1, 1, true, 1, 2, 0},
                          Case{0, 9, false, 1, 2, 0}, Case{1, 3, false, 1, 3, 0}, Case{2, 0, false, 2, 0, 0},
                          Case{2, 0, true, 2, 0, 1}}) {
        std::unique_ptr<Profile> profile = NewProfile(u"Bert");
        profile->furthestStage = 1;
        profile->furthestLevel = 2;
        // Saving first means a case that changes nothing still reads back (1, 2), not the fresh
        // profile's zeros.
        profile->Save();
        profile->UpdateReachedLevel(c.stage, c.level, c.completed);
        std::unique_ptr<Profile> read = LoadProfile(profile->GetFileName());
        EXPECT_EQ(read->furthestStage, c.furthestStage) << c.stage << "-" << c.level << " " << c.completed;
        EXPECT_EQ(read->furthestLevel, c.furthestLevel) << c.stage << "-" << c.level << " " << c.completed;
        EXPECT_EQ(read->gameCompleted, c.gameCompleted) << c.stage << "-" << c.level << " " << c.completed;
        // Removes this case's file, so each new Bert starts in an empty folder.
        profile->DeleteFiles();
    }
}

TEST_F(ProfileTest, RenameKeepsTheFile) {
    std::unique_ptr<Profile> profile = NewProfile(u"Anna");
    std::string fileName = profile->GetFileName();
    // Spaces around the name are trimmed, the same file is kept, and no second file appears.
    profile->Rename(u"  Maria ");
    EXPECT_EQ(profile->GetFileName(), fileName);
    EXPECT_EQ(LoadProfile(fileName)->GetDisplayName(), u"Maria");
    EXPECT_EQ(ProfileFolderNames(), std::vector<std::string>{fileName});
}

struct NameCase {
    const char* name;
    std::u16string displayName;
    std::u16string storedName;
    const char* fileName;  // a pattern
};

class ProfileFileNames : public ProfileTest, public ::testing::WithParamInterface<NameCase> {};

// Anna and Keeper of the Glade hold their files first. In the patterns, "bob_" takes 12 digits,
// "anna_" 11 and a bare "_" 15, so each stem with its digits comes to 16 characters, as in the
// generator replay below. Fifteen letters need no digits. The letters of "keeper-of-the-glade!"
// match those of Keeper of the Glade, and its file gets an underscore and one digit.
TEST_P(ProfileFileNames, FollowTheLettersOfTheName) {
    const NameCase& c = GetParam();
    // Names already taken, each in its own file.
    NewProfile(u"Anna");
    NewProfile(u"Keeper of the Glade");
    std::unique_ptr<Profile> profile = NewProfile(c.displayName);
    EXPECT_EQ(profile->GetDisplayName(), c.storedName);
    EXPECT_TRUE(std::regex_match(profile->GetFileName(), std::regex(c.fileName))) << profile->GetFileName();
    // Three files for three profiles, so no name reused a taken file.
    EXPECT_EQ(ProfileFolderNames().size(), 3u) << "no file was shared";
    EXPECT_EQ(LoadProfile(profile->GetFileName())->GetDisplayName(), c.storedName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFileNames,
    ::testing::Values(NameCase{"Spaces", u"  Bob  ", u"Bob", "bob_[0-9]{12}\\.prf"},
                      NameCase{"SameLettersAsAnother", u"Anna 2", u"Anna 2", "anna_[0-9]{11}\\.prf"},
                      NameCase{"NoLatinLetters", u"Анна", u"Анна", "_[0-9]{15}\\.prf"},
                      NameCase{"FifteenLetters", u"Abcdefghijklmno", u"Abcdefghijklmno", "abcdefghijklmno\\.prf"},
                      NameCase{"LongNameTaken", u"keeper-of-the-glade!", u"keeper-of-the-glade!",
                               "keeperoftheglade_[0-9]\\.prf"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, WhenEveryCandidateIsTakenLongerSuffixesFollow) {
    // Replays the generator to take all 1024 candidates of "Anna".
    std::vector<std::string> taken;
    // Seeding 77 twice makes the profile draw the same digits as this loop, so every one of its
    // 1024 tries hits a taken file. It then falls back to the last candidate plus "_" and more
    // digits, and the taken file still holds "taken".
    Brassmoth::SetRandomSeed(77);
    for (int attempt = 0; attempt < 1024; ++attempt) {
        // "anna_" is five characters, so 11 digits are drawn to reach 16, matching the anna_
        // pattern in the first test.
        std::string candidate = "anna_";
        while (candidate.size() < 16)
            candidate += static_cast<char>('0' + Brassmoth::RandomBelow(10));
        folder.Write("user/profiles/" + candidate + ".prf", "taken");
        taken.push_back(candidate);
    }
    Brassmoth::SetRandomSeed(77);
    std::unique_ptr<Profile> profile = NewProfile(u"Anna");
    EXPECT_TRUE(std::regex_match(profile->GetFileName(), std::regex(taken.back() + "_[0-9]+\\.prf")))
        << profile->GetFileName();
    EXPECT_EQ(folder.Read("user/profiles/" + taken.back() + ".prf"), "taken");
}

TEST_F(ProfileTest, UnusableFilesAreLoggedAndRefused) {
    std::unique_ptr<Profile> good = NewProfile(u"Anna");
    std::string bytes = Stored(*good);
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    std::string countAt = bytes.substr(0, 13 + 11 + 28 + 1);  // up to the result count
    // Keeps the file's length but makes the count claim 0xFFFFFFFF results, far more than the
    // remaining bytes hold.
    std::string hugeCount = countAt + U32(0xFFFFFFFFu) + bytes.substr(countAt.size() + 4);
    const auto setAsideName = [](std::size_t copy) {
        return "bad.prf.bad" + (copy == 1 ? std::string() : "." + std::to_string(copy));
    };
    std::vector<std::string> kept;
    // Each case writes bad.prf and expects one throw, one error giving the reason and the file
    // name, and one warning. The file moves to ".bad", then ".bad.2" and so on, and every earlier
    // copy is checked again.
    for (const Case& c : {Case{"one byte missing", bytes.substr(0, bytes.size() - 1), "file format"},
                          Case{"other version", bytes.substr(0, 9) + U32(103) + bytes.substr(13),
                               "format version (103), current is 104"},
                          Case{"count beyond the file", hugeCount, "file format"},
                          Case{"list file", std::string("\x14\0\0\0QLPMF\x64\0\0\0\x01\0\0\0\0\0\0", 20),
                               "file format"}}) {
        folder.Write("user/profiles/bad.prf", c.bytes);
        log.ClearMessages();
        try {
            LoadProfile("bad.prf");
            ADD_FAILURE() << c.name << " was loaded";
        } catch (const Brassmoth::Error& error) {
            // The details go to the log; the exception carries an empty message.
            EXPECT_EQ(error.GetMessage(), "") << c.name;
        }
        std::vector<std::string> errors = ErrorTexts();
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.name << ": " << errors[0];
        EXPECT_NE(errors[0].find("bad.prf"), std::string::npos) << c.name << ": " << errors[0];
        // Set aside beside the damages before, whose copies stay as they
        // were: a profile made later under the same name cannot write over it.
        EXPECT_FALSE(folder.Exists("user/profiles/bad.prf")) << c.name;
        kept.push_back(c.bytes);
        for (std::size_t copy = 1; copy <= kept.size(); ++copy)
            EXPECT_EQ(folder.Read("user/profiles/" + setAsideName(copy)), kept[copy - 1]) << c.name << ", " << copy;
        ASSERT_EQ(WarningTexts().size(), 1u) << c.name;
        EXPECT_NE(WarningTexts()[0].find("The unreadable profile was kept as \"" + UserDirectory() + "\\profiles\\" +
                                         setAsideName(kept.size()) + "\""),
                  std::string::npos)
            << c.name << ": " << WarningTexts()[0];
    }
}

TEST_F(ProfileTest, FailedSaveLeavesTheOldFileAndIsLogged) {
    std::unique_ptr<Profile> profile = NewProfile(u"Anna");
    std::string before = Stored(*profile);
    profile->score = 999;
    // Each limit stops the write at a different point, from no bytes up to 77, all below the 78
    // bytes a new profile takes in the first test.
    for (rlim_t limit : {0, 5, 13, 20, 40, 65, 77}) {
        log.ClearMessages();
        {
            // The limit ends with the block, before the checks read the file back.
            TestSupport::FileSizeLimit full(limit);
            profile->Save();
        }
        EXPECT_EQ(Stored(*profile), before) << limit;
        EXPECT_EQ(LoadProfile(profile->GetFileName())->score, 0u) << limit;
        // The only file is the profile itself, so a partial write leaves no temporary file behind.
        EXPECT_EQ(ProfileFolderNames().size(), 1u) << "no temporary file is left, " << limit;
        std::vector<std::string> errors = ErrorTexts();
        ASSERT_EQ(errors.size(), 1u) << limit;
        EXPECT_NE(errors[0].find("Failed to save"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(profile->GetFileName()), std::string::npos) << errors[0];
    }
    EXPECT_EQ(profile->score, 999u) << "the profile in memory is unchanged";

    // A rename saves at once, so with the profiles folder read-only it must fail: the bytes stay
    // as they were, one error is logged and no extra file appears.
    EXPECT_TRUE(TestSupport::RunWithReadOnlyFolder(folder, "user/profiles", [&] {
        log.ClearMessages();
        profile->Rename(u"Maria");
        return Stored(*profile) == before && ErrorTexts().size() == 1 && ProfileFolderNames().size() == 1;
    }));
    // Once the folder can be written again, the score of 999 held in memory is saved.
    profile->Save();
    EXPECT_EQ(LoadProfile(profile->GetFileName())->score, 999u);
}

TEST_F(ProfileTest, DeletingRemovesTheFileAndItsFolderOnly) {
    std::unique_ptr<Profile> anna = NewProfile(u"Anna");
    std::unique_ptr<Profile> bob = NewProfile(u"Bob");
    // Drops the four characters of ".prf" to get the name of the profile's own folder.
    std::string stem = anna->GetFileName().substr(0, anna->GetFileName().size() - 4);
    folder.Write("user/profiles/" + stem + "/saved.dat", "x");
    folder.Write("outside/keep.txt", "keep");
    std::filesystem::create_symlink(folder.File("outside"), folder.File("user/profiles/" + stem + "/link"));
    // Removes Anna's file and her folder along with its contents. Bob's file is the only one left,
    // and the link's target outside keeps its file.
    anna->DeleteFiles();
    EXPECT_EQ(ProfileFolderNames(), std::vector<std::string>{bob->GetFileName()});
    EXPECT_EQ(folder.Read("outside/keep.txt"), "keep") << "a link is removed, never followed";
}

TEST_F(ProfileTest, DeletingWithARelativeUserFolderRemovesBothUnderTheRoot) {
    // With the relative "user", the profile's file still lands under the temporary folder's
    // user/profiles, and deletion finds both the file and the folder there.
    auto anna = std::make_unique<Profile>(&log, &files, u"Anna", "user");
    std::string stem = anna->GetFileName().substr(0, anna->GetFileName().size() - 4);
    ASSERT_TRUE(folder.Exists("user/profiles/" + anna->GetFileName()));
    folder.Write("user/profiles/" + stem + "/saved.dat", "x");
    anna->DeleteFiles();
    EXPECT_FALSE(folder.Exists("user/profiles/" + anna->GetFileName()));
    EXPECT_FALSE(folder.Exists("user/profiles/" + stem));
}

TEST_F(ProfileTest, HostileFileNamesDeleteNothing) {
    std::unique_ptr<Profile> anna = NewProfile(u"Anna");
    std::string bytes = Stored(*anna);
    folder.Write("user/keep.txt", "keep");
    // Loading works for these names, but deleting them removes nothing: the file itself, the user
    // folder's other files and Anna's file all remain.
    for (const char* name : {".prf", "..prf", "...prf"}) {
        folder.Write(std::string("user/profiles/") + name, bytes);
        std::unique_ptr<Profile> hostile = LoadProfile(name);
        hostile->DeleteFiles();
        EXPECT_TRUE(folder.Exists(std::string("user/profiles/") + name)) << name;
        EXPECT_EQ(folder.Read("user/keep.txt"), "keep") << name;
        EXPECT_TRUE(folder.Exists("user/profiles/" + anna->GetFileName())) << name;
    }
    // Stems "", "." and ".." are refused, as are separators of either kind and any other
    // extension. Yet "....prf", whose stem is "...", is accepted, as is ".prf" in any case and a
    // name with a space.
    for (const char* name : {".prf", "..prf", "...prf", "a\\b.prf", "a/b.prf", "x.txt", "prf"})
        EXPECT_FALSE(ProfileBase::IsPlainProfileFileName(name)) << name;
    for (const char* name : {"a.prf", "A.PRF", "....prf", "a b.Prf"})
        EXPECT_TRUE(ProfileBase::IsPlainProfileFileName(name)) << name;
}

}  // namespace
