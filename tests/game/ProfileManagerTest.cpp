/*
 * Tests the profile manager against a temporary user folder from PlayerData::World. Each test
 * makes profile files with Profile, opens a fresh ProfileManager, and checks the sorted names, the
 * current profile, the list file's bytes and the log's error and warning texts. A manager reads
 * the profiles folder and profiles.pmf when it is built and writes the list back then, so List()
 * is compared with ListFile output straight after Open. Damaged lists and profiles are expected to
 * be set aside under ".bad" names with numbered suffixes. Links, folders and dot names in the
 * profiles folder are expected to be left out and left untouched.
 */
#include "game/Profile.h"

#include "game/ProfileManager.h"
#include "tests/game/PlayerData.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameFramework::ProfileBase;
using Quillmoor::Profile;
using Quillmoor::ProfileManager;
using TestSupport::CountedTextW;
using TestSupport::F32;
using TestSupport::U32;

// Builds the bytes a list file holds: a count of 13 plus the body's size, the tag "QLPMF", version
// 100, then the body. Tests compare whole files against it, so any change to the list's header has
// to be made here too.
std::string ListFile(const std::string& body) {
    return U32(static_cast<std::uint32_t>(13 + body.size())) + "QLPMF" + U32(100) + body;
}

// Every test gets World's log, files, sound player and temporary folder. Each Open makes a new
// manager, so what is tested is how it reads what is on disk, not state left in memory.
class ProfileManagerTest : public ::testing::Test, protected PlayerData::World {
protected:
    // Calling this again after a change shows what actually reached the files, because the new
    // manager reads everything back at construction.
    std::unique_ptr<ProfileManager> Open() {
        return std::make_unique<ProfileManager>(&log, &files, &soundPlayer, UserDirectory());
    }
    // Makes a profile file for the name, as an earlier run would have.
    std::string MakeProfile(const std::u16string& name) {
        // The Profile is destroyed at once. Only its file and the returned file name remain, for
        // the manager to find and for tests to damage or compare.
        return Profile(&log, &files, name, UserDirectory()).GetFileName();
    }
    // Collects display names by index from 0 to count-1, so one vector comparison checks both
    // membership and sort order.
    static std::vector<std::u16string> Names(const ProfileManager& manager) {
        std::vector<std::u16string> names;
        for (std::uint32_t i = 0; i < manager.GetProfileCount(); ++i)
            names.push_back(manager.GetProfile(i)->GetDisplayName());
        return names;
    }
    // The raw bytes of the list file, compared byte for byte with ListFile output.
    std::string List() const { return folder.Read("user/profiles.pmf"); }
};

// With no profiles there is no current profile, and index 0 yields nullptr rather than failing.
// The list file is still written at once, and no error is logged.
TEST_F(ProfileManagerTest, FirstRunWritesAnEmptyList) {
    std::unique_ptr<ProfileManager> manager = Open();
    EXPECT_EQ(manager->GetProfileCount(), 0u);
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(manager->GetProfile(0), nullptr);
    EXPECT_EQ(List(), std::string("\x14\0\0\0QLPMF\x64\0\0\0\x01\0\0\0\0\0\0", 20));
    EXPECT_TRUE(ErrorTexts().empty());
}

// Sorting ignores case: "anna" comes before "Bob" and "Zoe", although a bytewise order would put
// capitals first. The first sorted profile becomes current, and its name is saved into the list
// with a zero entry count.
TEST_F(ProfileManagerTest, ProfilesLoadSortedAndTheFirstBecomesCurrent) {
    for (const char16_t* name : {u"Zoe", u"anna", u"Bob"})
        MakeProfile(name);
    std::unique_ptr<ProfileManager> manager = Open();
    EXPECT_EQ(Names(*manager), (std::vector<std::u16string>{u"anna", u"Bob", u"Zoe"}));
    EXPECT_EQ(manager->GetCurrentProfile(), manager->GetProfile(0));
    EXPECT_EQ(List(), ListFile(CountedTextW(u"anna") + U32(0)));

    // FindProfile matches regardless of case, so "ZOE" finds Zoe. With true, the choice reaches
    // the list file, as the reopened manager's current profile shows.
    manager->SetCurrentProfile(manager->FindProfile(u"ZOE"), true);
    EXPECT_EQ(Open()->GetCurrentProfile()->GetDisplayName(), u"Zoe");
}

