// The screen protocol of the game base: the dispatch of the screens' results
// to their handlers, the clear after each dispatch, the screens' per-frame
// updates, and the framework's handlers (its default screen flow).

#include "framework/GameBase.h"

#include "engine/Engine.h"
#include "framework/DataKeeper.h"
#include "framework/GameLogicBase.h"
#include "framework/HighScoresTable.h"
#include "framework/LevelManagerBase.h"
#include "framework/ProfileManagerBase.h"
#include "framework/screens/GUIContinueGameLogicWindowBase.h"
#include "framework/screens/GUIExitWindowBase.h"
#include "framework/screens/GUIGameCompleteWindowBase.h"
#include "framework/screens/GUIGameCursorBase.h"
#include "framework/screens/GUIGameLogicGameExitWindowBase.h"
#include "framework/screens/GUIGameLogicMenuExitWindowBase.h"
#include "framework/screens/GUIGameLogicMenuWindowBase.h"
#include "framework/screens/GUIGameLogicPauseWindowBase.h"
#include "framework/screens/GUIGameLogicRestartWindowBase.h"
#include "framework/screens/GUIGameLogicWindowBase.h"
#include "framework/screens/GUIGameOverWindowBase.h"
#include "framework/screens/GUIHelpWindowBase.h"
#include "framework/screens/GUIHighScoresWindowBase.h"
#include "framework/screens/GUILevelCompleteWindowBase.h"
#include "framework/screens/GUILoadingWindowBase.h"
#include "framework/screens/GUILogosWindowBase.h"
#include "framework/screens/GUIMainMenuWindowBase.h"
#include "framework/screens/GUIOptionsWindowBase.h"
#include "framework/screens/GUIProfileNameConflictWindowBase.h"
#include "framework/screens/GUIProfileWindowBases.h"
#include "framework/screens/GUIStageCompleteWindowBase.h"
#include "framework/screens/GUIStartGameLogicWindowBase.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GameFramework {

namespace {

// A null screen is skipped, so the lists below can name screens that do not exist at the time of
// the call.
template <typename Screen>
void ClearResult(Screen* screen) {
    if (screen)
        screen->SetResult(ScreenResultNone);
}

// Works for any type with Update, so the game logic goes through it as well as the windows.
template <typename Screen>
void UpdateScreen(Screen* screen) {
    if (screen)
        screen->Update();
}

// A missing screen reads as ScreenResultNone, which no handler below lists as a case. Each handler
// then falls to its early return or its default branch and does nothing.
template <typename Screen>
ScreenResult ResultOf(Screen* screen) {
    return screen ? screen->GetResult() : ScreenResultNone;
}

// The plain transition of most handlers: the handler's own screen hides, the
// next one shows with the arguments that tell it where the player came from.
template <typename From, typename To, typename... Arguments>
void HideAndShow(From* from, To* to, Arguments&&... arguments) {
    // Every handler that uses this helper hides its own screen first, then shows the next one.
    from->Hide();
    to->Show(std::forward<Arguments>(arguments)...);
}

}  // namespace

