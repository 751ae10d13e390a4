/*
 * Tests the framework's screen bases with no engine, over a real Config, file manager, timers,
 * sound player and test profile manager in a temporary directory. The profile screens create,
 * rename and delete profiles by name without regard to case, and reread lists show that the
 * current profile is saved. The HUD adds the running level's score to the profile's score. The
 * level menu and options screen apply and save fullscreen, video mode and volumes. The HUD, menu
 * and options re-read the fullscreen flag only once v_window_change_mode has fired. The options
 * screen also keeps a sorted video mode list and picks a mode on Show.
 */
#include "engine/Config.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "framework/GameLogicBase.h"
#include "framework/GameSoundPlayer.h"
#include "framework/LevelManagerBase.h"
#include "framework/ProfileManagerBase.h"
#include "framework/screens/GUIGameLogicMenuWindowBase.h"
#include "framework/screens/GUIGameLogicWindowBase.h"
#include "framework/screens/GUIOptionsWindowBase.h"
#include "framework/screens/GUIProfileWindowBases.h"
#include "platform/Clock.h"
#include "tests/framework/ProfileFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace GameFramework;
using FrameworkFixtures::TestProfileManager;

class ScreenBasesTest : public ::testing::Test {
protected:
    // The options screen fires g_update_video_mode, so the fixture registers that command after
    // loading the configuration.
    ScreenBasesTest() {
        config.Load();
        // Registered by the game base in a running game.
        config.RegisterVariable("g_update_video_mode", Brassmoth::ConfigVariableType::Command, false, false, nullptr,
                                "", false);
    }

    // Needs at least one name; the first becomes the current profile.
    void AddProfiles(const std::vector<std::u16string>& names) {
        for (const std::u16string& name : names)
            profiles.AddProfile(name);
        profiles.SetCurrentProfile(profiles.FindProfile(names.front()), true);
    }
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (std::uint32_t i = 0; i < profiles.GetProfileCount(); ++i)
            names.push_back(profiles.GetProfile(i)->GetDisplayName());
        return names;
    }
    std::u16string Current() const {
        return profiles.GetCurrentProfile() ? profiles.GetCurrentProfile()->GetDisplayName() : u"";
    }
    // A command state of 0 counts as fired; tests set it back to 1 to clear it.
    bool Fired(const std::string& command) const { return config.GetCommandState(command) == 0; }

    Platform::ScopedManualClock clock;
    TestSupport::TempDir dir;
    // Declared in dependency order, because each member takes pointers to those above it and
    // members are built in declaration order.
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, dir.Path(), ""};
    Brassmoth::Config config{&log, &files, dir.Path(), "test", false, "", false, true};
    Brassmoth::TimerManager timers;
    // The two figures are the music and sound defaults; the defaults test expects music 0.37 and
    // sound 0.48 after SetDefaultSettings.
    GameSoundPlayer player{&log, &config, nullptr, &timers, 0.37f, 0.48f};
    // The profile list lives in the user subfolder; tests build a second manager there to read
    // back what was saved.
    TestProfileManager profiles{&log, &files, &player, dir.Path() + "\\user"};
};

struct CreateCase {
    const char* screen;  // "welcome" or "new profile"
    const char* name;
    // Only the new-profile case reads it, because the welcome screen's CreateProfile result is not
    // checked.
    bool created;  // the new-profile screen's answer
    std::vector<std::u16string> names;
    const char16_t* current;
};

// Lets gtest name a failing case by its screen and name.
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.screen << " " << c.name; }

class CreatingProfiles : public ScreenBasesTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreatingProfiles, AddOrTakeTheProfileOfThatNameWithoutRegardToCase) {
    const CreateCase& c = GetParam();
    AddProfiles({u"Ada", u"Bo"});
    // Bo is made current first, so switching to an existing profile shows up in Current.
    profiles.SetCurrentProfile(profiles.FindProfile(u"Bo"), true);
    // Widens the name one char at a time, which holds only for the ASCII names used here.
    std::u16string name(c.name, c.name + std::char_traits<char>::length(c.name));
    if (std::string(c.screen) == "welcome") {
        GUIWelcomeWindowBase welcome(&profiles);
        welcome.CreateProfile(name);
    } else {
        GUINewProfileWindowBase newProfile(&profiles);
        EXPECT_EQ(newProfile.CreateProfile(name), c.created);
    }
    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(Current(), c.current);
    // The list file remembers the current profile.
    TestProfileManager reread(&log, &files, nullptr, dir.Path() + "\\user");
    EXPECT_EQ(reread.GetCurrentProfile()->GetDisplayName(), c.current);
}

