#pragma once

// A scripted run of the whole program on the test display: the display lock
// is held for the run (the pointer is warped and the focus forced), and
// every failure the run recorded, and every error box the program showed,
// fails the test with its step and the screens shown.

#include "engine/gui/GUIButton.h"
#include "framework/ProfileManagerBase.h"
#include "game/Game.h"
#include "game/Profile.h"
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
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace GameRunFixtures {

// The screen behind one of the run's parts, or null when it is another.
template <typename Screen, typename Base>
Screen* As(Base* base) {
    return dynamic_cast<Screen*>(base);
}

// The player the game plays as.
inline Quillmoor::Profile* CurrentProfile(ScriptedPlay::GameRun& run) {
    return static_cast<Quillmoor::Profile*>(run.GetParts().profiles->GetCurrentProfile());
}

// The game's log (one HTML file in the user data folder).
inline std::string ReadLog(const std::string& userData) {
    std::string text;
    std::size_t logs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(userData)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".html")
            continue;
        ++logs;
        std::ifstream in(entry.path());
        std::stringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
    }
    EXPECT_EQ(logs, 1u);
    return text;
}

// Each warning, error or fatal error the log reports, with the text around
// it: the game's own data loads without any.
inline std::vector<std::string> LoggedErrors(const std::string& log) {
    std::vector<std::string> errors;
    for (const char* mark : {"Warning:", "Error:", "Fatal"})
        for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
            errors.push_back(log.substr(at, 200));
    return errors;
}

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
        ScriptedPlay::WaitFullyOpen(run, name, getter, budget);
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
    static Quillmoor::GUIMainMenuWindow* MainMenu(ScriptedPlay::GameRun& r) {
        return dynamic_cast<Quillmoor::GUIMainMenuWindow*>(r.GetParts().mainMenu);
    }
    static Quillmoor::GUIRelaxWindow* Relax(ScriptedPlay::GameRun& r) {
        return dynamic_cast<Quillmoor::GUIRelaxWindow*>(r.GetGame().GetRelaxWindow());
    }

    // The game in a window of the engine's smallest mode, 640 x 480, instead
    // of filling the screen (written as the player's configuration before
    // Run): for a run that reads its pictures back for what they show, not
    // for their size. The software renderer's work falls with the pixels;
    // the GUI, the pointer and the clicks scale to the window.
    void DrawInASmallWindow() {
        run.WriteFile("data/Harrowlight Games/Mossgarden/Mossgarden.ini", "v_mode 640x480x32\nv_fullscreen 0\n");
    }

    // The run library's script pieces (tools/scriptedplay/GameRun.h).
    void ThroughWelcome(const std::string& name = "Player") { ScriptedPlay::ThroughWelcome(run, name); }
    void ThroughIntroduction() { ScriptedPlay::ThroughIntroduction(run); }
    void FromTheMainMenuIntoTheFirstLevel() { ScriptedPlay::FromTheMainMenuIntoTheFirstLevel(run); }
    // From a fresh user folder into level 1-1's loading: "Player" typed on
    // the welcome screen, the main menu's start, the introduction continued,
    // the level map's start.
    void IntoTheFirstLevel() {
        ThroughWelcome();
        FromTheMainMenuIntoTheFirstLevel();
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
    // The relax explanation once open: YES.
    void AcceptRelax() {
        WaitFullyOpen("relax open", Relax);
        ClickControl("relax yes", [](ScriptedPlay::GameRun& r) { return Relax(r)->GetYesControl(); });
    }
    // A click on the button of the control the getter finds.
    template <typename Getter>
    void ClickControl(const std::string& name, Getter getter) {
        run.Click(name, [getter](ScriptedPlay::GameRun& r) -> const Brassmoth::GUIWindow* {
            const Quillmoor::GUIControl* control = getter(r);
            return control != nullptr ? control->GetButton() : nullptr;
        });
    }

    TestSupport::DisplayLock displayLock;
    ScriptedPlay::GameRun run;
};

}  // namespace GameRunFixtures
