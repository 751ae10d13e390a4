#pragma once

#include <cstdint>

// The codes by which a screen reports to the game base. A screen's update
// sets one; the next frame's dispatch hands it to that screen's handler and
// the clear after the dispatch sets it back to ScreenResultNone.
namespace GameFramework {

using ScreenResult = std::uint32_t;

enum ScreenResultCode : ScreenResult {
    ScreenResultNone = 0,
    ScreenResultDone = 1,             // logos finished, a load finished, an end screen acknowledged
    ScreenResultWelcome = 2,          // back to the welcome screen
    ScreenResultMainMenu = 3,         // back to the main menu
    ScreenResultAskExit = 4,          // ask whether to quit
    ScreenResultProfiles = 5,         // open the profile list
    ScreenResultNewProfile = 6,
    ScreenResultRenameProfile = 7,
    ScreenResultDeleteProfile = 8,
    ScreenResultNameConflict = 9,     // the profile name is already used
    ScreenResultHighScores = 10,
    ScreenResultOptions = 11,
    ScreenResultHelp = 12,
    ScreenResultStartLevel = 13,      // new game, next level, next stage, restart
    ScreenResultContinueGame = 14,
    ScreenResultPause = 15,
    ScreenResultLevelMenu = 16,
    ScreenResultAskRestart = 17,
    ScreenResultAskLeaveLevel = 18,
    ScreenResultResume = 19,
    ScreenResultStageComplete = 20,
    ScreenResultGameComplete = 21,
    ScreenResultQuit = 22,
    ScreenResultPlay = 23,
    ScreenResultGameOwnFirst = 24,    // 24 to 26: the game's own screens
};

// Where the player came from, as the flow tells the screen it shows.
enum ScreenOrigin : std::uint32_t {
    LevelMapFromMainMenu = 2,
    LevelMapAfterRestart = 6,
    LevelMapFromContinue = 7,
    LevelMapAfterLevel = 8,
    LevelMapAfterStage = 9,
    ExitFromWelcome = 1,
    ExitFromMainMenu = 2,
    ExitFromNewProfile = 3,
    NameConflictFromNewProfile = 3,
    NameConflictFromRename = 4,
    HighScoresFromMainMenu = 2,
    HighScoresAfterGameComplete = 10,
    HighScoresAfterGameOver = 11,
};

}  // namespace GameFramework
