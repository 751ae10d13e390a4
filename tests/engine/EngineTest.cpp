/*
 * Tests the engine's life cycle through the shared fixture, whose step observer records each named
 * construction, destruction, frame step and fired command. The tests compare those recordings with
 * the expected orders, and also check the window title, the files left in the data folder and the
 * log. The helpers split a recorded list into constructions (names found in ConstructionOrder) and
 * destructions (names starting with '~'). ReleasesOf turns a prefix of constructions into the
 * reversed release list that the engine must produce. Some tests replace the observer with one
 * that throws at a chosen step, to drive the engine's failure paths.
 */
#include "engine/Engine.h"

#include "engine/Config.h"
#include "engine/Controls_DI7.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/Window.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/Image.h"
#include "platform/Clock.h"
#include "platform/WindowPicture.h"
#include "platform/Window.h"
#include "tests/support/EngineFixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

using namespace Brassmoth;

namespace {

class EngineTest : public TestSupport::EngineFixture {};

// The order in which the engine must build its managers. Constructions keeps only steps named
// here, so frame steps and commands drop out of the comparison.
const std::vector<std::string> ConstructionOrder = {
    "MessageManager", "FileManager",   "TimerManager",       "Config",
    "Window",         "RenderSystem",  "CameraManager",      "LightManager",
    "ShaderManager",  "ModelManager",  "SpriteGroupManager", "ParticleSystemManager",
    "ScreenCapture",  "Controls",      "SoundSystem",        "SoundManager",
    "GUIManager",
};

// The destruction step of each construction step, in reverse.
std::vector<std::string> ReleasesOf(std::vector<std::string> built) {
    std::vector<std::string> releases;
    // Walking backwards reverses the order, so {"MessageManager", "FileManager"} gives
    // {"~FileManager", "~MessageManager"}, with the log released last.
    for (auto step = built.rbegin(); step != built.rend(); ++step)
        releases.push_back("~" + *step);
    return releases;
}

bool IsDestruction(const std::string& step) {
    // The empty check keeps step[0] from being read on an empty name; only a leading '~' marks a
    // destruction.
    return !step.empty() && step[0] == '~';
}

std::vector<std::string> Destructions(const std::vector<std::string>& steps) {
    // Recorded order is kept, so the result can be compared whole with ReleasesOf.
    std::vector<std::string> result;
    for (const std::string& step : steps)
        if (IsDestruction(step))
            result.push_back(step);
    return result;
}

std::vector<std::string> Constructions(const std::vector<std::string>& steps) {
    // Frame steps such as "Config::Update" are not in ConstructionOrder and are skipped.
    std::vector<std::string> result;
    for (const std::string& step : steps)
        if (std::find(ConstructionOrder.begin(), ConstructionOrder.end(), step) != ConstructionOrder.end())
            result.push_back(step);
    return result;
}

// The log frames the message "\nExiting...\n" with its spacing.
int ExitingLines(const std::vector<std::string>& lines) {
    // rfind at position 0 is a starts-with test: only lines that begin with the framed message
    // count, not lines that merely contain it.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("\nExiting...\n", 0) == 0;
    }));
}

}  // namespace

