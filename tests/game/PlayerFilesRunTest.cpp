// The player's files through a start and an end of the whole program:
// - an unreadable configuration, profile list and high-score table (mode 0)
//   are set aside as "<file>.bad" byte for byte and fresh ones written beside
//   them; where one cannot be moved it stays as it was, and no save of the
//   run replaces it;
// - the game ended by a signal at the main menu, SIGTERM or a closed
//   terminal's SIGHUP, saves its settings and closes its log.
// The runs draw through the recording backend.

#include "framework/GameSoundPlayer.h"
#include "tests/game/GameRunFixture.h"
#include "tests/support/WriteFailures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using GameRunFixtures::GameRunTest;
using GameRunFixtures::ReadLog;
using ScriptedPlay::GameRun;

const char* const UserFolder = "data/Harrowlight Games/Mossgarden";

std::string ReadBytes(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

// What the player's files held: bytes the game would read back if it could.
struct PlayerFile {
    const char* name;
    const char* bytes;
};
const PlayerFile PlayerFiles[] = {
    {"Mossgarden.ini", "g_music_volume 0.900000\r\ng_sound_volume 0.100000\r\nui_custom_cursor 0\r\n"},
    {"profiles.pmf", "the profile list, unreadable"},
    {"high_scores.hsf", "the high-score table, unreadable"},
};

struct SetAside {
    const char* name;
    bool movable;  // false: a folder holds each file's ".bad" name
};

void PrintTo(const SetAside& row, std::ostream* out) {
    *out << row.name;
}

class UnreadablePlayerFiles : public GameRunTest, public ::testing::WithParamInterface<SetAside> {};

TEST_P(UnreadablePlayerFiles, AreSetAsideWhateverTheirModeOrElseNeverWrittenOver) {
    const SetAside& row = GetParam();
    const std::string folder = run.GetFolder() + "/" + UserFolder + "/";
    for (const PlayerFile& file : PlayerFiles) {
        run.WriteFile(std::string(UserFolder) + "/" + file.name, file.bytes);
        ASSERT_EQ(chmod((folder + file.name).c_str(), 0), 0);
        if (!row.movable)
            std::filesystem::create_directory(folder + file.name + ".bad");
    }
    run.DrawThroughRecording();
    run.Then("a first frame", 1, [](GameRun&) { return true; });
    {
        // The tests may run as root, whom no mode refuses.
        TestSupport::FileModesEnforced modes;
        EXPECT_TRUE(RunClean(0));
    }

    const std::string log = ReadLog(run.DataHome());
    for (const PlayerFile& file : PlayerFiles) {
        SCOPED_TRACE(file.name);
        const std::string path = folder + file.name;
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        if (row.movable) {
            chmod((path + ".bad").c_str(), 0600);
            EXPECT_EQ(ReadBytes(path + ".bad"), file.bytes);
            ASSERT_TRUE(std::filesystem::is_regular_file(path)) << "no new file beside the one set aside";
            EXPECT_NE(ReadBytes(path), file.bytes);
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(path + ".bad"));
            struct stat status {};
            ASSERT_EQ(stat(path.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0u) << "the file was replaced";
            chmod(path.c_str(), 0600);
            EXPECT_EQ(ReadBytes(path), file.bytes);
            EXPECT_NE(log.find(std::string(file.name) + "\" file: it could not be read nor set aside"),
                      std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThroughAStartAndAQuit, UnreadablePlayerFiles,
                         ::testing::Values(SetAside{"Moved", true}, SetAside{"CannotBeMoved", false}),
                         [](const ::testing::TestParamInfo<SetAside>& info) { return std::string(info.param.name); });

struct EndingSignal {
    const char* name;
    int number;
};

void PrintTo(const EndingSignal& row, std::ostream* out) {
    *out << row.name;
}

class EndedBySignal : public GameRunTest, public ::testing::WithParamInterface<EndingSignal> {};

// The music volume is changed where only the exit save writes it (the options
// screen saves as it applies); the signal comes from outside, at the main
// menu, as a terminal's would.
TEST_P(EndedBySignal, AtTheMainMenuSavesTheSettingsAndClosesTheLog) {
    const EndingSignal& row = GetParam();
    run.DrawThroughRecording();
    ScriptedPlay::StrideThroughStartUp(run);
    ThroughWelcome();
    WaitFullyOpen("main menu open", MainMenu);
    run.Do("music volume changed", [](GameRun& r) { r.GetParts().soundPlayer->SetMusicVolume(0.25f); });
    const int number = row.number;
    run.Do("signal sent", [number](GameRun& r) {
        r.SetFrameLimit(r.GetFrame() + 300);  // a signal left unheard fails the run
        kill(getpid(), number);
    });
    run.KeepRunningAfterScript();
    EXPECT_TRUE(RunClean(0));

    const std::string settings = ReadBytes(run.GetFolder() + "/" + UserFolder + "/Mossgarden.ini");
    EXPECT_NE(settings.find("g_music_volume 0.250000\r\n"), std::string::npos) << settings;
    const std::string log = ReadLog(run.DataHome());
    EXPECT_NE(log.find("Mossgarden Log end:"), std::string::npos)
        << log.substr(log.size() > 400 ? log.size() - 400 : 0);
    // A quit, not a core: SIGQUIT keeps its default.
    struct sigaction quit {};
    ASSERT_EQ(sigaction(SIGQUIT, nullptr, &quit), 0);
    EXPECT_EQ(quit.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal,
                         ::testing::Values(EndingSignal{"Sigterm", SIGTERM}, EndingSignal{"Sighup", SIGHUP}),
                         [](const ::testing::TestParamInfo<EndingSignal>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
