#include "engine/Config.h"
#include "engine/EngineSettings.h"
#include "engine/StringUtils.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUITextManager.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "game/board/Character.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIGameLogicWindow.h"
#include "game/screens/GUIHighScoresWindow.h"
#include "game/screens/GUIOptionsWindow.h"
#include "game/screens/GUITextWindows.h"
#include "platform/Display.h"
#include "platform/Window.h"
#include "tests/framework/ShutdownSteps.h"
#include "tests/game/GameAppFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace GameAppFixtures;
using GameFramework::ScreenResult;
using Quillmoor::Game;

using GameStartTest = GameAppFixture;

class GameFlowTest : public GameAppFixture {
protected:
    // Frames until the upgrade scene's prompt has faded in, a click anywhere,
    // frames until done holds and 30 more; the answers the upgrade window
    // gave the game on the way, in order.
    std::vector<ScreenResult> ClickThroughUpgrade(const std::function<bool()>& done, const std::string& step) {
        std::vector<ScreenResult> answers;
        const auto look = [&] {
            if (game->Upgrade()->GetResult() != GameFramework::ScreenResultNone)
                answers.push_back(game->Upgrade()->GetResult());
        };
        // The scene before its prompt is due (the figure's speech, the
        // background's turn) is strided through; the prompt fades in at the
        // game's own rate.
        clockStride = ScriptedPlay::MaxClockStride;
        EXPECT_TRUE(RunUntil(
            [&] {
                look();
                return game->Upgrade()->GetClock() >= Quillmoor::GUIUpgradeWindow::PromptDelay;
            },
            3000, "prompt due"));
        clockStride = 1;
        EXPECT_TRUE(RunUntil(
            [&] {
                look();
                return game->Upgrade()->GetPromptAlpha() > 0.999f;
            },
            3000, "prompt faded in"));
        EXPECT_GE(game->Upgrade()->GetClock(), Quillmoor::GUIUpgradeWindow::PromptDelay + 1.0f - 0.001f);
        PushLeftButton(true);
        Frame();
        look();
        PushLeftButton(false);
        EXPECT_TRUE(RunUntil(
            [&] {
                look();
                return done();
            },
            MenuBudget, step));
        for (int i = 0; i < 30; ++i) {
            Frame();
            look();
        }
        return answers;
    }

