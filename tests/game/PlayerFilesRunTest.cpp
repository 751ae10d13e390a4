// The player's files through a start and an end of the whole program:
// - an unreadable configuration, profile list and high-score table (mode 0,
//   or damaged) are set aside byte for byte as "<file>.bad", or beside a copy
//   an earlier run set aside, which stays as it was, and fresh ones written
//   beside them; where one cannot be moved (every set-aside name taken, or a
//   folder that cannot be written) it stays as it was, the log says so, and
//   no save of the run replaces it;
// - the game ended by a signal at the main menu, SIGTERM or a closed
//   terminal's SIGHUP, saves its settings and closes its log.
// The runs draw through the recording backend.

#include "engine/FileManager.h"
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

// What the player's files held: bytes the game would read back if it could,
// and damaged bytes it cannot read whatever their mode.
struct PlayerFile {
    const char* name;
    const char* bytes;
    const char* damaged;
};
const PlayerFile PlayerFiles[] = {
    {"Mossgarden.ini", "g_music_volume 0.900000\r\ng_sound_volume 0.100000\r\nui_custom_cursor 0\r\n",
     "\x9c\x01\xb2 \xfe\r\n\x81\x82"},
    {"profiles.pmf", "the profile list, unreadable", "the profile list, damaged"},
    {"high_scores.hsf", "the high-score table, unreadable", "the high-score table, damaged"},
};

// Why and where a player's file goes.
enum class Outcome {
    SetAside,     // to the first free set-aside name
    AllTaken,     // every set-aside name holds a folder: kept in place
    FolderFixed,  // the folder cannot be written: kept in place
};

struct SetAside {
    const char* name;
    bool damaged;      // else the file's mode refuses the game
    bool earlierCopy;  // ".bad" holds a copy an earlier run set aside
    Outcome outcome;
};

void PrintTo(const SetAside& row, std::ostream* out) {
    *out << row.name;
}

std::string SetAsideName(std::uint32_t copy) {
    return ".bad" + (copy == 1 ? std::string() : "." + std::to_string(copy));
}

class UnreadablePlayerFiles : public GameRunTest, public ::testing::WithParamInterface<SetAside> {};

TEST_P(UnreadablePlayerFiles, AreSetAsideWhateverTheirModeOrElseNeverWrittenOver) {
    const SetAside& row = GetParam();
    const std::string folder = run.GetFolder() + "/" + UserFolder + "/";
    const auto bytesOf = [&row](const PlayerFile& file) {
        return std::string(row.damaged ? file.damaged : file.bytes);
    };
    for (const PlayerFile& file : PlayerFiles) {
        run.WriteFile(std::string(UserFolder) + "/" + file.name, bytesOf(file));
        if (!row.damaged) {
            ASSERT_EQ(chmod((folder + file.name).c_str(), 0), 0);
        }
        if (row.earlierCopy) {
            // As the earlier run left it: the same kind of file, set aside.
            run.WriteFile(std::string(UserFolder) + "/" + file.name + ".bad", std::string("earlier: ") + file.damaged);
            if (!row.damaged) {
                ASSERT_EQ(chmod((folder + file.name + ".bad").c_str(), 0), 0);
            }
        }
        if (row.outcome == Outcome::AllTaken)
            for (std::uint32_t copy = 1; copy <= Brassmoth::FileManager::SetAsideCopies; ++copy)
                std::filesystem::create_directory(folder + file.name + SetAsideName(copy));
    }
    if (row.outcome == Outcome::FolderFixed) {
        // The log is the one file the game may still write there.
        run.WriteFile(std::string(UserFolder) + "/Mossgarden.html", "");
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    }
    run.DrawThroughRecording();
    run.Then("a first frame", 1, [](GameRun&) { return true; });
    {
        // The tests may run as root, whom no mode refuses.
        TestSupport::FileModesEnforced modes;
        EXPECT_TRUE(RunClean(0));
    }
    chmod(folder.c_str(), 0755);

    const std::string log = ReadLog(run.DataHome());
    for (const PlayerFile& file : PlayerFiles) {
        SCOPED_TRACE(file.name);
        const std::string path = folder + file.name;
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        if (row.outcome == Outcome::SetAside) {
            if (row.earlierCopy) {
                chmod((path + ".bad").c_str(), 0600);
                EXPECT_EQ(ReadBytes(path + ".bad"), std::string("earlier: ") + file.damaged) << "the earlier copy";
            }
            const std::string kept = path + SetAsideName(row.earlierCopy ? 2 : 1);
            chmod(kept.c_str(), 0600);
            EXPECT_EQ(ReadBytes(kept), bytesOf(file));
            EXPECT_FALSE(std::filesystem::exists(path + SetAsideName(row.earlierCopy ? 3 : 2)));
            ASSERT_TRUE(std::filesystem::is_regular_file(path)) << "no new file beside the one set aside";
            EXPECT_NE(ReadBytes(path), bytesOf(file));
            continue;
        }
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0u) << "the file was replaced";
        chmod(path.c_str(), 0600);
        EXPECT_EQ(ReadBytes(path), bytesOf(file));
        EXPECT_NE(log.find(std::string(file.name) + "\" is kept as it is and never written over: "), std::string::npos);
        if (row.outcome == Outcome::AllTaken) {
            for (std::uint32_t copy = 1; copy <= Brassmoth::FileManager::SetAsideCopies; ++copy)
                EXPECT_TRUE(std::filesystem::is_directory(path + SetAsideName(copy))) << copy;
            EXPECT_NE(log.find(std::string(file.name) + "\" file: it could not be read nor set aside"),
                      std::string::npos);
        } else {
            EXPECT_NE(log.find(std::string(file.name) + ".bad\": Permission denied"), std::string::npos);
            EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThroughAStartAndAQuit, UnreadablePlayerFiles,
                         ::testing::Values(SetAside{"Moved", false, false, Outcome::SetAside},
                                           SetAside{"UnreadableTwiceInARow", false, true, Outcome::SetAside},
                                           SetAside{"DamagedTwiceInARow", true, true, Outcome::SetAside},
                                           SetAside{"CannotBeMoved", false, false, Outcome::AllTaken},
                                           SetAside{"ReadOnlyFolder", false, false, Outcome::FolderFixed}),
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
