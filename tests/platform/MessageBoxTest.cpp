#include "platform/MessageBox.h"

#include "platform/CodePage.h"
#include "platform/D3D7_GL.h"
#include "tests/support/DisplayLock.h"
#include "tests/support/TestProgramAgain.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ShownBox {
    std::string caption;
    std::string text;
};

class ErrorBox : public ::testing::Test {
protected:
    ErrorBox() {
        Platform::SetErrorBoxRecorder([this](const std::string& caption, const std::string& text) {
            boxes.push_back({caption, text});
        });
    }
    ~ErrorBox() override {
        Platform::SetErrorBoxRecorder(nullptr);
        Platform::SetCodePage(1252);
    }

    std::vector<ShownBox> boxes;
};

TEST_F(ErrorBox, ShowsTheCodePageTextAsUtf8AndWritesTheSameLineToStandardError) {
    struct Case {
        unsigned int codePage;
        std::string narrow;
        std::string utf8;
    };
    const Case cases[] = {
        {1252, "Failed to open \"data\\x.pak\" file", "Failed to open \"data\\x.pak\" file"},
        {1252, "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Platform::SetCodePage(c.codePage));
        boxes.clear();
        ::testing::internal::CaptureStderr();
        Platform::ShowErrorBox("Fatal Error", c.narrow);
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Fatal Error");
        EXPECT_EQ(boxes[0].text, c.utf8);
        EXPECT_EQ(stderrText, "Fatal Error: " + c.utf8 + "\n");
    }
}

TEST_F(ErrorBox, ARecorderThatThrowsDoesNotEscape) {
    Platform::SetErrorBoxRecorder([](const std::string&, const std::string&) { throw 1; });
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Platform::ShowErrorBox("Fatal Error", "Unhandled exception!"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Fatal Error: Unhandled exception!\n");
}

// The processes whose parent is pid, from /proc.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (pid_t child = 0; list >> child;)
        children.push_back(child);
    return children;
}

// Gone, or ended and waiting for its parent to collect it.
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

using Clock = std::chrono::steady_clock;

// A stand-in for the window system's box that is as deaf as one can be: the
// box's process shows it in a process of its own below it, in its group (as
// SDL's X11 box does), and waits for it; both ignore every signal that asks
// a program to end. (SDL's own box needs X fonts or zenity, which a test
// display may lack.)
bool DeafBox(const std::string&, const std::string&) {
    for (int ending : {SIGINT, SIGHUP, SIGQUIT, SIGTERM})
        signal(ending, SIG_IGN);
    const pid_t window = fork();
    if (window == 0) {
        for (;;)
            pause();
    }
    int status = 0;
    while (waitpid(window, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

struct EndingCase {
    const char* name;
    int signal;
    bool toTheBox;  // sent to the box's process alone, not to the program
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorBoxShown : public ::testing::TestWithParam<EndingCase> {};

// Set in the environment of the program the test starts, this test program
// started again to run the same test in the part the variable selects.
const char* const ProgramVariable = "MOSSGARDEN_ERROR_BOX_PROGRAM";

// The processes of the group, but those ended and waiting to be collected.
std::vector<pid_t> GroupMembers(pid_t group) {
    std::vector<pid_t> members;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        // After the name: state, parent, group.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string state;
        pid_t parent = 0, memberOf = 0;
        if (fields >> state >> parent >> memberOf && memberOf == group && state != "Z" && state != "X")
            members.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return members;
}

// A program that ends in a fatal error box, with SDL's video up as the game
// has it (SDL's handlers of SIGINT and SIGTERM in place). While the box waits
// for its button, the signal sent to the program (not to the box's group)
// ends both box processes within 2 s. A signal the program may catch lets it
// go on as after the button, to the exit code it gives after a box; SIGKILL
// ends the program, and the box's processes with it. SIGKILL to the box's
// process alone leaves the window's process without its parent: within 1 s
// it has ended too, and the program goes on as after the button. No process
// of the box's group is left.
TEST_P(ErrorBoxShown, BothBoxProcessesEndWithinTwoSecondsAndTheProgramGoesOnAsAfterTheButton) {
    constexpr int FatalExitCode = 7;
    if (std::getenv(ProgramVariable) != nullptr) {
        Platform::D3D7::GetGLDriver();
        Platform::SetErrorBoxShowerForTests(&DeafBox);
        Platform::ShowErrorBox("Fatal Error", "Failed to open \"data\\levels\\stages_info.ini\" file");
        _exit(FatalExitCode);
    }
    const EndingCase& c = GetParam();
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no display for a box";
    TestSupport::DisplayLock displayLock;
    TestSupport::TestProgramAgain started({std::string(ProgramVariable) + "=1"});
    const pid_t program = started.pid;
    ASSERT_GT(program, 0);
    // The box's process, and the one the window system's box runs in.
    std::vector<pid_t> boxes;
    const Clock::time_point start = Clock::now();
    while (boxes.size() < 2 && Clock::now() - start < std::chrono::seconds(20)) {
        boxes = ChildrenOf(program);
        if (boxes.size() == 1)
            for (pid_t inner : ChildrenOf(boxes[0]))
                boxes.push_back(inner);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(boxes.size(), 2u) << "no box was shown";

    ASSERT_EQ(kill(c.toTheBox ? boxes[0] : program, c.signal), 0);
    const Clock::time_point asked = Clock::now();
    int status = 0;
    double programSeconds = -1;
    std::vector<double> boxSeconds(boxes.size(), -1);
    for (;;) {
        const double seconds = std::chrono::duration<double>(Clock::now() - asked).count();
        if (programSeconds < 0 && started.HasEnded(status))
            programSeconds = seconds;
        bool allEnded = true;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxSeconds[i] < 0 && Ended(boxes[i]))
                boxSeconds[i] = seconds;
            allEnded = allEnded && boxSeconds[i] >= 0;
        }
        if ((allEnded && programSeconds >= 0) || seconds > 5)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("%s: program ended after %.3f s; box process ended after %.3f s, window process after %.3f s\n", c.name,
                programSeconds, boxSeconds[0], boxSeconds[1]);
    const char* const role[] = {"the box's", "the window's"};
    const double within = c.toTheBox ? 1.0 : 2.0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(boxSeconds[i] >= 0 && boxSeconds[i] < within)
            << role[i] << " process " << boxes[i] << " still ran " << within << " s after " << c.name;
        if (!Ended(boxes[i]))
            kill(boxes[i], SIGKILL);
    }
    const std::vector<pid_t> left = GroupMembers(boxes[0]);
    EXPECT_TRUE(left.empty()) << left.size() << " process(es) of the box's group left after " << c.name;
    for (pid_t member : left)
        kill(member, SIGKILL);
    ASSERT_GE(programSeconds, 0) << "the program did not end";
    EXPECT_LT(programSeconds, 2.0);
    if (c.signal == SIGKILL && !c.toTheBox) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << ", not by its own end";
    EXPECT_EQ(WEXITSTATUS(status), FatalExitCode);
}

INSTANTIATE_TEST_SUITE_P(Signals, ErrorBoxShown,
                         ::testing::Values(EndingCase{"SIGINT", SIGINT, false}, EndingCase{"SIGHUP", SIGHUP, false},
                                           EndingCase{"SIGQUIT", SIGQUIT, false}, EndingCase{"SIGTERM", SIGTERM, false},
                                           EndingCase{"SIGKILL", SIGKILL, false},
                                           EndingCase{"SIGKILLToTheBoxsProcess", SIGKILL, true}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
