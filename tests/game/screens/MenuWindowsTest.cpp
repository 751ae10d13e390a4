// The menu-window screens of the level flow on a real engine over the built
// data and the running menu background, driven by clicks through the window
// layer: the main menu, the in-level menus, game over and game complete, and
// the upgrade window's one answer.

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIEndWindows.h"
#include "game/screens/GUIGameLogicMenuWindow.h"
#include "game/screens/GUIGameLogicMenus.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "game/screens/GUIUpgradeWindow.h"
#include "tests/game/screens/MenuWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Quillmoor;

class MenuWindowsTest : public ScreenTest::MenuWindowFixture {
protected:
    MenuWindowsTest() : MenuWindowFixture(Drawing::Recording) {}
};

// Opens the main menu and checks three things: its title greets the current profile, no button is
// enabled while the frame is opening, and each button gives its own answer.
TEST_F(MenuWindowsTest, MainMenuGreetsThePlayerAndItsButtonsAnswer) {
    GUIMainMenuWindow menu(engine.get(), soundPlayer, resources, profiles.get(), menuManager, MenuParent());
    menu.Show();
    // The expected title is the welcome text followed by the profile's name, so the window must
    // append the name to the looked-up text.
    EXPECT_EQ(menu.GetTitle(), gui->GetTextManager()->GetText("MAIN_MENU_WELCOME") + u" Wren!");
    // While the frame opens no button is enabled.
    bool enabledWhileBusy = false;
    for (int i = 0; i < 600 && !(menu.IsOpen() && !menu.AnyControlBusy()); ++i) {
        Frame(Updating(menu));
        if (menu.AnyControlBusy() || !menu.IsOpen())
            for (std::uint32_t b = 0; b < GUIMainMenuWindow::ButtonCount; ++b)
                enabledWhileBusy = enabledWhileBusy || menu.GetButton(GUIMainMenuWindow::Button(b))->IsEnabled();
    }
    EXPECT_FALSE(enabledWhileBusy);
    WaitOpen(menu);

    struct Case {
        GUIMainMenuWindow::Button button;
        std::uint32_t answer;
    };
    profile->introductionPending = 1;
    const std::vector<Case> cases = {{GUIMainMenuWindow::Start, 25},       {GUIMainMenuWindow::HighScores, 10},
                                     {GUIMainMenuWindow::Options, 11},     {GUIMainMenuWindow::ChangeProfile, 5},
                                     {GUIMainMenuWindow::ShowPlace, 24},   {GUIMainMenuWindow::Exit, 4}};
    // The menu stays up between clicks, so each listed answer must show up exactly once over the
    // whole sequence of clicks.
    for (const Case& c : cases) {
        ClickOn(menu, menu.GetControl(c.button));
        EXPECT_EQ(Count(c.answer), 1u) << "button " << c.button;
    }
    profile->introductionPending = 0;
    ClickOn(menu, menu.GetControl(GUIMainMenuWindow::Start));
    EXPECT_EQ(Count(23), 1u) << "start once the introduction was seen";
}

