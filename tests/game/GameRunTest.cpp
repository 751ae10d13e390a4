// The scripted runs' own rules, on the whole program: a step that runs out
// of its budget, a refused click and a GUI text that reads "UNKNOWN" each
// fail the run with the step's name and the screens shown, and end the
// program normally. These rules look at no picture: the runs draw through
// the recording backend and stride through the logos and the menu
// background's opening.

#include "game/Game.h"

#include "engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "framework/screens/GUIProfileWindowBases.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "game/screens/GUIStartGameLogicWindow.h"
#include "tests/game/GameRunFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GameRunFixtures::GameRunTest;
using ScriptedPlay::GameRun;

// The run drawn through the recording backend, its start-up strided through.
void UndrawnPastTheStartUp(GameRun& run) {
    run.DrawThroughRecording();
    ScriptedPlay::StrideThroughStartUp(run);
}

// The first shown top-level window of the GUI.
Brassmoth::GUIWindow* ShownWindow(GameRun& run) {
    for (Brassmoth::GUIWindow* window : run.GetBase().GetEngine()->GetGUIManager()->GetWindows().GetSlots())
        if (window != nullptr && window->IsVisible() && window->GetParent() == nullptr)
            return window;
    return nullptr;
}

TEST_F(GameRunTest, AStepOutOfItsBudgetFailsNamingItAndTheScreensShown) {
    UndrawnPastTheStartUp(run);
    // Into level 1-1: a name typed into the welcome screen, the main menu's
    // start, the introduction continued page by page, then the level map's.
    IntoTheFirstLevel();
    run.Wait("level 1-1 in play", 600, [](GameRun& r) { return r.GetParts().gameLogic != nullptr; });
    run.Wait("a condition that never holds", 7, [](GameRun&) { return false; });
    run.Do("never reached", [](GameRun& r) { r.Fail("a dropped step ran"); });
    EXPECT_EQ(run.Run(), 0) << "a failed run ends the program normally";
    ASSERT_EQ(run.GetFailures().size(), 1u);
    const std::string& failure = run.GetFailures()[0];
    EXPECT_NE(failure.find("step \"a condition that never holds\": not reached within its budget of 7 frames"),
              std::string::npos)
        << failure;
    EXPECT_NE(failure.find("screens shown: HUD (active), level (1-1, state 0)"), std::string::npos) << failure;
    EXPECT_FALSE(run.Finished());
    EXPECT_TRUE(run.GetBoxes().empty());
}

TEST_F(GameRunTest, AClickOnAHiddenWindowIsRefused) {
    UndrawnPastTheStartUp(run);
    run.Wait("the game data loaded", 900, [](GameRun& r) { return r.GetGame().GetMenuWindowManager() != nullptr; });
    run.Click("the hidden window", [](GameRun& r) -> const Brassmoth::GUIWindow* {
        for (const Brassmoth::GUIWindow* window : r.GetBase().GetEngine()->GetGUIManager()->GetWindows().GetSlots())
            if (window != nullptr && !window->IsVisible())
                return window;
        return nullptr;
    });
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(run.GetFailures().size(), 1u);
    EXPECT_NE(run.GetFailures()[0].find("step \"the hidden window\": the click is refused: the window is hidden"),
              std::string::npos)
        << run.GetFailures()[0];
}

TEST_F(GameRunTest, AQueuedTextOfAMissingKeyFailsTheRunInItsFrame) {
    UndrawnPastTheStartUp(run);
    run.Wait("the game data loaded", 900, [](GameRun& r) { return r.GetGame().GetMenuWindowManager() != nullptr; });
    run.Wait("a window shown", 100, [](GameRun& r) { return ShownWindow(r) != nullptr; });
    std::uint32_t printedIn = 0;
    run.Do("print a missing key", [&printedIn](GameRun& r) {
        printedIn = r.GetFrame();
        ShownWindow(r)->PrintTextByKey(0, 0, Brassmoth::Vector2(), Brassmoth::Vector4(1, 1, 1, 1), "NO_SUCH_TEXT_KEY",
                                       2);
    });
    run.Wait("frames after it", 30, [](GameRun&) { return false; });
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(run.GetFailures().size(), 1u);
    const std::string& failure = run.GetFailures()[0];
    EXPECT_NE(failure.find("frame " + std::to_string(printedIn) +
                           ", step \"frames after it\": a GUI window's text "
                           "reads \"UNKNOWN\" (the key \"NO_SUCH_TEXT_KEY\" index 2)"),
              std::string::npos)
        << failure;
}

}  // namespace
