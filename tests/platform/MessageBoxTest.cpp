#include "platform/MessageBox.h"

#include "platform/CodePage.h"
#include "tests/support/DisplayLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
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

// A stand-in for the window system's box that is as deaf to SIGTERM as SDL's
// X11 box: it shows itself in a process of its own and waits for it,
// whatever signal comes. (SDL's own box needs X fonts or zenity, which a test
// display may lack.)
bool DeafBox(const std::string&, const std::string&) {
    signal(SIGTERM, SIG_IGN);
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

// A program that ends in a fatal error box: SIGTERM, while the box waits for
// its button, ends the box's processes and the program within 2 s, the
// program with the exit code it gives after a box.
TEST(ErrorBoxShown, SigtermEndsTheBoxAndTheProgramWithItsExitCode) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no display for a box";
    TestSupport::DisplayLock displayLock;
    constexpr int FatalExitCode = 7;
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        Platform::SetErrorBoxShowerForTests(&DeafBox);
        Platform::ShowErrorBox("Fatal Error", "Failed to open \"data\\ui\\menus\\background\\background.ini\" file");
        _exit(FatalExitCode);
    }
    // The box's process, and the one the window system's box runs in.
    std::vector<pid_t> boxes;
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(20)) {
        std::vector<pid_t> found = ChildrenOf(program);
        if (!found.empty()) {
            boxes = found;
            for (pid_t box : found)
                for (pid_t inner : ChildrenOf(box))
                    boxes.push_back(inner);
            if (boxes.size() > found.size())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(boxes.empty()) << "no box was shown";

    ASSERT_EQ(kill(program, SIGTERM), 0);
    const Clock::time_point asked = Clock::now();
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(program, &status, WNOHANG)) == 0 && Clock::now() - asked < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double seconds = std::chrono::duration<double>(Clock::now() - asked).count();
    if (ended == 0) {
        kill(program, SIGKILL);
        waitpid(program, &status, 0);
    }
    const auto allEnded = [&boxes] {
        for (pid_t box : boxes)
            if (!Ended(box))
                return false;
        return true;
    };
    while (!allEnded() && Clock::now() - asked < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (pid_t box : boxes) {
        EXPECT_TRUE(Ended(box)) << "box process " << box << " still runs 2 s after SIGTERM";
        if (!Ended(box))
            kill(box, SIGKILL);
    }
    ASSERT_EQ(ended, program) << "the program did not end";
    EXPECT_LT(seconds, 2.0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal, not by its own end";
    EXPECT_EQ(WEXITSTATUS(status), FatalExitCode);
}

}  // namespace