// The welcome screen takes an existing "ADA" as Ada and makes it current. The new-profile screen
// refuses it, and Bo stays current. "Cy" is added and made current on both screens.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreatingProfiles,
    ::testing::Values(CreateCase{"welcome", "ADA", true, {u"Ada", u"Bo"}, u"Ada"},
                      CreateCase{"welcome", "Cy", true, {u"Ada", u"Bo", u"Cy"}, u"Cy"},
                      CreateCase{"new profile", "ADA", false, {u"Ada", u"Bo"}, u"Bo"},
                      CreateCase{"new profile", "Cy", true, {u"Ada", u"Bo", u"Cy"}, u"Cy"}));

// Ada and Bo become Bo and Cy after the rename, so the renamed profile is listed after Bo.
TEST_F(ScreenBasesTest, RenamingKeepsTheSameNameInOtherCaseAndRefusesAnotherProfilesName) {
    AddProfiles({u"Ada", u"Bo"});
    GUIRenameProfileWindowBase rename(&profiles);
    rename.Show(true, u"Ada");
    EXPECT_TRUE(rename.RenameProfile(u"ADA"));
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ada", u"Bo"})) << "nothing changes";
    EXPECT_FALSE(rename.RenameProfile(u"bo"));
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ada", u"Bo"}));
    // Showing again with false keeps the old name from the earlier Show.
    rename.Show(false, u"");
    EXPECT_EQ(rename.GetOldName(), u"Ada") << "coming back keeps the old name";
    EXPECT_TRUE(rename.RenameProfile(u"Cy"));
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Bo", u"Cy"}));
}

TEST_F(ScreenBasesTest, DeletingRemovesTheProfileShown) {
    AddProfiles({u"Ada", u"Bo"});
    GUIDeleteProfileWindowBase deleting(&profiles);
    deleting.Show(u"Ada");
    deleting.DeleteProfile();
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"Bo"});
    EXPECT_EQ(Current(), u"Bo");
}

// The HUD score is the profile's score plus the live level's score: 120 is moved into the profile,
// and the second level's 45 gives 165.
TEST_F(ScreenBasesTest, TheHudScoreIsTheGamesScoreSoFarPlusTheRunningLevels) {
    AddProfiles({u"Ada"});
    StageEntry stage;
    LevelEntry first;
    LevelEntry second;
    second.level = 1;
    GUIGameLogicWindowBase hud(&config, nullptr, &profiles);
    {
        GameLogicBase level(&log, &timers, nullptr, nullptr, &player, &stage, &first, 3);
        hud.Show(&level);
        level.SetScore(120);
        EXPECT_EQ(hud.GetScore(), 120u);
        // Does by hand what completing a level would do, then zeroes the level's score.
        profiles.GetCurrentProfile()->score += level.GetScore();  // the level is completed
        level.SetScore(0);
        hud.Hide();
    }
    GameLogicBase level(&log, &timers, nullptr, nullptr, &player, &stage, &second, 3);
    hud.Show(&level);
    level.SetScore(45);
    EXPECT_EQ(hud.GetScore(), 165u);
    hud.Hide();
    EXPECT_EQ(hud.GetGameLogic(), nullptr);
    EXPECT_EQ(hud.GetProfile(), nullptr);
}