TEST_F(ProfileManagerTest, DamagedProfileIsSkippedAndLogged) {
    std::string anna = MakeProfile(u"Anna");
    std::string bob = MakeProfile(u"Bob");
    std::string bytes = folder.Read("user/profiles/" + bob);
    // Dropping the last byte damages Bob's file. Clearing the log first means only errors from
    // opening are counted: exactly one, naming his file.
    folder.Write("user/profiles/" + bob, bytes.substr(0, bytes.size() - 1));
    log.ClearMessages();
    std::unique_ptr<ProfileManager> manager = Open();
    EXPECT_EQ(Names(*manager), std::vector<std::u16string>{u"Anna"});
    std::vector<std::string> errors = ErrorTexts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(bob), std::string::npos) << errors[0];
}

// A name that differs only in case returns the existing profile and makes no second file. Adding a
// profile does not make it current.
TEST_F(ProfileManagerTest, AddingAnExistingNameInOtherCaseMakesNothing) {
    std::unique_ptr<ProfileManager> manager = Open();
    ProfileBase* anna = manager->AddProfile(u"Anna");
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr) << "adding does not choose";
    EXPECT_EQ(manager->AddProfile(u"aNNA"), anna);
    EXPECT_EQ(manager->GetProfileCount(), 1u);
    EXPECT_EQ(ProfileFolderNames().size(), 1u);
}

// Bob is deleted through "bob", so deletion also matches regardless of case. The first remaining
// profile, Anna, becomes current and is saved in the list. Deleting "Nobody" changes nothing. Once
// the last profile is gone there is no current profile, and the list holds an empty name with zero
// entries.
TEST_F(ProfileManagerTest, DeletingTheCurrentProfileChoosesTheFirstRemaining) {
    for (const char16_t* name : {u"Anna", u"Bob", u"Cleo"})
        MakeProfile(name);
    std::unique_ptr<ProfileManager> manager = Open();
    manager->SetCurrentProfile(manager->FindProfile(u"Bob"), true);
    manager->DeleteProfile(u"bob");
    EXPECT_EQ(Names(*manager), (std::vector<std::u16string>{u"Anna", u"Cleo"}));
    EXPECT_EQ(manager->GetCurrentProfile()->GetDisplayName(), u"Anna");
    EXPECT_EQ(ProfileFolderNames().size(), 2u);
    EXPECT_EQ(List(), ListFile(CountedTextW(u"Anna") + U32(0)));
    manager->DeleteProfile(u"Nobody");
    manager->DeleteProfile(u"Cleo");
    manager->DeleteProfile(u"Anna");
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
    EXPECT_TRUE(ProfileFolderNames().empty());
    EXPECT_EQ(List(), ListFile(CountedTextW(u"") + U32(0)));
}

// Anna is current because she sorts first. Renaming to a name that exists in any case, her own
// "ANNA" included, leaves her as she was, and so does an unknown source name. A real rename
// re-sorts the list (Zora after Bob), keeps the same file, and saves the current profile's new
// name in the list.
TEST_F(ProfileManagerTest, RenamingFollowsItsRules) {
    for (const char16_t* name : {u"Anna", u"Bob"})
        MakeProfile(name);
    std::unique_ptr<ProfileManager> manager = Open();
    ProfileBase* anna = manager->FindProfile(u"Anna");
    std::string annaFile = anna->GetFileName();
    manager->RenameProfile(u"Anna", u"ANNA");
    EXPECT_EQ(anna->GetDisplayName(), u"Anna") << "the new name exists: the profile itself";
    manager->RenameProfile(u"Anna", u"bob");
    EXPECT_EQ(anna->GetDisplayName(), u"Anna");
    manager->RenameProfile(u"Nobody", u"Cleo");
    EXPECT_EQ(manager->FindProfile(u"Cleo"), nullptr);
    manager->RenameProfile(u"anna", u"Zora");
    EXPECT_EQ(Names(*manager), (std::vector<std::u16string>{u"Bob", u"Zora"}));
    EXPECT_EQ(anna->GetFileName(), annaFile);
    EXPECT_EQ(List(), ListFile(CountedTextW(u"Zora") + U32(0))) << "the current profile's new name is saved";
}

