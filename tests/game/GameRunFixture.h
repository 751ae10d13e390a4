#pragma once

// A scripted run of the whole program on the test display: the display lock
// is held for the run (the pointer is warped and the focus forced), and
// every failure the run recorded, and every error box the program showed,
// fails the test with its step and the screens shown.

#include "engine/gui/GUIButton.h"
#include "game/Game.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIHighScoresWindow.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "game/screens/GUIMenuWindow.h"
#include "game/screens/GUIStartGameLogicWindow.h"
#include "game/screens/GUITextWindows.h"
#include "tests/support/DisplayLock.h"
#include "tools/scriptedplay/GameRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace GameRunFixtures {

class GameRunTest : public ::testing::Test {
protected:
    // RunProgram with the script; true when it ended with the exit code
    // wanted, the script finished, and nothing failed or showed a box.
    bool RunClean(int wantedExitCode = 0) {
        const int code = run.Run();
        for (const std::string& failure : run.GetFailures())
            ADD_FAILURE() << failure;
        for (const std::string& box : run.GetBoxes())
            ADD_FAILURE() << "error box: " << box;
        EXPECT_EQ(code, wantedExitCode);
        EXPECT_TRUE(run.Finished() || run.Failed())
            << "the program ended before the script did, in step \"" << run.GetStepName() << "\"";
        return code == wantedExitCode && run.Finished() && !run.Failed() && run.GetBoxes().empty();
    }

    // Frames until the menu window the getter finds is fully open.
    template <typename Getter>
    void WaitFullyOpen(const std::string& name, Getter getter, std::uint32_t budget = 1800) {
        run.Wait(name, budget, [getter](ScriptedPlay::GameRun& r) {
            const Quillmoor::GUIMenuWindow* window = getter(r);
            return window != nullptr && ScriptedPlay::GameRun::IsFullyOpen(*window);
        });
    }

    static Quillmoor::GUIMenuWindow* Welcome(ScriptedPlay::GameRun& r) {
        return dynamic_cast<Quillmoor::GUIMenuWindow*>(r.GetParts().welcome);
    }
    static Quillmoor::GUIIntroductionWindow* Introduction(ScriptedPlay::GameRun& r) {
        return dynamic_cast<Quillmoor::GUIIntroductionWindow*>(r.GetGame().GetIntroductionWindow());
    }
    static Quillmoor::GUIHighScoresWindow* HighScores(ScriptedPlay::GameRun& r) {
        return dynamic_cast<Quillmoor::GUIHighScoresWindow*>(r.GetParts().highScores);
    }
    static Quillmoor::GUIRelaxWindow* Relax(ScriptedPlay::GameRun& r) {
        return dynamic_cast<Quillmoor::GUIRelaxWindow*>(r.GetGame().GetRelaxWindow());
    }

    // A fresh user folder's welcome screen: once open, the name typed and
    // ENTER pushed.
    void ThroughWelcome(const std::string& name = "Player") {
        WaitFullyOpen("welcome open", Welcome);
        run.Type("welcome name", name);
        run.Key("welcome enter", "Return");
    }
    // The introduction, page by page: once it is open and the page has faded
    // in, one click on CONTINUE for the page (the pointer to its centre in one
    // frame, MOUSE1 down in the next and up in the one after), until it is no
    // longer shown.
    void ThroughIntroduction() {
        WaitFullyOpen("introduction open", Introduction);
        auto click = std::make_shared<ScriptedPlay::ClickSteps>();
        auto clickedPage = std::make_shared<std::int64_t>(-1);
        run.Then("introduction continued page by page", 3600, [click, clickedPage](ScriptedPlay::GameRun& r) {
            Quillmoor::GUIIntroductionWindow* introduction = Introduction(r);
            if (click->Busy()) {
                click->Step(r, nullptr);
                return false;
            }
            if (!ScriptedPlay::GameRun::IsShown(introduction))
                return true;
            const Quillmoor::PagedText& text = introduction->GetText();
            if (!ScriptedPlay::GameRun::IsFullyOpen(*introduction) || std::int64_t(text.GetPage()) == *clickedPage ||
                text.GetShownPage() != text.GetPage() || text.GetAlpha() < 1.0f)
                return false;
            *clickedPage = text.GetPage();
            return click->Step(r, introduction->GetContinueControl()->GetButton());
        });
    }
    // From a fresh user folder into level 1-1's loading: "Player" typed on
    // the welcome screen, the main menu's start, the introduction continued,
    // the level map's start.
    void IntoTheFirstLevel() {
        ThroughWelcome();
        WaitFullyOpen("main menu open", [](ScriptedPlay::GameRun& r) {
            return dynamic_cast<Quillmoor::GUIMainMenuWindow*>(r.GetParts().mainMenu);
        });
        run.Click("main menu start", [](ScriptedPlay::GameRun& r) -> const Brassmoth::GUIWindow* {
            return dynamic_cast<Quillmoor::GUIMainMenuWindow*>(r.GetParts().mainMenu)
                ->GetButton(Quillmoor::GUIMainMenuWindow::Start);
        });
        ThroughIntroduction();
        WaitFullyOpen("level map open", [](ScriptedPlay::GameRun& r) {
            return dynamic_cast<Quillmoor::GUIStartGameLogicWindow*>(r.GetParts().levelMap);
        });
        run.Click("level map start", [](ScriptedPlay::GameRun& r) -> const Brassmoth::GUIWindow* {
            return dynamic_cast<Quillmoor::GUIStartGameLogicWindow*>(r.GetParts().levelMap)->GetStartControl()->GetButton();
        });
    }
    // The high scores once open: their button (OK after a game over, BACK
    // from the main menu).
    void ThroughHighScores() {
        WaitFullyOpen("high scores open", HighScores);
        run.Click("high scores button", [](ScriptedPlay::GameRun& r) -> const Brassmoth::GUIWindow* {
            return HighScores(r)->GetButtonControl()->GetButton();
        });
    }
    // The relax explanation once open: NO.
    void DeclineRelax() {
        WaitFullyOpen("relax open", Relax);
        run.Click("relax no", [](ScriptedPlay::GameRun& r) -> const Brassmoth::GUIWindow* {
            return Relax(r)->GetNoControl()->GetButton();
        });
    }

    TestSupport::DisplayLock displayLock;
    ScriptedPlay::GameRun run;
};

}  // namespace GameRunFixtures
