/*
 * Drives GUILoadingWindowBase through its loader loop on a manual clock, where each sleep the
 * loader asks for stands for one idle pass. During a pass the test posts messages, drains audio,
 * closes the window or releases the keeper. HeldKeeper spins in LoadResources until its release
 * flag is set, so the test decides how many passes the screen spends waiting. The cases check four
 * things: messages are dispatched and the last frame is re-presented each pass in a window but not
 * in fullscreen; a failed thread start loads inline; a fatal error on a worker is rethrown on the
 * main thread; and Show and Hide keep or forget the keeper.
 */
#include "framework/screens/GUILoadingWindowBase.h"

#include "engine/Config.h"
#include "engine/Error.h"
#include "engine/Window.h"
#include "engine/render/ModelManager.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "framework/DataKeeper.h"
#include "framework/ScreenResult.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "platform/WindowTestHooks.h"
#include "tests/framework/KeeperFixture.h"
#include "tests/support/ErrorText.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Brassmoth::FatalError;
using GameFramework::DataKeeper;
using GameFramework::GUILoadingWindowBase;

// A manual clock on which every sleep of the loader is one idle pass: the
// test acts there, on the main thread, as the window system and the player
// would between two passes. No real time is waited.
class PassClock : public Platform::ManualClock {
public:
    // The duration is recorded and the clock advanced before the hook runs, so the pass number
    // given to onSleep equals the count of sleeps so far, starting at 1.
    void Sleep(std::uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        ManualClock::Sleep(milliseconds);
        if (onSleep)
            onSleep(static_cast<int>(sleeps.size()));
    }

    // Every duration the loader asked for, in order; the first test expects each to be 20.
    std::vector<std::uint32_t> sleeps;
    // Set just before RunLoader and reset to nullptr just after it, so a lambda capturing the
    // test's locals is never called once they are gone.
    std::function<void(int pass)> onSleep;
};

// A keeper whose worker waits until the test releases it, then files one
// model, or dies on the log's fatal path.
class HeldKeeper : public DataKeeper {
public:
    // The threaded flag picks whether the keeper runs its load on a worker of its own or on the
    // screen's worker, as the fatal-error test traces both.
    HeldKeeper(Brassmoth::Engine* engine, bool threaded) : DataKeeper(engine, "en", threaded) {}
    // Waits for the worker before release, finished and fatalText are destroyed, since the worker
    // still reads them.
    ~HeldKeeper() override { WaitForWorker(); }

    // Spins, yielding, until the test sets release, so the screen keeps passing while the load is
    // held.
    void LoadResources() override {
        while (!release.load())
            std::this_thread::yield();
        // Empty by default, so only the fatal-error test takes this path; the test expects it to
        // surface as a FatalError and one log line.
        if (!fatalText.empty())
            log->Fatal(fatalText);
        AddAnonymousModel(modelManager->LoadModel("held.mlf", nullptr, 0));
        // Stored only after the model is filed, so it stays false when the fatal path leaves
        // early.
        finished.store(true);
    }

    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::string fatalText;
};

// Global because RecordingProcedure is a plain function that cannot capture; OpenMessageWindow
// clears it for each test.
std::vector<std::uintptr_t> dispatched;

// Records the wParam of Char messages only and answers them with 0; all other messages go to the
// default procedure so the window can be created and destroyed normally.
std::intptr_t RecordingProcedure(Platform::WindowHandle window, Platform::Message message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    if (message == Platform::Message::Char) {
        dispatched.push_back(wParam);
        return 0;
    }
    return Platform::DefaultWindowProcedure(window, message, wParam, lParam);
}

class GUILoadingWindowBaseTest : public TestSupport::KeeperFixture {
protected:
    // The loader's sleeps reach PassClock only while it is the platform clock; the destructor puts
    // back nullptr.
    GUILoadingWindowBaseTest() { Platform::SetClock(&clock); }
    // The window is destroyed before its class is unregistered, and the engine is reset while the
    // manual clock is still installed.
    ~GUILoadingWindowBaseTest() override {
        if (messages != Platform::NoWindow)
            Platform::DestroyWindow(messages);
        Platform::UnregisterWindowClass("LoaderTestMessages");
        engine.reset();
        Platform::SetClock(nullptr);
    }

    // A hidden window of the test's own, whose procedure records the Char
    // messages dispatched to it.
    void OpenMessageWindow() {
        // Cleared here because the recording vector is global and outlives each test.
        dispatched.clear();
        Platform::WindowClass windowClass;
        windowClass.name = "LoaderTestMessages";
        windowClass.procedure = RecordingProcedure;
        ASSERT_TRUE(Platform::RegisterWindowClass(windowClass));
        messages = Platform::CreateWindow("LoaderTestMessages", "messages", Platform::WindowPlacement{},
                                          Platform::NoWindow);
        ASSERT_NE(messages, Platform::NoWindow);
    }

