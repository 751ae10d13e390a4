// The exit, help, introduction and relax screens on a real engine over the
// built data and the running menu background, driven by clicks through the
// window layer on the manual clock: what each answers and when, and the
// lines each queues on its frame (keys, heights, fonts, the page fades).

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIFontLayout.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/Profile.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUITextWindows.h"
#include "tests/game/screens/MenuWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Quillmoor;

// Fixture on the menu window fixture with recorded drawing that checks what the text screens
// answer and print. Tests open a screen, click through the fixture's helpers and read the printed
// or queued lines of the frame. SetText overrides a text key so the page and line counts can be
// varied. LinesOf picks one key's lines from the frame's printed lines. WaitClosed runs a screen's
// updates until its frame window has rolled up, and StoredProfile reads the profile back from its
// file.
class TextWindowsTest : public ScreenTest::MenuWindowFixture {
protected:
    TextWindowsTest() : MenuWindowFixture(Drawing::Recording) {}

    void SetText(const std::string& key, const std::string& text) {
        // Each char becomes one UTF-16 unit, so only plain ASCII comes through as written.
        gui->GetTextManager()->SetText(key, std::u16string(text.begin(), text.end()));
    }
    // The keyed lines printed this frame with the key's stem, in order.
    std::vector<PrintedLine> LinesOf(const std::string& stem) const {
        std::vector<PrintedLine> lines;
        for (const PrintedLine& line : printed)
            if (line.key == stem)
                lines.push_back(line);
        return lines;
    }
    // Frames until the window's frame has rolled up.
    template <typename Screen>
    void WaitClosed(Screen& screen) {
        // Fails after 600 frames if the frame window is still visible.
        ASSERT_TRUE(RunUntil(Updating(screen), [&] { return !screen.GetFrameWindow()->IsVisible(); }, 600))
            << "the window closes";
    }
    // A new Profile read from disk, so the checks see what Save wrote and not the object in
    // memory.
    Profile StoredProfile() { return Profile(engine.get(), profile->GetFileName(), profiles->GetUserDirectory()); }
};