// Calls the handler of each screen that exists, once per call and always in this order. A handler
// reads only its own screen's result, so a screen that an earlier handler shows in the same pass
// is checked here too, and it acts only if that screen already holds a result. The level-end check
// sits after the in-level overlays and before the end-of-level screens.
void GameBase::DispatchScreenResults() {
    if (logosWindow)
        OnLogosResult();
    if (gameLoadingWindow)
        OnGameLoadingResult();
    if (welcomeWindow)
        OnWelcomeResult();
    if (exitWindow)
        OnExitResult();
    if (mainMenuWindow)
        OnMainMenuResult();
    if (profilesWindow)
        OnProfilesResult();
    if (gameLogicLoadingWindow)
        OnGameLogicLoadingResult();
    if (newProfileWindow)
        OnNewProfileResult();
    if (renameProfileWindow)
        OnRenameProfileResult();
    if (deleteProfileWindow)
        OnDeleteProfileResult();
    if (profileNameConflictWindow)
        OnProfileNameConflictResult();
    if (startGameLogicWindow)
        OnStartGameLogicResult();
    if (continueGameLogicWindow)
        OnContinueGameLogicResult();
    if (highScoresWindow)
        OnHighScoresResult();
    if (optionsWindow)
        OnOptionsResult();
    if (helpWindow)
        OnHelpResult();
    if (gameLogicWindow)
        OnGameLogicResult();
    if (gameLogicPauseWindow)
        OnGameLogicPauseResult();
    if (gameLogicMenuWindow)
        OnGameLogicMenuResult();
    if (gameLogicMenuExitWindow)
        OnGameLogicMenuExitResult();
    if (gameLogicRestartWindow)
        OnGameLogicRestartResult();
    if (gameLogicGameExitWindow)
        OnGameLogicGameExitResult();
    // The completed or failed handler runs only on the pass where the logic reports a change.
    // ClearScreenResults clears that flag, so a level end is handled once. Any other state is
    // ignored.
    if (gameLogic && gameLogic->IsChanged()) {
        if (gameLogic->GetState() == GameLogicCompleted)
            OnLevelCompleted();
        else if (gameLogic->GetState() == GameLogicFailed)
            OnLevelFailed();
    }
    if (levelCompleteWindow)
        OnLevelCompleteResult();
    if (stageCompleteWindow)
        OnStageCompleteResult();
    if (gameCompleteWindow)
        OnGameCompleteResult();
    if (gameOverWindow)
        OnGameOverResult();
}

// Must follow each DispatchScreenResults. Without it a result would still be there on the next
// dispatch, and its handler would run again, e.g. showing the same window a second time. It resets
// each existing screen to ScreenResultNone and clears the logic's change flag.
void GameBase::ClearScreenResults() {
    ClearResult(logosWindow);
    ClearResult(gameLoadingWindow);
    ClearResult(gameLogicLoadingWindow);
    ClearResult(welcomeWindow);
    ClearResult(exitWindow);
    ClearResult(mainMenuWindow);
    ClearResult(profilesWindow);
    ClearResult(newProfileWindow);
    ClearResult(renameProfileWindow);
    ClearResult(deleteProfileWindow);
    ClearResult(profileNameConflictWindow);
    ClearResult(startGameLogicWindow);
    ClearResult(continueGameLogicWindow);
    ClearResult(highScoresWindow);
    ClearResult(optionsWindow);
    ClearResult(helpWindow);
    ClearResult(gameLogicWindow);
    ClearResult(gameLogicPauseWindow);
    ClearResult(gameLogicMenuWindow);
    ClearResult(gameLogicMenuExitWindow);
    ClearResult(gameLogicRestartWindow);
    ClearResult(gameLogicGameExitWindow);
    ClearResult(levelCompleteWindow);
    ClearResult(stageCompleteWindow);
    ClearResult(gameCompleteWindow);
    ClearResult(gameOverWindow);
    if (gameLogic)
        gameLogic->ClearChanged();
}

// Gives each existing screen and the running game logic one update per call. The game logic is
// null when no level runs.
void GameBase::UpdateScreens() {
    UpdateScreen(logosWindow);
    UpdateScreen(gameLoadingWindow);
    UpdateScreen(welcomeWindow);
    UpdateScreen(exitWindow);
    UpdateScreen(mainMenuWindow);
    UpdateScreen(profilesWindow);
    UpdateScreen(newProfileWindow);
    UpdateScreen(renameProfileWindow);
    UpdateScreen(deleteProfileWindow);
    UpdateScreen(profileNameConflictWindow);
    UpdateScreen(gameLogicLoadingWindow);
    UpdateScreen(startGameLogicWindow);
    UpdateScreen(continueGameLogicWindow);
    UpdateScreen(highScoresWindow);
    UpdateScreen(optionsWindow);
    UpdateScreen(helpWindow);
    UpdateScreen(gameLogicWindow);
    UpdateScreen(gameLogicPauseWindow);
    UpdateScreen(gameLogicMenuWindow);
    UpdateScreen(gameLogicMenuExitWindow);
    UpdateScreen(gameLogicRestartWindow);
    UpdateScreen(gameLogicGameExitWindow);
    UpdateScreen(gameLogic);
    UpdateScreen(levelCompleteWindow);
    UpdateScreen(stageCompleteWindow);
    UpdateScreen(gameCompleteWindow);
    UpdateScreen(gameOverWindow);
}

