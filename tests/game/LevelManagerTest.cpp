/*
 * Tests that LevelManager, built on a temporary data folder, reads each stage's levels and each
 * board's progress value, and that a bad field ends the program with a FatalError naming the file.
 * The fixture writes stages_info.ini with a count of 2, stage 1 with one "ruins" level, and the
 * value files of three boards. Each test writes stage0.ini itself and then builds a LevelManager,
 * which reads everything in its constructor. LoadFailure builds one inside ErrorText, so a load
 * that throws FatalError gives that error's text.
 */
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
        // The count of 2 makes the manager read stage0.ini and stage1.ini; stage0.ini is left for
        // each test to write.
        folder.Write("data/levels/stages_info.ini", "2\r\n");
        folder.Write("data/levels/stage1.ini", "1\r\nruins 5 swamp 0\r\n");
        // Only the first number counts: the trailing "// progress" and the second line "12" are
        // ignored, so meadow's progress value is 30.
        folder.Write("data/boards/meadow.ini", "30 // progress\r\n12\r\n");
        folder.Write("data/boards/grove.ini", "45\r\n");
        // A value with no line end is still read.
        folder.Write("data/boards/ruins.ini", "7");
    }
    std::string LoadFailure() {
        return TestSupport::ErrorText<FatalError>([this] { LevelManager levels(&log, &files); });
    }

    // Members are built in declaration order, so folder and log must come before files, which
    // takes folder.Path() and &log.
    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};
};

// Level lines are "board itemKinds environment energyFactor", and the camera name is the board
// name plus "_camera".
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

    // Progress adds up in level order: stage 0 gives 30 + 45 = 75, the single index stops after
    // that level, and stage 2, which does not exist, gives 0.
    EXPECT_EQ(levels.GetStageProgress(0), 75u);
    EXPECT_EQ(levels.GetStageProgress(0, 0), 30u);
    EXPECT_EQ(levels.GetStageProgress(0, 1), 75u);
    EXPECT_EQ(levels.GetStageProgress(1), 7u);
    EXPECT_EQ(levels.GetStageProgress(2), 0u);
    EXPECT_EQ(levels.GetTotalLevelCount(), 3u);
}

// Item kinds must be whole numbers from 3 to 5. The energy factor must be finite and not negative.
// Every field must be present, and the level count must match the lines given.
TEST_F(LevelManagerTest, FieldsOutOfRangeOrMissingEndTheProgramNamingTheFile) {
    const std::string stage0 = "Incorrect \"data\\levels\\stage0.ini\" file format";
    struct Case {
        std::string stageFile;
        std::string message;
    };
    for (const Case& c :
         {Case{"1 meadow 0 forest 1", stage0}, Case{"1 meadow 1 forest 1", stage0}, Case{"1 meadow 2 forest 1", stage0},
          Case{"1 meadow 6 forest 1", stage0}, Case{"1 meadow -1 forest 1", stage0},
          Case{"1 meadow 3 forest -0.5", stage0}, Case{"1 meadow 3 forest nan", stage0},
          Case{"1 meadow 3 forest inf", stage0}, Case{"1 meadow 3 forest", stage0}, Case{"2 meadow 3 forest 1", stage0},
          Case{"1 meadow 3x forest 1", stage0}, Case{"1 meadow 3.0 forest 1", stage0},
          Case{"1 meadow three forest 1", stage0}, Case{"1 meadow 3 forest 1.5.0", stage0},
          Case{"1 meadow 3 forest 1,5", stage0}, Case{"1 meadow 3 forest \x9c\x01\xb2", stage0},
          Case{"1 moor 3 heath 1", stage0 + ": the board \"moor\" does not exist"}}) {
        folder.Write("data/levels/stage0.ini", c.stageFile);
        EXPECT_EQ(LoadFailure(), c.message) << c.stageFile;
    }
    // A board that has its board file but not its value file is the
    // board's fault.
    folder.Write("data/boards/moor.blf", "board");
    folder.Write("data/levels/stage0.ini", "1 moor 3 heath 1");
    // The message names the value file by its full path, not the stage file.
    EXPECT_EQ(LoadFailure(), "Failed to open \"" + folder.Path() + "\\data\\boards\\moor.ini\" file");
    // Resets stage 0 to a valid level so that only meadow's value file can fail.
    folder.Write("data/levels/stage0.ini", "1 meadow 3 forest 0");
    // A board's progress value: missing, not a number, partly a number, or
    // the bytes of a damaged file.
    for (const char* board : {"// no number\r\n", "", "thirty\r\n", "12abc\r\n", "1.5", "\x9c\xb2\x01\xfe"}) {
        folder.Write("data/boards/meadow.ini", board);
        EXPECT_EQ(LoadFailure(), "Incorrect \"data\\boards\\meadow.ini\" file format") << board;
    }
}

// The numbers as the data builder writes them ("%.3f" factors, whole
// progress values) and the other plain decimal forms read as they always did.
TEST_F(LevelManagerTest, EveryWrittenNumberFormReads) {
    struct Case {
        std::string level;
        std::string board;
        std::uint32_t itemKinds;
        float energyFactor;
        std::uint32_t progressValue;
    };
    // Accepted forms include a leading "+", leading zeros, ".5", "2." and an exponent, so "1.5e1"
    // reads as 15.
    const Case cases[] = {
        {"meadow 3 forest 1.300", "30\r\n", 3, 1.3f, 30},
        {"meadow 4 forest 0.950", "+12", 4, 0.95f, 12},
        {"meadow +5 forest 2", "0045 // progress", 5, 2.0f, 45},
        {"meadow 03 forest .5", "0", 3, 0.5f, 0},
        {"meadow 3 forest 2.", "7", 3, 2.0f, 7},
        {"meadow 3 forest 1.5e1", "7", 3, 15.0f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level + " / " + c.board);
        folder.Write("data/levels/stage0.ini", "1\r\n" + c.level + "\r\n");
        folder.Write("data/boards/meadow.ini", c.board);
        LevelManager levels(&log, &files);
        const Quillmoor::LevelEntry* level = levels.GetGameLevel(0, 0);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->itemKinds, c.itemKinds);
        EXPECT_FLOAT_EQ(level->energyFactor, c.energyFactor);
        EXPECT_EQ(level->progressValue, c.progressValue);
    }
}

}  // namespace
