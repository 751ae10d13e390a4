// The continue-game question on a real engine over the built data and the
// running menu background, driven by clicks through the window layer: the
// saved position counted from 1, the score as it was when the screen
// opened, the three lines and captions, and the buttons' answers.

#include "engine/StringUtils.h"
#include "game/screens/GUIContinueGameLogicWindow.h"
#include "tests/game/screens/MenuWindowDriver.h"
#include "tests/game/screens/ShotFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Quillmoor;

// Every test here starts with its world already built, because the constructor calls StartWorld
// before any test body runs; drawing goes through the recording backend unless a subclass asks for
// GL.
class ContinueGameLogicWindowTest : public ScreenTest::MenuWindowDriver {
protected:
    explicit ContinueGameLogicWindowTest(Drawing drawing = Drawing::Recording) : MenuWindowDriver(drawing) {
        StartWorld(true);
    }

    // Looks a key up in the GUI's text tables; the default index of -1 is passed on unchanged,
    // while 0 to 2 pick the numbered lines used for CONTINUE_GAME_LOGIC_TEXT_.
    std::u16string Text(const std::string& key, std::int32_t index = -1) const {
        return gui->GetTextManager()->GetText(key, index);
    }

    // Pixels of the rectangle that differ from ground by more than a little.
    static int InkIn(const Brassmoth::Image& picture, int x0, int y0, int x1, int y1, ScreenTest::Rgb ground) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The pixel sits at row y times the width plus x, times the bytes per pixel; rows
                // count from the picture's first stored row.
                const std::uint8_t* p =
                    picture.GetData() + (std::size_t(y) * picture.GetWidth() + std::size_t(x)) * picture.GetBytesPerPixel();
                // Channels are read as p[2] red, p[1] green, p[0] blue, so the picture is taken to
                // be stored blue first.
                const int difference = std::abs(p[2] - ground.r) + std::abs(p[1] - ground.g) + std::abs(p[0] - ground.b);
                // A pixel counts as ink only when its summed difference passes 60: one channel off
                // by 70 counts, three channels off by 20 each (60) do not.
                count += difference > 60 ? 1 : 0;
            }
        return count;
    }
};

// The tests that read their pictures back.
class ContinueGameLogicPictureTest : public ContinueGameLogicWindowTest {
protected:
    // These tests read pixels back, so they draw on GL instead of the recording backend.
    ContinueGameLogicPictureTest() : ContinueGameLogicWindowTest(Drawing::GL) {}
};