// Only ScreenResultDone acts; the loading window receives gameData.
void GameBase::OnLogosResult() {
    if (ResultOf(logosWindow) != ScreenResultDone)
        return;
    HideAndShow(logosWindow, gameLoadingWindow, gameData);
}

// Once loading is done, CreateScreens runs before any of the windows it precedes are used. The
// welcome or main menu window is then shown without a null check.
void GameBase::OnGameLoadingResult() {
    if (ResultOf(gameLoadingWindow) != ScreenResultDone)
        return;
    gameLoadingWindow->Hide();
    CreateScreens();
    // With no profiles yet the player lands on the welcome screen; otherwise on the main menu.
    if (profileManager->GetProfileCount() == 0)
        welcomeWindow->Show();
    else
        mainMenuWindow->Show();
    cursor->SetVisible(true);
}

// The exit window is told it came from the welcome screen; OnExitResult can lead back there
// through ScreenResultWelcome.
void GameBase::OnWelcomeResult() {
    switch (ResultOf(welcomeWindow)) {
    case ScreenResultMainMenu:
        HideAndShow(welcomeWindow, mainMenuWindow);
        break;
    case ScreenResultAskExit:
        HideAndShow(welcomeWindow, exitWindow, ExitFromWelcome);
        break;
    default:
        break;
    }
}

void GameBase::OnExitResult() {
    switch (ResultOf(exitWindow)) {
    case ScreenResultWelcome:
        HideAndShow(exitWindow, welcomeWindow);
        break;
    case ScreenResultMainMenu:
        HideAndShow(exitWindow, mainMenuWindow);
        break;
    case ScreenResultNewProfile:
        // The new-profile window gets 0 here and from the name-conflict window, but 1 from the
        // profiles and delete windows.
        HideAndShow(exitWindow, newProfileWindow, 0);
        break;
    case ScreenResultQuit:
        // Quit asks the engine to exit with code 0, the same request as the in-level exit
        // confirmation.
        engine->RequestExit(0);
        break;
    default:
        break;
    }
}

void GameBase::OnMainMenuResult() {
    switch (ResultOf(mainMenuWindow)) {
    case ScreenResultProfiles:
        HideAndShow(mainMenuWindow, profilesWindow);
        break;
    // The main menu hides before the branch. A profile with gameInProgress 0 is reset and goes
    // straight to the level map. Any other value asks first through the continue window.
    case ScreenResultPlay: {
        mainMenuWindow->Hide();
        ProfileBase* profile = GetCurrentProfile();
        if (profile->gameInProgress == 0) {
            profile->ResetGame();
            startGameLogicWindow->Show(LevelMapFromMainMenu);
        } else {
            continueGameLogicWindow->Show();
        }
        break;
    }
    case ScreenResultHighScores:
        // No highlighted entry is passed here. The paths after game complete and game over pass
        // the entry that AddScore returned.
        HideAndShow(mainMenuWindow, highScoresWindow, HighScoresFromMainMenu, nullptr);
        break;
    case ScreenResultOptions:
        HideAndShow(mainMenuWindow, optionsWindow);
        break;
    case ScreenResultHelp:
        HideAndShow(mainMenuWindow, helpWindow);
        break;
    case ScreenResultAskExit:
        HideAndShow(mainMenuWindow, exitWindow, ExitFromMainMenu);
        break;
    default:
        break;
    }
}