TEST_F(ProfileManagerTest, ListFileIsReadAndItsEntriesWrittenBack) {
    MakeProfile(u"Anna");
    MakeProfile(u"Bob");
    // Each entry is built as two U32s, a counted text and an F32. The second entry has an empty
    // name and a negative value, and both entries must come back unchanged through SaveList.
    std::string entries =
        U32(1) + U32(2) + CountedTextW(u"first") + F32(0.5f) + U32(3) + U32(4) + CountedTextW(u"") + F32(-1.0f);
    folder.Write("user/profiles.pmf", ListFile(CountedTextW(u"BOB") + U32(2) + entries));
    std::unique_ptr<ProfileManager> manager = Open();
    // The list names "BOB", but Bob is matched regardless of case and written back with his own
    // spelling, as the comparison after SaveList shows.
    EXPECT_EQ(manager->GetCurrentProfile()->GetDisplayName(), u"Bob");
    ASSERT_EQ(manager->GetListEntries().size(), 2u);
    EXPECT_EQ(manager->GetListEntries()[0]->name, u"first");
    manager->SaveList();
    EXPECT_EQ(List(), ListFile(CountedTextW(u"Bob") + U32(2) + entries));

    // No current name: read without error, the first profile is chosen.
    folder.Write("user/profiles.pmf", ListFile(CountedTextW(u"") + U32(0)));
    log.ClearMessages();
    EXPECT_EQ(Open()->GetCurrentProfile()->GetDisplayName(), u"Anna");
    EXPECT_TRUE(ErrorTexts().empty());
    // A name that matches nobody.
    folder.Write("user/profiles.pmf", ListFile(CountedTextW(u"Gone") + U32(0)));
    // A stored name that matches no profile falls back to the first profile, just as an empty name
    // does.
    EXPECT_EQ(Open()->GetCurrentProfile()->GetDisplayName(), u"Anna");
}

TEST_F(ProfileManagerTest, DamagedListIsReplacedByAFreshOne) {
    MakeProfile(u"Bob");
    const auto setAsideName = [](std::size_t copy) {
        return "profiles.pmf.bad" + (copy == 1 ? std::string() : "." + std::to_string(copy));
    };
    std::vector<std::string> kept;
    // Four damaged lists. The first claims 0xFFFFFFFF entries but only 13 zero bytes follow. The
    // second claims one entry and stops after a single U32. The third has an "x" after a complete
    // list, so its leading count no longer equals its size. The fourth is
    // FirstRunWritesAnEmptyList's bytes with one byte changed.
    for (const std::string& damaged :
         {ListFile(CountedTextW(u"Bob") + U32(0xFFFFFFFFu) + std::string(13, '\0')),
          ListFile(CountedTextW(u"Bob") + U32(1) + U32(1)), ListFile(CountedTextW(u"Bob") + U32(0)) + "x",
          std::string("\x14\0\0\0QLPMF\x65\0\0\0\x01\0\0\0\0\0\0", 20)}) {
        folder.Write("user/profiles.pmf", damaged);
        log.ClearMessages();
        std::unique_ptr<ProfileManager> manager = Open();
        EXPECT_EQ(manager->GetCurrentProfile()->GetDisplayName(), u"Bob");
        EXPECT_TRUE(manager->GetListEntries().empty());
        // Each time, the damaged list is replaced by a fresh one naming Bob, the only profile,
        // with no entries; the stored entries are dropped.
        EXPECT_EQ(List(), ListFile(CountedTextW(u"Bob") + U32(0)));
        // Said and kept beside the damages before, whose copies stay as they were.
        kept.push_back(damaged);
        // All earlier copies are checked again, not just the newest. The nth damaged list sits
        // under ".bad", ".bad.2" and so on, so setting a list aside never writes over an earlier
        // copy.
        for (std::size_t copy = 1; copy <= kept.size(); ++copy)
            EXPECT_EQ(folder.Read("user/" + setAsideName(copy)), kept[copy - 1]) << copy;
        std::vector<std::string> errors = ErrorTexts();
        ASSERT_EQ(errors.size(), 1u);
        // The error names the list under UserDirectory with a backslash separator. The single
        // warning names the copy just made, whose suffix follows the count of lists kept so far.
        EXPECT_NE(errors[0].find(UserDirectory() + "\\profiles.pmf"), std::string::npos) << errors[0];
        ASSERT_EQ(WarningTexts().size(), 1u);
        EXPECT_NE(WarningTexts()[0].find("The unreadable profile list was kept as \"" + UserDirectory() + "\\" +
                                         setAsideName(kept.size()) + "\""),
                  std::string::npos)
            << WarningTexts()[0];
    }
}

