// The player's files through a start and an end of the whole program:
// an unreadable configuration, profile list and high-score table (mode 0)
// are set aside as "<file>.bad" byte for byte and fresh ones written beside
// them; where one cannot be moved it stays as it was, and no save of the run
// replaces it.
// The runs draw through the recording backend.

#include "tests/game/GameRunFixture.h"
#include "tests/support/WriteFailures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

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

}  // namespace