void GameBase::OnProfilesResult() {
    switch (ResultOf(profilesWindow)) {
    case ScreenResultNewProfile:
        HideAndShow(profilesWindow, newProfileWindow, 1);
        break;
    case ScreenResultRenameProfile:
        // Rename gets true and the selected name. The name-conflict path passes false and an empty
        // string instead.
        HideAndShow(profilesWindow, renameProfileWindow, true, profilesWindow->GetSelectedName());
        break;
    case ScreenResultDeleteProfile:
        HideAndShow(profilesWindow, deleteProfileWindow, profilesWindow->GetSelectedName());
        break;
    case ScreenResultMainMenu:
        HideAndShow(profilesWindow, mainMenuWindow);
        break;
    default:
        break;
    }
}

// Builds the level's logic from the current profile's stage, level and carriedValue, then hands it
// to the game window. The cursor is shown again here.
void GameBase::OnGameLogicLoadingResult() {
    if (ResultOf(gameLogicLoadingWindow) != ScreenResultDone)
        return;
    gameLogicLoadingWindow->Hide();
    cursor->SetVisible(true);
    ProfileBase* profile = GetCurrentProfile();
    StageEntry* stage = GetProfileStage(*profile);
    LevelEntry* level = GetProfileLevel(*profile);
    // carriedValue is what OnLevelCompleted took from the previous logic, so it passes from one
    // level to the next.
    gameLogic = CreateGameLogic(stage, level, profile->carriedValue);
    gameLogicWindow->Show(gameLogic);
}

void GameBase::OnNewProfileResult() {
    switch (ResultOf(newProfileWindow)) {
    case ScreenResultNameConflict:
        // The origin tells the conflict window which way back leads. OnProfileNameConflictResult
        // returns to the new-profile or the rename window.
        HideAndShow(newProfileWindow, profileNameConflictWindow, NameConflictFromNewProfile);
        break;
    case ScreenResultProfiles:
        HideAndShow(newProfileWindow, profilesWindow);
        break;
    case ScreenResultAskExit:
        HideAndShow(newProfileWindow, exitWindow, ExitFromNewProfile);
        break;
    default:
        break;
    }
}

void GameBase::OnRenameProfileResult() {
    switch (ResultOf(renameProfileWindow)) {
    case ScreenResultNameConflict:
        HideAndShow(renameProfileWindow, profileNameConflictWindow, NameConflictFromRename);
        break;
    case ScreenResultProfiles:
        HideAndShow(renameProfileWindow, profilesWindow);
        break;
    default:
        break;
    }
}

void GameBase::OnDeleteProfileResult() {
    switch (ResultOf(deleteProfileWindow)) {
    case ScreenResultProfiles:
        HideAndShow(deleteProfileWindow, profilesWindow);
        break;
    case ScreenResultNewProfile:
        HideAndShow(deleteProfileWindow, newProfileWindow, 1);
        break;
    default:
        break;
    }
}

void GameBase::OnProfileNameConflictResult() {
    switch (ResultOf(profileNameConflictWindow)) {
    case ScreenResultNewProfile:
        HideAndShow(profileNameConflictWindow, newProfileWindow, 0);
        break;
    case ScreenResultRenameProfile:
        HideAndShow(profileNameConflictWindow, renameProfileWindow, false, std::u16string());
        break;
    default:
        break;
    }
}