// A damaged profile is set aside and logged; the list then opens the first
// profile left, as with any current name that matches none; typing the name
// again makes a new profile beside the kept one.
TEST_F(ProfileManagerTest, DamagedCurrentProfileIsSetAsideAndTheFirstLeftOpens) {
    MakeProfile(u"Anna");
    const std::string bob = MakeProfile(u"Bob");
    {
        // The block destroys the first manager before Bob's file is cut to 20 bytes, so the next
        // Open reads the damaged file with Bob saved as current.
        std::unique_ptr<ProfileManager> manager = Open();
        manager->SetCurrentProfile(manager->FindProfile(u"Bob"), true);
    }
    const std::string bytes = folder.Read("user/profiles/" + bob);
    folder.Write("user/profiles/" + bob, bytes.substr(0, 20));
    log.ClearMessages();
    std::unique_ptr<ProfileManager> manager = Open();
    // Bob's file cannot be read, so the stored current name matches nobody and the first profile
    // left, Anna, opens.
    EXPECT_EQ(manager->GetCurrentProfile()->GetDisplayName(), u"Anna");
    EXPECT_EQ(folder.Read("user/profiles/" + bob + ".bad"), bytes.substr(0, 20));
    ASSERT_EQ(WarningTexts().size(), 1u);
    EXPECT_NE(WarningTexts()[0].find(bob + ".bad"), std::string::npos) << WarningTexts()[0];
    // The new Bob gets a file name other than the kept one, and the kept bytes stay as they were.
    ProfileBase* again = manager->AddProfile(u"Bob");
    EXPECT_NE(again->GetFileName(), bob + ".bad");
    EXPECT_EQ(folder.Read("user/profiles/" + bob + ".bad"), bytes.substr(0, 20));
}

TEST_F(ProfileManagerTest, VolumesPassBetweenTheCurrentProfileAndThePlayer) {
    std::unique_ptr<ProfileManager> manager = Open();
    soundPlayer.SetMusicVolume(0.2f);
    soundPlayer.SetSoundVolume(0.9f);
    // A new profile takes the player's volumes at the moment it is added.
    ProfileBase* anna = manager->AddProfile(u"Anna");
    EXPECT_EQ(anna->GetVolumes().musicVolume, 0.2f);
    EXPECT_EQ(anna->GetVolumes().soundVolume, 0.9f);
    // There is no current profile yet, so applying volumes leaves the player as it was.
    manager->ApplyProfileVolumes();
    EXPECT_EQ(soundPlayer.GetMusicVolume(), 0.2f) << "no current profile: nothing changes";

    manager->SetCurrentProfile(anna, false);
    // The braced pair follows the member order of the volumes struct; ProfileTest reads the first
    // member back as the sound volume. The infinity and NaN reach the player as sound 1 and music
    // 0.
    anna->GetVolumes() = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    manager->ApplyProfileVolumes();
    EXPECT_EQ(soundPlayer.GetMusicVolume(), 0.0f);
    EXPECT_EQ(soundPlayer.GetSoundVolume(), 1.0f);
    // Storing copies the player's clamped volumes back into Anna and saves them, as the reopened
    // manager shows.
    manager->StoreProfileVolumes(anna);
    std::unique_ptr<ProfileManager> reopened = Open();
    EXPECT_EQ(reopened->FindProfile(u"anna")->GetVolumes().soundVolume, 1.0f);
}

