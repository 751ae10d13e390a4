// The stage-complete step: one answer in the first frame after Show, 21 after
// the last level of the last stage and 13 otherwise, and nothing else.

#include "game/screens/GUIStageCompleteWindow.h"

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "game/LevelManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a small two-stage catalogue in a temporary folder, loads it through the level manager and
// drives one stage-complete window through Show, Update, GetResult and Hide. For each stage and
// level it records three updates and expects the answer only in the first, then 0 twice. An update
// before any Show answers 0. A Hide that comes before the first update after Show leaves no
// answer.
TEST(StageCompleteWindowTest, AnswersOnceByWhetherTheGameIsComplete) {
    TestSupport::TempDir dir;
    // The catalogue has two stages: stage 0 with two levels and stage 1 with three, so stage 1
    // level 2 is the last level of the last stage.
    dir.Write("data/levels/stages_info.ini", "2\r\n");
    dir.Write("data/levels/stage0.ini", "2\r\nmeadow 3 forest 1\r\ngrove 3 forest 1\r\n");
    dir.Write("data/levels/stage1.ini", "3\r\nmeadow 3 forest 1\r\ngrove 3 forest 1\r\nmeadow 4 lake 1\r\n");
    dir.Write("data/boards/meadow.ini", "10\r\n");
    dir.Write("data/boards/grove.ini", "20\r\n");
    Brassmoth::MessageManager log{"StageCompleteWindowTest", false, false, "", ""};
    Brassmoth::FileManager files{&log, dir.Path(), ""};
    Quillmoor::LevelManager levels(&log, &files);
    // If the files did not load as two stages, none of the cases below would test anything.
    ASSERT_EQ(levels.GetStageCount(), 2u);

    struct Case {
        std::uint32_t stage, level, answer;
    };
    // Only {1, 2} is the last level of the last stage; {0, 1} ends stage 0 but not the game, so it
    // still answers 13.
    const std::vector<Case> cases = {{0, 1, 13}, {1, 2, 21}, {1, 1, 13}, {0, 0, 13}};
    Quillmoor::GUIStageCompleteWindow screen(nullptr, &levels);
    screen.Update();
    EXPECT_EQ(screen.GetResult(), 0u) << "nothing before Show";
    for (const Case& c : cases) {
        screen.Show(c.stage, c.level);
        std::vector<std::uint32_t> results;
        for (int frame = 0; frame < 3; ++frame) {
            screen.Update();
            results.push_back(screen.GetResult());
        }
        EXPECT_EQ(results, std::vector<std::uint32_t>({c.answer, 0, 0})) << c.stage << "-" << c.level;
        screen.Hide();
    }
    // Show and Hide with no update in between, so the pending answer is never read.
    screen.Show(1, 2);
    screen.Hide();
    screen.Update();
    EXPECT_EQ(screen.GetResult(), 0u) << "hidden before its first frame, it answers nothing";
}

}  // namespace