void GameBase::OnStartGameLogicResult() {
    switch (ResultOf(startGameLogicWindow)) {
    case ScreenResultMainMenu:
        HideAndShow(startGameLogicWindow, mainMenuWindow);
        break;
    case ScreenResultPlay: {
        // The set before the previous one goes; the previous one outlives the
        // logic that used it until now.
        delete previousLevelData;
        // The level data sets rotate. Suppose set A is previous and B is current: on the next
        // Play, A is deleted, B becomes previous, and the new set C becomes current.
        previousLevelData = levelData;
        levelData = nullptr;
        ProfileBase* profile = GetCurrentProfile();
        StageEntry* stage = GetProfileStage(*profile);
        LevelEntry* level = GetProfileLevel(*profile);
        levelData = CreateGameLogicData(stage, level);
        std::vector<std::string> resourceFiles;
        // The level's resource file names are appended after whatever CreateGameLogicData put in
        // the set. The loading window then receives that set.
        levelManager->GetLevelResourceFiles(*level, resourceFiles);
        for (const std::string& name : resourceFiles)
            levelData->GetResourceFiles().push_back(name);
        HideAndShow(startGameLogicWindow, gameLogicLoadingWindow, levelData);
        break;
    }
    default:
        break;
    }
}

void GameBase::OnContinueGameLogicResult() {
    switch (ResultOf(continueGameLogicWindow)) {
    // Continuing keeps the profile's saved game and goes to the level map.
    case ScreenResultContinueGame:
        HideAndShow(continueGameLogicWindow, startGameLogicWindow, LevelMapFromContinue);
        break;
    // Starting over clears gameInProgress and saves before ResetGame runs. The reset that follows
    // is not saved here.
    case ScreenResultStartLevel: {
        ProfileBase* profile = GetCurrentProfile();
        profile->gameInProgress = 0;
        profile->Save();
        profile->ResetGame();
        HideAndShow(continueGameLogicWindow, startGameLogicWindow, LevelMapFromContinue);
        break;
    }
    case ScreenResultMainMenu:
        HideAndShow(continueGameLogicWindow, mainMenuWindow);
        break;
    default:
        break;
    }
}

// Only ScreenResultMainMenu acts, as in the options and help handlers below.
void GameBase::OnHighScoresResult() {
    if (ResultOf(highScoresWindow) != ScreenResultMainMenu)
        return;
    HideAndShow(highScoresWindow, mainMenuWindow);
}

void GameBase::OnOptionsResult() {
    if (ResultOf(optionsWindow) != ScreenResultMainMenu)
        return;
    HideAndShow(optionsWindow, mainMenuWindow);
}

void GameBase::OnHelpResult() {
    if (ResultOf(helpWindow) != ScreenResultMainMenu)
        return;
    HideAndShow(helpWindow, mainMenuWindow);
}

// Each of the three overlays does the same three steps: deactivate the game window, show the
// overlay, pause the logic. The resume paths of the pause, menu and game-exit handlers undo all
// three.
void GameBase::OnGameLogicResult() {
    switch (ResultOf(gameLogicWindow)) {
    case ScreenResultLevelMenu:
        gameLogicWindow->SetActive(false);
        gameLogicMenuWindow->Show();
        gameLogic->SetPaused(true);
        break;
    case ScreenResultPause:
        gameLogicWindow->SetActive(false);
        gameLogicPauseWindow->Show();
        gameLogic->SetPaused(true);
        break;
    case ScreenResultAskExit:
        gameLogicWindow->SetActive(false);
        gameLogicGameExitWindow->Show();
        gameLogic->SetPaused(true);
        break;
    default:
        break;
    }
}

void GameBase::OnGameLogicPauseResult() {
    // Only ScreenResultResume acts; it reverses the three steps taken in OnGameLogicResult.
    if (ResultOf(gameLogicPauseWindow) != ScreenResultResume)
        return;
    gameLogicPauseWindow->Hide();
    gameLogicWindow->SetActive(true);
    gameLogic->SetPaused(false);
}