    // A present is logged either as a blit or as a flip, so both are counted.
    std::size_t Presents() const { return driver.Count("Blt present") + driver.Count("Flip"); }

    PassClock clock;
    Platform::WindowHandle messages = Platform::NoWindow;
};

TEST_F(GUILoadingWindowBaseTest, TheWindowStaysAliveWhileTheKeepersWorkerIsHeld) {
    // The beep holds 64 samples of non-zero level and the loop 64 samples of silence, both mono
    // 16-bit at 22050 Hz.
    WriteData("beep.wav", SoundFixtures::Wav(1, 16, 22050, SoundFixtures::Pcm16(std::vector<std::int16_t>(64, 9000))));
    WriteData("loop.wav", SoundFixtures::Wav(1, 16, 22050, SoundFixtures::Pcm16(std::vector<std::int16_t>(64, 0))));
    Build();
    OpenMessageWindow();
    Brassmoth::SoundManager* sounds = engine->GetSoundManager();
    ASSERT_NE(sounds, nullptr);
    Brassmoth::Sound* beep = sounds->AddSound("beep.wav");
    Brassmoth::Sound* queued = sounds->AddSound("loop.wav");
    sounds->Play(beep, true);
    sounds->Play(queued, false);
    ASSERT_EQ(beep->GetState(), Brassmoth::SoundPlaying);

    HeldKeeper keeper(engine.get(), true);
    GUILoadingWindowBase screen(engine.get());
    screen.Show(&keeper);
    // Cleared after Show, so Presents counts only what RunLoader does.
    driver.ClearLog();
    // Posted before the loop starts, so Char 1 is already dispatched when the first pass records
    // its counts.
    Platform::PostMessage(messages, Platform::Message::Char, 1, 0);

    std::vector<std::size_t> presentsAtPass;
    std::vector<std::size_t> dispatchedAtPass;
    // Starts true and is ANDed over passes 1 to 6, so one pass that reports done or not loading
    // makes it false.
    bool runningSeen = true;
    // Schedule: passes 1 to 3 post Char 2 to 4, pass 2 drains audio, pass 4 asks to close the
    // engine window, and pass 6 releases the keeper.
    clock.onSleep = [&](int pass) {
        presentsAtPass.push_back(Presents());
        dispatchedAtPass.push_back(dispatched.size());
        if (pass <= 6)
            runningSeen = runningSeen && screen.IsRunningLoader() && !screen.IsDone();
        if (pass == 2)
            audio.Pull(4096);  // the beep plays out; only a sound update notices
        if (pass < 4)
            Platform::PostMessage(messages, Platform::Message::Char, static_cast<std::uintptr_t>(pass + 1), 0);
        if (pass == 4)
            Platform::PushWindowEvent(engine->GetWindow()->GetHandle(), Platform::WindowEventKind::Close);
        if (pass == 6)
            keeper.release.store(true);
    };
    screen.RunLoader();
    clock.onSleep = nullptr;

    EXPECT_TRUE(runningSeen) << "the screen says it is loading, and not done, while the worker is held";
    EXPECT_FALSE(screen.IsRunningLoader());
    EXPECT_TRUE(screen.IsDone());
    EXPECT_TRUE(keeper.finished.load()) << "the screen returns only once the keeper's own worker has ended";
    EXPECT_NE(keeper.GetModel("123456789"), nullptr);

    // At least six passes are guaranteed, because release only comes on pass 6.
    ASSERT_GE(clock.sleeps.size(), 6u);
    EXPECT_EQ(clock.sleeps, std::vector<std::uint32_t>(clock.sleeps.size(), 20u));
    // Char 1 was posted before the loop, and Chars 2, 3 and 4 on passes 1, 2 and 3.
    EXPECT_EQ(dispatched, (std::vector<std::uintptr_t>{1, 2, 3, 4}));
    EXPECT_EQ(dispatchedAtPass[0], 1u) << "a waiting message is dispatched before the idle pass";
    // Index 2 is pass 3; Char 3 was posted on pass 2, so three messages are in by then.
    EXPECT_EQ(dispatchedAtPass[2], 3u) << "one posted between passes is dispatched in the next";
    // Pass i+1 sees i+1 presents: one present per pass, made before its sleep.
    for (std::size_t i = 0; i < presentsAtPass.size(); ++i)
        EXPECT_EQ(presentsAtPass[i], i + 1) << "the last frame is re-presented once per idle pass";
    // The final pass presents without sleeping; for example, 7 sleeps give 8 presents.
    EXPECT_EQ(Presents(), clock.sleeps.size() + 1) << "and once more on the pass that sees the load ended";
    EXPECT_EQ(driver.Count("BeginScene"), 0u) << "no new frame is drawn";

    EXPECT_EQ(beep->GetState(), Brassmoth::SoundStopped) << "sounds are updated while loading";
    EXPECT_EQ(sounds->GetRequestCount(), 1u) << "queued requests are not flushed";
    EXPECT_EQ(queued->GetState(), Brassmoth::SoundStopped);
    EXPECT_TRUE(engine->IsExitRequested()) << "closing the window fires exit for the main loop, which sees it "
                                              "once the load has run to its end";
}

