// The upgrade window's prompt on a real engine: it waits for the menu
// background to be shown, appears after 2.5 s and fades in over 1 s, takes a
// click only after 1 s, and a closed window gives nothing.

#include "game/screens/GUIUpgradeWindow.h"

#include "engine/gui/GUIWindow.h"
#include "tests/game/screens/MenuScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Quillmoor::GUIUpgradeWindow;

// Each test gets a started world and a fresh upgrade window under the menu parent; every frame
// driven through Update() appends the window's result, so a test can check that no frame produced
// one.
class UpgradeWindowTest : public ScreenTest::MenuScreenFixture {
protected:
    // A sixteenth of a second is exact in binary, so Run(0.5) is exactly 8 frames and Run(1.0) is
    // 16.
    static constexpr double Tick = 1.0 / 16;

    UpgradeWindowTest() : MenuScreenFixture(Drawing::Recording) {
        StartWorld();
        window = std::make_unique<GUIUpgradeWindow>(engine.get(), nullptr, menuManager,
                                                    MenuParent());
    }
    ~UpgradeWindowTest() override { window.reset(); }

    // The returned callback is what Frame runs each frame: update the window, then record its
    // result for that frame.
    std::function<void()> Update() {
        return [this] {
            window->Update();
            results.push_back(window->GetResult());
        };
    }
    // Rounds to the nearest whole frame count, e.g. 0.5 s / (1/16) + 0.5 = 8.5, which truncates to
    // 8 frames.
    void Run(double seconds) {
        for (int i = 0; i < int(seconds / Tick + 0.5); ++i)
            Frame(Update(), Tick);
    }
    // The lowest bit of the prompt window's flags is taken as its shown state.
    bool PromptShown() const { return (window->GetPromptWindow()->GetFlags() & 1) != 0; }

    std::unique_ptr<GUIUpgradeWindow> window;
    std::vector<std::uint32_t> results;
};

TEST_F(UpgradeWindowTest, ThePromptWaitsForTheBackgroundAndFadesInAfterTwoAndAHalfSeconds) {
    window->Open(GUIUpgradeWindow::FromMainMenu);
    Run(1.0);
    EXPECT_FALSE(PromptShown()) << "the background is not shown yet";
    // Marks the menu background as shown; until then the prompt stays hidden however long the
    // window runs.
    menuManager->shown = 1;
    Frame(Update(), Tick);
    ASSERT_TRUE(PromptShown());
    struct Check {
        double at;  // prompt seconds
        float alpha;
    };
    double clock = 0.0;
    // The alpha is 0 until 2.5 s, 0.5 at 3.0 s and 1 from 3.5 s, so the fade is linear over one
    // second; the 0.07 tolerance allows about one tick (0.0625) of lag.
    for (const Check& check : std::vector<Check>{{2.0, 0.0f}, {2.5, 0.0f}, {3.0, 0.5f}, {3.5, 1.0f}, {5.0, 1.0f}}) {
        Run(check.at - clock);
        clock = check.at;
        EXPECT_NEAR(window->GetPromptAlpha(), check.alpha, 0.07f) << "at " << check.at << " s";
    }
    // One tick plus 5.0 s have run since the background appeared, giving 5.0625, within tolerance;
    // the second of waiting before it is not counted.
    EXPECT_NEAR(window->GetClock(), 5.0f, 0.07f);
    for (std::uint32_t result : results)
        EXPECT_EQ(result, 0u);
}

TEST_F(UpgradeWindowTest, AClickCountsOnlyAfterOneSecondAndCloseLeavesNothingPending) {
    window->Open(GUIUpgradeWindow::AfterStage);
    menuManager->shown = 1;
    Frame(Update(), Tick);
    // Press and release land at about 0.6 s, inside the first second.
    Run(0.5);
    SetButton(true);
    Frame(Update(), Tick);
    SetButton(false);
    Frame(Update(), Tick);
    EXPECT_TRUE(window->IsOpening()) << "a click in the first second is ignored";
    EXPECT_FALSE(window->IsAnswerPending());
    // Now 19 frames (about 1.19 s) have passed, so the next press counts on the very frame it is
    // down.
    Run(0.5);
    SetButton(true);
    Frame(Update(), Tick);
    SetButton(false);
    EXPECT_FALSE(window->IsOpening());
    EXPECT_TRUE(window->IsAnswerPending());
    window->Close();
    EXPECT_FALSE(PromptShown());
    EXPECT_FALSE(window->IsAnswerPending());
    // Only frames after Close are checked for results.
    results.clear();
    Run(1.0);
    for (std::uint32_t result : results)
        EXPECT_EQ(result, 0u) << "a closed window gives no result";
}

}  // namespace