void GameBase::OnGameLogicMenuResult() {
    switch (ResultOf(gameLogicMenuWindow)) {
    case ScreenResultResume:
        gameLogicMenuWindow->Hide();
        gameLogicWindow->SetActive(true);
        gameLogic->SetPaused(false);
        break;
    case ScreenResultAskLeaveLevel:
        // The menu hides while its confirmation shows. A "back" answer (ScreenResultLevelMenu)
        // brings the menu back.
        HideAndShow(gameLogicMenuWindow, gameLogicMenuExitWindow);
        break;
    case ScreenResultAskRestart:
        HideAndShow(gameLogicMenuWindow, gameLogicRestartWindow);
        break;
    default:
        break;
    }
}

void GameBase::OnGameLogicMenuExitResult() {
    switch (ResultOf(gameLogicMenuExitWindow)) {
    case ScreenResultLevelMenu:
        HideAndShow(gameLogicMenuExitWindow, gameLogicMenuWindow);
        break;
    case ScreenResultMainMenu:
        // The windows hide before DeleteGameLogic, because the game window was shown with that
        // logic.
        gameLogicMenuExitWindow->Hide();
        gameLogicWindow->Hide();
        DeleteGameLogic();
        mainMenuWindow->Show();
        break;
    default:
        break;
    }
}

void GameBase::OnGameLogicRestartResult() {
    switch (ResultOf(gameLogicRestartWindow)) {
    case ScreenResultLevelMenu:
        HideAndShow(gameLogicRestartWindow, gameLogicMenuWindow);
        break;
    case ScreenResultStartLevel:
        gameLogicRestartWindow->Hide();
        gameLogicWindow->Hide();
        DeleteGameLogic();
        // The profile's position is left unchanged. Play on the start window therefore reloads the
        // same stage and level from the profile.
        startGameLogicWindow->Show(LevelMapAfterRestart);
        break;
    default:
        break;
    }
}

void GameBase::OnGameLogicGameExitResult() {
    switch (ResultOf(gameLogicGameExitWindow)) {
    case ScreenResultResume:
        gameLogicGameExitWindow->Hide();
        gameLogicWindow->SetActive(true);
        gameLogic->SetPaused(false);
        break;
    case ScreenResultQuit:
        engine->RequestExit(0);
        break;
    default:
        break;
    }
}

// The profile is saved twice: first with the next position, then with the reached level, carried
// value, score and in-progress flag. Example: a profile score of 1200 and a logic score of 300
// leave the profile at 1500 and the logic at 0.
void GameBase::OnLevelCompleted() {
    gameLogicWindow->SetActive(false);
    const LevelPosition played{gameLogic->GetStage(), gameLogic->GetLevel()};
    const LevelPosition next = levelManager->GetNextLevel(played.stage, played.level);
    ProfileBase* profile = GetCurrentProfile();
    profile->currentStage = next.stage;
    profile->currentLevel = next.level;
    profile->Save();
    // The played level counts as the last one when GetNextLevel returns the played position
    // itself. The game then ends, with gameInProgress 0.
    const bool last = next == played;
    profile->UpdateReachedLevel(next.stage, next.level, last);
    profile->carriedValue = gameLogic->GetCarriedValue();
    profile->score += gameLogic->GetScore();
    // Zeroing the logic's score keeps OnGameOverResult, which adds the logic's score to the
    // profile's, from counting these points twice.
    gameLogic->SetScore(0);
    profile->gameInProgress = last ? 0 : 1;
    profile->Save();
    // The level result is filled by GetLevelResult, then its ownership moves to the profile.
    std::unique_ptr<LevelResult> result(CreateLevelResult());
    GetLevelResult(result.get());
    profile->AddLevelResult(std::move(result));
    // The window shows the level just played, not the next one, together with the logic's time.
    levelCompleteWindow->Show(played.stage, played.level, gameLogic->GetTime());
}