// The version is in hundredths: 104 shows as "1.04", 5 is zero-padded to "0.05", and 1234 gives
// "12.34".
TEST(EngineTitle, VersionIsShownAsUnitsAndTwoDigitHundredths) {
    struct Case {
        std::int32_t version;
        const char* title;
    };
    const Case cases[] = {
        {104, "Mossgarden 1.04"}, {100, "Mossgarden 1.00"}, {5, "Mossgarden 0.05"},
        {1234, "Mossgarden 12.34"}, {0, "Mossgarden 0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Engine::MakeWindowTitle("Mossgarden", c.version), c.title) << c.version;
}

TEST_F(EngineTest, BuildsEveryManagerInOrderAndReleasesThemInReverseAfterSaving) {
    bool savedBeforeRelease = false;
    Engine::SetStepObserver([&](const std::string& step) {
        // This is true only for the first '~' step that follows a non-destruction step, so it
        // samples the folder just as releasing begins.
        if (steps.empty() == false && IsDestruction(step) && !IsDestruction(steps.back()))
            savedBeforeRelease = dir.Exists("Mossgarden.ini");
        steps.push_back(step);
    });
    Engine& e = Build();
    EXPECT_EQ(Constructions(steps), ConstructionOrder);
    EXPECT_NE(e.GetSoundSystem(), nullptr);
    EXPECT_NE(e.GetSoundManager(), nullptr);
    EXPECT_EQ(e.GetConsole(), nullptr);
    EXPECT_TRUE(e.IsComInitialized());
    EXPECT_EQ(e.GetSettings()->title, "Mossgarden");
    EXPECT_EQ(e.GetWindow()->GetWidth(), 640u);
    EXPECT_EQ(e.GetWindow()->GetHeight(), 480u);
    EXPECT_EQ(Platform::GetWindowTitle(e.GetWindow()->GetHandle()), "Mossgarden 1.04");
    // The configuration is not written while building, so the file that savedBeforeRelease saw
    // must come from the shutdown save.
    ASSERT_FALSE(dir.Exists("Mossgarden.ini"));

    engine.reset();
    EXPECT_TRUE(savedBeforeRelease);
    // The full reversal is checked, which includes ~MessageManager coming after every other
    // release.
    EXPECT_EQ(Destructions(steps), ReleasesOf(ConstructionOrder));
    // The log was closed last: its end banner follows every shutdown line.
    const std::string html = dir.Read("Mossgarden.html");
    const std::size_t end = html.find("Mossgarden Log end");
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(html.find("Window destroying"), end);
}

TEST_F(EngineTest, EmptyTitleGivesBrassmothAndTheEngineVersion) {
    settings.title = "";
    settings.version = 250;
    settings.configName = "settings";
    settings.logName = "journal";
    Engine& e = Build();
    // With an empty title, the settings' version 250 is not used (it would read "2.50"); the
    // engine's own name and version appear instead.
    EXPECT_EQ(e.MakeWindowTitle(), "Brassmoth 0.67");
    EXPECT_EQ(Platform::GetWindowTitle(e.GetWindow()->GetHandle()), "Brassmoth 0.67");
    engine.reset();
    // configName and logName choose the base names of the .ini and .html files.
    EXPECT_NE(dir.Read("journal.html").find("Brassmoth Log end"), std::string::npos);
    EXPECT_TRUE(dir.Exists("settings.ini"));
}

TEST_F(EngineTest, ConfigurationIsNotSavedWhenTheSettingsSayNot) {
    settings.saveConfigOnExit = false;
    Build();
    engine.reset();
    // Shutdown still runs, but with saveConfigOnExit false, no .ini is written.
    EXPECT_FALSE(dir.Exists("Mossgarden.ini"));
}

TEST_F(EngineTest, SavedVideoModeSizesTheWindow) {
    // The saved v_mode width and height (800x600) replace the default 640 x 480.
    dir.Write("Mossgarden.ini", "v_mode 800x600x32\r\n");
    Engine& e = Build();
    EXPECT_EQ(e.GetWindow()->GetWidth(), 800u);
    EXPECT_EQ(e.GetWindow()->GetHeight(), 600u);
}

TEST_F(EngineTest, WindowIconIsFoundUnderTheRootFolderWhateverTheWorkingFolder) {
    {
        // A scratch log and file manager, rooted at the test folder, write the icon before the
        // engine exists; they end with the block.
        MessageManager log("Icon", false, false, "", "");
        FileManager files(&log, dir.Path(), "");
        Image icon;
        icon.Create(&log, 16, 16, 24);
        std::memset(icon.GetData(), 0x80, 16 * 16 * 3);
        ASSERT_TRUE(icon.SaveBmp(&files, "data\\ui\\icon.bmp"));
    }
    // Started from a folder that holds no data of the game.
    TestSupport::TempDir elsewhere;
    // BackToStartFolder restores the working folder in its destructor, so the folder is restored
    // even when an ASSERT leaves the test early.
    char startFolder[4096];
    ASSERT_NE(getcwd(startFolder, sizeof(startFolder)), nullptr);
    ASSERT_EQ(chdir(elsewhere.Path().c_str()), 0);
    struct BackToStartFolder {
        const char* folder;
        ~BackToStartFolder() { EXPECT_EQ(chdir(folder), 0); }
    } back{startFolder};
    Platform::SetResourceFolder("");
    settings.iconId = 101;

    Build();
    // The window loaded the icon as it was made; the window layer keeps it by
    // id, so it is still there once the file is gone.
    ASSERT_EQ(std::remove(dir.File("data/ui/icon.bmp").c_str()), 0);
    // The file is removed first, so a found icon proves the window layer kept it by id rather than
    // reading the file again.
    EXPECT_NE(Platform::LoadIconResource(101), Platform::NoIcon);
    engine.reset();
    Platform::SetResourceFolder("");
}

TEST_F(EngineTest, StartsSilentWithoutAnAudioDevice) {
    // Refusing device creation makes the engine start without either sound object. After that,
    // frames must skip the sound refresh and update steps.
    audio.Refuse(Platform::AudioStep::CreateDevice);
    Engine& e = Build();
    EXPECT_EQ(e.GetSoundSystem(), nullptr);
    EXPECT_EQ(e.GetSoundManager(), nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        e.BeginFrame();
        e.EndFrame(0);
    }
    for (const std::string& step : steps) {
        EXPECT_NE(step, "SoundSystem::Refresh");
        EXPECT_NE(step, "SoundManager::Update");
        EXPECT_NE(step, "SoundManager");
    }
    EXPECT_NE(e.GetGUIManager(), nullptr);
}

TEST_F(EngineTest, SoundStepThatFailsLeavesNeitherSoundObject) {
    // An Error while the sound system or the sound manager is made silences
    // the game: whatever of the two was made is released at once, and the
    // frames run without sound.
    for (const std::string failingStep : {"SoundSystem", "SoundManager"}) {
        steps.clear();
        Engine::SetStepObserver([&](const std::string& step) {
            steps.push_back(step);
            // A plain Error, not a FatalError, is thrown at the named construction step.
            if (step == failingStep)
                throw Error("");
        });
        Engine& e = Build();
        EXPECT_EQ(e.GetSoundSystem(), nullptr) << failingStep;
        EXPECT_EQ(e.GetSoundManager(), nullptr) << failingStep;
        const std::vector<std::string> released =
            failingStep == "SoundManager" ? std::vector<std::string>{"~SoundSystem"} : std::vector<std::string>{};
        EXPECT_EQ(Destructions(steps), released) << failingStep;
        EXPECT_NE(e.GetGUIManager(), nullptr) << failingStep;
        steps.clear();
        e.BeginFrame();
        e.EndFrame(0);
        for (const std::string& step : steps) {
            EXPECT_NE(step, "SoundSystem::Refresh") << failingStep;
            EXPECT_NE(step, "SoundManager::Update") << failingStep;
        }
        engine.reset();
        // steps was cleared before the frame, so this counts only shutdown: a released SoundSystem
        // must not be released a second time.
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "~SoundSystem"), 0) << failingStep;
    }
    // The throwing observer captures failingStep by reference, and that variable ends with the
    // loop, so a recording-only observer replaces it.
    Engine::SetStepObserver([this](const std::string& step) { steps.push_back(step); });
}