TEST_F(ProfileManagerTest, HostileListedNamesAreNeitherLoadedNorRemoved) {
    std::string anna = MakeProfile(u"Anna");
    std::string bytes = folder.Read("user/profiles/" + anna);
    // Files named ".prf", "..prf" and "...prf" hold a genuine profile's bytes, and "x.prf" is a
    // folder holding one. The dot names are checked only for not being loaded.
    for (const char* name : {".prf", "..prf", "...prf", "x.prf/inner.prf"})
        folder.Write(std::string("user/profiles/") + name, bytes);
    folder.Write("outside/target.prf", bytes);
    std::filesystem::create_symlink(folder.File("outside/target.prf"), folder.File("user/profiles/link.prf"));
    std::filesystem::create_symlink(folder.File("user/profiles/" + anna), folder.File("user/profiles/twice.prf"));
    std::filesystem::create_symlink(folder.File("outside/gone.prf"), folder.File("user/profiles/dangling.prf"));
    // A link to itself, so following it can never end.
    std::filesystem::create_symlink(folder.File("user/profiles/loop.prf"), folder.File("user/profiles/loop.prf"));
    std::vector<std::string> before = ProfileFolderNames();

    std::unique_ptr<ProfileManager> manager = Open();
    // Links to outside, to Anna's own file, dangling links and loops are all refused, so Anna is
    // loaded once and not twice.
    ASSERT_EQ(manager->GetProfileCount(), 1u) << "only the genuine file";
    // What is left out for what it is, not for its name, is named.
    const std::vector<std::string> warnings = WarningTexts();
    for (const char* name : {"dangling.prf", "link.prf", "loop.prf", "twice.prf", "x.prf"}) {
        const std::string said = "\\profiles\\" + std::string(name) + "\" is not a regular file; it was left out";
        EXPECT_EQ(
            std::count_if(warnings.begin(), warnings.end(),
                          [&said](const std::string& warning) { return warning.find(said) != std::string::npos; }),
            1)
            << said << " in " << ::testing::PrintToString(warnings);
    }
    EXPECT_EQ(manager->GetProfile(0)->GetFileName(), anna);
    manager->DeleteProfile(u"Anna");
    // Only Anna's entry may disappear from the folder listing. The links, the dot-named files and
    // the "x.prf" folder must all remain.
    before.erase(std::find(before.begin(), before.end(), anna));
    EXPECT_EQ(ProfileFolderNames(), before);
    // The link targets outside the profiles folder and the file inside "x.prf" keep their bytes.
    EXPECT_EQ(folder.Read("outside/target.prf"), bytes);
    EXPECT_EQ(folder.Read("user/profiles/x.prf/inner.prf"), bytes);
    // Deleting the only genuine profile leaves the list file in place.
    EXPECT_TRUE(folder.Exists("user/profiles.pmf"));
}

// Something else where the profiles folder belongs: no profile is loaded,
// the log names the folder as one whose profiles were left out, and what
// stands there is left as it is.
TEST_F(ProfileManagerTest, AProfilesFolderThatIsNoFolderIsNamedInTheLog) {
    struct Case {
        const char* what;
        // Puts the case's object at user/profiles inside the given temporary folder.
        std::function<void(TestSupport::TempDir&)> make;
    };
    const Case cases[] = {
        {"a file", [](TestSupport::TempDir& dir) { dir.Write("user/profiles", "notes"); }},
        {"a link that leads nowhere",
         [](TestSupport::TempDir& dir) {
             std::filesystem::create_symlink(dir.File("gone"), dir.File("user/profiles"));
         }},
        {"a link round to itself",
         [](TestSupport::TempDir& dir) {
             std::filesystem::create_symlink(dir.File("user/profiles"), dir.File("user/profiles"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty user folder, so no earlier case's link or file remains.
        std::filesystem::remove_all(folder.File("user"));
        std::filesystem::create_directories(folder.File("user"));
        c.make(folder);
        log.ClearMessages();
        std::unique_ptr<ProfileManager> manager = Open();
        EXPECT_EQ(manager->GetProfileCount(), 0u);
        const std::vector<std::string> warnings = WarningTexts();
        // The folder is named as UserDirectory plus a backslash and "profiles", in quotes.
        const std::string said =
            "\"" + UserDirectory() + "\\profiles\" is not a folder; the profiles in it were left out";
        EXPECT_TRUE(
            std::any_of(warnings.begin(), warnings.end(),
                        [&said](const std::string& warning) { return warning.find(said) != std::string::npos; }))
            << said << " in " << ::testing::PrintToString(warnings);
        // Either the link is still there, or the plain file still holds "notes".
        EXPECT_TRUE(std::filesystem::is_symlink(folder.File("user/profiles")) ||
                    folder.Read("user/profiles") == "notes")
            << "left as it was";
    }
}

}  // namespace
