#include "platform/MessageBox.h"

#include "platform/CodePage.h"
#include "platform/D3D7_GL.h"
#include "tests/support/DisplayLock.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestProgramAgain.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <fcntl.h>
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

// The text as the window system's box is given it, written by the box's
// process to a pipe that the test reads (written without allocating: the
// box's process is a fork of the test's).
int boxTextPipe = -1;

bool BoxTextWriter(const std::string&, const std::string& text) {
    return write(boxTextPipe, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// SDL's box sets out the lines it is given and breaks none, so a long line
// would make it wider than the screen: the box is given no line longer than
// ErrorBoxLineLength characters (UTF-8 code points, not bytes), a long line
// broken at its last space within the length, else after its last path
// separator, else within the word. Standard error keeps the text whole.
TEST(ErrorBoxLines, TheBoxIsGivenNoLineLongerThanItsLengthAndStandardErrorTheWholeText) {
    struct Case {
        const char* what;
        std::string narrow;  // in code page 1252
        std::string box;     // UTF-8
    };
    const std::string e = "\xC3\xA9";  // é
    std::string eighty = std::string(80, '\xE9'), eightyInBox;
    for (int i = 0; i < 80; ++i)
        eightyInBox += (i == 72 ? "\n" : "") + e;
    const Case cases[] = {
        {"a folder in the pack's place",
         "Failed to open \"/home/player/Games/Mossgarden/data\\ui\\fonts\\en.ini\" file: the pack file "
         "\"/home/player/Games/Mossgarden/data\\pack0.pak\" cannot be used",
         "Failed to open \"/home/player/Games/Mossgarden/data\\ui\\fonts\\en.ini\"\n"
         "file: the pack file \"/home/player/Games/Mossgarden/data\\pack0.pak\"\n"
         "cannot be used"},
        {"a path longer than a line",
         "Incorrect \"/tmp/mossgarden-damaged-run-3f9c2a71/installed-copy-of-the-game/data\\ui\\menus\\models\\"
         "background\\mount_title.mlf\" file format",
         "Incorrect\n"
         "\"/tmp/mossgarden-damaged-run-3f9c2a71/installed-copy-of-the-game/data\\\n"
         "ui\\menus\\models\\background\\mount_title.mlf\" file format"},
        {"a word longer than a line", std::string(100, 'x'), std::string(72, 'x') + "\n" + std::string(28, 'x')},
        {"characters, not bytes", eighty, eightyInBox},
        {"the text's own lines", "First line\n" + std::string(72, 'z') + "\n" + std::string(73, 'y'),
         "First line\n" + std::string(72, 'z') + "\n" + std::string(72, 'y') + "\ny"},
    };
    ASSERT_TRUE(Platform::SetCodePage(1252));
    // The stand-in never reaches a display; only one named makes a box.
    TestSupport::ScopedEnvironment display("DISPLAY", ":0");
    Platform::SetErrorBoxShowerForTests(&BoxTextWriter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        boxTextPipe = ends[1];
        ::testing::internal::CaptureStderr();
        const Platform::ErrorBoxEnd ended = Platform::ShowErrorBox("Fatal Error", c.narrow);
        const std::string standardError = ::testing::internal::GetCapturedStderr();
        close(ends[1]);
        std::string box;
        char bytes[4096];
        for (ssize_t got; (got = read(ends[0], bytes, sizeof(bytes))) > 0;)
            box.append(bytes, static_cast<std::size_t>(got));
        close(ends[0]);
        EXPECT_EQ(ended.how, Platform::ErrorBoxEnd::How::Button);
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(standardError, "Fatal Error: " + Platform::NarrowToUtf8(c.narrow) + "\n");
    }
    Platform::SetErrorBoxShowerForTests(nullptr);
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

// A stand-in for SDL's X11 box as it ends: the box's process shows a window
// named by the caption from a process of its own below it, in its group, and
// waits for it. That process ends as SDL's does: by the ending signals, which
// it does not ignore, or with Xlib's status 1 when its display connection is
// lost; as SDL's box then, the shower fails (no button is pressed here).
// Its status 1 comes at once, not after exit's handlers: in a checked build
// they run the leak check over the whole copy of the test program, which
// takes seconds on a busy machine, where SDL's box process has none.
bool WindowBox(const std::string& caption, const std::string&) {
    const pid_t window = fork();
    if (window == 0) {
        XSetIOErrorHandler([](Display*) -> int { _exit(1); });
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            _exit(0);
        const int screen = DefaultScreen(display);
        const ::Window box = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 240, 80, 0,
                                                 BlackPixel(display, screen), WhitePixel(display, screen));
        XStoreName(display, box, caption.c_str());
        XMapWindow(display, box);
        XSync(display, False);
        for (XEvent event;;)
            XNextEvent(display, &event);
    }
    int status = 0;
    while (waitpid(window, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

// The top-level window of the display with that name, or 0.
::Window NamedWindow(Display* display, const char* name) {
    ::Window root = 0, parent = 0, found = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* windowName = nullptr;
        if (XFetchName(display, children[i], &windowName) != 0 && windowName != nullptr) {
            if (std::strcmp(windowName, name) == 0)
                found = children[i];
            XFree(windowName);
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// What the ending is sent to.
enum class Target {
    Program,
    BoxProcess,     // the box's process alone
    WindowProcess,  // the window system's process below it alone
    WindowClient,   // removed from the display (signal 0): the window's client is killed
};

struct EndingCase {
    const char* name;
    int signal;
    Target target;
    bool childrenIgnored;            // the program starts with SIGCHLD ignored, as some launchers start one
    Platform::ErrorBoxEnd::How how;  // what ShowErrorBox returns (but where SIGKILL ends the program)
    int endSignal;                   // and its signal
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorBoxShown : public ::testing::TestWithParam<EndingCase> {};

// Set in the environment of the program the test starts, this test program
// started again to run the same test in the part the variable selects:
// the file it writes how its box ended to.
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
// it has ended too, and the program goes on as after the button. So does the
// window's process ended alone, by a signal or by its client's removal from
// the display. No process of the box's group is left, and ShowErrorBox says
// how the box ended: a box ended from outside was shown. The same with
// SIGCHLD ignored when the program starts.
TEST_P(ErrorBoxShown, BothBoxProcessesEndWithinTwoSecondsAndTheProgramGoesOnAsAfterTheButton) {
    constexpr int FatalExitCode = 7;
    const EndingCase& c = GetParam();
    const bool windowBox = c.target == Target::WindowProcess || c.target == Target::WindowClient;
    if (const char* endFile = std::getenv(ProgramVariable)) {
        if (c.childrenIgnored)
            signal(SIGCHLD, SIG_IGN);
        Platform::D3D7::GetGLDriver();
        Platform::SetErrorBoxShowerForTests(windowBox ? &WindowBox : &DeafBox);
        const Platform::ErrorBoxEnd ended =
            Platform::ShowErrorBox("Fatal Error", "Failed to open \"data\\levels\\stages_info.ini\" file");
        std::ofstream(endFile) << static_cast<int>(ended.how) << " " << ended.signal;
        _exit(FatalExitCode);
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no display for a box";
    TestSupport::DisplayLock displayLock;
    TestSupport::TempDir folder;
    const std::string endFile = folder.File("end");
    TestSupport::TestProgramAgain started({std::string(ProgramVariable) + "=" + endFile});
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
    std::unique_ptr<Display, int (*)(Display*)> x(windowBox ? XOpenDisplay(nullptr) : nullptr, &XCloseDisplay);
    ::Window window = 0;
    if (windowBox) {
        ASSERT_TRUE(x != nullptr);
        while (window == 0 && Clock::now() - start < std::chrono::seconds(20)) {
            window = NamedWindow(x.get(), "Fatal Error");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(window, 0u) << "the box's window never came up";
    }

    switch (c.target) {
    case Target::Program:
        ASSERT_EQ(kill(program, c.signal), 0);
        break;
    case Target::BoxProcess:
        ASSERT_EQ(kill(boxes[0], c.signal), 0);
        break;
    case Target::WindowProcess:
        ASSERT_EQ(kill(boxes[1], c.signal), 0);
        break;
    case Target::WindowClient:
        XKillClient(x.get(), window);
        XSync(x.get(), False);
        break;
    }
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
    const double within = c.target != Target::Program ? 1.0 : 2.0;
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
    if (c.signal == SIGKILL && c.target == Target::Program) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << ", not by its own end";
    EXPECT_EQ(WEXITSTATUS(status), FatalExitCode);
    std::ifstream endRead(endFile);
    int how = -1, endSignal = -1;
    ASSERT_TRUE(endRead >> how >> endSignal) << "the program did not say how its box ended";
    EXPECT_EQ(how, static_cast<int>(c.how)) << "how the box ended (Button 0, ProgramEnding 1, NotShown 2, "
                                               "EndedFromOutside 3)";
    EXPECT_EQ(endSignal, c.endSignal);
}

using How = Platform::ErrorBoxEnd::How;

// clang-format off
const EndingCase EndingCases[] = {
    {"SIGINT",                              SIGINT,  Target::Program,       false, How::ProgramEnding,    0},
    {"SIGHUP",                              SIGHUP,  Target::Program,       false, How::ProgramEnding,    0},
    {"SIGQUIT",                             SIGQUIT, Target::Program,       false, How::ProgramEnding,    0},
    {"SIGTERM",                             SIGTERM, Target::Program,       false, How::ProgramEnding,    0},
    {"SIGKILL",                             SIGKILL, Target::Program,       false, How::ProgramEnding,    0},
    {"SIGKILLToTheBoxsProcess",             SIGKILL, Target::BoxProcess,    false, How::EndedFromOutside, SIGKILL},
    {"SIGKILLToTheWindowsProcess",          SIGKILL, Target::WindowProcess, false, How::EndedFromOutside, SIGKILL},
    {"SIGTERMToTheWindowsProcess",          SIGTERM, Target::WindowProcess, false, How::EndedFromOutside, SIGTERM},
    {"TheWindowsClientRemoved",             0,       Target::WindowClient,  false, How::EndedFromOutside, 0},
    {"SIGKILLToTheBoxsProcessChildrenIgnored",    SIGKILL, Target::BoxProcess,    true, How::EndedFromOutside, SIGKILL},
    {"SIGTERMToTheWindowsProcessChildrenIgnored", SIGTERM, Target::WindowProcess, true, How::EndedFromOutside, SIGTERM},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Signals, ErrorBoxShown, ::testing::ValuesIn(EndingCases),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