    // The last level of the first stage loaded through the main menu and the
    // level map, won, and level complete's button clicked: the upgrade
    // scene after the stage opens. The logos and the background's opening,
    // which these tests do not look at, are strided through.
    void ToTheStagesUpgrade() {
        StrideThroughStartUp();
        Start();
        ASSERT_NO_FATAL_FAILURE(ToMainMenu());
        Quillmoor::Profile* profile = CurrentProfile();
        profile->introductionPending = 0;
        profile->currentLevel = profile->furthestLevel = 4;
        ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::Start), "main menu start"));
        ASSERT_TRUE(RunUntil([this] { return Settled(game->LevelMap()); }, MenuBudget, "level map open"));
        ASSERT_TRUE(ClickOn(game->LevelMap()->GetStartControl(), "level map start"));
        ASSERT_TRUE(RunUntil([this] { return game->GetGameLogic() != nullptr; }, 300, "level 1-5 loaded"));
        EXPECT_EQ(game->GetGameLogic()->GetLevel(), 4u);
        for (int i = 0; i < 40; ++i)
            Frame();

        game->GetGameLogic()->SetState(GameFramework::GameLogicCompleted);
        ASSERT_TRUE(ClickWhenSettled(game->LevelComplete(), game->LevelComplete()->GetButtonControl(),
                                     "level complete upgrade"));
        ASSERT_TRUE(RunUntil([this] { return game->Upgrade()->IsOpening(); }, MenuBudget, "upgrade opened"));
    }

    // A presented frame, kept while the next is drawn.
    struct Picture {
        int width = 0, height = 0;
        std::uint32_t bytesPerPixel = 0;
        std::vector<std::uint8_t> data;
    };
    // The last frame drawn again with the clock standing (the timers take
    // their least step), read back.
    Picture Redraw() {
        game->Update();
        Brassmoth::Image image;
        game->GetEngine()->GetRenderSystem()->CaptureScreen(image);
        Picture picture{static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()),
                        image.GetBytesPerPixel(), {}};
        picture.data.assign(image.GetData(),
                            image.GetData() + std::size_t(picture.width) * picture.height * picture.bytesPerPixel);
        return picture;
    }
    // The share of the pixels in the window's drawn box (pixels, origin
    // bottom-left; the whole picture without a window) that differ between
    // the two pictures by more than a rounding step.
    static double Changed(const Picture& a, const Picture& b, const Brassmoth::GUIWindow* window) {
        int left = 0, bottom = 0, right = a.width - 1, top = a.height - 1;
        if (window != nullptr) {
            const Brassmoth::BoundingBox& box = window->GetModel()->GetBox();
            left = std::max(left, static_cast<int>(std::ceil(box.GetScreenMin().x)));
            bottom = std::max(bottom, static_cast<int>(std::ceil(box.GetScreenMin().y)));
            right = std::min(right, static_cast<int>(std::floor(box.GetScreenMax().x)) - 1);
            top = std::min(top, static_cast<int>(std::floor(box.GetScreenMax().y)) - 1);
        }
        if (right < left || top < bottom)
            return 0.0;
        int count = 0;
        for (int y = bottom; y <= top; ++y)
            for (int x = left; x <= right; ++x) {
                const std::size_t at = (std::size_t(y) * a.width + x) * a.bytesPerPixel;
                for (std::uint32_t c = 0; c < 3; ++c)
                    if (std::abs(int(a.data[at + c]) - int(b.data[at + c])) > 2) {
                        ++count;
                        break;
                    }
            }
        return double(count) / (double(right - left + 1) * (top - bottom + 1));
    }
    static void SetShown(Brassmoth::GUIWindow* window, bool shown) {
        if (shown)
            window->AddFlags(Brassmoth::GUIWindowFlag::Shown);
        else
            window->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
    }
};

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
    // A key held only by that file, for each of the game's 26 text files.
    const std::vector<std::pair<const char*, const char*>> files = {
        {"character", "CHARACTER_LEVEL_BEGIN_0"},
        {"continue_game_logic", "CONTINUE_GAME_LOGIC_TITLE"},
        {"delete_profile", "DELETE_PROFILE_TITLE"},
        {"exit", "EXIT_TITLE"},
        {"game_complete", "GAME_COMPLETE_TITLE"},
        {"game_logic", "GAME_LOGIC_MANNA"},
        {"game_logic_exit", "GAME_LOGIC_EXIT_TITLE"},
        {"game_logic_menu", "GAME_LOGIC_MENU_RETURN"},
        {"game_logic_pause", "GAME_LOGIC_PAUSED_TITLE"},
        {"game_over", "GAME_OVER_TITLE"},
        {"help", "HELP_TITLE"},
        {"high_scores", "HIGH_SCORES_TITLE"},
        {"introduction", "INTRODUCTION_TITLE"},
        {"level_complete", "LEVEL_COMPLETE_TITLE"},
        {"loading", "LOADING"},
        {"main_menu", "MAIN_MENU_START"},
        {"new_profile", "NEW_PROFILE_TITLE"},
        {"options", "OPTIONS_TITLE"},
        {"profile_name_conflict", "PROFILE_NAME_CONFLICT_TITLE"},
        {"profiles", "PROFILES_TITLE"},
        {"relax", "RELAX_TITLE"},
        {"rename_profile", "RENAME_PROFILE_TITLE"},
        {"stage_complete", "HIT_MOUSE_BUTTON_TO_CONTINUE"},
        {"start_game", "START_GAME_TITLE"},
        {"statistics", "FPS"},
        {"welcome", "WELCOME_TITLE"}};
    ASSERT_EQ(files.size(), 26u);
    for (const auto& [file, key] : files)
        EXPECT_NE(game->textManager->GetText(key), u"UNKNOWN") << file << ": " << key;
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