TEST_F(ScreenBasesTest, TheLevelMenuAppliesAChangedFullscreenChoiceAndSavesOnHide) {
    AddProfiles({u"Ada"});
    GUIGameLogicMenuWindowBase menu(&config, &player, &profiles);
    // Set before Show, because Show takes the choice from the configuration.
    config.fullscreen = 1;
    menu.Show();
    EXPECT_TRUE(menu.GetFullscreenChoice());
    menu.ApplyFullscreen();
    EXPECT_FALSE(Fired("v_window_change_mode")) << "the same choice does nothing";

    menu.SetFullscreenChoice(false);
    menu.ApplyFullscreen();
    EXPECT_EQ(config.fullscreen, 0);
    EXPECT_TRUE(Fired("v_window_change_mode"));
    EXPECT_NE(dir.Read("test.ini").find("v_fullscreen 0"), std::string::npos) << "saved";

    player.SetMusicVolume(0.25f);
    player.SetSoundVolume(0.75f);
    // Hide writes the player's volumes into the current profile, and a fresh manager reads them
    // back.
    menu.Hide();
    TestProfileManager reread(&log, &files, nullptr, dir.Path() + "\\user");
    EXPECT_FLOAT_EQ(reread.GetCurrentProfile()->GetVolumes().musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(reread.GetCurrentProfile()->GetVolumes().soundVolume, 0.75f);
}

// Fullscreen is flipped behind the screens' backs. Update ignores the change until
// v_window_change_mode has fired, then all three read it.
TEST_F(ScreenBasesTest, TheHudMenuAndOptionsFollowTheFullscreenFlagWhileTheWindowChangesMode) {
    AddProfiles({u"Ada"});
    GUIGameLogicWindowBase hud(&config, nullptr, &profiles);
    GUIGameLogicMenuWindowBase menu(&config, &player, &profiles);
    GUIOptionsWindowBase options(&config, &player, &profiles);
    config.fullscreen = 0;
    hud.Show(nullptr);
    menu.Show();
    options.Show();
    config.fullscreen = 1;
    hud.Update();
    menu.Update();
    options.Update();
    EXPECT_FALSE(hud.GetFullscreen()) << "not re-read while the command is idle";
    EXPECT_FALSE(menu.GetFullscreenChoice());
    EXPECT_FALSE(options.GetFullscreenChoice());
    config.SetCommandState("v_window_change_mode", 0);
    // An Update also clears a result left from before, here Pause to None.
    hud.SetResult(ScreenResultPause);
    hud.Update();
    menu.Update();
    options.Update();
    EXPECT_EQ(hud.GetResult(), ScreenResultNone);
    EXPECT_TRUE(hud.GetFullscreen());
    EXPECT_TRUE(menu.GetFullscreenChoice());
    EXPECT_TRUE(options.GetFullscreenChoice());
}

// The second 800x600 is dropped, and sizes sort by width then height, so 1024x600 comes before
// 1024x768.
TEST_F(ScreenBasesTest, TheModeListKeepsEachSizeOnceSortedByWidthThenHeight) {
    GUIOptionsWindowBase options(&config, &player, &profiles);
    for (auto [width, height] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {1024, 768}, {800, 600}, {1024, 600}, {800, 600}, {1280, 1024}, {640, 480}})
        options.AddVideoMode(width, height);
    std::vector<std::string> texts;
    for (const auto& mode : options.GetModes())
        texts.push_back(mode->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"640x480", "800x600", "1024x600", "1024x768", "1280x1024"}));
    std::uint32_t index = 99;
    // A miss returns false and leaves index as it was.
    EXPECT_FALSE(options.FindVideoMode(1920, 1080, &index));
    EXPECT_EQ(index, 99u);
    EXPECT_TRUE(options.FindVideoMode(1024, 768, &index));
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(options.FindDefaultVideoMode(), 1u) << "the default \"800x600x32\"";
}

struct ShownModeCase {
    const char* name;
    const char* videoMode;
    bool defaultListed;
    std::uint32_t selected;
    std::uint32_t bits;
};

void PrintTo(const ShownModeCase& c, std::ostream* os) { *os << c.name; }

class OptionsShown : public ScreenBasesTest, public ::testing::WithParamInterface<ShownModeCase> {};

