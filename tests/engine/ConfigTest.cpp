/*
 * Tests Config, the variable and command registry behind console lines and the game's settings
 * file. The fixture builds a log, a temporary root and a FileManager over it, and MakeConfig
 * passes the start settings that may override the file's video mode and fullscreen flag. The tests
 * go through executing lines and their result codes, conversion by type, saving in name order
 * through a temporary file, failed saves, and loading with late registration, damaged-file
 * set-aside and UTF-16. They also cover commands, case-insensitive names, change tracking,
 * registration and ParseVideoMode.
 */
#include "engine/Config.h"

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

using namespace Brassmoth;
using TestSupport::FileSizeLimit;
using TestSupport::TempDir;

namespace {

using Type = ConfigVariableType;

// A log, a file manager over a fresh root, and a Config whose file is
// <root>/cfg/game.ini.
class ConfigTest : public ::testing::Test {
protected:
    // files is built from log and dir, so those members must stay declared before it; members are
    // initialised in declaration order.
    ConfigTest() : files(&log, dir.Path(), "data") {}

    std::unique_ptr<Config> MakeConfig(const std::string& videoMode = "", bool modeOverrides = false,
                                       bool fullscreenOverrides = false, bool fullscreen = false) {
        // The path is joined with a backslash, and GetPath later reports the file with backslashes
        // throughout.
        return std::make_unique<Config>(&log, &files, dir.Path() + "\\cfg", "game", modeOverrides, videoMode,
                                        fullscreenOverrides, fullscreen);
    }

    MessageManager log{"Test", false, false, "", ""};
    TempDir dir;
    FileManager files;
};

// The exact bytes Save writes for a fresh Config: its saved variables in name order, CRLF line
// ends, floats with six decimals.
const char* DefaultFile =
    "c_invert_mouse 0\r\n"
    "r_show_faces_edges 0\r\n"
    "r_show_faces_normals 0\r\n"
    "r_show_mip_maps 0\r\n"
    "r_show_octree_nodes 0\r\n"
    "r_texture_anisotropy 1\r\n"
    "r_use_mip_mapping 1\r\n"
    "sc_take_screenshot_format 0\r\n"
    "v_brightness 1.000000\r\n"
    "v_contrast 1.000000\r\n"
    "v_fullscreen 0\r\n"
    "v_gamma 1.000000\r\n"
    "v_mode 800x600x32\r\n"
    "v_vsync 1\r\n";

}  // namespace