TEST_F(GameFlowTest, FromTheLogosThroughTheMainMenuAndTheLevelMapIntoTheFirstLevel) {
    // The flow and the logos' timing are checked, never a picture.
    DrawThroughRecording();
    Start();
    EXPECT_EQ(game->GetUpgradeWindow(), nullptr) << "no overlay before the start-up loading ends";
    EXPECT_EQ(game->GetMenuWindowManager(), nullptr);
    ASSERT_NE(game->GetBackground(), nullptr) << "the background comes with the game-loading screen";
    EXPECT_TRUE(Shown("logos"));
    const double shownAt = Seconds();
    // Nothing skips the logos: a click and a key in their first second.
    for (int i = 0; i < 10; ++i)
        Frame();
    PushLeftButton(true);
    Platform::PushKeyEvent(game->GetEngine()->GetWindow()->GetHandle(), "Escape", true);
    Frame();
    PushLeftButton(false);
    Platform::PushKeyEvent(game->GetEngine()->GetWindow()->GetHandle(), "Escape", false);
    Frame();
    EXPECT_TRUE(Shown("logos"));
    EXPECT_EQ(game->GetBackground()->started, 0);
    // Two splashes of 4 s each: the answer comes after 8 s, not before.
    ASSERT_TRUE(RunUntil([this] { return game->GetBackground()->started != 0; }, LogosBudget, "logos answered"));
    EXPECT_GE(Seconds() - shownAt, 8.0 - FrameStep);
    EXPECT_FALSE(Shown("logos")) << "the splashes are destroyed once the logos have answered";
    EXPECT_EQ(ChannelTrack(Game::MenuChannel), 0) << "the menu track starts after the logos";
    EXPECT_EQ(game->soundPlayer->FindTrack(0)->GetFade(), GameFramework::MusicFadeIn);
    // Nothing of the background's opening is timed here: strided through.
    clockStride = ScriptedPlay::MaxClockStride;
    ASSERT_TRUE(RunUntil([this] { return game->GetBackground()->IsWaitingForResources() || Shown("welcome"); },
                         StartUpBudget, "the background waits for the game data"));
    clockStride = 1;
    ASSERT_TRUE(RunUntil([this] { return Shown("welcome"); }, 3, "game loaded"));
    EXPECT_NE(game->GetUpgradeWindow(), nullptr);
    EXPECT_NE(game->GetMenuWindowManager(), nullptr);
    EXPECT_EQ(game->GetBackground()->resourcesReady, 1) << "the background has the resource set";
    EXPECT_TRUE(game->cursor->IsVisible());

    // "Player" typed into the welcome screen, whom the main menu greets; its
    // start, with the introduction not yet seen, goes through the
    // introduction, whose end opens the level map from the main menu.
    ASSERT_TRUE(TypeName(game->Welcome(), "Player", "welcome"));
    ASSERT_TRUE(RunUntil([this] { return Settled(game->MainMenu()); }, MenuBudget, "main menu open"));
    EXPECT_FALSE(Shown("welcome"));
    EXPECT_EQ(game->MainMenu()->GetTitle(), game->textManager->GetText("MAIN_MENU_WELCOME") + u" Player!");
    ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::Start), "main menu start"));
    ASSERT_NO_FATAL_FAILURE(ContinueThroughTheIntroduction());
    ASSERT_TRUE(RunUntil([this] { return Settled(game->LevelMap()); }, MenuBudget, "level map open"));
    EXPECT_FALSE(Shown("main_menu"));
    EXPECT_FALSE(Shown("introduction"));
    EXPECT_EQ(game->LevelMap()->GetEntryMode(), GameFramework::LevelMapFromMainMenu);
    ASSERT_NE(CurrentProfile(), nullptr);
    EXPECT_EQ(Brassmoth::ToNarrow(CurrentProfile()->GetDisplayName()), "Player");
    EXPECT_EQ(CurrentProfile()->introductionPending, 0) << "the introduction is seen once";

    // The level map's start: cursor hidden and trail off before the level loads.
    ASSERT_TRUE(ClickOn(game->LevelMap()->GetStartControl(), "level map start"));
    ASSERT_TRUE(RunUntil([this] { return !Shown("start_game"); }, 2, "level map answered"));
    EXPECT_FALSE(game->cursor->IsVisible());
    EXPECT_FALSE(game->GetGameCursor()->IsTrailEnabled());
    EXPECT_NE(game->GetLevelData(), nullptr) << "the level's data is made for the chosen position";
    ASSERT_TRUE(RunUntil([this] { return game->GetGameLogic() != nullptr; }, 300, "level 1-1 loaded"));
    EXPECT_EQ(CurrentProfile()->currentStage, 0u);
    EXPECT_EQ(CurrentProfile()->currentLevel, 0u);
}

