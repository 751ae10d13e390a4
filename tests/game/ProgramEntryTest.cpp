#include "engine/Error.h"
#include "game/RunProgram.h"
#include "platform/ShellOpen.h"
#include "tests/game/GameAppFixture.h"
#include "tests/game/GameRunFixture.h"
#include "tests/support/DisplayLock.h"
#include "tests/support/TestProgramAgain.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace GameAppFixtures;
using GameFramework::GameBase;

// The whole program through RunProgram, its companion files in a folder of
// the test's own; the boxes and the opener's starts go into one list.
class ProgramEntryTest : public GameAppFixture {
protected:
    ProgramEntryTest() {
        // How the program starts and ends is checked, not what it draws.
        DrawThroughRecording();
        Quillmoor::SetCompanionFolderForTests(dir.File("companions"));
        Platform::SetErrorBoxRecorder([this](const std::string& caption, const std::string& text) {
            events.push_back("box " + caption + ": " + text);
        });
        Platform::SetSpawnHook([this](const std::vector<std::string>& arguments) {
            std::string line = "spawn";
            for (const std::string& argument : arguments)
                line += " " + argument;
            events.push_back(line);
            return true;
        });
    }
    ~ProgramEntryTest() override {
        Quillmoor::SetCompanionFolderForTests("");
        Platform::SetSpawnHook(nullptr);
    }

    // Frames with the focus held; the step runs at the start of each.
    int Run(const std::function<void(GameBase& game, int frame)>& step) {
        auto frame = std::make_shared<int>(0);
        GameBase::SetFrameDriver([step, frame, this](GameBase& game) {
            Platform::ForceFocus(game.GetEngine()->GetWindow()->GetHandle());
            clock->Advance(FrameStep);
            step(game, (*frame)++);
        });
        char name[] = "mossgarden";
        char* argv[] = {name, nullptr};
        return Quillmoor::RunProgram(1, argv);
    }

    std::vector<std::string> events;
};

struct EndCase {
    const char* name;
    const char* how;  // "quit", "fatal", "other"
    int exitCode;
    const char* box;  // "" for none
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ProgramEnds : public ProgramEntryTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramEnds, TheExitCodeSaysWhetherTheBoxShowedAndTheShortcutIsOfferedAfterIt) {
    const EndCase& c = GetParam();
    dir.Write("companions/play.url", "[InternetShortcut]\r\nURL=https://example.org/mossgarden\r\n");
    const std::string how = c.how;
    const int code = Run([how](GameBase&, int frame) {
        if (frame < 3)
            return;
        if (how == "quit")
            Platform::PushQuitEvent();  // what SIGTERM gives
        else if (how == "fatal")
            throw Brassmoth::FatalError("The level catalogue is damaged");
        else
            throw std::runtime_error("not one of ours");
    });
    EXPECT_EQ(code, c.exitCode);
    std::vector<std::string> expected;
    if (*c.box)
        expected.push_back(std::string("box Fatal Error: ") + c.box);
    expected.push_back("spawn xdg-open https://example.org/mossgarden");
    EXPECT_EQ(events, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramEnds,
    ::testing::Values(EndCase{"NormalEnd", "quit", 0, ""},
                      EndCase{"FatalError", "fatal", 1, "The level catalogue is damaged"},
                      EndCase{"OtherException", "other", 1, "Unhandled exception!"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramEntryTest, TheCompanionProgramIsNeverStartedOnlyReported) {
    dir.Write("companions/fscommand/wgame.exe", "MZ");
    ::testing::internal::CaptureStderr();
    const int code = Run([](GameBase&, int frame) {
        if (frame == 2)
            Platform::PushQuitEvent();
    });
    const std::string standardError = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(events.empty()) << "nothing is started: " << (events.empty() ? "" : events[0]);
    EXPECT_NE(standardError.find("wgame.exe\" is not started"), std::string::npos) << standardError;
}

TEST_F(ProgramEntryTest, WithoutCompanionFilesNothingIsStartedOrSaid) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run([](GameBase&, int frame) {
                  if (frame == 2)
                      Platform::PushQuitEvent();
              }),
              0);
    const std::string standardError = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(standardError.find("wgame.exe"), std::string::npos);
}

// A game killed outright (no handler can run, nothing is flushed on the
// way out) leaves the log of what it did up to then: the engine's start-up
// lines are in the file while the game runs. The game runs in this test
// program started again, its folder inside this test's: at its fifth frame
// it sends the folder's path through a pipe and waits for the kill.
TEST_F(ProgramEntryTest, AKilledGameLeavesItsStartUpLinesInTheLog) {
    const char* const PipeVariable = "MOSSGARDEN_KILLED_GAME_PIPE";
    if (const char* pipeEnd = std::getenv(PipeVariable)) {
        const int ready = std::atoi(pipeEnd);
        Run([this, ready](GameBase&, int frame) {
            if (frame < 5)
                return;
            const std::string folder = dir.Path() + "\n";
            if (write(ready, folder.data(), folder.size()) != static_cast<ssize_t>(folder.size()))
                _exit(3);
            for (;;)
                pause();  // running, until the kill
        });
        _exit(2);  // the program ended by itself: the test sees no folder
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    TestSupport::TestProgramAgain game({std::string(PipeVariable) + "=" + std::to_string(ready[1]),
                                        "TMPDIR=" + dir.Path(), TestSupport::DisplayLock::HandedDown()});
    close(ready[1]);
    std::string folder;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        folder += c;
    close(ready[0]);
    kill(game.pid, SIGKILL);
    const int status = game.Wait();
    ASSERT_FALSE(folder.empty()) << "the game ended before its fifth frame, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    const std::string log = GameRunFixtures::ReadLog(folder + "/xdg");
    for (const char* line : {"Mossgarden Log:", "Initialization of DirectInput devices...", "...Keyboard:",
                             "......Setting the buffered mode..."})
        EXPECT_NE(log.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << log.substr(0, 400);
}

}  // namespace
