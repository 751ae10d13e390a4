/*
 * Runs the whole loader, through TestLoader::Run, over the fixture's folders, and checks how its
 * main loop orders waiting messages and frames and how every failure ends in one fatal error box.
 * DriveWithFocus installs a frame driver that the loader calls once per frame; it forces focus
 * onto the game's window and passes the step a frame count. Tests fail the game on purpose from
 * that step or from trace.onEvent. Boxes reach the fixture's boxes list through the recorder, or a
 * shower set for the test, and the log file under the XDG data folder is read back. Run returns
 * true when a box was reported.
 */
#include "engine/Config.h"
#include "engine/Error.h"
#include "engine/render/RenderSystem_D3D7.h"
#include "tests/framework/GameFixture.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace FrameworkFixtures;
using GameFramework::GameBase;

using GameLoaderTest = GameFixture;

// A window of the test's own that records the messages dispatched to it; a
// message with wParam 1 fires "exit" while it is handled, as closing the
// game's window does.
Trace* probeTrace = nullptr;
// Set in frame 0, before the probe window gets any message, so ProbeProcedure can run "exit" on
// it.
Brassmoth::Config* probeConfig = nullptr;

// Each Char message is traced with its wParam and counts as handled; every other message goes to
// the default procedure.
std::intptr_t ProbeProcedure(Platform::WindowHandle window, Platform::Message message, std::uintptr_t wParam,
                             std::intptr_t lParam) {
    if (message == Platform::Message::Char) {
        probeTrace->Add("message " + std::to_string(wParam));
        if (wParam == 1)
            probeConfig->Execute("exit");
        return 0;
    }
    return Platform::DefaultWindowProcedure(window, message, wParam, lParam);
}

// Focus for the game's window in every frame the loader runs.
void DriveWithFocus(const std::function<void(GameBase& game, int frame)>& step) {
    // The count lives in a shared_ptr, so the copy of the lambda held by the frame driver can
    // raise it on every call.
    auto frame = std::make_shared<int>(0);
    GameBase::SetFrameDriver([step, frame](GameBase& game) {
        // Focus is forced again each frame, since a game without focus sleeps and updates no
        // screen, as GameFrameTest shows.
        Platform::ForceFocus(game.GetEngine()->GetWindow()->GetHandle());
        step(game, (*frame)++);
    });
}

TEST_F(GameLoaderTest, AFrameNeverRunsWhileAMessageWaitsAndExitDuringAMessageEndsTheLoop) {
    probeTrace = &trace;
    Platform::WindowHandle probe = Platform::NoWindow;
    DriveWithFocus([&](GameBase& game, int frame) {
        trace.Add("frame " + std::to_string(frame));
        if (frame == 0) {
            probeConfig = game.GetEngine()->GetConfig();
            ASSERT_TRUE(Platform::RegisterWindowClass({"LoaderProbe", ProbeProcedure}));
            probe = Platform::CreateWindow("LoaderProbe", "probe", Platform::WindowPlacement{}, Platform::NoWindow);
            // Three messages posted in frame 0; the loop must dispatch all of them before frame 1.
            for (std::uintptr_t i = 2; i <= 4; ++i)
                Platform::PostMessage(probe, Platform::Message::Char, i, 0);
        } else if (frame == 1) {
            Platform::PostMessage(probe, Platform::Message::Char, 5, 0);
            // Message 1 runs "exit" while it is handled, so message 6 is never dispatched and no
            // frame 2 runs: the expected list ends at "message 1".
            Platform::PostMessage(probe, Platform::Message::Char, 1, 0);
            Platform::PostMessage(probe, Platform::Message::Char, 6, 0);
        }
    });
    TestLoader loader(trace, TestGame::Options());
    EXPECT_FALSE(loader.Run()) << "no box after a normal end";
    std::vector<std::string> seen;
    for (const std::string& event : trace.events)
        if (event.rfind("frame", 0) == 0 || event.rfind("message", 0) == 0)
            seen.push_back(event);
    const std::vector<std::string> expected = {"frame 0", "message 2", "message 3", "message 4",
                                               "frame 1", "message 5", "message 1"};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(boxes.empty());
    // After Run the loader holds no game, and the trace shows the game was destroyed.
    EXPECT_EQ(loader.GetGame(), nullptr);
    EXPECT_TRUE(trace.Has("~TestGame"));
    Platform::DestroyWindow(probe);
    Platform::UnregisterWindowClass("LoaderProbe");
}

