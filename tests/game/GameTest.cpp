#include "engine/Config.h"
#include "engine/EngineSettings.h"
#include "engine/StringUtils.h"
#include "engine/gui/GUITextManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "tests/game/GameAppFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace GameAppFixtures;
using GameFramework::ScreenResult;
using Quillmoor::Game;

using GameStartTest = GameAppFixture;
using GameFlowTest = GameAppFixture;

TEST_F(GameStartTest, StartParametersVariablesTextsAndVolumes) {
    Brassmoth::ShaderDescriptor::SetDefaultMipMapping(true);
    Start();
    EXPECT_FALSE(Brassmoth::ShaderDescriptor::GetDefaultMipMapping()) << "textures default to no mip-mapping";
    const Brassmoth::EngineSettings* settings = game->GetEngine()->GetSettings();
    EXPECT_EQ(settings->videoMode, "1024x768x32");
    EXPECT_EQ(settings->iconId, 101u);
    EXPECT_EQ(game->config->GetDefaultValue("g_camera_type"), "1");
    EXPECT_EQ(game->config->GetDefaultValue("g_camera_value"), "1");
    EXPECT_EQ(game->GetCameraType(), 1);
    EXPECT_FLOAT_EQ(game->GetCameraValue(), 1.0f);
    game->config->SetValue("g_camera_type", "0");
    EXPECT_EQ(game->GetCameraType(), 0) << "the variable is bound to the game's field";
    // A key of the first and of the last of the game's 26 text files.
    EXPECT_NE(game->textManager->GetText("FPS"), u"UNKNOWN");
    EXPECT_NE(game->textManager->GetText("WELCOME_TITLE"), u"UNKNOWN");
    EXPECT_FLOAT_EQ(game->soundPlayer->GetMusicVolume(), 0.37f);
    EXPECT_FLOAT_EQ(game->soundPlayer->GetSoundVolume(), 0.48f);
}

TEST_F(GameStartTest, TheSoundTableIsRegisteredInItsOrder) {
    Start();
    ASSERT_NE(game->soundManager, nullptr) << "the pulled backend gives a sound device";
    // Every sound of the sound manager in the order it was added: the GUI
    // events (event 0 with its two hover sounds), the music, the game sounds
    // with their copies.
    std::vector<std::string> files;
    for (std::uint32_t i = 0; i < game->soundManager->GetSoundCount(); ++i)
        files.push_back(game->soundManager->GetSound(i)->GetFileName());
    std::vector<std::string> expected = {"audio\\menu\\button_select_0.wav", "audio\\menu\\button_select_1.wav",
                                         "audio\\menu\\button_click.wav"};
    for (int pair = 1; pair < 6; ++pair) {
        expected.push_back("audio\\menu\\button_select_0.wav");
        expected.push_back("audio\\menu\\button_click.wav");
    }
    expected.push_back("audio\\menu\\edit_box_print.wav");
    for (const char* track : {"menu", "game0", "game1"})
        expected.push_back(std::string("audio\\music\\") + track + ".ogg");
    struct Entry {
        std::uint32_t id;
        std::string file;
        std::uint32_t copies;
    };
    std::vector<Entry> table = {{4, "menu\\window_appear", 1}, {5, "menu\\window_disappear", 1},
                                {0, "menu\\volume_slider", 1}, {1, "menu\\charge_score", 1},
                                {2, "menu\\charge_mana", 1},   {3, "menu\\upgrade", 1}};
    for (std::uint32_t n = 0; n < 9; ++n)
        table.push_back({6 + n, "game\\character_paise_" + std::to_string(n), 1});
    const std::vector<std::pair<const char*, std::uint32_t>> level = {
        {"bad_swap", 2},      {"bonus_color_destruction", 1}, {"bonus_combination_destruction", 2},
        {"bonus_item_destruction", 2}, {"combination_0", 4}, {"combination_1", 3}, {"combination_2", 2},
        {"combination_3", 1}, {"combination_4", 1}, {"deselect", 1}, {"level_begin", 1}, {"level_end", 1},
        {"level_failed", 1}, {"select", 2}, {"swap", 2}};
    for (std::uint32_t i = 0; i < level.size(); ++i)
        table.push_back({15 + i, std::string("game\\") + level[i].first, level[i].second});
    std::vector<std::string> entryIds;
    std::vector<std::string> expectedIds;
    for (const Entry& entry : table)
        for (std::uint32_t copy = 0; copy < entry.copies; ++copy) {
            expected.push_back("audio\\" + entry.file + ".wav");
            expectedIds.push_back(std::to_string(entry.id));
        }
    EXPECT_EQ(files, expected);
    for (const auto& entry : game->soundPlayer->GetSoundEntries())
        entryIds.push_back(std::to_string(entry->id));
    EXPECT_EQ(entryIds, expectedIds);
    // The GUI's sounds play at the game's sound volume.
    EXPECT_FLOAT_EQ(game->soundManager->GetSound(0)->GetVolume(), 0.48f);
    // Only the three tracks loop among the first seventeen.
    for (std::uint32_t i = 0; i < 17; ++i)
        EXPECT_EQ(game->soundManager->GetSound(i)->GetLoop(), i >= 14) << files[i];
}

