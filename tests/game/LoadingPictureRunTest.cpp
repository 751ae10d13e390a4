// While a loading screen waits for its load, the window keeps showing the
// last picture, the "LOADING" caption on it: each idle pass presents the
// last frame again. In the running game, once the level-loading screen has
// seen its caption drawn, a test keeper holds a load on a loading screen of
// the engine's; the window is painted over between two passes, as another
// window lying over it would leave it, and the next pass must put the
// picture back.

#include "engine/Engine.h"
#include "engine/Window.h"
#include "framework/DataKeeper.h"
#include "framework/screens/GUILoadingWindowBase.h"
#include "game/screens/GUIGameLogicLoadingWindow.h"
#include "platform/WindowPicture.h"
#include "platform/WindowTestHooks.h"
#include "tests/game/GameRunFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using GameRunFixtures::GameRunTest;
using ScriptedPlay::GameRun;

// A keeper whose worker loads nothing until the test releases it.
class HeldKeeper : public GameFramework::DataKeeper {
public:
    explicit HeldKeeper(Brassmoth::Engine* engine) : DataKeeper(engine, "en", true) {}
    ~HeldKeeper() override { WaitForWorker(); }
    void LoadResources() override {
        while (!release.load())
            std::this_thread::yield();
    }
    std::atomic<bool> release{false};
};

// Pixels that differ from the picture's by more than 2 in any channel.
std::size_t DifferentPixels(const Platform::WindowPicture& a, const Platform::WindowPicture& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return SIZE_MAX;
    std::size_t different = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > 2) {
                ++different;
                break;
            }
    return different;
}

// Pixels of exactly the colour (blue, green, red).
std::size_t PixelsOf(const Platform::WindowPicture& picture, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 3 < picture.pixels.size(); i += 4)
        count += picture.pixels[i] == blue && picture.pixels[i + 1] == green && picture.pixels[i + 2] == red;
    return count;
}

TEST_F(GameRunTest, AHeldLoadKeepsTheLastPictureWithItsCaptionInTheWindow) {
    // Windowed (in fullscreen nothing is presented while a load waits), and
    // small: the pictures are compared with each other, not measured. The
    // start-up, which the test does not look at, is strided through.
    DrawInASmallWindow();
    ScriptedPlay::StrideThroughStartUp(run);
    IntoTheFirstLevel();
    run.Wait("the level-loading screen has seen its caption", 900, [](GameRun& r) {
        auto* loading = dynamic_cast<Quillmoor::GUIGameLogicLoadingWindow*>(r.GetParts().levelLoading);
        return loading != nullptr && loading->IsActive() && loading->IsReady();
    });
    Platform::WindowPicture shown, presented;
    std::vector<std::string> passes;
    run.Do("a held load", [&](GameRun& r) {
        Brassmoth::Engine* engine = r.GetBase().GetEngine();
        const Platform::WindowHandle window = engine->GetWindow()->GetHandle();
        ASSERT_TRUE(Platform::ReadWindowShown(window, shown));
        ASSERT_FALSE(engine->GetWindow()->IsFullscreen());
        ASSERT_TRUE(Platform::GetWindowPicture(window, presented));
        EXPECT_EQ(DifferentPixels(shown, presented), 0u) << "the window shows the frame last presented";
        EXPECT_LT(PixelsOf(shown, 0, 0, 0), shown.pixels.size() / 4 * 9 / 10) << "a picture, not a black window";

        HeldKeeper keeper(engine);
        GameFramework::GUILoadingWindowBase screen(engine);
        screen.Show(&keeper);
        int pass = 0;
        r.DuringLoads([&](GameRun&) {
            Platform::WindowPicture now;
            const bool read = Platform::ReadWindowShown(window, now);
            ++pass;
            passes.push_back("pass " + std::to_string(pass) + (read ? "" : " unread") + ": " +
                             std::to_string(DifferentPixels(now, shown)) + " pixels changed");
            if (pass == 1 || pass == 3) {
                // Painted over: the next pass must present the picture again.
                ASSERT_TRUE(Platform::PaintWindowShown(window, 255, 0, 255));
                ASSERT_TRUE(Platform::ReadWindowShown(window, now));
                EXPECT_EQ(PixelsOf(now, 255, 0, 255), now.pixels.size() / 4) << "the paint covers the window";
            }
            if (pass == 4)
                keeper.release.store(true);
        });
        screen.RunLoader();
        r.DuringLoads(nullptr);
        EXPECT_TRUE(screen.IsDone());
    });
    run.Wait("level 1-1 in play", 900, [](GameRun& r) { return r.GetParts().gameLogic != nullptr; });
    EXPECT_TRUE(RunClean(0));
    const std::vector<std::string> expected = {"pass 1: 0 pixels changed", "pass 2: 0 pixels changed",
                                               "pass 3: 0 pixels changed", "pass 4: 0 pixels changed"};
    ASSERT_GE(passes.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(passes.begin(), passes.begin() + 4), expected);
}

}  // namespace