// Moves the profile back one level and reopens the level map. For example, stage 2 level 0 with 5
// levels in stage 1 becomes stage 1 level 4. At stage 0 level 0 the position stays as it is.
void GameBase::StepBackLevel() {
    LevelPosition position{gameLogic->GetStage(), gameLogic->GetLevel()};
    if (position.level > 0) {
        --position.level;
    } else if (position.stage > 0) {
        --position.stage;
        position.level = levelManager->GetLevelCount(position.stage) - 1;
    }
    ProfileBase* profile = GetCurrentProfile();
    profile->currentStage = position.stage;
    profile->currentLevel = position.level;
    profile->Save();
    gameLogicWindow->Hide();
    DeleteGameLogic();
    startGameLogicWindow->Show(LevelMapFromMainMenu);
}

// The game window is only deactivated, and the logic stays alive. OnGameOverResult can then still
// read its score before it hides and deletes them.
void GameBase::OnLevelFailed() {
    gameLogicWindow->SetActive(false);
    ProfileBase* profile = GetCurrentProfile();
    profile->gameInProgress = 0;
    profile->Save();
    gameOverWindow->Show();
}

// The logic is still alive here. The stage window reads its stage and level, and the logic is
// deleted only when the next level or the game-complete screen follows.
void GameBase::OnLevelCompleteResult() {
    switch (ResultOf(levelCompleteWindow)) {
    case ScreenResultStartLevel:
        levelCompleteWindow->Hide();
        gameLogicWindow->Hide();
        DeleteGameLogic();
        startGameLogicWindow->Show(LevelMapAfterLevel);
        break;
    case ScreenResultStageComplete:
        HideAndShow(levelCompleteWindow, stageCompleteWindow, gameLogic->GetStage(), gameLogic->GetLevel());
        break;
    default:
        break;
    }
}

// Both ways out delete the logic: to the next level map, or to the game-complete screen.
void GameBase::OnStageCompleteResult() {
    switch (ResultOf(stageCompleteWindow)) {
    case ScreenResultStartLevel:
        stageCompleteWindow->Hide();
        gameLogicWindow->Hide();
        DeleteGameLogic();
        startGameLogicWindow->Show(LevelMapAfterStage);
        break;
    case ScreenResultGameComplete:
        stageCompleteWindow->Hide();
        gameLogicWindow->Hide();
        DeleteGameLogic();
        gameCompleteWindow->Show();
        break;
    default:
        break;
    }
}

// The logic is already gone by now. Only the profile score counts, and it includes the last
// level's points added in OnLevelCompleted; a score of 0 skips the high-score table.
void GameBase::OnGameCompleteResult() {
    if (ResultOf(gameCompleteWindow) != ScreenResultDone)
        return;
    gameCompleteWindow->Hide();
    ProfileBase* profile = GetCurrentProfile();
    if (profile->score == 0) {
        mainMenuWindow->Show();
        return;
    }
    const HighScoreEntry* entry = highScores->AddScore(profile->GetDisplayName(), profile->mode, profile->score);
    highScoresWindow->Show(HighScoresAfterGameComplete, entry);
}

void GameBase::OnGameOverResult() {
    if (ResultOf(gameOverWindow) != ScreenResultDone)
        return;
    gameOverWindow->Hide();
    ProfileBase* profile = GetCurrentProfile();
    // The logic may be null, which the check covers. Example: a profile score of 1500 and a logic
    // score of 250 give 1750, while 0 goes to the main menu.
    const std::uint32_t total = profile->score + (gameLogic ? gameLogic->GetScore() : 0);
    if (total == 0) {
        mainMenuWindow->Show();
    } else {
        const HighScoreEntry* entry = highScores->AddScore(profile->GetDisplayName(), profile->mode, total);
        highScoresWindow->Show(HighScoresAfterGameOver, entry);
    }
    // The game window hides and the logic is deleted only after the next screen is chosen, since
    // the total above still reads the logic.
    gameLogicWindow->Hide();
    DeleteGameLogic();
}

}  // namespace GameFramework