// The introduction, started by the main menu (25) for a profile that has not
// seen it, answers 23 on its CONTINUE: the continue screen for a game in
// progress, else a fresh game on the level map.
class GameIntroductionRows : public GameAppFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(GameIntroductionRows, TheIntroductionLeadsOnByTheGameInProgress) {
    const bool inProgress = GetParam();
    DrawThroughRecording();
    StrideThroughStartUp();
    Start();
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    ASSERT_NE(CurrentProfile(), nullptr);
    CurrentProfile()->gameInProgress = inProgress ? 1 : 0;
    CurrentProfile()->score = 1234;
    ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::Start), "main menu start"));
    ASSERT_TRUE(RunUntil([this] { return Shown("introduction"); }, 5, "introduction asked to open"));
    EXPECT_FALSE(Shown("main_menu"));
    ASSERT_NO_FATAL_FAILURE(ContinueThroughTheIntroduction());
    const Quillmoor::GUIMenuWindow* next = inProgress ? static_cast<const Quillmoor::GUIMenuWindow*>(game->ContinueGame())
                                                      : game->LevelMap();
    ASSERT_TRUE(RunUntil([&] { return Settled(next); }, MenuBudget, inProgress ? "continue screen" : "level map"));
    EXPECT_FALSE(Shown(inProgress ? "start_game" : "continue_game_logic"));
    EXPECT_FALSE(Shown("main_menu"));
    if (!inProgress) {
        EXPECT_EQ(game->LevelMap()->GetEntryMode(), GameFramework::LevelMapFromMainMenu);
    }
    EXPECT_FALSE(game->Introduction()->IsOpen());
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
    // The screens' flow is checked, never a picture nor the start-up's timing.
    DrawThroughRecording();
    StrideThroughStartUp();
    Start();
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    Quillmoor::GUIHighScoresWindow* highScores = game->HighScores();
    ASSERT_NE(highScores, nullptr);
    // The profile has not been offered relax mode, yet from the main menu
    // BACK only goes back.
    ASSERT_EQ(CurrentProfile()->relaxOfferPending, 1);
    ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::HighScores), "main menu high scores"));
    ASSERT_TRUE(ClickWhenSettled(highScores, highScores->GetButtonControl(), "high scores back"));
    ASSERT_TRUE(RunUntil([this] { return Settled(game->MainMenu()); }, MenuBudget, "back to the main menu"));
    EXPECT_FALSE(Shown("high_scores"));
    EXPECT_FALSE(Shown("relax"));
    EXPECT_EQ(CurrentProfile()->relaxOfferPending, 1);

    // Open from the main menu again, then shown as the game-over handler
    // shows them.
    ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::HighScores), "main menu high scores"));
    ASSERT_TRUE(RunUntil([&] { return Settled(highScores); }, MenuBudget, "high scores from the main menu"));
    game->highScoresWindow->Hide();
    game->highScoresWindow->Show(GameFramework::HighScoresAfterGameOver, nullptr);
    Quillmoor::GUIRelaxWindow* relax = game->Relax();
    ASSERT_NE(relax, nullptr);
    ASSERT_TRUE(ClickWhenSettled(highScores, highScores->GetButtonControl(), "high scores after a game over"));
    Frame();  // the answer is dispatched
    EXPECT_TRUE(Shown("relax")) << "the relax window shows";
    EXPECT_FALSE(highScores->IsOpen());
    EXPECT_EQ(CurrentProfile()->relaxOfferPending, 0);
    EXPECT_NE(game->GetCharacter(), nullptr);
    ASSERT_TRUE(ClickWhenSettled(relax, relax->GetYesControl(), "relax yes"));
    ASSERT_TRUE(RunUntil([this] { return Settled(game->MainMenu()); }, MenuBudget, "main menu after relax"));
    EXPECT_FALSE(relax->IsOpen());
    EXPECT_EQ(CurrentProfile()->relaxMode, 1);
}