TEST_F(GUILoadingWindowBaseTest, InFullscreenNothingIsPresentedWhileWaiting) {
    // Set before Build so the engine's window starts in fullscreen.
    settings.fullscreen = true;
    Build();
    ASSERT_TRUE(engine->GetWindow()->IsFullscreen());
    HeldKeeper keeper(engine.get(), true);
    GUILoadingWindowBase screen(engine.get());
    screen.Show(&keeper);
    driver.ClearLog();
    // Released on pass 3, so at least three passes run while nothing may be presented.
    clock.onSleep = [&](int pass) {
        if (pass == 3)
            keeper.release.store(true);
    };
    screen.RunLoader();
    clock.onSleep = nullptr;
    EXPECT_GE(clock.sleeps.size(), 3u);
    EXPECT_EQ(Presents(), 0u);
    EXPECT_TRUE(keeper.finished.load());
}

// With thread start made to fail, the screen loads on the calling thread; release is set
// beforehand so LoadResources does not spin forever.
TEST_F(GUILoadingWindowBaseTest, AFailedThreadStartLoadsOnTheCallingThread) {
    Build();
    HeldKeeper keeper(engine.get(), false);
    keeper.release.store(true);
    GUILoadingWindowBase screen(engine.get());
    screen.Show(&keeper);
    driver.ClearLog();
    Platform::SetThreadStartFails(true);
    screen.RunLoader();
    // Reset at once, because the failure switch is process-wide and would break later tests.
    Platform::SetThreadStartFails(false);
    EXPECT_TRUE(keeper.finished.load());
    EXPECT_TRUE(screen.IsDone());
    EXPECT_TRUE(clock.sleeps.empty()) << "the load had ended before the first pass";
    EXPECT_EQ(Presents(), 1u);
}

TEST_F(GUILoadingWindowBaseTest, AFatalErrorOnTheWorkerIsRethrownOnTheMainThreadAfterTheJoin) {
    Build();
    const std::string text = "Incorrect \"data\\boards\\meadow.blf\" file format";
    for (bool keeperThreaded : {true, false}) {
        SCOPED_TRACE(keeperThreaded ? "keeper on its own worker" : "keeper on the screen's worker");
        engine->GetMessageManager()->ClearMessages();
        clock.sleeps.clear();
        HeldKeeper keeper(engine.get(), keeperThreaded);
        keeper.fatalText = text;
        GUILoadingWindowBase screen(engine.get());
        screen.Show(&keeper);
        clock.onSleep = [&](int pass) {
            if (pass == 2)
                keeper.release.store(true);
        };
        std::thread::id thrower;
        try {
            screen.RunLoader();
        } catch (const FatalError& error) {
            thrower = std::this_thread::get_id();
            EXPECT_EQ(error.GetMessage(), text);
        }
        clock.onSleep = nullptr;
        EXPECT_EQ(thrower, std::this_thread::get_id());
        EXPECT_FALSE(screen.IsDone());
        EXPECT_FALSE(screen.IsRunningLoader());
        EXPECT_EQ(LinesHolding("PROGRAM ABORTING: " + text), 1u);
    }
}

// Release is set and the keeper is unthreaded, so LoadData runs the load straight through.
TEST_F(GUILoadingWindowBaseTest, ShowKeepsTheKeeperHideForgetsItAndClearsDone) {
    Build();
    HeldKeeper keeper(engine.get(), false);
    keeper.release.store(true);
    GUILoadingWindowBase screen(engine.get());
    EXPECT_EQ(screen.GetKeeper(), nullptr);
    EXPECT_FALSE(screen.IsDone());
    EXPECT_EQ(screen.GetResult(), 0u);
    screen.Show(&keeper);
    EXPECT_EQ(screen.GetKeeper(), &keeper);
    screen.LoadData();
    EXPECT_TRUE(screen.IsDone());
    // The thread procedure is called directly with the screen as argument, and its return is 1.
    EXPECT_EQ(GUILoadingWindowBase::LoadThreadProc(&screen), 1u);
    // A result left from the last frame is cleared by the next Update.
    screen.SetResult(GameFramework::ScreenResultDone);
    screen.Update();
    EXPECT_EQ(screen.GetResult(), 0u);
    screen.Hide();
    EXPECT_EQ(screen.GetKeeper(), nullptr);
    EXPECT_FALSE(screen.IsDone());
}

}  // namespace
