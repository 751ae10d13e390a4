#pragma once

// A scripted run of the whole program on the test display: the display lock
// is held for the run (the pointer is warped and the focus forced), and
// every failure the run recorded, and every error box the program showed,
// fails the test with its step and the screens shown.

#include "tests/support/DisplayLock.h"
#include "tools/scriptedplay/GameRun.h"

#include <gtest/gtest.h>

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

    TestSupport::DisplayLock displayLock;
    ScriptedPlay::GameRun run;
};

}  // namespace GameRunFixtures