TEST_F(ContinueGameLogicPictureTest, ShowsTheSavedPositionFromOneAndTheScoreTakenWhenItOpened) {
    // The saved position is stored from 0: stage 0 and level 4 are expected to be printed as
    // "1-5".
    profile->currentStage = 0;
    profile->currentLevel = 4;
    profile->score = 1234;
    profile->gameInProgress = 1;
    GUIContinueGameLogicWindow screen(engine.get(), soundPlayer, resources, profiles.get(), menuManager,
                                      MenuParent());
    screen.Show();
    EXPECT_EQ(screen.GetTitle(), Text("CONTINUE_GAME_LOGIC_TITLE"));
    // The score is taken when Show runs: 1234 is reported, and the later change to 99999 must
    // still leave 1234 printed.
    EXPECT_EQ(screen.GetScore(), 1234u);
    profile->score = 99999;  // a change after the screen opened is not shown
    ASSERT_TRUE(WaitOpen(screen));

    std::vector<std::u16string> values, captions, lines, labels;
    const Brassmoth::GUITextRecord* levelValue = nullptr;
    // The lambda fills these lists from what the screen printed in the frame that follows, then it
    // is cleared once the checks are done.
    inspect = [&] {
        values = Printed(screen.GetValuesWindow());
        captions = Printed(screen.GetCaptionsWindow());
        lines = Printed(screen.GetFrameWindow());
        labels.clear();
        // The labels of every button are flattened into one list, in button order, so one
        // comparison checks all captions and their order.
        for (std::uint32_t b = 0; b < GUIContinueGameLogicWindow::ButtonCount; ++b)
            for (const std::u16string& label :
                 Printed(screen.GetControl(GUIContinueGameLogicWindow::Button(b))->GetButton()))
                labels.push_back(label);
        levelValue = PrintedRecord(screen.GetValuesWindow(), 0);
    };
    Frame(Updating(screen));
    EXPECT_EQ(values, (std::vector<std::u16string>{u"1-5", u"1234"}));
    ASSERT_NE(levelValue, nullptr);
    EXPECT_EQ(levelValue->fontId, 4u);
    EXPECT_FLOAT_EQ(levelValue->position.y, 276.0f);
    EXPECT_EQ(captions, (std::vector<std::u16string>{Text("CONTINUE_GAME_LOGIC_LEVEL") + u":",
                                                     Text("CONTINUE_GAME_LOGIC_SCORE") + u":"}));
    EXPECT_EQ(lines, (std::vector<std::u16string>{Text("CONTINUE_GAME_LOGIC_TEXT_", 0),
                                                  Text("CONTINUE_GAME_LOGIC_TEXT_", 1),
                                                  Text("CONTINUE_GAME_LOGIC_TEXT_", 2)}));
    EXPECT_EQ(labels, (std::vector<std::u16string>{Text("CONTINUE_GAME_LOGIC_CONTINUE_GAME"),
                                                   Text("CONTINUE_GAME_LOGIC_NEW_GAME"), Text("CANCEL")}));
    inspect = nullptr;

    // The values are drawn: ink left of their right edge, none right of it.
    ASSERT_TRUE(RunUntil(Updating(screen), [&] { return background->IsMessageDone(); }, 600));
    for (int i = 0; i < 2; ++i)
        Frame(Updating(screen));
    const Brassmoth::Image& picture = Capture();
    ScreenTest::WriteShot(picture, "continue-game.png");
    // The ground colour is sampled at pixel (150, 200) and used as the parchment for every ink
    // count below.
    const std::uint8_t* g = picture.GetData() + (std::size_t(200) * picture.GetWidth() + 150) * picture.GetBytesPerPixel();
    const ScreenTest::Rgb parchment{g[2], g[1], g[0]};
    // The values end between x 505 and 515: more than 20 ink pixels are expected left of that edge
    // and none right of it, with the captions further left.
    EXPECT_GT(InkIn(picture, 440, 250, 505, 300, parchment), 20) << "the position and the score";
    EXPECT_EQ(InkIn(picture, 515, 250, 600, 300, parchment), 0);
    EXPECT_GT(InkIn(picture, 294, 250, 380, 300, parchment), 20) << "the captions";
}

TEST_F(ContinueGameLogicWindowTest, ItsButtonsAnswerAndNothingAnswersOnceItHasClosed) {
    GUIContinueGameLogicWindow screen(engine.get(), soundPlayer, resources, profiles.get(), menuManager,
                                      MenuParent());
    screen.Show();
    ASSERT_TRUE(WaitOpen(screen));
    struct Case {
        GUIContinueGameLogicWindow::Button button;
        std::uint32_t answer;
    };
    // Each click on a button must give exactly one answer: Continue 14, NewGame 13, Cancel 3.
    for (const Case& c : std::vector<Case>{{GUIContinueGameLogicWindow::Continue, 14},
                                           {GUIContinueGameLogicWindow::NewGame, 13},
                                           {GUIContinueGameLogicWindow::Cancel, 3}}) {
        ClickOn(screen, screen.GetControl(c.button));
        EXPECT_EQ(Answers(), std::vector<std::uint32_t>{c.answer}) << "button " << c.button;
    }
    // Once the screen has closed, a click where Continue was must give no answer at all.
    screen.Hide();
    ASSERT_TRUE(WaitClosed(screen));
    ClickOn(screen, screen.GetControl(GUIContinueGameLogicWindow::Continue));
    EXPECT_TRUE(Answers().empty());
}

}  // namespace