TEST_F(EngineTest, FailingConstructorReleasesWhatWasBuiltInReverseLogLast) {
    for (std::size_t failing = 0; failing < ConstructionOrder.size(); ++failing) {
        if (ConstructionOrder[failing] == "SoundSystem" || ConstructionOrder[failing] == "SoundManager")
            continue;  // an Error there only silences the game
        steps.clear();
        const std::string failingStep = ConstructionOrder[failing];
        Engine::SetStepObserver([&](const std::string& step) {
            steps.push_back(step);
            if (step == failingStep)
                throw FatalError("no " + step);
        });
        // Engine{settings} builds a temporary that must throw out of its constructor.
        EXPECT_THROW(Engine{settings}, FatalError) << failingStep;
        // Only the steps before the failing one were built. For example, failing at "Config"
        // (index 3) expects {"~TimerManager", "~FileManager", "~MessageManager"}.
        const std::vector<std::string> built(ConstructionOrder.begin(), ConstructionOrder.begin() + failing);
        EXPECT_EQ(Destructions(steps), ReleasesOf(built)) << failingStep;
    }
}

TEST_F(EngineTest, WindowThatCannotBeCreatedEndsConstructionWithTheLogClosedLast) {
    settings.parentWindow = 0x7777;  // no such window
    try {
        Engine failed(settings);
        FAIL() << "constructed";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.GetMessage(), "Failed to create window");
    }
    // Window is the fifth step, so only the four managers before it are released, in reverse.
    EXPECT_EQ(Destructions(steps), (std::vector<std::string>{"~Config", "~TimerManager", "~FileManager",
                                                              "~MessageManager"}));
    const std::string html = dir.Read("Mossgarden.html");
    EXPECT_NE(html.find("PROGRAM ABORTING: Failed to create window"), std::string::npos);
    EXPECT_NE(html.find("Mossgarden Log end"), std::string::npos);
    EXPECT_FALSE(dir.Exists("Mossgarden.ini"));
}

TEST_F(EngineTest, FrameStepsRunInTheirOrder) {
    Engine& e = Build();
    // Clearing after Build leaves exactly one frame's steps to compare.
    steps.clear();
    e.BeginFrame();
    e.EndFrame(0);
    const std::vector<std::string> expected = {
        "Config::Update",
        "TimerManager::Update",
        "Window::Update",
        "Controls::Update",
        "GUIManager::Update",
        "MessageManager::ClearMessages",
        "RenderSystem::Refresh",
        "CameraManager::Update",
        "ParticleSystemManager::Update",
        "SpriteGroupManager::Update",
        "GUIManager::Render",
        "LightManager::Update",
        "ShaderManager::Update",
        "ModelManager::Render",
        "SoundSystem::Refresh",
        "SoundManager::Update",
        "ModelManager::Present",
        "Controls::ClearPressedKeys",
        "ScreenCapture::Update",
        "Config::ClearChangedFlags",
    };
    EXPECT_EQ(steps, expected);
}

