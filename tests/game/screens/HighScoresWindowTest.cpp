// The high-score screen on a real engine over the built data and the
// running menu background, driven by clicks through the window layer: the
// rows of table key 0 in their columns with the new entry highlighted (and
// drawn in the highlight font's colour), the note of an empty table, the
// button's label by origin, and the one relax offer after a game over.

#include "engine/StringUtils.h"
#include "engine/gui/GUIWindow.h"
#include "framework/HighScoresTable.h"
#include "game/Profile.h"
#include "game/screens/GUIHighScoresWindow.h"
#include "tests/game/screens/MenuWindowFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quillmoor;

class HighScoresWindowTest : public ScreenTest::MenuWindowFixture {
protected:
    explicit HighScoresWindowTest(Drawing drawing = Drawing::Recording)
        : MenuWindowFixture(drawing),
          table(std::make_unique<GameFramework::HighScoresTable>(engine.get(), 10, dir.File("user"))) {}

    std::unique_ptr<GUIHighScoresWindow> MakeScreen() {
        return std::make_unique<GUIHighScoresWindow>(engine.get(), profiles.get(), soundPlayer, table.get(), resources,
                                                     menuManager, MenuParent());
    }
    // The label the screen's button prints in the next frame.
    std::string Label(GUIHighScoresWindow& screen) {
        // Updates the screen inside a single frame and reads back what its button queued. The key
        // is returned only when exactly one line was queued; otherwise a text such as "(2 labels)"
        // is returned, so a wrong count fails the comparison with a readable value instead of
        // indexing an empty vector.
        std::vector<PrintedLine> lines;
        Frame([&] {
            Updating(screen)();
            lines = Queued(screen.GetButtonControl()->GetButton());
        });
        return lines.size() == 1 ? lines[0].key : "(" + std::to_string(lines.size()) + " labels)";
    }
    // Open, read, click the button: the answer of the click.
    std::vector<std::uint32_t> OpenAndLeave(GUIHighScoresWindow& screen, std::uint32_t origin,
                                            const GameFramework::HighScoreEntry* entry, std::string* label = nullptr) {
        // The label is read while the screen is open, before the click. Only non-zero result codes
        // count as answers. The screen is then hidden and stepped for up to 600 frames until its
        // frame window is gone, so the next case in a loop opens a fully closed screen.
        screen.Show(origin, entry);
        WaitOpen(screen);
        if (label != nullptr)
            *label = Label(screen);
        ClickOn(screen, screen.GetButtonControl());
        std::vector<std::uint32_t> answers;
        for (std::uint32_t code : results)
            if (code != 0)
                answers.push_back(code);
        screen.Hide();
        RunUntil(Updating(screen), [&] { return !screen.GetFrameWindow()->IsVisible(); }, 600);
        return answers;
    }

    // Owned by the fixture and built in the constructor over the file "user" in the fixture's
    // directory. Scores added to it in a test are the ones the screen made by MakeScreen shows.
    std::unique_ptr<GameFramework::HighScoresTable> table;
};

// The tests that read their pictures back.
class HighScoresPictureTest : public HighScoresWindowTest {
protected:
    // Draws through GL rather than recording, so Capture has real pixels to read.
    HighScoresPictureTest() : HighScoresWindowTest(Drawing::GL) {}
};

TEST_F(HighScoresWindowTest, AnEmptyTableFromTheMainMenuShowsTheNoteAndBack) {
    auto screen = MakeScreen();
    EXPECT_EQ(screen->GetTitle(), gui->GetTextManager()->GetText("HIGH_SCORES_TITLE"));
    // Watching the content window is what makes the note show up in `printed`.
    watched = screen->GetFrame()->GetContentWindow();
    screen->Show(GameFramework::HighScoresFromMainMenu, nullptr);
    WaitOpen(*screen);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].key, "HIGH_SCORES_NO_RECORDS");
    EXPECT_FLOAT_EQ(printed[0].position.y, 233.0f);
    EXPECT_EQ(Label(*screen), "BACK");
    ClickOn(*screen, screen->GetButtonControl());
    // The click gives exactly one result of code 3. Every other entry in results is 0, so that
    // click is the only answer.
    EXPECT_EQ(Count(3), 1u);
    EXPECT_EQ(Count(0) + 1, results.size());
}