// The options screen's Apply, carried out by the game on the test display:
// 800x600 windowed gives a window of that size; fullscreen fills the screen
// with the picture scaled and letterboxed.
TEST_F(GameFlowTest, OptionsApplyTheModeAndFullscreenToTheWindow) {
    // The window layer's rectangles are checked, which the recording backend
    // leaves as GL does; nothing drawn, nor the start-up's timing.
    DrawThroughRecording();
    StrideThroughStartUp();
    Start();
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    Quillmoor::GUIOptionsWindow* options = game->Options();
    ASSERT_NE(options, nullptr);
    const Platform::WindowHandle window = game->GetEngine()->GetWindow()->GetHandle();
    Platform::Rect rect{};

    ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::Options), "main menu options"));
    ASSERT_TRUE(RunUntil([&] { return Settled(options); }, MenuBudget, "options, windowed"));
    ASSERT_EQ(options->GetModes()[options->GetSelectedMode()]->text, "1024x768");
    ASSERT_TRUE(ClickOn(options->GetPreviousControl(), "previous mode"));
    if (options->GetVolumes().IsFullscreenChecked()) {
        ASSERT_TRUE(ClickOn(options->GetVolumes().GetFullscreenBoxControl(), "fullscreen off"));
    }
    ASSERT_FALSE(options->GetVolumes().IsFullscreenChecked());
    ASSERT_TRUE(ClickOn(options->GetApplyControl(), "apply windowed"));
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

    ASSERT_TRUE(ClickWhenSettled(game->MainMenu(), game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::Options),
                                 "main menu options again"));
    ASSERT_TRUE(RunUntil([&] { return Settled(options); }, MenuBudget, "options, fullscreen"));
    ASSERT_TRUE(ClickOn(options->GetVolumes().GetFullscreenBoxControl(), "fullscreen on"));
    ASSERT_TRUE(options->GetVolumes().IsFullscreenChecked());
    ASSERT_TRUE(ClickOn(options->GetApplyControl(), "apply fullscreen"));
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

TEST_F(GameFlowTest, ShowPlaceOpensTheUpgradeSceneOverTheStagePicturesAndComesBackToTheMainMenuOnce) {
    // The background's and the overlay's states are checked, never a picture
    // nor the start-up's timing.
    DrawThroughRecording();
    StrideThroughStartUp();
    Start();
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::ShowPlace), "show place"));
    ASSERT_TRUE(RunUntil([this] { return game->Upgrade()->IsOpening(); }, 2, "upgrade opened"));
    EXPECT_EQ(game->Upgrade()->GetMode(), Quillmoor::UpgradeOverlay::FromMainMenu);
    EXPECT_FALSE(Shown("main_menu"));
    // The prompt comes once the menu window's frame has rolled up, over the
    // stage pictures, and fades in after 2.5 s.
    ASSERT_TRUE(RunUntil([this] { return game->Upgrade()->GetPromptWindow()->IsVisible(); }, MenuBudget,
                         "prompt shown"));
    EXPECT_EQ(game->GetBackground()->menusShown, 1) << "the background shows its stage pictures";
    // A click: the scene fades in, then the window answers 3 once and the
    // main menu opens again.
    const std::vector<ScreenResult> answers =
        ClickThroughUpgrade([this] { return Settled(game->MainMenu()); }, "main menu again");
    EXPECT_EQ(answers, std::vector<ScreenResult>{GameFramework::ScreenResultMainMenu});
    EXPECT_EQ(game->GetBackground()->sceneVisible, 1) << "the scenery is back";
    EXPECT_FALSE(game->Upgrade()->IsOpening());
    EXPECT_FALSE(game->Upgrade()->GetPromptWindow()->IsVisible()) << "closed";
}

// The profile screens from the main menu, typed and clicked: a name taken
// in other letter case shows the conflict, whose OK returns with the typed
// name kept; the new profile becomes current and the main menu greets it.
TEST_F(GameFlowTest, ANewProfileFromTheMainMenuPassesTheNameConflictAndIsGreeted) {
    // The screens' flow is checked, never a picture nor the start-up's timing.
    DrawThroughRecording();
    StrideThroughStartUp();
    Start();
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    ASSERT_TRUE(ClickOn(game->MainMenu()->GetControl(Quillmoor::GUIMainMenuWindow::ChangeProfile), "change profile"));
    ASSERT_TRUE(ClickWhenSettled(game->Profiles(), game->Profiles()->GetControl(Quillmoor::GUIProfilesWindow::New),
                                 "profiles: new"));
    ASSERT_TRUE(TypeName(game->NewProfile(), "pLAYER", "new profile"));
    ASSERT_TRUE(ClickWhenSettled(game->NameConflict(), game->NameConflict()->GetOkControl(), "name conflict"));
    ASSERT_TRUE(RunUntil([this] { return Settled(game->NewProfile()); }, MenuBudget, "new profile again"));
    EXPECT_EQ(game->NewProfile()->GetEntry().GetEditBox()->GetText(), u"pLAYER");
    for (int i = 0; i < 6; ++i)
        PushKey("Backspace");
    ASSERT_TRUE(TypeName(game->NewProfile(), "Bob", "new profile, another name"));
    ASSERT_TRUE(RunUntil([this] { return Settled(game->Profiles()); }, MenuBudget, "profiles again"));
    EXPECT_EQ(game->Profiles()->GetNames(), (std::vector<std::u16string>{u"Bob", u"Player"}));
    ASSERT_TRUE(ClickOn(game->Profiles()->GetControl(Quillmoor::GUIProfilesWindow::Done), "profiles: done"));
    ASSERT_TRUE(RunUntil([this] { return Settled(game->MainMenu()); }, MenuBudget, "main menu again"));
    EXPECT_EQ(game->MainMenu()->GetTitle(), game->textManager->GetText("MAIN_MENU_WELCOME") + u" Bob!");
}

