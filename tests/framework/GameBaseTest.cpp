/*
 * Tests the game base's start-up, settings, console entries and shutdown order. The fixture's
 * Start builds a test game whose overridden steps append to a shared trace, so the tests compare
 * that trace against expected step lists. Shutdown tests record events only while a recorder is
 * alive, then match them with a list made by ExpectedShutdown from the fixture's step names.
 * Parameterized cases write pack files and ini-style registry hives into the temp folder before an
 * unstarted game is built, to check how the root folder and the version are chosen.
 */
#include "engine/Config.h"
#include "engine/Console.h"
#include "engine/Engine.h"
#include "engine/StringUtils.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/TextureManager.h"
#include "framework/GameSoundPlayer.h"
#include "platform/FileSystem.h"
#include "platform/Window.h"
#include "tests/framework/GameFixture.h"
#include "tests/framework/ShutdownSteps.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace FrameworkFixtures;
using GameFramework::GameBase;
using GameFramework::ScreenResultDone;

using GameBaseTest = GameFixture;

TEST_F(GameBaseTest, StartUpRunsItsStepsInOrderAndShowsTheLogos) {
    TestGame& started = Start();
    // The start-up steps in call order; showing the logos comes last, after the sounds are loaded.
    const std::vector<std::string> expected = {
        "GetStartParams",       "RegisterConsoleEntries", "LoadFonts",         "LoadTexts",
        "CreateLevelManager",   "CreateProfileManager",   "CreateGameData",    "CreateGameCursor",
        "CreateLogosWindow",    "CreateGameLoadingWindow", "LoadSounds",       "Show logos",
    };
    EXPECT_EQ(trace.events, expected);

    EXPECT_EQ(Platform::GetWindowTitle(gameWindow), "Mossgarden Test");
    EXPECT_FLOAT_EQ(started.GetEngine()->GetGUIManager()->GetScreenWidth(), 800.0f);
    // The stage and level counts come from the level data the fixture writes.
    EXPECT_TRUE(LogHas("Level Manager: Found 2 stages with 5 levels"));
    EXPECT_TRUE(LogHas("Initialization of Direct3D subsystem")) << "the engine's managers are in the log";
    EXPECT_EQ(started.GetVersion(), 104u);
    EXPECT_EQ(started.GetRegistryKey(), "SOFTWARE\\Harrowlight Games\\Mossgarden");
    EXPECT_EQ(started.GetRootDirectory(), dir.Path());
    // The user folder is the fixture's XDG data folder followed by the registry key's company and
    // game parts, still joined with backslashes.
    EXPECT_EQ(started.GetUserDirectory(), dir.Path() + "/xdg\\Harrowlight Games\\Mossgarden");
    EXPECT_TRUE(Platform::IsRegularFile(Platform::ResolvePath(started.GetUserDirectory() + "\\Mossgarden.html")))
        << "the log lies in the user data folder";
}

TEST_F(GameBaseTest, StartParamsAreTheFrameworksDefaults) {
    Start();
    Brassmoth::EngineSettings settings;
    // Calling the base version by name skips the test game's override, so these are the
    // framework's own defaults.
    game->GameBase::GetStartParams(settings);
    const std::string user = game->GetUserDirectory();
    EXPECT_EQ(settings.title, "Mossgarden");
    EXPECT_EQ(settings.version, 104);
    EXPECT_EQ(settings.rootDirectory, dir.Path());
    EXPECT_TRUE(settings.saveConfigOnExit);
    EXPECT_EQ(settings.configName, "Mossgarden");
    EXPECT_TRUE(settings.logEnabled);
    EXPECT_FALSE(settings.logReopenEachWrite);
    // Both the log and the config file go to the user folder, not to the root.
    EXPECT_EQ(settings.logDirectory, user);
    EXPECT_EQ(settings.logName, "Mossgarden");
    EXPECT_EQ(settings.configDirectory, user);
    EXPECT_EQ(settings.packDirectory, "Data");
    EXPECT_EQ(settings.parentWindow, Platform::NoWindow);
    EXPECT_EQ(settings.iconId, 0u);
    EXPECT_TRUE(settings.minimizeOnFocusLoss);
    EXPECT_FALSE(settings.videoModeOverridesConfig);
    EXPECT_EQ(settings.videoMode, "800x600x32");
    EXPECT_FALSE(settings.fullscreenOverridesConfig);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(settings.allowWindowLargerThanDesktop);
    EXPECT_FALSE(settings.stencilBuffer);
    EXPECT_TRUE(settings.centerWindow);
    EXPECT_EQ(settings.windowPosition.x, 0);
    EXPECT_EQ(settings.windowPosition.y, 0);
    EXPECT_FALSE(settings.sound3D);
}