TEST_F(GameFlowTest, FromTheLogosIntoTheLevelLoadingWithTheStandIns) {
    Start();
    EXPECT_EQ(game->GetUpgradeWindow(), nullptr) << "no overlay before the start-up loading ends";
    EXPECT_EQ(game->GetMenuWindowManager(), nullptr);
    ASSERT_NE(game->GetBackground(), nullptr) << "the background comes with the game-loading screen";
    EXPECT_TRUE(Shown("logos"));
    ASSERT_TRUE(RunUntil([this] { return !Shown("logos"); }, 10, "logos answered"));
    EXPECT_EQ(game->GetBackground()->started, 1) << "the background starts its opening";
    EXPECT_EQ(ChannelTrack(Game::MenuChannel), 0) << "the menu track starts after the logos";
    EXPECT_EQ(game->soundPlayer->FindTrack(0)->GetFade(), GameFramework::MusicFadeIn);
    BackgroundWaits();
    ASSERT_TRUE(RunUntil([this] { return Shown("welcome"); }, 30, "game loaded"));
    EXPECT_NE(game->GetUpgradeWindow(), nullptr);
    EXPECT_NE(game->GetMenuWindowManager(), nullptr);
    EXPECT_EQ(game->GetBackground()->resourcesReady, 1) << "the background has the resource set";
    EXPECT_TRUE(game->cursor->IsVisible());
    // Welcome makes "Player"; the main menu starts the introduction, whose
    // end resets the new profile's game and opens the level map.
    const std::size_t mark = Mark();
    ASSERT_TRUE(RunUntil([this] { return Shown("start_game"); }, 20, "level map"));
    const std::vector<std::string> expected = {"Hide welcome", "Show main_menu", "Hide main_menu",
                                               "Show introduction", "Hide introduction", "Show start_game 2"};
    EXPECT_EQ(Since(mark), expected);
    ASSERT_NE(CurrentProfile(), nullptr);
    EXPECT_EQ(Brassmoth::ToNarrow(CurrentProfile()->GetDisplayName()), "Player");
    EXPECT_EQ(CurrentProfile()->introductionPending, 0) << "the introduction is seen once";
    // The level map's play: cursor hidden and trail off before the level loads.
    ASSERT_TRUE(RunUntil([this] { return !Shown("start_game"); }, 5, "level map answered"));
    EXPECT_FALSE(game->cursor->IsVisible());
    EXPECT_FALSE(game->GetGameCursor()->IsTrailEnabled());
    EXPECT_NE(game->GetLevelData(), nullptr) << "the level's data is made for the chosen position";
}

// The overlays' rows, reached through the stand-ins with a chosen result
// (set before the screen shows: a stand-in answers in its first update).
struct OverlayCase {
    const char* name;
    std::vector<std::pair<const char*, ScreenResult>> choices;  // stand-in, result
    bool gameInProgress;
    const char* until;  // the last entry of the run
    std::vector<std::string> expected;
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.name; }

class GameOverlayRows : public GameAppFixture, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(GameOverlayRows, ShowTheOverlayAndFollowItsResult) {
    const OverlayCase& c = GetParam();
    Start();
    PastLoading();
    ASSERT_TRUE(Shown("welcome"));
    for (const auto& [name, code] : c.choices) {
        ASSERT_NE(StandIn(name), nullptr) << name;
        StandIn(name)->SetNextResult(code);
    }
    // The welcome stand-in has made its profile in the frame it showed.
    ASSERT_NE(CurrentProfile(), nullptr);
    CurrentProfile()->gameInProgress = c.gameInProgress ? 1 : 0;
    const std::size_t mark = Mark();
    ASSERT_TRUE(RunUntil([&] { return Mark() >= mark + c.expected.size(); }, 20, c.until));
    EXPECT_EQ(Since(mark), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameOverlayRows,
    ::testing::Values(
        OverlayCase{"MainMenuUpgradeBackToTheMainMenu",
                    {{"main_menu", Quillmoor::ScreenResultGameUpgrade}},
                    false,
                    "Show main_menu",
                    {"Hide welcome", "Show main_menu", "Hide main_menu", "Open upgrade 2", "Close upgrade",
                     "Show main_menu"}},
        OverlayCase{"IntroductionWithAGameInProgressGoesToTheContinueScreen",
                    {},
                    true,
                    "Show continue_game_logic",
                    {"Hide welcome", "Show main_menu", "Hide main_menu", "Show introduction", "Hide introduction",
                     "Show continue_game_logic"}},
        OverlayCase{"HighScoresRelaxBackToTheMainMenu",
                    {{"main_menu", GameFramework::ScreenResultHighScores},
                     {"high_scores", Quillmoor::ScreenResultGameRelax}},
                    false,
                    "Show main_menu",
                    {"Hide welcome", "Show main_menu", "Hide main_menu", "Show high_scores 2 none",
                     "Hide high_scores", "Show relax", "Hide relax", "Show main_menu"}}),
    [](const ::testing::TestParamInfo<OverlayCase>& info) { return std::string(info.param.name); });

}  // namespace