// A first run's EXIT on the welcome screen asks whether to quit (origin 1);
// NO there brings the welcome screen back with its box emptied.
TEST_F(GameFlowTest, TheWelcomeScreensExitAsksToQuitAndNoReturnsToIt) {
    // The screens' flow is checked, never a picture nor the start-up's timing.
    DrawThroughRecording();
    StrideThroughStartUp();
    Start();
    ASSERT_NO_FATAL_FAILURE(PastLoading());
    ASSERT_TRUE(Shown("welcome"));
    ASSERT_TRUE(RunUntil([this] { return Settled(game->Welcome()); }, MenuBudget, "welcome open"));
    Platform::PushTextEvent(game->GetEngine()->GetWindow()->GetHandle(), "A");
    Frame();
    ASSERT_EQ(game->Welcome()->GetEntry().GetEditBox()->GetText(), u"A");
    ASSERT_TRUE(ClickOn(game->Welcome()->GetEntry().GetCancelControl(), "welcome exit"));
    ASSERT_TRUE(RunUntil([this] { return Settled(game->Exit()); }, MenuBudget, "quit question open"));
    EXPECT_EQ(game->Exit()->GetOrigin(), 1u);
    EXPECT_FALSE(Shown("welcome"));
    ASSERT_TRUE(ClickOn(game->Exit()->GetNoControl(), "quit question: no"));
    ASSERT_TRUE(RunUntil([this] { return !Shown("exit"); }, MenuBudget, "quit question answered"));
    ASSERT_TRUE(RunUntil([this] { return Settled(game->Welcome()); }, MenuBudget, "welcome open again"));
    EXPECT_EQ(game->Welcome()->GetEntry().GetEditBox()->GetText(), u"");
    EXPECT_EQ(game->profileManager->GetProfileCount(), 0u);
}

class GameLevelFlowTest : public GameFlowTest {
protected:
    // These tests check the flow and read no picture back, nor the start-up's
    // timing.
    GameLevelFlowTest() {
        DrawThroughRecording();
        StrideThroughStartUp();
    }