// The list sorts to 640, 800 (if added), then 1024. Listed gives index 2, unlisted falls to
// 800x600 at 1, and with no 800x600 to index 0. The bits come from the configured mode.
TEST_P(OptionsShown, SelectTheCurrentModeOrTheDefaultsOrTheFirst) {
    const ShownModeCase& c = GetParam();
    GUIOptionsWindowBase options(&config, &player, &profiles);
    options.AddVideoMode(640, 480);
    options.AddVideoMode(1024, 768);
    if (c.defaultListed)
        options.AddVideoMode(800, 600);
    config.videoMode = c.videoMode;
    options.Show();
    EXPECT_EQ(options.GetSelectedMode(), c.selected);
    EXPECT_EQ(options.GetBitsPerPixel(), c.bits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsShown,
    ::testing::Values(ShownModeCase{"Listed", "1024x768x16", true, 2, 16},
                      ShownModeCase{"NotListedGoesToTheDefault", "1920x1080x32", true, 1, 32},
                      ShownModeCase{"NeitherListedGoesToTheFirst", "1920x1080x32", false, 0, 32}),
    [](const ::testing::TestParamInfo<ShownModeCase>& info) { return std::string(info.param.name); });

// The first apply changes nothing, so no command fires, yet the ini and the volumes are saved.
TEST_F(ScreenBasesTest, ApplyingSettingsFiresTheModeCheckOnlyOnAChangeButAlwaysSaves) {
    AddProfiles({u"Ada"});
    GUIOptionsWindowBase options(&config, &player, &profiles);
    options.AddVideoMode(800, 600);
    options.AddVideoMode(1024, 768);
    config.videoMode = "800x600x32";
    config.fullscreen = 1;
    options.Show();
    player.SetMusicVolume(0.5f);
    options.ApplySettings();
    EXPECT_FALSE(Fired("g_update_video_mode"));
    EXPECT_TRUE(dir.Exists("test.ini")) << "the configuration is saved anyway";
    TestProfileManager reread(&log, &files, nullptr, dir.Path() + "\\user");
    EXPECT_FLOAT_EQ(reread.GetCurrentProfile()->GetVolumes().musicVolume, 0.5f);

    // The second mode keeps the 32 bits of the current mode, giving 1024x768x32.
    options.SetSelectedMode(1);
    options.ApplySettings();
    EXPECT_EQ(config.videoMode, "1024x768x32");
    EXPECT_TRUE(Fired("g_update_video_mode"));
    // Cleared so the next check sees a fresh firing for the fullscreen change alone.
    config.SetCommandState("g_update_video_mode", 1);

    options.SetFullscreenChoice(false);
    options.ApplySettings();
    EXPECT_EQ(config.fullscreen, 0);
    EXPECT_TRUE(Fired("g_update_video_mode"));
}

// Defaults select 800x600 at index 1, 32 bits, fullscreen and the player's default volumes, but
// nothing reaches the configuration or disk. RestoreVolumes brings back the volumes held when Show
// ran.
TEST_F(ScreenBasesTest, DefaultsAreChosenWithoutSavingAndVolumesComeBackOnCancel) {
    GUIOptionsWindowBase options(&config, &player, &profiles);
    options.AddVideoMode(640, 480);
    options.AddVideoMode(800, 600);
    config.videoMode = "640x480x16";
    config.fullscreen = 0;
    player.SetSoundVolume(0.2f);
    player.SetMusicVolume(0.1f);
    options.Show();
    options.SetDefaultSettings();
    EXPECT_EQ(options.GetSelectedMode(), 1u);
    EXPECT_EQ(options.GetBitsPerPixel(), 32u);
    EXPECT_TRUE(options.GetFullscreenChoice());
    EXPECT_FLOAT_EQ(player.GetSoundVolume(), 0.48f);
    EXPECT_FLOAT_EQ(player.GetMusicVolume(), 0.37f);
    EXPECT_EQ(config.videoMode, "640x480x16") << "nothing is applied yet";
    EXPECT_FALSE(dir.Exists("test.ini"));
    options.RestoreVolumes();
    EXPECT_FLOAT_EQ(player.GetSoundVolume(), 0.2f);
    EXPECT_FLOAT_EQ(player.GetMusicVolume(), 0.1f);
}

}  // namespace
