#include "engine/Config.h"
#include "engine/EngineSettings.h"
#include "engine/StringUtils.h"
#include "engine/gui/GUITextManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIHighScoresWindow.h"
#include "game/screens/GUIOptionsWindow.h"
#include "game/screens/GUITextWindows.h"
#include "platform/Display.h"
#include "platform/Window.h"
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
    ASSERT_TRUE(RunUntil([this] { return game->GetBackground()->IsWaitingForResources() || Shown("welcome"); },
                         StartUpBudget, "the background waits for the game data"));
    ASSERT_TRUE(RunUntil([this] { return Shown("welcome"); }, 3, "game loaded"));
    EXPECT_NE(game->GetUpgradeWindow(), nullptr);
    EXPECT_NE(game->GetMenuWindowManager(), nullptr);
    EXPECT_EQ(game->GetBackground()->resourcesReady, 1) << "the background has the resource set";
    EXPECT_TRUE(game->cursor->IsVisible());
    // Welcome makes "Player"; the main menu starts the introduction, whose
    // end resets the new profile's game and opens the level map.
    const std::size_t mark = Mark();
    ASSERT_NO_FATAL_FAILURE(ContinueThroughTheIntroduction());
    ASSERT_TRUE(RunUntil([this] { return Shown("start_game"); }, 20, "level map"));
    const std::vector<std::string> expected = {"Hide welcome", "Show main_menu", "Hide main_menu",
                                               "Show start_game 2"};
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
                     "Show main_menu"}}),
    [](const ::testing::TestParamInfo<OverlayCase>& info) { return std::string(info.param.name); });

// The introduction, started by the main menu (25) for a profile that has not
// seen it, answers 23 on its CONTINUE: the continue screen for a game in
// progress, else a fresh game on the level map.
class GameIntroductionRows : public GameAppFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(GameIntroductionRows, TheIntroductionLeadsOnByTheGameInProgress) {
    const bool inProgress = GetParam();
    Start();
    PastLoading();
    ASSERT_TRUE(Shown("welcome"));
    ASSERT_NE(CurrentProfile(), nullptr);
    CurrentProfile()->gameInProgress = inProgress ? 1 : 0;
    CurrentProfile()->score = 1234;
    const std::size_t mark = Mark();
    ASSERT_NO_FATAL_FAILURE(ContinueThroughTheIntroduction());
    const std::string next = inProgress ? "continue_game_logic" : "start_game";
    ASSERT_TRUE(RunUntil([&] { return Shown(next); }, 5, next));
    EXPECT_EQ(Since(mark), std::vector<std::string>({"Hide welcome", "Show main_menu", "Hide main_menu",
                                                     inProgress ? "Show continue_game_logic" : "Show start_game 2"}));
    EXPECT_FALSE(Introduction()->IsOpen());
    EXPECT_EQ(CurrentProfile()->introductionPending, 0);
    Quillmoor::Profile stored(game->GetEngine(), CurrentProfile()->GetFileName(),
                              game->profileManager->GetUserDirectory());
    EXPECT_EQ(stored.introductionPending, 0) << "saved";
    EXPECT_EQ(CurrentProfile()->score, inProgress ? 1234u : 0u) << "only a new game starts afresh";
}

INSTANTIATE_TEST_SUITE_P(GameInProgress, GameIntroductionRows, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithAGameInProgress" : "WithoutAGameInProgress");
                         });