TEST_F(GameBaseTest, ConsoleEntriesRegisterWithTheirKindsAndDefaults) {
    Start();
    Brassmoth::Config& config = *game->config;
    for (const char* command : {"d_get_used_video_memory_size", "d_get_manages_occupation", "d_get_loaded_textures",
                                "g_update_video_mode"}) {
        // The debug commands start in state 1, which stays idle until executed, and commands have
        // an empty default value.
        EXPECT_EQ(config.GetCommandState(command), 1) << command << " is an idle command";
        EXPECT_EQ(config.GetDefaultValue(command), "") << command;
    }
    EXPECT_EQ(config.GetDefaultValue("d_show_statistics"), "0");
    // Setting the value writes through to the game's bound statistics member.
    config.SetValue("d_show_statistics", "1");
    EXPECT_EQ(game->showStatistics, 1) << "bound to the statistics flag";
    config.Save();
    // The config is saved as an ini file in the user folder, named after the game.
    const std::string saved = dir.Read("xdg/Harrowlight Games/Mossgarden/Mossgarden.ini");
    EXPECT_NE(saved.find("d_show_statistics 1"), std::string::npos) << "saved";
    EXPECT_EQ(saved.find("d_get_"), std::string::npos) << "commands are not saved";
}

TEST_F(GameBaseTest, DebugCommandsLogTheirLines) {
    Start();
    Brassmoth::Config& config = *game->config;
    // Acquiring one texture makes sure the loaded-texture list is not empty.
    game->textureManager->AcquireTexture(false, "data\\a.tga", "");
    config.Execute("d_get_used_video_memory_size");
    config.Execute("d_get_manages_occupation");
    config.Execute("d_get_loaded_textures");
    // The command lines are only checked after one frame has run.
    Frame();
    EXPECT_TRUE(LogHas("Video Memory Used: "));
    EXPECT_TRUE(LogHas(" Mb"));
    for (const char* line : {"Shader users count: ", "Shaders count: ", "Textures count: ", "Models count: ",
                             "Sounds count: "})
        EXPECT_TRUE(LogHas(line)) << line;
    std::vector<std::string> keys;
    game->textureManager->GetTextureNames(keys);
    ASSERT_FALSE(keys.empty());
    // Texture lines are numbered from 0 in the order GetTextureNames returns the keys.
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(LogHas("Texture " + std::to_string(i) + ": " + keys[i])) << "one line per texture key";
    for (const char* command : {"d_get_used_video_memory_size", "d_get_manages_occupation", "d_get_loaded_textures"})
        EXPECT_EQ(config.GetCommandState(command), 1) << command << " is set back to idle";
}

// What the test game's own objects record as they go, by the step that
// deletes them; the services the game base makes itself record nothing.
const std::map<std::string, std::string> RecordedAtStep = {
    {"~gameLogic", "~logic"},
    {"~levelCompleteWindow", "~level complete"},
    {"~stageCompleteWindow", "~stage complete"},
    {"~gameCompleteWindow", "~game complete"},
    {"~gameOverWindow", "~game over"},
    {"~gameLogicGameExitWindow", "~game exit"},
    {"~gameLogicRestartWindow", "~restart"},
    {"~gameLogicMenuExitWindow", "~menu exit"},
    {"~gameLogicMenuWindow", "~level menu"},
    {"~gameLogicPauseWindow", "~pause"},
    {"~gameLogicWindow", "~hud"},
    {"~helpWindow", "~help"},
    {"~optionsWindow", "~options"},
    {"~highScoresWindow", "~high scores"},
    {"~continueGameLogicWindow", "~continue"},
    {"~startGameLogicWindow", "~level map"},
    {"~profileNameConflictWindow", "~name conflict"},
    {"~profilesWindow", "~profiles"},
    {"~newProfileWindow", "~new profile"},
    {"~renameProfileWindow", "~rename"},
    {"~deleteProfileWindow", "~delete"},
    {"~mainMenuWindow", "~main menu"},
    {"~exitWindow", "~exit"},
    {"~welcomeWindow", "~welcome"},
    {"~gameLogicLoadingWindow", "~level loading"},
    {"~gameLoadingWindow", "~game loading"},
    {"~logosWindow", "~logos"},
    {"~cursor", "~cursor"},
    {"~profileManager", "~profile manager"},
    {"~levelManager", "~level manager"},
    {"~gameData", "~game data"},
    {"~levelData", "~level data 1"},
    {"~previousLevelData", "~level data 0"},
    {"~engine", FrameworkFixtures::EngineManagersGoing},
};