TEST_F(ConfigTest, ConsoleLinesGiveTheirResultCodes) {
    auto config = MakeConfig();
    std::int32_t locked = 0;
    // The first flag makes g_locked read-only, as the ExecuteReadOnly case below shows; its
    // default "7" is written into locked on registration.
    config->RegisterVariable("g_locked", Type::Integer, true, false, &locked, "7", false);
    // In the C++ source "\\\\" is two backslashes, which start a note: "v_mode" followed by only a
    // note has no value, a line of three backslashes is empty, and "\\exit" still runs exit. Names
    // come back lower-cased, and name is reset to "stale" each time so every call must overwrite
    // it, with "" for empty lines.
    struct Case {
        const char* line;
        int result;
        const char* name;
    } cases[] = {
        {"V_GAMMA 0.5", Config::ExecuteDone, "v_gamma"},
        {"v_mode", Config::ExecuteNoValue, "v_mode"},
        {"v_mode   \\\\ only a note", Config::ExecuteNoValue, "v_mode"},
        {"", Config::ExecuteEmpty, ""},
        {"   \t ", Config::ExecuteEmpty, ""},
        {" \\\\\\ ", Config::ExecuteEmpty, ""},
        {"No_Such_Name 5", Config::ExecuteUnknown, "no_such_name"},
        {"g_locked 3", Config::ExecuteReadOnly, "g_locked"},
        {"g_locked", Config::ExecuteNoValue, "g_locked"},
        {"\\\\exit", Config::ExecuteDone, "exit"},
        {"exit right now", Config::ExecuteDone, "exit"},
    };
    for (const Case& c : cases) {
        std::string name = "stale";
        EXPECT_EQ(config->Execute(c.line, &name), c.result) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
    // Only the first line set a value; the bare v_mode lines left the default mode, the refused
    // set left locked at 7, and running exit dropped its state to 0.
    EXPECT_FLOAT_EQ(config->gamma, 0.5f);
    EXPECT_EQ(config->videoMode, "800x600x32");
    EXPECT_EQ(locked, 7);
    EXPECT_EQ(config->GetCommandState("exit"), 0);
}

TEST_F(ConfigTest, ValuesAreConvertedByTheirType) {
    auto config = MakeConfig();
    // Each value is converted by its variable's type: a string keeps the text before the note with
    // the spaces around it trimmed, "true" gives 0 and 2 gives 1 for v_vsync, "8x" keeps its
    // leading 8 and "junk" gives 0, and floats come back with six decimals.
    struct Case {
        const char* line;
        const char* name;
        const char* value;
    } cases[] = {
        {"v_mode 800 x 600  \\\\ a note", "v_mode", "800 x 600"},
        {"v_vsync true", "v_vsync", "0"},
        {"v_vsync 2", "v_vsync", "1"},
        {"r_texture_anisotropy 8x", "r_texture_anisotropy", "8"},
        {"r_texture_anisotropy junk", "r_texture_anisotropy", "0"},
        {"v_contrast 1.25", "v_contrast", "1.250000"},
        {"\\\\v_brightness 0.5", "v_brightness", "0.500000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(config->Execute(c.line), Config::ExecuteDone) << c.line;
        EXPECT_EQ(config->GetValue(c.name), c.value) << c.line;
    }
    EXPECT_EQ(config->videoMode, "800 x 600");
    // Commands and unknown names have no value text; a default is given back as registered
    // ("1.0"), not in the six-decimal form.
    EXPECT_EQ(config->GetValue("exit"), "");
    EXPECT_EQ(config->GetValue("unknown"), "");
    EXPECT_EQ(config->GetDefaultValue("V_BRIGHTNESS"), "1.0");
    EXPECT_EQ(config->GetDefaultValue("unknown"), "");
}

TEST_F(ConfigTest, SaveWritesSavedEntriesInNameOrderAndLoadReadsThemBack) {
    {
        // The block ends this Config before the file is read and reloaded.
        auto config = MakeConfig();
        EXPECT_EQ(config->GetPath(), dir.Path() + "\\cfg\\game.ini");
        config->Save();
        EXPECT_EQ(dir.Read("cfg/game.ini"), DefaultFile);

        std::string name = "Anna";
        std::int32_t hidden = 3;
        float volume = 0.37f;
        // g_hidden (second flag false) and g_fixed (first flag true) stay out of the saved file,
        // while g_player and g_volume are written.
        config->RegisterVariable("g_player", Type::String, false, true, &name, "", false);
        config->RegisterVariable("g_hidden", Type::Integer, false, false, &hidden, "3", false);
        config->RegisterVariable("g_volume", Type::Float, false, true, &volume, "0.370000", false);
        config->RegisterVariable("g_fixed", Type::Integer, true, true, &hidden, "3", false);
        config->Execute("V_GAMMA 0.5");
        config->Execute("g_player Anna Lee");
        config->UnregisterVariable("g_volume");  // detached: saved with its kept text
        config->Save();
    }
    std::string saved = dir.Read("cfg/game.ini");
    // The two lines stand together because entries are written in name order.
    EXPECT_NE(saved.find("g_player Anna Lee\r\ng_volume 0.370000\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("v_gamma 0.500000\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("g_hidden"), std::string::npos);
    EXPECT_EQ(saved.find("g_fixed"), std::string::npos);
    EXPECT_FALSE(dir.Exists("cfg/game.ini.tmp"));

    // After the reload only v_gamma is registered among the file's extra lines; g_player waits
    // until its registration, which then gives it the saved text.
    auto config = MakeConfig();
    config->Load();
    EXPECT_FLOAT_EQ(config->gamma, 0.5f);
    std::string player;
    config->RegisterVariable("g_player", Type::String, false, true, &player, "", false);
    EXPECT_EQ(player, "Anna Lee");
    // Until the first frame a line for a name not registered yet is written
    // back as it was read (a start that fails loses no setting); from then on
    // it is none of the program's and is dropped.
    config->Save();
    EXPECT_EQ(dir.Read("cfg/game.ini"), saved);
    config->Update();
    config->Save();
    // After Update the g_volume line, never registered, is dropped: the expected text is the old
    // file with everything from "g_volume" up to "r_show", that one line, cut out.
    EXPECT_EQ(dir.Read("cfg/game.ini"), saved.substr(0, saved.find("g_volume")) + saved.substr(saved.find("r_show")));
}

TEST_F(ConfigTest, AFailedSaveKeepsTheOldFileAndLogsTheError) {
    dir.Write("cfg/game.ini", "v_gamma 0.300000\r\n");
    // A directory stands where the temporary file would be opened, so the save fails before the
    // real file is touched.
    std::filesystem::create_directories(dir.File("cfg/game.ini.tmp"));  // the temporary file cannot be made
    auto config = MakeConfig();
    config->Save();
    EXPECT_EQ(dir.Read("cfg/game.ini"), "v_gamma 0.300000\r\n");
    ASSERT_GE(log.GetMessageCount(), 1);
    EXPECT_EQ(log.GetMessage(log.GetMessageCount() - 1).text,
              "\nError: Failed to open \"" + dir.Path() + "\\cfg\\game.ini.tmp\" file!\n\n");
}

// Once the temporary file exists, a failed write, sync or rename removes it
// again; a file whose bytes could not be forced to disk is never renamed.
TEST_F(ConfigTest, AFailedSaveRemovesItsTemporaryFile) {
    // The rename fails because game.ini is a directory holding a file; the write fails because a
    // 20-byte size limit is smaller than the text; the sync fails because the observer answers
    // false.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::size_t sizeLimit;  // 0: none
        std::string error;
        bool syncFails = false;
    } cases[] = {
        {"the rename fails", [&] { dir.Write("cfg/game.ini/keep.txt", "keep"); }, 0,
         "Failed to replace \"" + dir.Path() + "\\cfg\\game.ini\" file"},
        {"the write fails", [&] { dir.Write("cfg/game.ini", "v_gamma 0.300000\r\n"); }, 20, "Failed to write"},
        {"the sync fails", [&] { dir.Write("cfg/game.ini", "v_gamma 0.300000\r\n"); }, 0,
         "Failed to replace \"" + dir.Path() + "\\cfg\\game.ini\" file: the new bytes could not be forced to disk",
         true},
    };
    for (const Case& c : cases) {
        // Each case starts without the cfg directory or anything a previous case left in it.
        std::filesystem::remove_all(dir.File("cfg"));
        c.prepare();
        auto config = MakeConfig();
        // Cleared after construction, so the count below holds only what Save logged.
        log.ClearMessages();
        {
            // The limit and the observer live only for this Save; the observer is reset to null so
            // later saves sync normally.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit != 0)
                limit.emplace(c.sizeLimit);
            const bool syncFails = c.syncFails;
            Platform::SetFileSyncObserver([syncFails](const std::string&) { return !syncFails; });
            config->Save();
            Platform::SetFileSyncObserver(nullptr);
        }
        EXPECT_FALSE(dir.Exists("cfg/game.ini.tmp")) << c.what;
        ASSERT_EQ(log.GetMessageCount(), 1) << c.what;
        EXPECT_NE(log.GetMessage(0).text.find(c.error), std::string::npos) << c.what << ": " << log.GetMessage(0).text;
    }
    // Only the last case leaves a normal old file, so this checks that a failed sync leaves it
    // unchanged.
    EXPECT_EQ(dir.Read("cfg/game.ini"), "v_gamma 0.300000\r\n") << "the old file stays";
}

TEST_F(ConfigTest, LinesForLaterNamesWaitUntilTheyAreRegistered) {
    // The file mixes a comment, repeated lines for a name not yet registered and for v_gamma, a
    // line for a read-only name, a blank line and a command.
    dir.Write("cfg/game.ini",
              "// saved by the game\r\n"
              "g_later 5\r\n"
              "g_later 7\r\n"
              "v_gamma 0.3\r\n"
              "v_gamma 0.7 // the last line wins\r\n"
              "g_locked 9\r\n"
              "\r\n"
              "exit\r\n");
    auto config = MakeConfig();
    config->Load();
    EXPECT_FLOAT_EQ(config->gamma, 0.7f);
    EXPECT_EQ(config->GetCommandState("exit"), 0);

    std::int32_t later = 0;
    std::int32_t locked = 0;
    // Registration finds the waiting line though the name is given in capitals.
    config->RegisterVariable("G_LATER", Type::Integer, false, true, &later, "1", false);
    config->RegisterVariable("g_locked", Type::Integer, true, true, &locked, "2", false);
    EXPECT_EQ(later, 5);   // the first line for a waiting name wins over the default
    EXPECT_EQ(locked, 2);  // a read-only variable keeps its default

    // Once registered, the last line for the name wins; waiting lines live only
    // until the next load.
    config->Load();
    EXPECT_EQ(later, 7);
    std::int32_t never = 0;
    config->RegisterVariable("g_never", Type::Integer, false, true, &never, "4", false);
    EXPECT_EQ(never, 4);
}

// A file that exists but gives no variable's line is damaged: said, set
// aside beside an earlier copy, which stays as it was ("<file>.bad" holds the
// older damage, "<file>.bad.2" this one), and the defaults stay; a
// file with one good line is read as ever, and a missing one is a first run.
TEST_F(ConfigTest, AnUnreadableFileIsLoggedAndSetAside) {
    // Lines of noise count as no variable's line; a variable's name must begin a line to count,
    // and a line for a name not registered yet counts as good.
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // none: no file
        bool setAside;
    };
    const Case cases[] = {
        {"emptied", std::string(), true},
        {"blank lines and comments only", std::string("\r\n  \r\n// nothing\r\n"), true},
        {"bytes that are no names", std::string("\x9c\x01\xb2 \xfe\r\n\x81\x82", 8), true},
        {"a name of noise before a value", std::string("\x9c\x01\xb2 \xfe\r\n\x81\x82 v_gamma 0.5", 20), true},
        {"one good line among noise", std::string("\x9c\x01\r\nv_gamma 0.5\r\n\xfe"), false},
        {"a later variable's line", std::string("g_later 5\r\n"), false},
        {"no file", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.File("cfg"));
        // An older set-aside copy is written before every case so each case can check that it is
        // never overwritten.
        dir.Write("cfg/game.ini.bad", "an older damage");
        if (c.bytes)
            dir.Write("cfg/game.ini", *c.bytes);
        log.ClearMessages();
        auto config = MakeConfig();
        config->Load();
        std::vector<std::string> errors, warnings;
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i) {
            if (log.GetMessage(i).type == LogError)
                errors.push_back(log.GetMessage(i).text);
            if (log.GetMessage(i).type == LogWarning)
                warnings.push_back(log.GetMessage(i).text);
        }
        if (!c.setAside) {
            // The text after << is built only when the expectation fails, so front() is called
            // only on a non-empty vector.
            EXPECT_TRUE(errors.empty()) << errors.front();
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            EXPECT_EQ(dir.Read("cfg/game.ini.bad"), "an older damage");
            continue;
        }
        // The damaged file is moved away, one error names it and one warning names the new copy,
        // and gamma keeps its default of 1.0.
        EXPECT_FALSE(dir.Exists("cfg/game.ini"));
        EXPECT_EQ(dir.Read("cfg/game.ini.bad"), "an older damage");
        EXPECT_EQ(dir.Read("cfg/game.ini.bad.2"), *c.bytes);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(dir.Path() + "\\cfg\\game.ini"), std::string::npos) << errors[0];
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(
            warnings[0].find("The unreadable configuration was kept as \"" + dir.Path() + "\\cfg\\game.ini.bad.2\""),
            std::string::npos)
            << warnings[0];
        EXPECT_FLOAT_EQ(config->gamma, 1.0f);
    }
}