// After a game over, the first exit from the high scores offers relax mode
// (26); its YES switches the mode on and goes back to the main menu (3).
TEST_F(GameFlowTest, HighScoresAfterAGameOverOfferRelaxModeOnce) {
    Start();
    PastLoading();
    ASSERT_TRUE(Shown("welcome"));
    StandIn("main_menu")->SetNextResult(GameFramework::ScreenResultHighScores);
    ASSERT_TRUE(RunUntil([this] { return Mark() >= 3; }, 5, "main menu answered"));
    auto* highScores = dynamic_cast<Quillmoor::GUIHighScoresWindow*>(game->highScoresWindow);
    ASSERT_NE(highScores, nullptr);
    // The profile has not been offered relax mode, yet from the main menu
    // BACK only goes back.
    ASSERT_EQ(CurrentProfile()->relaxOfferPending, 1);
    ASSERT_TRUE(RunUntilOpen(*highScores, "high scores from the main menu"));
    std::size_t mark = Mark();
    StandIn("main_menu")->SetNextResult(GameFramework::ScreenResultHighScores);
    ClickOn(highScores->GetButtonControl()->GetButton());
    ASSERT_TRUE(RunUntil([&] { return Mark() >= mark + 2; }, 5, "back to the main menu"));
    EXPECT_EQ(Since(mark), std::vector<std::string>({"Show main_menu", "Hide main_menu"}));
    EXPECT_EQ(CurrentProfile()->relaxOfferPending, 1);

    // Shown again as the game-over handler shows them.
    game->highScoresWindow->Hide();
    game->highScoresWindow->Show(GameFramework::HighScoresAfterGameOver, nullptr);
    ASSERT_TRUE(RunUntilOpen(*highScores, "high scores after a game over"));
    auto* relax = dynamic_cast<Quillmoor::GUIRelaxWindow*>(game->GetRelaxWindow());
    ASSERT_NE(relax, nullptr);
    ClickOn(highScores->GetButtonControl()->GetButton());
    Frame();  // the answer is dispatched
    EXPECT_TRUE(relax->openRequested != 0 || relax->IsOpen()) << "the relax window shows";
    EXPECT_FALSE(highScores->IsOpen());
    EXPECT_EQ(CurrentProfile()->relaxOfferPending, 0);
    EXPECT_NE(game->GetCharacter(), nullptr);
    ASSERT_TRUE(RunUntilOpen(*relax, "relax window"));
    mark = Mark();
    ClickOn(relax->GetYesControl()->GetButton());
    ASSERT_TRUE(RunUntil([this] { return Shown("main_menu"); }, 5, "main menu after relax"));
    EXPECT_EQ(Since(mark), std::vector<std::string>({"Show main_menu"}));
    EXPECT_FALSE(relax->IsOpen());
    EXPECT_EQ(CurrentProfile()->relaxMode, 1);
}

// The options screen's Apply, carried out by the game on the test display:
// 800x600 windowed gives a window of that size; fullscreen fills the screen
// with the picture scaled and letterboxed.
TEST_F(GameFlowTest, OptionsApplyTheModeAndFullscreenToTheWindow) {
    Start();
    PastLoading();
    ASSERT_TRUE(Shown("welcome"));
    StandIn("main_menu")->SetNextResult(GameFramework::ScreenResultOptions);
    auto* options = dynamic_cast<Quillmoor::GUIOptionsWindow*>(game->optionsWindow);
    ASSERT_NE(options, nullptr);
    const Platform::WindowHandle window = game->GetEngine()->GetWindow()->GetHandle();
    Platform::Rect rect{};

    ASSERT_TRUE(RunUntilOpen(*options, "options, windowed"));
    ASSERT_EQ(options->GetModes()[options->GetSelectedMode()]->text, "1024x768");
    ClickOn(options->GetPreviousControl()->GetButton());
    if (options->GetVolumes().IsFullscreenChecked())
        ClickOn(options->GetVolumes().GetFullscreenBoxControl()->GetCheckBox());
    ASSERT_FALSE(options->GetVolumes().IsFullscreenChecked());
    StandIn("main_menu")->SetNextResult(GameFramework::ScreenResultOptions);
    ClickOn(options->GetApplyControl()->GetButton());
    EXPECT_EQ(game->config->videoMode, "800x600x32");
    EXPECT_EQ(game->config->fullscreen, 0);
    ASSERT_TRUE(RunUntil(
        [&] {
            return Platform::GetWindowRect(window, rect) && rect.right - rect.left == 800 && rect.bottom - rect.top == 600;
        },
        30, "an 800x600 window"));
    ASSERT_TRUE(Platform::GetPictureRect(window, rect));
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 600);

    ASSERT_TRUE(RunUntilOpen(*options, "options, fullscreen"));
    ClickOn(options->GetVolumes().GetFullscreenBoxControl()->GetCheckBox());
    ASSERT_TRUE(options->GetVolumes().IsFullscreenChecked());
    StandIn("main_menu")->SetNextResult(GameFramework::ScreenResultHelp);
    ClickOn(options->GetApplyControl()->GetButton());
    std::uint32_t desktopWidth = 0, desktopHeight = 0;
    ASSERT_TRUE(Platform::GetDesktopSize(desktopWidth, desktopHeight));
    ASSERT_TRUE(RunUntil(
        [&] {
            return Platform::GetWindowRect(window, rect) && rect.right - rect.left == int(desktopWidth) &&
                   rect.bottom - rect.top == int(desktopHeight);
        },
        30, "the window fills the screen"));
    ASSERT_TRUE(Platform::GetPictureRect(window, rect));
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    EXPECT_NEAR(double(width) / height, 800.0 / 600.0, 0.01) << "the picture keeps its shape";
    EXPECT_TRUE(width == int(desktopWidth) || height == int(desktopHeight)) << "and fills one side";
    EXPECT_NEAR(rect.left, int(desktopWidth) - rect.right, 1) << "centred";
    EXPECT_NEAR(rect.top, int(desktopHeight) - rect.bottom, 1);
    EXPECT_EQ(game->config->fullscreen, 1);
}

}  // namespace