TEST_F(TextWindowsTest, ExitAnswersNoByOriginAndPrintsItsTwoLines) {
    GUIExitWindow exit(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    EXPECT_EQ(exit.GetTitle(), gui->GetTextManager()->GetText("EXIT_TITLE"));
    struct Case {
        std::uint32_t origin;
        std::uint32_t answer;
    };
    watched = exit.GetFrame()->GetContentWindow();
    // Origin 1 answers 2, origin 2 answers 3 and origin 3 answers 6 to NO.
    for (const Case& c : std::vector<Case>{{1, 2}, {2, 3}, {3, 6}}) {
        exit.Show(c.origin);
        WaitOpen(exit);
        // Only the origin-2 showing is saved as a picture.
        if (c.origin == 2)
            Shoot(exit, "exit");
        const std::vector<PrintedLine> lines = LinesOf("EXIT_TEXT_");
        ASSERT_EQ(lines.size(), 2u);
        for (std::int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(lines[i].index, i);
            EXPECT_FLOAT_EQ(lines[i].position.y, 147.0f - 23.0f * float(i));
            EXPECT_EQ(lines[i].alignment, 1u) << "centred across the frame";
        }
        ClickOn(exit, exit.GetNoControl());
        EXPECT_EQ(Count(c.answer), 1u) << "origin " << c.origin;
        // Every other recorded result is 0, so NO gave no second answer.
        EXPECT_EQ(results.size(), Count(c.answer) + Count(0));
        exit.Hide();
        // Waits for the frame to close so the next Show starts from a closed window.
        WaitClosed(exit);
    }
}

// Every button's label, read while the menu still fades in: its key, centred
// in the button in the label font, in the menu's colour; the introduction's
// way on at full colour.
TEST_F(TextWindowsTest, EveryScreenLabelsItsButtonsCentredAndOnlyTheIntroductionsStaysOpaque) {
    GUIExitWindow exit(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    GUIHelpWindow help(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    GUIIntroductionWindow introduction(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    GUIRelaxWindow relax(engine.get(), profiles.get(), soundPlayer, resources, menuManager, MenuParent());
    struct Label {
        GUIControl* control;
        const char* key;
    };
    struct Case {
        const char* name;
        GUIMenuWindow* window;
        std::function<void()> show, hide, update;
        std::vector<Label> labels;
        bool fullColour;
    };
    // Only the introduction's label is expected at full colour; the others follow the menu's
    // fading alpha.
    const Case cases[] = {
        {"exit", &exit, [&] { exit.Show(GameFramework::ExitFromMainMenu); }, [&] { exit.Hide(); }, Updating(exit),
         {{exit.GetNoControl(), "NO"}, {exit.GetYesControl(), "YES"}}, false},
        {"help", &help, [&] { help.Show(); }, [&] { help.Hide(); }, Updating(help), {{help.GetBackControl(), "BACK"}},
         false},
        {"introduction", &introduction, [&] { introduction.Show(); }, [&] { introduction.Hide(); },
         Updating(introduction), {{introduction.GetContinueControl(), "CONTINUE"}}, true},
        {"relax", &relax, [&] { relax.Show(); }, [&] { relax.Hide(); }, Updating(relax),
         {{relax.GetYesControl(), "YES"}, {relax.GetNoControl(), "NO"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        std::vector<std::vector<PrintedLine>> queued(c.labels.size());
        // Alpha strictly between 0 and 0.9, so the menu is really mid-fade when the labels are
        // read.
        const auto fadingIn = [&] { return c.window->GetColor().w > 0.0f && c.window->GetColor().w < 0.9f; };
        // Each frame collects what each button queued; the loop stops at the first frame that is
        // mid-fade and has the first button's label.
        ASSERT_TRUE(RunUntil(
            [&] {
                c.update();
                for (std::size_t b = 0; b < c.labels.size(); ++b)
                    queued[b] = Queued(c.labels[b].control->GetButton());
            },
            [&] { return fadingIn() && !queued[0].empty(); }, 600));
        // The alpha of that same frame, compared with each label's alpha.
        const float menuAlpha = c.window->GetColor().w;
        for (std::size_t b = 0; b < c.labels.size(); ++b) {
            ASSERT_EQ(queued[b].size(), 1u) << c.labels[b].key;
            const PrintedLine& label = queued[b][0];
            EXPECT_EQ(label.key, c.labels[b].key);
            EXPECT_EQ(label.alignment, Brassmoth::GUIAlign::CenterX | Brassmoth::GUIAlign::CenterY) << label.key;
            EXPECT_EQ(label.font, 1u) << label.key;
            EXPECT_FLOAT_EQ(label.alpha, c.fullColour ? 1.0f : menuAlpha) << label.key;
        }
        c.hide();
        // Each screen closes before the next case opens its own.
        ASSERT_TRUE(RunUntil(c.update, [&] { return !c.window->GetFrameWindow()->IsVisible(); }, 600));
    }
}

TEST_F(TextWindowsTest, ExitYesQuitsOnlyOnceTheFrameHasClosedAndTheTurnIsBack) {
    GUIExitWindow exit(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    exit.Show(GameFramework::ExitFromMainMenu);
    WaitOpen(exit);
    ClickOn(exit, exit.GetYesControl());
    // YES only marks the quit as pending and closes the window; the answer 22 waits.
    EXPECT_TRUE(exit.IsQuitPending());
    EXPECT_FALSE(exit.IsOpen()) << "YES closes the window";
    EXPECT_FALSE(Answered(22)) << "not while the frame is still up";
    // Each frame until the answer: the frame is still shown, or the turn
    // has not come back.
    bool answeredEarly = false;
    std::function<void()> update = Updating(exit);
    bool quit = false;
    // Up to 600 frames, stopping at the first 22; answeredEarly catches a 22 given while the frame
    // was still visible or while turn was still 0.
    for (int i = 0; i < 600 && !quit; ++i) {
        Frame([&] {
            update();
            quit = exit.GetResult() == 22;
            answeredEarly = answeredEarly || (quit && (exit.GetFrameWindow()->IsVisible() || menuManager->turn == 0));
        });
    }
    ASSERT_TRUE(quit) << "YES answers 22 in the end";
    EXPECT_FALSE(answeredEarly);
    // The answer stands in every later update until the game quits.
    Frame(Updating(exit));
    EXPECT_EQ(exit.GetResult(), 22u);
}

TEST_F(TextWindowsTest, HelpPrintsItsTwelveLinesAtTheirHeightsAndBackAnswers) {
    GUIHelpWindow help(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    help.Show();
    watched = help.GetFrame()->GetContentWindow();
    WaitOpen(help);
    Shoot(help, "help");
    const std::vector<PrintedLine> lines = LinesOf("HELP_TEXT_");
    ASSERT_EQ(lines.size(), 12u);
    const float heights[12] = {250, 231, 213, 195, 171, 152, 128, 109, 85, 66, 42, 23};
    for (std::int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(lines[i].index, i);
        EXPECT_FLOAT_EQ(lines[i].position.y, heights[i]) << "line " << i;
        EXPECT_EQ(lines[i].alignment, 1u) << "line " << i;
        const bool heading = i == 0 || i == 4 || i == 6 || i == 8 || i == 10;
        // Headings use font 3, the other lines font 2.
        EXPECT_EQ(lines[i].font, heading ? 3u : 2u) << "line " << i;
    }
    ClickOn(help, help.GetBackControl());
    // Back answers 3.
    EXPECT_EQ(Count(3), 1u);
}

TEST_F(TextWindowsTest, IntroductionTurnsPagesOfTwelveLinesAndAnswersOnTheLast) {
    struct Case {
        const char* size;  // the count key's text; null: the key is missing
        std::uint32_t pages;
        std::uint32_t linesOnLastPage;
    };
    GUIIntroductionWindow introduction(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    watched = introduction.GetFrame()->GetContentWindow();
    // The story as the data tells it.
    introduction.Show();
    WaitOpen(introduction);
    Shoot(introduction, "introduction");
    introduction.Hide();
    WaitClosed(introduction);
    // Twelve lines fit on a page: 13 gives two pages with one line on the last, 12 one full page,
    // and 0 or empty text one page with no lines.
    for (const Case& c : std::vector<Case>{{"13", 2, 1}, {"12", 1, 12}, {"0", 1, 0}, {"", 1, 0}, {"3", 1, 3}}) {
        SetText("INTRODUCTION_TEXT_SIZE", c.size);
        introduction.Show();
        EXPECT_EQ(introduction.GetText().GetPageCount(), c.pages) << c.size;
        WaitOpen(introduction);
        for (std::uint32_t page = 1; page <= c.pages; ++page) {
            if (page == c.pages) {
                const std::vector<PrintedLine> lines = LinesOf("INTRODUCTION_TEXT_");
                ASSERT_EQ(lines.size(), c.linesOnLastPage) << c.size;
                for (std::uint32_t i = 0; i < lines.size(); ++i) {
                    // A line's index counts from the start of the text: the single line on the
                    // second page of 13 is index 12.
                    EXPECT_EQ(lines[i].index, std::int32_t(12 * (c.pages - 1) + i));
                    // Lines are 20 units apart from y 247 down.
                    EXPECT_FLOAT_EQ(lines[i].position.y, 247.0f - 20.0f * float(i));
                }
            }
            ClickOn(introduction, introduction.GetContinueControl());
            // Only the CONTINUE on the last page answers 23; earlier ones turn the page.
            EXPECT_EQ(Count(23), page == c.pages ? 1u : 0u) << c.size << ", CONTINUE " << page;
            if (page < c.pages) {
                // The old page fades out (0.25 s), then the next fades in (0.5 s).
                ASSERT_TRUE(RunUntil(Updating(introduction),
                                     [&] { return introduction.GetText().GetShownPage() == page; }, 20));
                ASSERT_FALSE(printed.empty());
                // The first printed frame of the new page is almost transparent.
                EXPECT_LT(LinesOf("INTRODUCTION_TEXT_").front().alpha, 0.1f) << "the new page starts faded out";
                ASSERT_TRUE(RunUntil(Updating(introduction), [&] { return introduction.GetText().GetAlpha() >= 1.0f; },
                                     30));
            }
        }
        introduction.Hide();
        WaitClosed(introduction);
    }
    SetText("INTRODUCTION_TEXT_SIZE", "13");
}

TEST_F(TextWindowsTest, TwoQuickContinuesSkipTheMiddlePage) {
    // 25 lines make three pages: 12, 12 and 1.
    SetText("INTRODUCTION_TEXT_SIZE", "25");
    GUIIntroductionWindow introduction(engine.get(), soundPlayer, resources, menuManager, MenuParent());
    watched = introduction.GetFrame()->GetContentWindow();
    introduction.Show();
    ASSERT_EQ(introduction.GetText().GetPageCount(), 3u);
    WaitOpen(introduction);
    ClickOn(introduction, introduction.GetContinueControl());
    // The first page is still fading out, so it still shows.
    ASSERT_EQ(introduction.GetText().GetShownPage(), 0u) << "the first page still fades out";
    ClickOn(introduction, introduction.GetContinueControl());
    // A second CONTINUE during the fade moves the target straight to the third page.
    EXPECT_EQ(introduction.GetText().GetPage(), 2u);
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(RunUntil(
        [&] {
            Updating(introduction)();
            shown.push_back(introduction.GetText().GetShownPage());
        },
        [&] { return introduction.GetText().GetAlpha() >= 1.0f; }, 60));
    // Every frame until full alpha shows page 0 or 2, never 1.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1u), 0) << "page 2 never shows";
    EXPECT_EQ(shown.back(), 2u);
    const std::vector<PrintedLine> lines = LinesOf("INTRODUCTION_TEXT_");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].index, 24);
    ClickOn(introduction, introduction.GetContinueControl());
    EXPECT_EQ(Count(23), 1u);
}

TEST_F(TextWindowsTest, RelaxYesSwitchesTheModeOnAndSavesItEachTime) {
    GUIRelaxWindow relax(engine.get(), profiles.get(), soundPlayer, resources, menuManager, MenuParent());
    watched = relax.GetFrame()->GetContentWindow();
    // The offer as the data tells it.
    relax.Show();
    WaitOpen(relax);
    Shoot(relax, "relax");
    relax.Hide();
    WaitClosed(relax);
    // Fourteen lines, more than an introduction page takes; the relax screen still shows them all
    // together.
    SetText("RELAX_TEXT_SIZE", "14");
    relax.Show();
    WaitOpen(relax);
    const std::vector<PrintedLine> lines = LinesOf("RELAX_TEXT_");
    ASSERT_EQ(lines.size(), 14u) << "every line on one page";
    for (std::uint32_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].index, std::int32_t(i));
        EXPECT_FLOAT_EQ(lines[i].position.y, 247.0f - 20.0f * float(i));
    }

    // NO answers 3 and leaves relax mode at 0.
    ClickOn(relax, relax.GetNoControl());
    EXPECT_EQ(Count(3), 1u);
    EXPECT_EQ(profile->relaxMode, 0u) << "NO leaves the mode off";
    for (int time = 0; time < 2; ++time) {
        // Each YES answers 3, turns the mode on and saves it to disk.
        ClickOn(relax, relax.GetYesControl());
        EXPECT_EQ(Count(3), 1u) << "YES " << time;
        EXPECT_EQ(profile->relaxMode, 1u);
        EXPECT_EQ(StoredProfile().relaxMode, 1u) << "saved at once, YES " << time;
        // Written back off on disk: the second YES must save again.
        profile->relaxMode = 0;
        profile->Save();
        ASSERT_EQ(StoredProfile().relaxMode, 0u);
    }
}

}  // namespace