TEST_F(HighScoresPictureTest, RowsStandInTheirColumnsWithTheNewEntryHighlighted) {
    // Adds Moss900, Moss700, Moss300 and Moss100 under table key 0.
    for (std::uint32_t score : {900u, 700u, 300u, 100u})
        table->AddScore(u"Moss" + Brassmoth::UnsignedToTextW(score), 0, score);
    // Wren's 500 falls between 700 and 300, so it sorts to index 2, which is place 3.
    const GameFramework::HighScoreEntry* fresh = table->AddScore(u"Wren", 0, 500);
    ASSERT_EQ(table->GetEntry(0, 2), fresh) << "the new score enters at place 3";
    auto screen = MakeScreen();
    screen->Show(GameFramework::HighScoresAfterGameComplete, fresh);
    WaitOpen(*screen);
    std::vector<std::vector<PrintedLine>> columns;
    Frame([&] {
        Updating(*screen)();
        for (std::uint32_t c = 0; c < GUIHighScoresWindow::ColumnCount; ++c)
            columns.push_back(Queued(screen->GetColumnWindow(GUIHighScoresWindow::Column(c))));
        EXPECT_TRUE(Queued(screen->GetFrame()->GetContentWindow()).empty()) << "no note over a filled table";
    });
    const std::vector<std::string> scores = {"900", "700", "500", "300", "100"};
    for (std::uint32_t c = 0; c < GUIHighScoresWindow::ColumnCount; ++c) {
        ASSERT_EQ(columns[c].size(), 5u) << "column " << c;
        EXPECT_FLOAT_EQ(screen->GetColumnWindow(GUIHighScoresWindow::Column(c))->position.x,
                        GUIHighScoresWindow::ColumnX[c]);
        for (std::uint32_t i = 0; i < 5; ++i) {
            const PrintedLine& line = columns[c][i];
            // Rows step down 21 units from 358: row 0 at 358, row 2 at 316, row 4 at 274.
            EXPECT_FLOAT_EQ(line.position.y, 358.0f - 21.0f * float(i));
            EXPECT_EQ(line.alignment, GUIHighScoresWindow::ColumnAlignment[c]);
            // Only row 2, Wren's, uses font 4. Every other row uses font 3.
            EXPECT_EQ(line.font, i == 2 ? 4u : 3u) << "row " << i << ", column " << c;
        }
    }
    for (std::uint32_t i = 0; i < 5; ++i) {
        // Column 0 holds the ranks "1." to "5.", and column 2 holds the scores in descending
        // order.
        EXPECT_EQ(Brassmoth::ToNarrow(columns[0][i].text), std::to_string(i + 1) + ".");
        EXPECT_EQ(Brassmoth::ToNarrow(columns[2][i].text), scores[i]);
    }
    EXPECT_EQ(Brassmoth::ToNarrow(columns[1][2].text), "Wren");
    EXPECT_EQ(Label(*screen), "OK");
    Shoot(*screen, "high-scores");

    // The highlight font's amber shows in the third row only.
    const Brassmoth::Image& picture = Capture();
    // Counts the pixels in an 18-row band starting at `bottom`, across x 260 to 529, that pass the
    // amber test. The pixel is read with blue in byte 0 and red in byte 2.
    auto amberIn = [&](int bottom) {
        int amber = 0;
        for (int y = bottom; y < bottom + 18; ++y)
            for (int x = 260; x < 530; ++x) {
                const std::uint8_t* p = picture.GetData() + (std::size_t(y) * picture.GetWidth() + std::size_t(x)) *
                                                                picture.GetBytesPerPixel();
                const int r = p[2], g = p[1], b = p[0];
                amber += r > 200 && g > 150 && g < 235 && b < 150 && r - b > 80 ? 1 : 0;
            }
        return amber;
    };
    // The band at 316 is Wren's row. The rows above (337) and below (295) must show no amber at
    // all.
    EXPECT_GT(amberIn(358 - 21 * 2), 20) << "the new entry in amber";
    EXPECT_EQ(amberIn(358 - 21 * 1), 0);
    EXPECT_EQ(amberIn(358 - 21 * 3), 0);
}

TEST_F(HighScoresWindowTest, OnlyTheFirstExitAfterAGameOverOffersRelaxMode) {
    struct Case {
        const char* name;
        std::uint32_t origin;
        std::uint8_t relaxMode;
        std::uint8_t offerPending;
        std::uint32_t answer;
        std::uint8_t offerAfter;
        const char* label;
    };
    // Only origin 11, with relax mode off and the offer pending, answers 26 and clears the pending
    // flag. Every other case answers 3 and leaves the flag as it was.
    const std::vector<Case> cases = {
        {"first game over", 11, 0, 1, 26, 0, "OK"},
        {"next game over", 11, 0, 0, 3, 0, "OK"},
        {"game over in relax mode", 11, 1, 1, 3, 1, "OK"},
        {"after the game was completed", 10, 0, 1, 3, 1, "OK"},
        {"from the main menu", 2, 0, 1, 3, 1, "BACK"},
    };
    auto screen = MakeScreen();
    for (const Case& c : cases) {
        profile->relaxMode = c.relaxMode;
        profile->relaxOfferPending = c.offerPending;
        // Saved before each case, so the copy read back from the file starts from the case's
        // values.
        profile->Save();
        std::string label;
        EXPECT_EQ(OpenAndLeave(*screen, c.origin, nullptr, &label), std::vector<std::uint32_t>({c.answer})) << c.name;
        EXPECT_EQ(label, c.label) << c.name;
        EXPECT_EQ(profile->relaxOfferPending, c.offerAfter) << c.name;
        // Loading the profile again from its file shows that the changed flag was written to disk,
        // not only set in memory.
        const Profile stored(engine.get(), profile->GetFileName(), profiles->GetUserDirectory());
        EXPECT_EQ(stored.relaxOfferPending, c.offerAfter) << c.name << ": saved";
    }
}

}  // namespace