TEST_F(EngineTest, EndFrameSleepsOnlyWhenAskedAndBeforePresenting) {
    Engine& e = Build();
    // A manual clock advances only by the requested sleep, so the elapsed milliseconds equal the
    // sleep exactly: 0, then 15.
    Platform::ScopedManualClock clock;
    for (std::uint32_t sleep : {0u, 15u}) {
        steps.clear();
        e.BeginFrame();
        const std::uint32_t before = Platform::GetMilliseconds();
        e.EndFrame(sleep);
        EXPECT_EQ(Platform::GetMilliseconds() - before, sleep);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "Sleep"), sleep > 0 ? 1 : 0);
        if (sleep > 0) {
            auto slept = std::find(steps.begin(), steps.end(), "Sleep");
            EXPECT_LT(std::find(steps.begin(), steps.end(), "SoundManager::Update"), slept);
            // The sleep must fall after the sound update and before the model manager presents the
            // frame.
            EXPECT_LT(slept, std::find(steps.begin(), steps.end(), "ModelManager::Present"));
        }
    }
}

TEST_F(EngineTest, PrintScreenFiresTheScreenshotCommandBeforePressedKeysAreCleared) {
    Engine& e = Build();
    // A picture of the window's own, whatever the renderer registers.
    Platform::SetWindowPictureSource(e.GetWindow()->GetHandle(), [&e](Platform::WindowPicture& picture) {
        picture.width = e.GetWindow()->GetWidth();
        picture.height = e.GetWindow()->GetHeight();
        picture.pixels.assign(std::size_t(picture.width) * picture.height * 4, 0x80);
        return true;
    });
    e.BeginFrame();
    steps.clear();
    // Pressing the key after BeginFrame means only EndFrame can see the press and fire the
    // command.
    static_cast<Controls_DI7*>(e.GetControls())->SetKeyState("PRINTSCRN", true);
    e.EndFrame(0);
    auto fired = std::find(steps.begin(), steps.end(), "sc_take_screenshot");
    ASSERT_NE(fired, steps.end());
    EXPECT_LT(fired, std::find(steps.begin(), steps.end(), "Controls::ClearPressedKeys"));
    EXPECT_LT(fired, std::find(steps.begin(), steps.end(), "ScreenCapture::Update"));
    EXPECT_TRUE(dir.Exists("ScreenCaptures/picture000.bmp"));
    // The command's state is 1 after it fires.
    EXPECT_EQ(e.GetConfig()->GetCommandState("sc_take_screenshot"), 1);
    // Held, not pressed again: the next frame takes no second screenshot.
    e.BeginFrame();
    e.EndFrame(0);
    EXPECT_FALSE(dir.Exists("ScreenCaptures/picture001.bmp"));
}

// The framework's main loop: exit is asked before every message and frame.
TEST_F(EngineTest, ExitDuringAFrameIsLoggedOnceAtItsEndAndExitDuringDispatchNotAtAll) {
    struct Case {
        const char* what;
        bool duringFrame;
    };
    for (const Case c : {Case{"during a frame", true}, Case{"during dispatch", false}}) {
        Engine& e = Build();
        int frames = 0;
        int exitingLines = 0;
        bool requested = false;
        while (!e.IsExitRequested()) {
            Platform::WindowMessage message;
            if (Platform::PeekMessage(message)) {
                Platform::DispatchMessage(message);
                continue;
            }
            e.BeginFrame();
            // requested makes sure the exit is asked for only once, on the third frame.
            if (++frames == 3 && !requested) {
                requested = true;
                if (c.duringFrame)
                    e.RequestExit(0);
                else
                    Platform::PushWindowEvent(e.GetWindow()->GetHandle(), Platform::WindowEventKind::Close);
            }
            e.EndFrame(0);
            // The lines are counted after every frame end, so each logged exit is counted where it
            // appears.
            exitingLines += ExitingLines(Kept());
            ASSERT_LT(frames, 100) << c.what;
        }
        // In both cases, the exit stops the loop before a fourth frame starts.
        EXPECT_EQ(frames, 3) << c.what;
        EXPECT_EQ(exitingLines, c.duringFrame ? 1 : 0) << c.what;
        // Nothing sets exit back: a further frame end logs it again.
        e.BeginFrame();
        e.EndFrame(0);
        EXPECT_EQ(ExitingLines(Kept()), 1) << c.what;
        // The engine is destroyed here because the next case builds a fresh one.
        engine.reset();
    }
}