// Runs the menu-exit and restart confirmations through the same steps. No answers 16 at once. OK
// only starts closing, and the answer appears after the frame has faded out and the menu manager's
// transition is done.
TEST_F(MenuWindowsTest, TheLeaveConfirmationsCloseFadeTheSceneInAndThenAnswer) {
    struct Case {
        const char* name;
        bool restart;
        std::uint32_t answer;
    };
    for (const Case& c : std::vector<Case>{{"menu exit", false, 3}, {"restart", true, 13}}) {
        // Only one of these two pointers is filled per case. The generic lambda below is
        // instantiated for both window types and takes whichever one was built.
        std::unique_ptr<GUIGameLogicMenuExitWindow> exit;
        std::unique_ptr<GUIGameLogicRestartWindow> restart;
        if (c.restart)
            restart = std::make_unique<GUIGameLogicRestartWindow>(engine.get(), soundPlayer, resources, menuManager,
                                                                  MenuParent());
        else
            exit = std::make_unique<GUIGameLogicMenuExitWindow>(engine.get(), soundPlayer, resources, menuManager,
                                                                MenuParent());
        auto run = [&](auto& window) {
            window.Show();
            WaitOpen(window);
            ClickOn(window, window.GetButtons().GetNoControl());
            EXPECT_EQ(Count(16), 1u) << c.name << ": No";
            ClickOn(window, window.GetButtons().GetOkControl());
            EXPECT_TRUE(window.IsClosing()) << c.name;
            EXPECT_FALSE(window.IsOpen()) << c.name << ": OK closes the window";
            // Straight after OK the window is closing but has not answered yet. The answer must
            // wait for the fade.
            EXPECT_FALSE(Answered(c.answer)) << c.name << ": not at once";
            // Allows up to 600 updated frames for the result to reach the case's answer. The frame
            // must already be hidden when it does.
            ASSERT_TRUE(RunUntil(Updating(window), [&] { return window.GetResult() == c.answer; }, 600)) << c.name;
            EXPECT_FALSE(window.GetFrameWindow()->IsVisible()) << c.name;
            EXPECT_TRUE(menuManager->IsTransitionDone()) << c.name;
            window.Hide();
            EXPECT_FALSE(window.IsClosing());
            // After Hide, a single updated frame must log exactly one 0. This shows the answer is
            // not reported a second time once the window is hidden.
            results.clear();
            Frame(Updating(window));
            EXPECT_EQ(results, std::vector<std::uint32_t>({0})) << c.name;
        };
        if (c.restart)
            run(*restart);
        else
            run(*exit);
    }
}