namespace {

using namespace GameAppFixtures;
using Quillmoor::Game;

class GameLevelFlowTest : public GameAppFixture {
protected:
    // From a clean user folder into level 1-1 through the stand-ins.
    void IntoFirstLevel() {
        Start();
        PastLoading();
        ASSERT_NO_FATAL_FAILURE(ContinueThroughTheIntroduction());
        ASSERT_TRUE(RunUntil([this] { return game->GetGameLogic() != nullptr; }, 300, "level 1-1 loaded"));
    }
    GameFramework::MusicTrack* LevelTrack() { return game->soundPlayer->FindChannelTrack(Game::LevelChannel); }
    void PushKey(const std::string& key) {
        const Platform::WindowHandle window = game->GetEngine()->GetWindow()->GetHandle();
        Platform::PushKeyEvent(window, key, true);
        Frame();
        Platform::PushKeyEvent(window, key, false);
        Frame();  // the HUD's result is dispatched
    }
};

TEST_F(GameLevelFlowTest, LevelsAlternateTheirMusicAndThePauseSwitchesTheTrail) {
    IntoFirstLevel();
    EXPECT_EQ(CurrentProfile()->currentStage, 0u);
    EXPECT_EQ(CurrentProfile()->currentLevel, 0u);
    EXPECT_EQ(ChannelTrack(Game::LevelChannel), 1) << "the first level plays game0";
    EXPECT_EQ(LevelTrack()->GetFade(), GameFramework::MusicFadeIn);
    EXPECT_EQ(game->soundPlayer->FindTrack(Game::MenuTrack)->GetFade(), GameFramework::MusicFadeOutStop);
    EXPECT_TRUE(game->cursor->IsVisible());
    EXPECT_FALSE(game->GetGameCursor()->IsTrailEnabled()) << "no trail over the board";
    EXPECT_EQ(game->GetBackground()->state, 6) << "the background waits for the return from the level";

    // SPACE through the window layer: the pause stand-in resumes at once.
    const std::size_t mark = Mark();
    PushKey("Space");
    EXPECT_TRUE(Shown("game_logic_pause"));
    EXPECT_TRUE(game->GetGameCursor()->IsTrailEnabled()) << "the trail sparkles over the pause screen";
    ASSERT_TRUE(RunUntil([this] { return !Shown("game_logic_pause"); }, 5, "pause answered"));
    EXPECT_FALSE(game->GetGameCursor()->IsTrailEnabled());
    EXPECT_EQ(game->GetGameLogic()->GetState(), GameFramework::GameLogicRunning);
    const std::vector<std::string> paused = {"Show game_logic_pause", "Hide game_logic_pause"};
    EXPECT_EQ(Since(mark), paused);

    // The level won: level complete (13), the level map after a level, the
    // next level with game1, then game0 again.
    for (const int expectedTrack : {2, 1}) {
        // A level longer than the music's fade-out (1 s).
        for (int i = 0; i < 40; ++i)
            Frame();
        game->GetGameLogic()->SetState(GameFramework::GameLogicCompleted);
        ASSERT_TRUE(RunUntil([this] { return Shown("level_complete"); }, 3, "level complete"));
        EXPECT_TRUE(game->GetGameCursor()->IsTrailEnabled());
        ASSERT_TRUE(RunUntil([this] { return !Shown("level_complete"); }, 3, "level complete answered"));
        EXPECT_EQ(ChannelTrack(Game::MenuChannel), 0) << "back to the menu music";
        ASSERT_TRUE(RunUntil([this] { return game->GetGameLogic() != nullptr; }, 300, "next level loaded"));
        EXPECT_EQ(ChannelTrack(Game::LevelChannel), expectedTrack);
    }
    EXPECT_EQ(CurrentProfile()->currentLevel, 2u);

    // The level lost: game over, high scores or main menu, with menu music.
    for (int i = 0; i < 40; ++i)
        Frame();
    game->GetGameLogic()->SetState(GameFramework::GameLogicFailed);
    ASSERT_TRUE(RunUntil([this] { return Shown("game_over"); }, 3, "game over"));
    EXPECT_FALSE(game->GetGameCursor()->IsTrailEnabled());
    ASSERT_TRUE(RunUntil([this] { return game->GetGameLogic() == nullptr; }, 5, "game over answered"));
    EXPECT_EQ(ChannelTrack(Game::MenuChannel), 0);
    EXPECT_EQ(game->soundPlayer->FindTrack(Game::MenuTrack)->GetFade(), GameFramework::MusicFadeIn);
}

// A key pressed in the frame of the level's last move opens nothing: the
// completion or failure handler owns the screen.
TEST_F(GameLevelFlowTest, AKeyInTheFrameTheLevelEndsOpensNothing) {
    IntoFirstLevel();
    for (const std::uint32_t state : {GameFramework::GameLogicCompleted, GameFramework::GameLogicFailed}) {
        for (const char* key : {"Escape", "Space", "P"}) {
            SCOPED_TRACE(testing::Message() << key << " in state " << state);
            const Platform::WindowHandle window = game->GetEngine()->GetWindow()->GetHandle();
            Platform::PushKeyEvent(window, key, true);
            Frame();  // the HUD reads the key; the level ends in the same frame
            game->GetGameLogic()->SetState(state);
            Platform::PushKeyEvent(window, key, false);
            const std::size_t mark = Mark();
            Frame();
            const std::vector<std::string> entries = Since(mark);
            for (const std::string& entry : entries)
                EXPECT_TRUE(entry.find("pause") == std::string::npos && entry.find("game_logic_menu") == std::string::npos &&
                            entry.find("game_exit") == std::string::npos)
                    << entry;
            ASSERT_FALSE(entries.empty());
            EXPECT_EQ(entries.front().rfind(state == GameFramework::GameLogicCompleted ? "Show level_complete"
                                                                                        : "Show game_over",
                                            0),
                      0u)
                << entries.front();
            if (state == GameFramework::GameLogicFailed)
                return;
            // Back into a level for the next key.
            ASSERT_TRUE(RunUntil([this] { return game->GetGameLogic() != nullptr && Shown("start_game") == false &&
                                                 game->GetGameLogic()->GetState() == GameFramework::GameLogicRunning; },
                                 300, "next level"));
        }
    }
}

}  // namespace