TEST_F(ConfigTest, LoadReadsUtf16FilesAndStartSettingsMayOverrideTheFile) {
    // A little-endian UTF-16 file: the byte-order mark, then a zero byte after each ASCII
    // character.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("v_mode 1024x768x32\r\nv_fullscreen 0\r\n"))
        utf16 += std::string(1, c) + '\0';
    dir.Write("cfg/game.ini", utf16);
    // The start mode wins only when its override flag is set and the mode is not empty; the
    // fullscreen argument is true in every case but wins only with its own override flag.
    struct Case {
        bool modeOverrides;
        bool fullscreenOverrides;
        const char* videoMode;
        const char* mode;
        std::uint8_t fullscreen;
    } cases[] = {
        {false, false, "640x480x16", "1024x768x32", 0},
        {true, true, "640x480x16", "640x480x16", 1},
        {true, false, "", "1024x768x32", 0},  // no mode given: nothing to override with
    };
    for (const Case& c : cases) {
        auto config = MakeConfig(c.videoMode, c.modeOverrides, c.fullscreenOverrides, true);
        config->Load();
        EXPECT_EQ(config->videoMode, c.mode);
        EXPECT_EQ(config->fullscreen, c.fullscreen);
    }
}

TEST_F(ConfigTest, CommandsFireOnceAndResetConfigRestoresEverything) {
    auto config = MakeConfig();
    // exit starts with state 1 and falls to 0 once run; a variable or unknown name reads 0.
    EXPECT_EQ(config->GetCommandState("exit"), 1);
    EXPECT_EQ(config->GetCommandState("v_mode"), 0);
    EXPECT_EQ(config->GetCommandState("unknown"), 0);
    config->SetCommandState("sc_take_screenshot", 0);
    config->Execute("exit");
    config->Execute("exit");
    EXPECT_EQ(config->GetCommandState("exit"), 0);
    config->SetCommandState("exit", 1);
    EXPECT_EQ(config->GetCommandState("exit"), 1);

    config->Execute("v_gamma 0.2");
    config->Execute("v_mode 1024x768x32");
    config->Execute("reset_config");
    EXPECT_FLOAT_EQ(config->gamma, 0.2f);  // nothing happens before the next frame starts
    // The reset runs at the start of the frame and restores values and command states alike, its
    // own included.
    config->Update();
    EXPECT_FLOAT_EQ(config->gamma, 1.0f);
    EXPECT_EQ(config->videoMode, "800x600x32");
    EXPECT_EQ(config->GetCommandState("sc_take_screenshot"), 1);
    EXPECT_EQ(config->GetCommandState("reset_config"), 1);
}