    // From a clean user folder into level 1-1 through the main menu and the
    // level map, clicked.
    void IntoFirstLevel() {
        Start();
        ASSERT_NO_FATAL_FAILURE(ToLevelMap());
        ASSERT_TRUE(ClickOn(game->LevelMap()->GetStartControl(), "level map start"));
        ASSERT_TRUE(RunUntil([this] { return game->GetGameLogic() != nullptr; }, 300, "level 1-1 loaded"));
    }
    GameFramework::MusicTrack* LevelTrack() { return game->soundPlayer->FindChannelTrack(Game::LevelChannel); }
    // The level's logic is running again after the level map of the next
    // level answered at once.
    bool NextLevelRunning(const std::string& step) {
        return RunUntil([this] { return game->GetGameLogic() != nullptr && !Shown("level_complete") &&
                                        game->GetGameLogic()->GetState() == GameFramework::GameLogicRunning; },
                        600, step);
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

    // SPACE through the window layer opens the pause; its Resume, clicked,
    // goes back into the level.
    PushKey("Space");
    EXPECT_TRUE(Shown("game_logic_pause"));
    EXPECT_TRUE(game->GetGameCursor()->IsTrailEnabled()) << "the trail sparkles over the pause screen";
    EXPECT_EQ(game->GetGameLogic()->GetState(), GameFramework::GameLogicPaused);
    ASSERT_TRUE(ClickWhenSettled(game->Pause(), game->Pause()->GetResumeControl(), "pause resume"));
    ASSERT_TRUE(RunUntil([this] { return !Shown("game_logic_pause"); }, 2, "pause answered"));
    EXPECT_FALSE(game->GetGameCursor()->IsTrailEnabled());
    EXPECT_EQ(game->GetGameLogic()->GetState(), GameFramework::GameLogicRunning);

    // The level won: level complete (13, its button clicked), the level map
    // after a level, the next level with game1, then game0 again.
    for (const int expectedTrack : {2, 1}) {
        // A level longer than the music's fade-out (1 s).
        for (int i = 0; i < 40; ++i)
            Frame();
        game->GetGameLogic()->SetState(GameFramework::GameLogicCompleted);
        ASSERT_TRUE(RunUntil([this] { return Shown("level_complete"); }, 3, "level complete"));
        EXPECT_TRUE(game->GetGameCursor()->IsTrailEnabled());
        ASSERT_TRUE(ClickWhenSettled(game->LevelComplete(), game->LevelComplete()->GetButtonControl(),
                                     "level complete continue"));
        // The answer comes once the window has rolled up: the level's logic
        // is deleted and the menu music fades in.
        ASSERT_TRUE(RunUntil([this] { return game->GetGameLogic() == nullptr; }, MenuBudget,
                             "level complete answered"));
        EXPECT_FALSE(Shown("level_complete"));
        EXPECT_EQ(ChannelTrack(Game::MenuChannel), 0) << "back to the menu music";
        EXPECT_EQ(game->soundPlayer->FindTrack(Game::MenuTrack)->GetFade(), GameFramework::MusicFadeIn);
        EXPECT_FALSE(Shown("start_game")) << "the level map after a level answers at once";
        ASSERT_TRUE(NextLevelRunning("next level loaded"));
        EXPECT_EQ(ChannelTrack(Game::LevelChannel), expectedTrack);
    }
    EXPECT_EQ(CurrentProfile()->currentLevel, 2u);

    // The level lost: game over, whose Continue, clicked, leads to the high
    // scores or the main menu, with menu music.
    for (int i = 0; i < 40; ++i)
        Frame();
    game->GetGameLogic()->SetState(GameFramework::GameLogicFailed);
    ASSERT_TRUE(RunUntil([this] { return Shown("game_over"); }, 3, "game over"));
    EXPECT_FALSE(game->GetGameCursor()->IsTrailEnabled());
    ASSERT_TRUE(ClickWhenSettled(game->GameOver(), game->GameOver()->GetContinueControl(), "game over continue"));
    ASSERT_TRUE(RunUntil([this] { return game->GetGameLogic() == nullptr; }, MenuBudget, "game over answered"));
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
            Frame();
            for (const char* screen : {"game_logic_pause", "game_logic_menu", "game_logic_game_exit"})
                EXPECT_FALSE(Shown(screen)) << screen;
            const bool completed = state == GameFramework::GameLogicCompleted;
            EXPECT_TRUE(Shown(completed ? "level_complete" : "game_over"));
            if (!completed)
                break;
            // Back into a level for the next key.
            ASSERT_TRUE(ClickWhenSettled(game->LevelComplete(), game->LevelComplete()->GetButtonControl(),
                                         "level complete continue"));
            ASSERT_TRUE(NextLevelRunning("next level"));
        }
    }

    // The game shut down over the lost level: its logic goes first, before
    // the game's own objects (the background, the figure, the overlays: no
    // window of theirs is gone yet), the real screens, the services and both
    // level data sets (this level's and the one before), and the engine last.
    ASSERT_NE(game->GetGameLogic(), nullptr);
    ASSERT_NE(game->GetLevelData(), nullptr);
    ASSERT_NE(game->GetPreviousLevelData(), nullptr);
    const Brassmoth::GUIManager* gui = game->GetEngine()->GetGUIManager();
    const std::uint32_t windows = gui->GetWindows().GetCount();
    std::uint32_t windowsAtTheLogicsStep = 0;
    std::vector<std::string> made;
    {
        FrameworkFixtures::ShutdownRecorder recorder([&](const std::string& event) {
            made.push_back(event);
            if (event == "~gameLogic")
                windowsAtTheLogicsStep = gui->GetWindows().GetCount();
        });
        game.reset();
    }
    std::vector<std::string> expected = FrameworkFixtures::ShutdownSteps();
    expected.push_back(FrameworkFixtures::EngineManagersGoing);
    EXPECT_EQ(made, expected) << FrameworkFixtures::InFull(made);
    EXPECT_EQ(windowsAtTheLogicsStep, windows) << "windows deleted before the level's logic";
}