// The test game's own destructor, then each step with what its object
// records right after it: a step reported out of its place, or an object
// deleted at another's step, shows.
std::vector<std::string> ExpectedShutdown(const std::vector<std::string>& steps) {
    std::vector<std::string> events = {"~TestGame"};
    for (const std::string& step : steps) {
        events.push_back(step);
        // Steps for the services the game base makes itself have no entry, so only the step name
        // is added for them.
        const auto recorded = RecordedAtStep.find(step);
        if (recorded != RecordedAtStep.end())
            events.push_back(recorded->second);
    }
    return events;
}

TEST_F(GameBaseTest, ShutdownDeletesInTheFixedOrder) {
    Start();
    // No level was entered, so the logic and both level data sets are null; their steps are
    // dropped from the expected list below.
    PastLoading();
    ASSERT_EQ(game->GetGameLogic(), nullptr);
    ASSERT_EQ(game->GetLevelData(), nullptr);
    ASSERT_EQ(game->GetPreviousLevelData(), nullptr);
    const std::size_t mark = trace.events.size();
    {
        // The recorder lives only in this block, so only events made during the reset are traced.
        ShutdownRecorder recorder([this](const std::string& event) { trace.Add(event); });
        game.reset();
    }
    const std::vector<std::string> made = Since(mark);
    // InFull prints the whole recorded sequence when the lists differ.
    EXPECT_EQ(made, ExpectedShutdown(ShutdownStepsWithout({"~gameLogic", "~levelData", "~previousLevelData"})))
        << InFull(made);
}

// The console the game may ask for: the window title and its defaults (key
// "~", alpha 0.95, 308 units high, 1000 units a second); it starts closed.
TEST_F(GameBaseTest, SetUpConsoleMakesTheConsoleWithTheGamesDefaults) {
    Start();
    PastLoading();
    Brassmoth::Engine* engine = game->GetEngine();
    ASSERT_EQ(engine->GetConsole(), nullptr) << "nothing in the framework asks for it";
    game->SetUpConsole();
    const Brassmoth::Console* console = engine->GetConsole();
    ASSERT_NE(console, nullptr);
    // The title row holds the window's title, set to the right.
    std::u16string title = console->GetTitleRow();
    // The title is right-aligned with spaces, so the leading spaces are stripped before comparing.
    title.erase(0, title.find_first_not_of(u' '));
    EXPECT_EQ(title, Brassmoth::ToWide(engine->MakeWindowTitle()));
    EXPECT_EQ(console->GetState(), Brassmoth::ConsoleClosed);
    const Brassmoth::Config& config = *engine->GetConfig();
    EXPECT_EQ(config.GetDefaultValue("ui_console_key"), "~");
    // Defaults are stored as text and are parsed before comparing the floats.
    EXPECT_FLOAT_EQ(std::stof(config.GetDefaultValue("ui_console_alpha")), 0.95f);
    EXPECT_FLOAT_EQ(std::stof(config.GetDefaultValue("ui_console_size")), 308.0f);
    EXPECT_FLOAT_EQ(std::stof(config.GetDefaultValue("ui_console_speed")), 1000.0f);
    EXPECT_NE(console->GetWindow(), nullptr);
}

// With a level in play, its data set and the one of the level before: the
// logic goes first, both level data sets after the game data, the newer one
// first, then the game base's own services and the engine last.
TEST_F(GameBaseTest, ShutdownWithALevelInPlayDeletesTheLogicFirstAndBothLevelDataSetsLast) {
    IntoLevel(0, 0);
    // Finishing level 0 starts the next level; from the level map, play starts loading, and
    // finishing the load makes the logic with level data 1, keeping level data 0 as the previous
    // set.
    Report(game->levelComplete, GameFramework::ScreenResultStartLevel);
    Report(game->levelMap, GameFramework::ScreenResultPlay);
    Report(game->gameLogicLoading, ScreenResultDone);
    ASSERT_NE(game->GetGameLogic(), nullptr);
    ASSERT_EQ(ArgumentText(game->GetLevelData()), "level data 1");
    ASSERT_EQ(ArgumentText(game->GetPreviousLevelData()), "level data 0");

    const std::size_t mark = trace.events.size();
    {
        ShutdownRecorder recorder([this](const std::string& event) { trace.Add(event); });
        game.reset();
    }
    const std::vector<std::string> made = Since(mark);
    EXPECT_EQ(made, ExpectedShutdown(ShutdownSteps())) << InFull(made);
}

}  // namespace