// One way to fail the game; where selects the point at which the failure is thrown.
struct FailureCase {
    const char* name;
    const char* where;  // "start-up", "constructor", "frame", "frame-other"
    const char* boxText;
};

// Gives the case its name in test output.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class LoaderFailures : public GameFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoaderFailures, TheGameIsDestroyedBeforeTheOneFatalErrorBox) {
    const FailureCase& c = GetParam();
    const std::string where = c.where;
    TestGame::Options options;
    if (where == "start-up") {
        // Throws while the game data is created, before the game is fully started.
        trace.onEvent = [](const std::string& event) {
            if (event == "CreateGameData")
                throw Brassmoth::FatalError("Failed to open \"data\\game.xml\" file");
        };
    } else if (where == "constructor") {
        // Fails the game's construction; the box then says "The game could not start".
        options.throwAfterStartUp = true;
    } else {
        DriveWithFocus([where](GameBase&, int frame) {
            // Frames 0 and 1 run normally, and the failure comes in the third frame.
            if (frame < 2)
                return;
            if (where == "frame")
                throw Brassmoth::FatalError("Board file is damaged");
            // Any exception that is not a FatalError ends in the box text "Unhandled exception!".
            throw std::runtime_error("not one of ours");
        });
    }
    TestLoader loader(trace, options);
    EXPECT_TRUE(loader.Run()) << "the box is reported";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Fatal Error");
    EXPECT_EQ(boxes[0].text, c.boxText);
    // windowGone is worked out by the recorder at the moment the box is shown.
    EXPECT_TRUE(boxes[0].windowGone) << "the window is gone before the box";
    EXPECT_EQ(loader.GetGame(), nullptr);
    EXPECT_EQ(Brassmoth::RecordedFatal(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderFailures,
    ::testing::Values(FailureCase{"FatalDuringStartUp", "start-up", "Failed to open \"data\\game.xml\" file"},
                      FailureCase{"FatalInTheGamesConstructor", "constructor", "The game could not start"},
                      FailureCase{"FatalInAFrame", "frame", "Board file is damaged"},
                      FailureCase{"OtherExceptionInAFrame", "frame-other", "Unhandled exception!"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(GameLoaderTest, AFatalRecordedWhileTheEngineIsDestroyedIsShownAfterShutdown) {
    Platform::D3D7::Device* leaked = nullptr;
    DriveWithFocus([&](GameBase& game, int) {
        auto* renderSystem = static_cast<Brassmoth::RenderSystem_D3D7*>(game.GetEngine()->GetRenderSystem());
        leaked = renderSystem->GetDevice();
        // With this extra reference still held, shutdown finds the device in use and records a
        // fatal error, which is shown after shutdown.
        leaked->AddRef();  // a reference the shutdown finds still held
        // A normal end in the first frame, so the only error is the one shutdown records.
        game.GetEngine()->RequestExit(0);
    });
    TestLoader loader(trace, TestGame::Options());
    EXPECT_TRUE(loader.Run()) << "the recorded fatal's box is reported";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Fatal Error");
    EXPECT_EQ(boxes[0].text, "RenderSystem_D3D7: device object is still referenced");
    EXPECT_TRUE(boxes[0].windowGone);
    EXPECT_EQ(Brassmoth::RecordedFatal(), "") << "the record is dropped once shown";
    ASSERT_NE(leaked, nullptr);
    // Gives the extra reference back once the checks are done.
    leaked->Release();
}

// The thrown error is shown, and the error shutdown records because of the extra reference is
// dropped: one box, and no record left.
TEST_F(GameLoaderTest, ACaughtFatalErrorIsTheOnlyBoxWhenShutdownRecordsAnother) {
    Platform::D3D7::Device* leaked = nullptr;
    DriveWithFocus([&](GameBase& game, int) {
        auto* renderSystem = static_cast<Brassmoth::RenderSystem_D3D7*>(game.GetEngine()->GetRenderSystem());
        leaked = renderSystem->GetDevice();
        leaked->AddRef();
        throw Brassmoth::FatalError("Level catalogue is damaged");
    });
    TestLoader loader(trace, TestGame::Options());
    loader.Run();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Level catalogue is damaged");
    EXPECT_EQ(Brassmoth::RecordedFatal(), "");
    ASSERT_NE(leaked, nullptr);
    leaked->Release();
}

TEST_F(GameLoaderTest, AFatalErrorOnALoadingWorkerReachesTheBoxThroughTheLoadingScreen) {
    DriveWithFocus([](GameBase& base, int frame) {
        auto& game = static_cast<TestGame&>(base);
        // The logos report Done on their next update; the guard on shown in frame 2 keeps the
        // loader from running if the loading screen is not up by then.
        if (frame == 0)
            game.logos->ReportOnNextUpdate(GameFramework::ScreenResultDone);
        if (frame == 2 && game.gameLoading->shown)
            game.gameLoading->RunLoader();
    });
    TestGame::Options options;
    // The game-data load fails, and its error must travel from the loading work to the box.
    options.failGameDataLoad = true;
    TestLoader loader(trace, options);
    loader.Run();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Incorrect \"data\\levels\\board.blf\" file format");
    EXPECT_TRUE(boxes[0].windowGone);
    const std::string log = dir.Read("xdg/Harrowlight Games/Mossgarden/Mossgarden.html");
    std::size_t count = 0;
    // Searching again from at + 1 moves past each match, so every occurrence is counted once.
    for (std::size_t at = log.find("PROGRAM ABORTING"); at != std::string::npos;
         at = log.find("PROGRAM ABORTING", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << "one line in the log";
}

// Every "PROGRAM ABORTING" line of the game's log file, as written.
std::vector<std::string> AbortLines(const std::string& log) {
    std::vector<std::string> lines;
    for (std::size_t at = log.find("PROGRAM ABORTING"); at != std::string::npos;
         at = log.find("PROGRAM ABORTING", at + 1))
        lines.push_back(log.substr(at, log.find("<BR>", at) - at));
    return lines;
}

// An exception of another type than FatalError reaches the log with its type
// and text, from a frame (through the game's open log) and from the game's
// construction (the log is closed by then: the line is appended to its file).
TEST_F(GameLoaderTest, AnotherExceptionIsLoggedWithItsTypeAndTextWhereverItEscapes) {
    // From a frame the exception goes to the game's open log; from construction the log is closed,
    // and the line is appended to its file.
    struct Case {
        const char* where;
        const char* line;
    } cases[] = {
        {"frame", "PROGRAM ABORTING: Unhandled exception! (std::runtime_error: not one of ours)"},
        {"construction", "PROGRAM ABORTING: Unhandled exception! (std::out_of_range: no such level)"},
        {"construction, our own error",
         "PROGRAM ABORTING: Unhandled exception! (Brassmoth::FileError: Failed to "
         "open \"data\\levels\\x.blf\" file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string where = c.where;
        // The fixture's state carries over from one iteration to the next, so boxes, onEvent and
        // the frame driver are reset first.
        boxes.clear();
        trace.onEvent = nullptr;
        GameBase::SetFrameDriver(nullptr);
        if (where == "frame") {
            DriveWithFocus([](GameBase&, int frame) {
                if (frame == 2)
                    throw std::runtime_error("not one of ours");
            });
        } else {
            // ours is true only for "construction, our own error", which throws a FileError;
            // "construction" throws std::out_of_range.
            const bool ours = where != "construction";
            trace.onEvent = [ours](const std::string& event) {
                if (event != "CreateGameData")
                    return;
                if (ours)
                    throw Brassmoth::FileError("Failed to open \"data\\levels\\x.blf\" file");
                throw std::out_of_range("no such level");
            };
        }
        TestLoader loader(trace, TestGame::Options());
        EXPECT_TRUE(loader.Run());
        ASSERT_EQ(boxes.size(), 1u);
        // The box says only "Unhandled exception!"; the exception's type and text appear only in
        // the log line.
        EXPECT_EQ(boxes[0].text, "Unhandled exception!");
        const std::vector<std::string> lines = AbortLines(dir.Read("xdg/Harrowlight Games/Mossgarden/Mossgarden.html"));
        ASSERT_EQ(lines.size(), 1u) << "one line in the log";
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    }
}

// The box's process, killed from outside while the box waits for its button.
bool KilledBox(const std::string&, const std::string&) {
    // Used as a shower: the process that shows the box ends itself by SIGKILL, and the return is
    // never reached.
    kill(getpid(), SIGKILL);
    return true;
}

// SDL's box as it fails: the window system's box, in a process of its own
// that the shower waits for, ends without its button (by Signal, else with
// Status), and the shower fails. Killed, or with Xlib's status 1 when the
// display closes its connection, it had come up; with status 0 it reported
// that it could not show the box.
template <int Signal, int Status>
bool FailedWindowBox(const std::string&, const std::string&) {
    // The child stands for the window system's process: it raises Signal when that is not 0, and
    // otherwise exits with Status.
    const pid_t window = fork();
    if (window == 0) {
        if (Signal != 0)
            kill(getpid(), Signal);
        _exit(Status);
    }
    int status = 0;
    // Retries the wait when a signal interrupts it, then reports failure whatever the child did.
    while (waitpid(window, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

// A box that does not end by its button is said in one line after the log's
// end, with its text: without a display, or refused by the window system,
// it could not be shown (standard error has the text); a box whose process,
// or the window system's process below it, is ended from outside, or whose
// window the display closes, was shown and ended without its button.
TEST_F(GameLoaderTest, ABoxThatDoesNotEndByItsButtonIsReportedInTheLogWithItsText) {
    struct Case {
        const char* what;
        bool display;
        Platform::ErrorBoxShower shower;
        const char* line;
    };
    // Each case expects one log line: "could not be shown" for no display or a status of 0, "shown
    // and ended from outside" for a signal (9 or 15) or for status 1.
    const Case cases[] = {
        {"no display", false, &KilledBox, "The \"Fatal Error\" box could not be shown: Board file is damaged<BR>"},
        {"the window system refused it", true, &FailedWindowBox<0, 0>,
         "The \"Fatal Error\" box could not be shown: Board file is damaged<BR>"},
        {"its process killed", true, &KilledBox,
         "The \"Fatal Error\" box was shown and ended from outside before its button (its process by signal 9): "
         "Board file is damaged<BR>"},
        {"its window's process ended by SIGTERM", true, &FailedWindowBox<SIGTERM, 0>,
         "The \"Fatal Error\" box was shown and ended from outside before its button (its process by signal 15): "
         "Board file is damaged<BR>"},
        {"the display closed it", true, &FailedWindowBox<0, 1>,
         "The \"Fatal Error\" box was shown and ended from outside before its button (the display closed it): "
         "Board file is damaged<BR>"},
    };
    // Puts the default shower back however the test ends, including an ASSERT that returns early.
    struct ShowerBack {
        ~ShowerBack() { Platform::SetErrorBoxShowerForTests(nullptr); }
    } showerBack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::SetErrorBoxShowerForTests(c.shower);
        if (c.display) {
            const char* display = std::getenv("DISPLAY");
            // Cases with a display need a real one in the test environment.
            ASSERT_TRUE(display != nullptr && *display != '\0') << "the tests have a display";
        }
        // With the recorder cleared, the box goes to the shower set for this case instead of the
        // boxes list.
        Platform::SetErrorBoxRecorder(nullptr);
        std::unique_ptr<TestSupport::ScopedEnvironment> noX11, noWayland;
        DriveWithFocus([&](GameBase&, int frame) {
            if (frame < 2)
                return;
            // The game's window is open already; only the box looks for a display.
            if (!c.display) {
                // Cleared only inside the failing frame, so the game's window opened normally and
                // only the box finds no display; the resets after Run restore both.
                noX11 = std::make_unique<TestSupport::ScopedEnvironment>("DISPLAY", "");
                noWayland = std::make_unique<TestSupport::ScopedEnvironment>("WAYLAND_DISPLAY", "");
            }
            throw Brassmoth::FatalError("Board file is damaged");
        });
        ::testing::internal::CaptureStderr();
        TestLoader loader(trace, TestGame::Options());
        EXPECT_TRUE(loader.Run());
        const std::string standardError = ::testing::internal::GetCapturedStderr();
        noX11.reset();
        noWayland.reset();
        EXPECT_NE(standardError.find("Fatal Error: Board file is damaged"), std::string::npos) << standardError;
        const std::string log = dir.Read("xdg/Harrowlight Games/Mossgarden/Mossgarden.html");
        const std::size_t at = log.find(c.line);
        // A missing line fails this case but lets the next one run.
        if (at == std::string::npos) {
            ADD_FAILURE() << "the line is not in the log: " << log;
            continue;
        }
        EXPECT_EQ(log.find(c.line, at + 1), std::string::npos) << "one line";
        // The box line must come after "Log end".
        EXPECT_GT(at, log.find("Log end")) << "written once the log has ended";
    }
}

}  // namespace