// A name reaches its entry in any case, wherever its capital letters lie,
// the letters of the code page's high half included.
TEST_F(ConfigTest, EveryOperationFindsItsNameInAnyCase) {
    auto config = MakeConfig();
    std::int32_t level = 0;
    // SetValue and GetValue must reach the same storage through every spelling below, including
    // the forms that differ from the registered name only in the high-half byte.
    config->RegisterVariable("g_level_\xE0", Type::Integer, false, false, &level, "1", false);
    const char* const names[] = {"sc_take_screenshot_tga", "Sc_take_screenshot_tga", "sc_take_SCREENSHOT_tga",
                                 "sc_take_screenshot_tgA", "SC_TAKE_SCREENSHOT_TGA"};
    for (const char* name : names) {
        // Each spelling is written and then read against the lower-case name, both ways round, so
        // neither side depends on the case of the other.
        config->SetCommandState(name, 0);
        EXPECT_EQ(config->GetCommandState("sc_take_screenshot_tga"), 0) << name;
        config->SetCommandState("sc_take_screenshot_tga", 1);
        EXPECT_EQ(config->GetCommandState(name), 1) << name;
    }
    const char* const levels[] = {"g_level_\xE0", "G_level_\xE0", "g_level_\xC0", "G_LEVEL_\xC0"};
    std::int32_t value = 2;
    for (const char* name : levels) {
        config->SetValue(name, std::to_string(value));
        EXPECT_EQ(level, value) << name;
        EXPECT_EQ(config->GetValue(name), std::to_string(value)) << name;
        ++value;
    }
    EXPECT_EQ(config->GetCommandState("sc_take_screenshot_tg"), 0);  // a lookup never matches a part of a name
}