// A stage's last level won: level complete answers 24, the upgrade scene
// opens after the stage, answers 20 once, stage complete answers 13 and the
// level map opens for the next stage.
TEST_F(GameLevelFlowTest, AStagesLastLevelGoesThroughTheUpgradeSceneAndStageCompleteToTheNextStage) {
    ASSERT_NO_FATAL_FAILURE(ToTheStagesUpgrade());
    Quillmoor::Profile* profile = CurrentProfile();
    EXPECT_EQ(game->Upgrade()->GetMode(), Quillmoor::UpgradeOverlay::AfterStage);
    EXPECT_FALSE(Shown("level_complete"));
    EXPECT_EQ(ChannelTrack(Game::MenuChannel), 0) << "menu music for the upgrade scene";
    EXPECT_NE(game->GetGameLogic(), nullptr) << "the level's logic stays until stage complete";
    const std::vector<ScreenResult> answers =
        ClickThroughUpgrade([this] { return Settled(game->LevelMap()); }, "level map of the next stage");
    EXPECT_EQ(answers, std::vector<ScreenResult>{GameFramework::ScreenResultStageComplete});
    EXPECT_EQ(game->LevelMap()->GetEntryMode(), GameFramework::LevelMapAfterStage);
    EXPECT_EQ(game->GetGameLogic(), nullptr);
    EXPECT_EQ(profile->currentStage, 1u);
    EXPECT_EQ(profile->currentLevel, 0u);
    EXPECT_FALSE(game->Upgrade()->IsOpening());
}

// The upgrade scene after a stage stands as it does from the main menu (drawn
// through GL, its pictures read back): once
// the guide cheers, the finished level's HUD and scene are no longer drawn
// (the frame drawn again without the HUD does not change, and no model of the
// scene camera is drawn), and the figure shows (the frame drawn again without
// it changes over its box).
TEST_F(GameFlowTest, TheUpgradeSceneAfterAStageShowsTheFigureWithoutTheLevelsHudOrBoard) {
    // The pictures are compared with each other, share by share: a small
    // window shows the same.
    DrawInASmallWindow();
    ASSERT_NO_FATAL_FAILURE(ToTheStagesUpgrade());
    const Quillmoor::Character* figure = game->GetCharacter();
    // Nothing is timed on the way to the cheer: strided through.
    clockStride = ScriptedPlay::MaxClockStride;
    ASSERT_TRUE(RunUntil(
        [figure] {
            if (!figure->IsShown())
                return false;
            for (std::uint32_t bubble = 0; bubble < Quillmoor::Character::BubbleCount; ++bubble)
                if (figure->GetBubbleWindow(bubble)->IsVisible() &&
                    figure->GetBubbleWindow(bubble)->GetColor().w >= 1.0f)
                    return true;
            return false;
        },
        MenuBudget, "the guide cheers in the upgrade scene"));
    clockStride = 1;
    ASSERT_EQ(game->Upgrade()->GetMode(), Quillmoor::UpgradeOverlay::AfterStage);

    const Brassmoth::Camera* sceneCamera = game->GetEngine()->GetCameraManager()->GetDefaultCamera();
    const Picture all = Redraw();
    std::size_t sceneModels = 0;
    for (const Brassmoth::Model* model : game->GetEngine()->GetModelManager()->GetDrawList())
        sceneModels += model->GetCamera() == sceneCamera ? 1 : 0;
    EXPECT_EQ(sceneModels, 0u) << "models of the level's scene are drawn";

    Brassmoth::GUIWindow* hud = static_cast<Quillmoor::GUIGameLogicWindow*>(game->gameLogicWindow)->GetRoot();
    SetShown(hud, false);
    const Picture withoutHud = Redraw();
    SetShown(hud, true);
    EXPECT_LT(Changed(all, withoutHud, nullptr), 0.01) << "the HUD is drawn";

    SetShown(figure->GetRootWindow(), false);
    const Picture withoutFigure = Redraw();
    SetShown(figure->GetRootWindow(), true);
    EXPECT_GT(Changed(all, withoutFigure, figure->GetFigureWindow()), 0.05) << "the figure is not seen";
    EXPECT_NE(game->GetGameLogic(), nullptr) << "the level's logic stays until stage complete";
}

}  // namespace