// The HUD's close button asks before the whole game closes: its lines say
// so, while leaving or restarting the level keep the player in the game.
TEST_F(MenuWindowsTest, EachConfirmationsLinesSayWhatItsOkDoes) {
    background->FadeOut();  // a level has loaded
    GUIGameLogicMenuExitWindow leave(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    GUIGameLogicRestartWindow restart(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    GUIGameLogicGameExitWindow quit(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    struct Case {
        const char* name;
        GUIMenuWindow* window;
        std::function<void()> show, hide, update;
        bool gameCloses;
    };
    // The game-exit confirmation is the only case whose lines must mention that the game closes.
    const Case cases[] = {
        {"menu exit", &leave, [&] { leave.Show(); }, [&] { leave.Hide(); }, Updating(leave), false},
        {"restart", &restart, [&] { restart.Show(); }, [&] { restart.Hide(); }, Updating(restart), false},
        {"game exit", &quit, [&] { quit.Show(); }, [&] { quit.Hide(); }, Updating(quit), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selects the content window whose printed lines are read after it opens.
        watched = c.window->GetFrame()->GetContentWindow();
        c.show();
        // Waits until the window's alpha is within 0.0001 of fully opaque and no control is busy,
        // so that all three lines have been printed.
        ASSERT_TRUE(RunUntil(
            c.update, [&] { return c.window->GetColor().w > 1.0f - 0.0001f && !c.window->AnyControlBusy(); }, 600));
        ASSERT_EQ(printed.size(), 3u);
        std::u16string lines;
        for (const PrintedLine& line : printed) {
            EXPECT_FALSE(line.key.empty());
            lines += gui->GetTextManager()->GetText(line.key, line.index) + u" ";
        }
        // The text is narrowed one char16_t at a time so that std::string::find can search it.
        // This is only exact for ASCII text.
        const std::string shown(lines.begin(), lines.end());
        EXPECT_EQ(shown.find("the game closes") != std::string::npos, c.gameCloses) << shown;
        EXPECT_EQ(shown.find("UNKNOWN"), std::string::npos) << shown;
        c.hide();
        // Each confirmation is hidden completely before the next case shows its own window.
        ASSERT_TRUE(RunUntil(c.update, [&] { return !c.window->GetFrameWindow()->IsVisible(); }, 600));
    }
}

TEST_F(MenuWindowsTest, PauseAndGameExitAnswerAndOpenAgain) {
    background->FadeOut();  // a level has loaded
    GUIGameLogicPauseWindow pause(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    // Shows and resumes the pause window twice. The background and zoom-back counters are checked
    // on the second round as well, so reopening the window must behave like the first opening.
    for (int time = 0; time < 2; ++time) {
        pause.Show();
        EXPECT_EQ(pause.withBackground, 1u);
        WaitOpen(pause);
        ClickOn(pause, pause.GetResumeControl());
        EXPECT_EQ(Count(19), 1u) << "pause " << time;
        pause.Hide();
        EXPECT_EQ(pause.zoomBack, 1u);
        ASSERT_TRUE(RunUntil(Updating(pause), [&] { return !pause.GetFrameWindow()->IsVisible(); }, 600));
    }
    // Keeps the pause window updating while the game-exit window is driven. Its No must then
    // produce the same answer, 19, as Resume.
    others = [&] { pause.Update(); };
    GUIGameLogicGameExitWindow exit(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    exit.Show();
    WaitOpen(exit);
    ClickOn(exit, exit.GetButtons().GetNoControl());
    EXPECT_EQ(Count(19), 1u);
    ClickOn(exit, exit.GetButtons().GetOkControl());
    EXPECT_EQ(Count(22), 1u);
}

TEST_F(MenuWindowsTest, TheInLevelMenuSetsVolumesRelaxModeAndAnswers) {
    // 0.4567 puts the sound slider at position 456, which is the volume times 1000, truncated, out
    // of 1001 steps (0 to 1000).
    soundPlayer->SetSoundVolume(0.4567f);
    soundPlayer->SetMusicVolume(0.25f);
    background->FadeOut();  // a level has loaded
    GUIGameLogicMenuWindow menu(engine.get(), soundPlayer, resources, menuManager, profiles.get(), MenuParent());
    menu.Show();
    EXPECT_EQ(menu.withBackground, 1u);
    WaitOpen(menu);
    Brassmoth::GUIScroll* sound = menu.GetSoundSliderControl()->GetScroll();
    Brassmoth::GUIScroll* music = menu.GetMusicSliderControl()->GetScroll();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetStepCount(), 1001u);
    EXPECT_EQ(sound->GetPosition(), 456u);
    EXPECT_EQ(music->GetPosition(), 250u);
    // Within 0.001 of the player's volume nothing changes; beyond it applies.
    Frame(Updating(menu));
    // The slider's 0.456 differs from 0.4567 by 0.0007, which is under the 0.001 threshold, so the
    // player's exact volume survives the frame.
    EXPECT_NEAR(soundPlayer->GetSoundVolume(), 0.4567f, 1e-6f);
    // Position 700 is 0.244 away from the current volume, so the next frame applies 700 / 1000 =
    // 0.7.
    sound->SetPosition(700);
    Frame(Updating(menu));
    EXPECT_NEAR(soundPlayer->GetSoundVolume(), 0.7f, 1e-6f);

    ASSERT_EQ(profile->relaxMode, 0u);
    ClickOn(menu, menu.GetRelaxBoxControl());
    EXPECT_EQ(profile->relaxMode, 1u);
    // A Profile freshly loaded from the user directory proves the relax box wrote the file at
    // click time, not later on close.
    Quillmoor::Profile stored(engine.get(), profile->GetFileName(), profiles->GetUserDirectory());
    EXPECT_EQ(stored.relaxMode, 1u) << "saved at once";

    ClickOn(menu, menu.GetExitControl());
    EXPECT_EQ(Count(18), 1u);
    ClickOn(menu, menu.GetReturnControl());
    EXPECT_EQ(Count(19), 1u);
    EXPECT_EQ(menu.zoomBack, 1u) << "Return releases the backdrop";
}

// Continue starts the close, but answer 1 is held back until the frame is invisible and the
// transition has finished.
TEST_F(MenuWindowsTest, GameOverAnswersOnceTheWindowHasClosedAndTheSceneIsIn) {
    background->FadeOut();  // a level has loaded
    GUIGameOverWindow over(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    over.Show();
    WaitOpen(over);
    ClickOn(over, over.GetContinueControl());
    EXPECT_TRUE(over.IsClosing());
    EXPECT_FALSE(Answered(1));
    ASSERT_TRUE(RunUntil(Updating(over), [&] { return over.GetResult() == 1; }, 600));
    EXPECT_FALSE(over.GetFrameWindow()->IsVisible());
    EXPECT_TRUE(menuManager->IsTransitionDone());
}

// GAME_COMPLETE_TEXT_SIZE gives the number of text lines, shown twelve to a page. For example,
// "25" gives 12 + 12 + 1 = 3 pages. "0", the empty string and "12" each give one page.
TEST_F(MenuWindowsTest, GameCompleteTurnsPagesOfTwelveLines) {
    struct Case {
        const char* size;
        std::uint32_t pages;
    };
    GUIGameCompleteWindow complete(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    for (const Case& c : std::vector<Case>{{"25", 3}, {"0", 1}, {"", 1}, {"12", 1}}) {
        // Widens the narrow case string char by char into the text manager's UTF-16 text.
        gui->GetTextManager()->SetText("GAME_COMPLETE_TEXT_SIZE", std::u16string(c.size, c.size + std::char_traits<char>::length(c.size)));
        complete.SetShowText(true);
        complete.Show();
        EXPECT_EQ(complete.GetPageCount(), c.pages) << c.size;
        WaitOpen(complete);
        results.clear();
        for (std::uint32_t page = 1; page <= c.pages; ++page) {
            ClickOn(complete, complete.GetContinueControl());
            // Only the Continue on the last page answers 1. Earlier clicks only turn the page.
            EXPECT_EQ(Count(1), page == c.pages ? 1u : 0u) << c.size << ", Continue " << page;
            if (page < c.pages) {
                // The page fades out in 0.25 s, the next one in over 0.5 s.
                EXPECT_EQ(complete.GetShownPage(), page - 1);
                // The caps of 20 and 30 frames bound the fade timings given in the comment above.
                ASSERT_TRUE(RunUntil(Updating(complete), [&] { return complete.GetShownPage() == page; }, 20));
                ASSERT_TRUE(RunUntil(Updating(complete), [&] { return complete.GetPageAlpha() >= 1.0f; }, 30));
            }
        }
        complete.Hide();
        ASSERT_TRUE(RunUntil(Updating(complete), [&] { return !complete.GetFrameWindow()->IsVisible(); }, 600));
    }
    // A profile that already heard the speech: the answer at once, nothing opens.
    complete.SetShowText(false);
    complete.Show();
    results.clear();
    Frame(Updating(complete));
    Frame(Updating(complete));
    // The first frame logs the answer 1 and the second logs 0. This shows the answer is given once
    // and the window never asks to open.
    EXPECT_EQ(results, std::vector<std::uint32_t>({1, 0}));
    EXPECT_FALSE(complete.IsOpen());
    EXPECT_EQ(complete.openRequested, 0u);
}

TEST_F(MenuWindowsTest, TheUpgradeWindowAnswersExactlyOnceAfterTheTransition) {
    // Runs both upgrade modes on a fresh window each time.
    for (std::uint32_t mode : {GUIUpgradeWindow::FromMainMenu, GUIUpgradeWindow::AfterStage}) {
        GUIUpgradeWindow upgrade(engine.get(), nullptr, menuManager, MenuParent());
        upgrade.Open(mode);
        results.clear();
        // After 100 frames the window must still be opening. A single click then ends the opening
        // at once.
        for (int i = 0; i < 100; ++i)
            Frame(Updating(upgrade));
        EXPECT_TRUE(upgrade.IsOpening());
        Click(Updating(upgrade));
        EXPECT_FALSE(upgrade.IsOpening());
        for (int i = 0; i < 200; ++i)
            Frame(Updating(upgrade));
        // FromMainMenu answers 3 and AfterStage answers 20. Each must appear exactly once in the
        // 200 frames after the click.
        const std::uint32_t answer = mode == GUIUpgradeWindow::FromMainMenu ? 3 : 20;
        EXPECT_EQ(Count(answer), 1u) << "mode " << mode;
        // Every other logged result must be 0, so the count of zeros is the log size minus one.
        EXPECT_EQ(std::count(results.begin(), results.end(), 0u), std::ptrdiff_t(results.size()) - 1);
        // Closes the window before the next mode builds its own.
        upgrade.Close();
    }
}

}  // namespace