TEST_F(ConfigTest, ChangesAreReportedForOneFrame) {
    auto config = MakeConfig();
    float volume = 0.0f;
    // The last flag makes the variable tracked, which Update compares each frame.
    config->RegisterVariable("g_volume", Type::Float, false, true, &volume, "1.0", true);
    EXPECT_TRUE(config->IsChanged("g_volume"));  // a tracked variable is new in its first frame
    // Update then ClearChangedFlags ends the first frame, so later reports come from the steps
    // alone.
    config->Update();
    config->ClearChangedFlags();

    // A change is measured from the last reported value, not the last frame: 1.00005 is 0.00005
    // from 1.0 and not reported, 1.0002 is; 1.00025 is 0.00005 from 1.0002 and not reported, while
    // 1.00035 is 0.00015 from it and is, though it is only 0.0001 past the previous frame.
    struct Step {
        float value;
        bool reported;
    } steps[] = {
        {1.00005f, false}, {1.0002f, true},  {1.0002f, false},
        {1.00025f, false}, {1.00035f, true},  // small steps are reported once they add up
    };
    for (const Step& step : steps) {
        volume = step.value;
        config->Update();
        EXPECT_EQ(config->IsChanged("G_VOLUME"), step.reported) << step.value;
        config->ClearChangedFlags();
        EXPECT_FALSE(config->IsChanged("g_volume"));
    }

    std::string text = "a";
    config->RegisterVariable("g_text", Type::String, false, true, &text, "a", true);
    config->Update();
    config->ClearChangedFlags();
    // A string change made through SetValue is reported by the next Update.
    config->SetValue("g_text", "b");
    config->Update();
    EXPECT_TRUE(config->IsChanged("g_text"));
}

