// The framework's services and the game's player data built from a running
// engine, as the game base builds them, with sound through the pulled backend.

#include "engine/Config.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/gui/GUIManager.h"
#include "framework/GameLogicBase.h"
#include "framework/GameSoundPlayer.h"
#include "framework/HighScoresTable.h"
#include "framework/LanguageManager.h"
#include "game/LevelManager.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Brassmoth::Sound;
using Brassmoth::SoundPlaying;
using GameFramework::GameSoundPlayer;

// Each test writes its files into the fixture's folder before Build(): game data under "data/" and
// player files under "user", which the player-data services are given as their directory.
class ServicesOnEngineTest : public TestSupport::EngineFixture {
protected:
    void WriteData(const std::string& name, const std::string& bytes) { dir.Write("data/" + name, bytes); }
    std::string UserDirectory() const { return dir.File("user"); }
    // True when any line returned by Kept() contains the text as a substring, so a log line is
    // matched by its fragment; an empty list gives false.
    bool KeptHolds(const std::string& text) const {
        std::vector<std::string> lines = Kept();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_F(ServicesOnEngineTest, SoundPlayerDrivesTheEnginesSounds) {
    // One second of mono 16-bit samples at 22050 Hz, every sample 20000, written as three separate
    // files so each slot loads its own copy.
    std::string flat = SoundFixtures::Wav(1, 16, 22050, SoundFixtures::Pcm16(std::vector<std::int16_t>(22050, 20000)));
    WriteData("click.wav", flat);
    WriteData("swap.wav", flat);
    WriteData("menu.wav", flat);
    Brassmoth::Engine& engine = Build();
    ASSERT_NE(engine.GetSoundManager(), nullptr);
    engine.GetGUIManager()->GetSoundManager()->Add(0, "click.wav");
    Sound* guiSound = engine.GetSoundManager()->GetSound(0);

    // Constructing the player sets the config defaults for both volumes, stored as six-decimal
    // strings (0.37f becomes "0.370000").
    GameSoundPlayer player(&engine, 0.37f, 0.48f);
    EXPECT_EQ(engine.GetConfig()->GetDefaultValue("g_music_volume"), "0.370000");
    EXPECT_EQ(engine.GetConfig()->GetDefaultValue("g_sound_volume"), "0.480000");
    player.AddMusic(0, "menu.wav", true);
    player.AddSound(4, "swap.wav", false, 2);
    // The sound volume reaches the GUI's sound manager too, so the click added above changes along
    // with the game's sounds.
    player.ApplySoundVolume();
    EXPECT_FLOAT_EQ(guiSound->GetVolume(), 0.48f) << "the GUI's sounds follow the game's volume";
    EXPECT_FLOAT_EQ(player.FindTrack(0)->GetSound()->GetVolume(), 0.37f);

    player.SetSoundVolume(0.5f);
    EXPECT_EQ(guiSound->GetVolume(), 0.5f);
    // Playing and updating happen between BeginFrame and EndFrame, so the sound is started inside
    // a frame before its state and the mix are read.
    engine.BeginFrame();
    player.PlaySound(4);
    player.Update();
    engine.EndFrame(0);
    EXPECT_EQ(player.GetSoundState(4), SoundPlaying);
    // Pulls one sample from the fixture's audio backend; the check allows one unit for rounding.
    std::vector<std::int16_t> mix = audio.Pull(1);
    EXPECT_NEAR(mix[0], 9006, 1) << "the copy plays at the game's sound volume";

    // A configured music volume of 3 lies above range, and Update leaves the player at 1.0.
    engine.GetConfig()->SetValue("g_music_volume", "3");
    player.Update();
    EXPECT_EQ(player.GetMusicVolume(), 1.0f);
}

TEST_F(ServicesOnEngineTest, PlayerDataAndCataloguesUseTheEnginesFilesAndLog) {
    // One "fr" font file, one stage of two levels and the board those levels name: the smallest
    // data the three catalogues load from.
    dir.Write("data/ui/fonts/fr.ini", "fonts");
    dir.Write("data/levels/stages_info.ini", "1");
    dir.Write("data/levels/stage0.ini", "2\r\nmeadow 3 forest 1\r\nmeadow 4 lake 2\r\n");
    dir.Write("data/boards/meadow.ini", "10");
    Brassmoth::Engine& engine = Build();
    GameSoundPlayer player(&engine, 0.37f, 0.48f);

    GameFramework::LanguageManager languages(engine.GetFileManager(), "SOFTWARE\\Harrowlight Games\\Nobody");
    EXPECT_EQ(languages.GetCurrentLanguage()->code, "fr");

    Quillmoor::ProfileManager profiles(&engine, &player, UserDirectory());
    EXPECT_EQ(dir.Read("user/profiles.pmf").size(), 20u);
    GameFramework::ProfileBase* anna = profiles.AddProfile(u"Anna");
    EXPECT_EQ(dir.Read("user/profiles/" + anna->GetFileName()).size(), 78u);
    EXPECT_EQ(dir.Read("user/profiles.pmf").size(), 20u) << "adding chooses no current profile";
    profiles.SetCurrentProfile(anna, true);
    // A second manager over the same folder reads Anna back as current, which shows that
    // SetCurrentProfile with true stored the choice.
    Quillmoor::ProfileManager reopened(&engine, &player, UserDirectory());
    EXPECT_EQ(reopened.GetCurrentProfile()->GetDisplayName(), u"Anna");

    GameFramework::HighScoresTable scores(&engine, 10, UserDirectory());
    EXPECT_EQ(dir.Read("user/high_scores.hsf").size(), 21u);
    EXPECT_NE(scores.AddScore(u"Anna", 0, 1200), nullptr);

    Quillmoor::LevelManager levels(&engine);
    EXPECT_TRUE(KeptHolds("Level Manager: Found 1 stages with 2 levels..."));
    EXPECT_EQ(levels.GetStageProgress(0), 20u);

    // Level index 1 of stage 0 is logged as "1-2", numbered from one.
    GameFramework::GameLogicBase logic(&engine, &player, levels.GetStage(0), levels.GetLevel(0, 1), 3);
    EXPECT_TRUE(KeptHolds("Loading level 1-2..."));
    EXPECT_TRUE(logic.IsTimerPaused());
}

}  // namespace