namespace {

// One way of setting up the pack and the two registry hives, with the root folder and the version
// it should yield.
struct FolderCase {
    const char* name;
    bool packBesideExecutable;
    bool packIsFolder;
    const char* machineHive;  // text of the machine hive ("" none)
    const char* userHive;
    const char* expectedRoot;  // "<exe>" for the executable's folder
    std::uint32_t expectedVersion;
};

// Makes gtest print a case by its name instead of by its raw bytes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class GameFolders : public GameFixture, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(GameFolders, RootFolderAndVersionFollowThePackAndTheRegistry) {
    const FolderCase& c = GetParam();
    if (c.packBesideExecutable)
        dir.Write("data/pack0.pak", "pack");
    if (c.packIsFolder)
        dir.Write("data/pack0.pak/inside", "x");
    // An empty hive text means no hive file is written at all.
    if (*c.machineHive)
        dir.Write("machine.ini", c.machineHive);
    if (*c.userHive)
        dir.Write("user.ini", c.userHive);
    TestGame::Options options;
    // The constructor alone picks the folders and the version; start-up is not run.
    options.startUp = false;
    TestGame unstarted(trace, options);
    // The "<exe>" marker stands for the temp folder that the fixture uses as the executable's
    // folder.
    const std::string expectedRoot = std::string(c.expectedRoot) == "<exe>" ? dir.Path() : c.expectedRoot;
    EXPECT_EQ(unstarted.GetRootDirectory(), expectedRoot);
    EXPECT_EQ(unstarted.GetVersion(), c.expectedVersion);
    // The user folder does not depend on the root folder or on the hives.
    EXPECT_EQ(unstarted.GetUserDirectory(), dir.Path() + "/xdg\\Harrowlight Games\\Mossgarden");
}

// A pack file beside the executable beats InstallPath, but a pack that is a folder does not count.
// InstallPath is also read from the user hive. Version is read from the machine hive before the
// user hive, non-numeric text gives 0, and 104 is used when no version is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameFolders,
    ::testing::Values(
        FolderCase{"PackWinsOverInstallPath", true, false,
                   "[SOFTWARE\\Harrowlight Games\\Mossgarden]\nInstallPath=/opt/mossgarden\n", "", "<exe>", 104},
        FolderCase{"InstallPathWithoutPack", false, false,
                   "[SOFTWARE\\Harrowlight Games\\Mossgarden]\nInstallPath=/opt/mossgarden\n", "", "/opt/mossgarden",
                   104},
        FolderCase{"UserHiveInstallPath", false, false, "",
                   "[SOFTWARE\\Harrowlight Games\\Mossgarden]\nInstallPath=/home/ada/games\n", "/home/ada/games", 104},
        FolderCase{"PackThatIsAFolderDoesNotCount", false, true,
                   "[SOFTWARE\\Harrowlight Games\\Mossgarden]\nInstallPath=/opt/mossgarden\n", "", "/opt/mossgarden",
                   104},
        FolderCase{"NeitherGivesTheExecutablesFolder", false, false, "", "", "<exe>", 104},
        FolderCase{"VersionFromTheRegistry", false, false,
                   "[SOFTWARE\\Harrowlight Games\\Mossgarden]\nVersion=150\n", "", "<exe>", 150},
        FolderCase{"VersionThatIsNoNumberIsZero", false, false,
                   "[SOFTWARE\\Harrowlight Games\\Mossgarden]\nVersion=one\n", "", "<exe>", 0},
        FolderCase{"MachineVersionBeforeTheUsers", false, false,
                   "[SOFTWARE\\Harrowlight Games\\Mossgarden]\nVersion=120\n",
                   "[SOFTWARE\\Harrowlight Games\\Mossgarden]\nVersion=130\n", "<exe>", 120}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(GameBaseTest, WithoutAnApplicationDataFolderThePlayersFilesLieBesideTheExecutable) {
    // Neither an absolute XDG_DATA_HOME nor HOME: the system gives no folder.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // A relative XDG_DATA_HOME does not count as an application data folder.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    unsetenv("HOME");
    Start();
    // HOME is restored right after Start, since the tests only need start-up to see it unset; an
    // empty or unset HOME stays unset.
    if (!home.empty())
        setenv("HOME", home.c_str(), 1);
    // Without a data folder, the key path is appended straight to the executable's folder.
    const std::string user = dir.Path() + "\\Harrowlight Games\\Mossgarden";
    EXPECT_EQ(game->GetUserDirectory(), user);
    EXPECT_TRUE(LogHas("No application data folder; the player's files are kept in \"" + user + "\""));
    EXPECT_TRUE(dir.Exists("Harrowlight Games/Mossgarden/Mossgarden.html")) << "the log is there";
    // The profile manager uses the same fallback folder as the game.
    EXPECT_EQ(game->profileManager->GetUserDirectory(), user);
}

}  // namespace