TEST_F(ConfigTest, RegistrationKeepsTheFirstStorageAndDetachedValuesReturn) {
    auto config = MakeConfig();
    std::int32_t first = 0;
    std::int32_t second = 42;
    // The second registration keeps the first storage and default: second stays 42 and the default
    // read later is "3".
    config->RegisterVariable("g_level", Type::Integer, false, true, &first, "3", true);
    config->RegisterVariable("g_level", Type::Integer, false, true, &second, "9", true);
    config->Execute("g_level 5");
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 42);
    config->Update();
    config->ClearChangedFlags();

    // A detached variable keeps its text "5", is unknown to console lines, and is left out of
    // GetNames; SetValue and ResetAll leave its kept text as it was.
    config->UnregisterVariable("g_level");
    EXPECT_EQ(config->GetValue("g_level"), "5");
    EXPECT_EQ(config->Execute("g_level 6"), Config::ExecuteUnknown);
    config->SetValue("g_level", "7");
    config->ResetAll();
    EXPECT_EQ(config->GetValue("g_level"), "5");
    std::vector<std::string> names;
    config->GetNames(names);
    EXPECT_EQ(std::count(names.begin(), names.end(), "g_level"), 0);
    // The remaining names come back sorted.
    EXPECT_EQ(names.size(), 22u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    std::int32_t third = 0;
    // Registering again takes the kept "5" rather than the new default and marks the variable
    // changed.
    config->RegisterVariable("g_level", Type::Integer, false, true, &third, "1", false);
    EXPECT_EQ(third, 5);
    EXPECT_TRUE(config->IsChanged("g_level"));
    EXPECT_EQ(config->GetDefaultValue("g_level"), "3");
}

TEST(ParseVideoMode, SplitsAtEitherSeparatorOrFallsBack) {
    // Either "x" or "X" separates the parts; "1024x768" and "desktop" lack three parts and fall
    // back to 640×480×16, while "x x" has three parts and gives zeros.
    struct Case {
        const char* mode;
        std::uint32_t width, height, bits;
    } cases[] = {
        {"1024X768x16", 1024, 768, 16}, {"800x600x32", 800, 600, 32}, {"1024x768", 640, 480, 16},
        {"desktop", 640, 480, 16},      {"", 640, 480, 16},           {"x x", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Outputs start at 1 so every case shows each output written.
        std::uint32_t width = 1, height = 1, bits = 1;
        ParseVideoMode(c.mode, &width, &height, &bits);
        EXPECT_EQ(width, c.width) << c.mode;
        EXPECT_EQ(height, c.height) << c.mode;
        EXPECT_EQ(bits, c.bits) << c.mode;
    }
    std::uint32_t bits = 0;
    // Null outputs are allowed; only bits is written here.
    ParseVideoMode("1x2x24", nullptr, nullptr, &bits);
    EXPECT_EQ(bits, 24u);
}
