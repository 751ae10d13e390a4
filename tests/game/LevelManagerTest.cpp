#include "game/LevelManager.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Brassmoth::FatalError;
using Quillmoor::LevelManager;

class LevelManagerTest : public ::testing::Test {
protected:
    LevelManagerTest() {
        folder.Write("data/levels/stages_info.ini", "2\r\n");
        folder.Write("data/levels/stage1.ini", "1\r\nruins 5 swamp 0\r\n");
        folder.Write("data/boards/meadow.ini", "30 // progress\r\n12\r\n");
        folder.Write("data/boards/grove.ini", "45\r\n");
        folder.Write("data/boards/ruins.ini", "7");
    }
    std::string LoadFailure() {
        return TestSupport::ErrorText<FatalError>([this] { LevelManager levels(&log, &files); });
    }

    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};
};

TEST_F(LevelManagerTest, StageFilesGiveTheLevelsOfTheGame) {
    folder.Write("data/levels/stage0.ini", "2 // levels\r\nmeadow 3 forest 1.5\r\ngrove 4 lake 0.75\r\n");
    LevelManager levels(&log, &files);
    ASSERT_EQ(levels.GetLevelCount(0), 2u);
    Quillmoor::LevelEntry* first = levels.GetGameLevel(0, 0);
    Quillmoor::LevelEntry* second = levels.GetGameLevel(0, 1);
    EXPECT_EQ(first->boardName, "meadow");
    EXPECT_EQ(first->cameraName, "meadow_camera");
    EXPECT_EQ(first->itemKinds, 3u);
    EXPECT_EQ(first->environmentName, "forest");
    EXPECT_EQ(first->energyFactor, 1.5f);
    EXPECT_EQ(first->progressValue, 30u);
    EXPECT_EQ(second->cameraName, "grove_camera");
    EXPECT_EQ(second->environmentName, "lake");
    EXPECT_EQ(second->energyFactor, 0.75f);
    EXPECT_EQ(second->progressValue, 45u);
    EXPECT_EQ(second->stage, 0u);
    EXPECT_EQ(second->level, 1u);
    EXPECT_EQ(levels.GetGameLevel(1, 0)->itemKinds, 5u);
    EXPECT_EQ(levels.GetGameLevel(1, 0)->energyFactor, 0.0f);

    EXPECT_EQ(levels.GetStageProgress(0), 75u);
    EXPECT_EQ(levels.GetStageProgress(0, 0), 30u);
    EXPECT_EQ(levels.GetStageProgress(0, 1), 75u);
    EXPECT_EQ(levels.GetStageProgress(1), 7u);
    EXPECT_EQ(levels.GetStageProgress(2), 0u);
    EXPECT_EQ(levels.GetTotalLevelCount(), 3u);
}

TEST_F(LevelManagerTest, FieldsOutOfRangeOrMissingEndTheProgramNamingTheFile) {
    const std::string stage0 = "Incorrect \"data\\levels\\stage0.ini\" file format";
    struct Case {
        std::string stageFile;
        std::string message;
    };
    for (const Case& c : {Case{"1 meadow 0 forest 1", stage0}, Case{"1 meadow 1 forest 1", stage0},
                          Case{"1 meadow 2 forest 1", stage0}, Case{"1 meadow 6 forest 1", stage0},
                          Case{"1 meadow -1 forest 1", stage0}, Case{"1 meadow 3 forest -0.5", stage0},
                          Case{"1 meadow 3 forest nan", stage0}, Case{"1 meadow 3 forest inf", stage0},
                          Case{"1 meadow 3 forest", stage0}, Case{"2 meadow 3 forest 1", stage0},
                          Case{"1 moor 3 heath 1", "Failed to open \"" + folder.Path() + "\\data\\boards\\moor.ini\" file"}}) {
        folder.Write("data/levels/stage0.ini", c.stageFile);
        EXPECT_EQ(LoadFailure(), c.message) << c.stageFile;
    }
    folder.Write("data/levels/stage0.ini", "1 meadow 3 forest 0");
    folder.Write("data/boards/meadow.ini", "// no number\r\n");
    EXPECT_EQ(LoadFailure(), "Incorrect \"data\\boards\\meadow.ini\" file format");
}

}  // namespace
