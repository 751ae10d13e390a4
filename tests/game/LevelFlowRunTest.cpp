// Scripted runs of the whole program through the screens of the level flow,
// on the built data, every button clicked through the run's click helper and
// every level played through the pointer by the input player ("Player"
// typed into the welcome screen of the fresh user folder, the
// introduction's pages continued, the high scores' OK after a game over and
// the relax explanation's NO clicked):
// - the main menu, the level map (its marker double-clicked), the first
//   stage's levels won with level complete after each (the first two in one
//   run, each later one in a run of its own), the upgrade scene and
//   stage complete, the next stage's map; a level lost on purpose to game
//   over; "show place" to the upgrade scene and back; in a level the pause,
//   the quit confirmation, the restart confirmation (shown directly: nothing
//   in the game asks for it), the in-level menu, Exit and OK back to the
//   main menu with the menu track fading in, the figure silent and the
//   scenery shown;
// - a profile placed on the last level of the last stage wins it (on its
//   first layer cleared: the board is put one layer short of its target),
//   goes through level complete, the upgrade scene, stage complete and the
//   game's closing pages to the high scores, the closing speech flag cleared
//   and saved.
// Each run is a test of its own, on a profile the test places where the run
// starts, so that no test runs long; each draws in a 640 x 480 window (the
// pictures are checked for being drawn, not for their size). Each prints its frames and wall time,
// those of its slow steps and the moves of each level played.
// With MOSSGARDEN_SHOT_DIR set, a picture of each screen is saved there
// ("level-flow-<screen>.png").

#include "engine/Engine.h"
#include "engine/gui/GUIButton.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ProfileManagerBase.h"
#include "game/Game.h"
#include "game/Profile.h"
#include "game/board/Board.h"
#include "game/board/Character.h"
#include "game/board/GameLogic.h"
#include "game/board/Item.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIEndWindows.h"
#include "game/screens/GUIGameLogicMenuWindow.h"
#include "game/screens/GUIGameLogicMenus.h"
#include "game/screens/GUIGameLogicWindow.h"
#include "game/screens/GUIHighScoresWindow.h"
#include "game/screens/GUILevelCompleteWindow.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "game/screens/GUIMapElement.h"
#include "game/screens/GUIStartGameLogicWindow.h"
#include "game/screens/GUIUpgradeWindow.h"
#include "tests/game/GameRunFixture.h"
#include "tests/support/PictureFile.h"
#include "tools/scriptedplay/InputPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using GameRunFixtures::As;
using GameRunFixtures::CurrentProfile;
using ScriptedPlay::GameRun;
using ScriptedPlay::InputAction;
using namespace Quillmoor;

class LevelFlowRunTest : public GameRunFixtures::GameRunTest {
protected:
    // The presented frame: not one colour, and saved as name.png when
    // pictures are asked for.
    void Shot(const std::string& name) {
        run.Do("picture " + name, [name](GameRun& r) {
            Brassmoth::Image image;
            r.GetBase().GetEngine()->GetRenderSystem()->CaptureScreen(image);
            std::set<std::uint32_t> colours;
            const std::uint32_t bytes = image.GetBytesPerPixel();
            for (std::uint32_t y = 0; y < image.GetHeight(); y += 4)
                for (std::uint32_t x = 0; x < image.GetWidth(); x += 4) {
                    const std::uint8_t* p = image.GetData() + (std::size_t(y) * image.GetWidth() + x) * bytes;
                    colours.insert((std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0]);
                }
            if (colours.size() < 50)
                r.Fail("picture " + name + ": " + std::to_string(colours.size()) + " colours, nothing drawn");
            const std::string folder = TestSupport::ShotFolder();
            if (!folder.empty() && !TestSupport::WritePng(folder + "/level-flow-" + name + ".png", image.GetData(),
                                                           image.GetWidth(), image.GetHeight(), bytes))
                r.Fail("picture " + name + " not written");
        });
    }

    // How a level in play ends: won by playing it out, won on the first
    // layer cleared (the board put one layer short of its target: for runs
    // that are about the screens after the level, not its play), or lost on
    // purpose (one move's energy left, which the move spends short of the
    // target).
    enum class Ending { Won, WonOnTheFirstLayer, Lost };

    // The level in play through the pointer until it is over.
    void PlayLevel(const std::string& name, Ending ending) {
        run.Wait(name + ": in play", 900, [](GameRun& r) {
            auto* logic = As<GameLogic>(r.GetParts().gameLogic);
            return logic != nullptr && logic->GetBoard() != nullptr &&
                   logic->GetState() == GameFramework::GameLogicRunning;
        });
        run.Do(name + ": player", [this, ending](GameRun& r) {
            player = std::make_unique<ScriptedPlay::InputPlayer>(r.GetBase().GetEngine());
            Board* board = As<GameLogic>(r.GetParts().gameLogic)->GetBoard();
            if (ending == Ending::Lost)
                board->SetEnergy(1);
            if (ending == Ending::WonOnTheFirstLayer)
                board->SetMana(board->GetManaTarget() - 1);
        });
        const bool lose = ending == Ending::Lost;
        // What the player's frames went to: waiting for the board to settle,
        // waiting for the camera or the logic, or clicking. While the player
        // waits, the board's and the camera's animation, which no check
        // looks at, is strided through; its clicks go at the game's own
        // rate.
        auto spent = std::make_shared<std::map<std::string, std::uint32_t>>();
        run.Then(name + ": played", 20000, [this, lose, name, spent](GameRun& r) {
            auto* logic = As<GameLogic>(r.GetParts().gameLogic);
            if (logic == nullptr) {
                r.Fail("the level's logic went away during play");
                return true;
            }
            const InputAction action = player->Step(*logic);
            ++(*spent)[action != InputAction::Waiting ? "clicking" : WaitingFor(*logic)];
            r.SetClockStride(action == InputAction::Waiting ? ScriptedPlay::MaxClockStride : 1);
            if (action == InputAction::Failed)
                r.Fail(player->GetFault());
            if (action == InputAction::NoMove)
                r.Fail("no move left on the board");
            if (action != InputAction::LevelOver)
                return action == InputAction::Failed;
            r.SetClockStride(1);
            const bool failed = logic->GetBoard()->IsFailed();
            if (failed != lose)
                r.Fail(name + (lose ? " was won" : " was lost"));
            if (player->GetMoves() == 0)
                r.Fail(name + " ended before the player's first move");
            std::string frames;
            for (const auto& [what, count] : *spent)
                frames += ", " + std::to_string(count) + " frames " + what;
            std::printf("%s: %u moves, %u clicks undone%s\n", name.c_str(), player->GetMoves(), player->GetRetries(),
                        frames.c_str());
            return true;
        });
    }

    // What a waiting player waits for.
    static std::string WaitingFor(GameLogic& logic) {
        if (logic.GetState() != GameFramework::GameLogicRunning)
            return "with the level not running";
        const Board* board = logic.GetBoard();
        bool settling = !board->GetPendingRemovals().empty();
        for (const Item* item : board->GetItems())
            settling = settling || (item != nullptr && (!item->IsReady() || item->IsLocked()));
        return settling ? "waiting for the board" : "waiting for the camera";
    }

    // From the level won through level complete: a picture, its button. The
    // level's end and the window's opening, which no check looks at, are
    // strided through.
    void LevelComplete(const std::string& picture) {
        run.Do("level end strided", [](GameRun& r) { r.SetClockStride(ScriptedPlay::MaxClockStride); });
        WaitFullyOpen("level complete open", [](GameRun& r) { return As<GUILevelCompleteWindow>(r.GetParts().levelComplete); },
                      1800);
        run.Do("level complete at the game's own rate", [](GameRun& r) { r.SetClockStride(1); });
        if (!picture.empty())
            Shot(picture);
        ClickControl("level complete button",
                     [](GameRun& r) { return As<GUILevelCompleteWindow>(r.GetParts().levelComplete)->GetButtonControl(); });
    }

    // The upgrade scene's prompt faded in; a picture; a click on it. The
    // scene before its prompt (the figure's speech, the background's turn),
    // which no check looks at, is strided through; the prompt fades in at
    // the game's own rate.
    void ThroughUpgrade(const std::string& picture, std::uint32_t mode) {
        run.Do("upgrade strided", [](GameRun& r) { r.SetClockStride(3); });
        run.Wait("upgrade prompt due", 3600, [mode](GameRun& r) {
            const auto* upgrade = static_cast<GUIUpgradeWindow*>(r.GetGame().GetUpgradeWindow());
            return upgrade->IsOpening() && upgrade->GetMode() == mode &&
                   upgrade->GetClock() >= GUIUpgradeWindow::PromptDelay;
        });
        run.Do("upgrade at the game's own rate", [](GameRun& r) { r.SetClockStride(1); });
        run.Wait("upgrade prompt faded in", 3600, [mode](GameRun& r) {
            const auto* upgrade = static_cast<GUIUpgradeWindow*>(r.GetGame().GetUpgradeWindow());
            return upgrade->IsOpening() && upgrade->GetMode() == mode && upgrade->GetPromptAlpha() > 0.999f;
        });
        Shot(picture);
        run.Click("upgrade prompt", [](GameRun& r) -> const Brassmoth::GUIWindow* {
            return static_cast<GUIUpgradeWindow*>(r.GetGame().GetUpgradeWindow())->GetPromptWindow();
        });
    }

    // "Player" made on the welcome screen in the small window (the logos,
    // which these runs do not look at, strided through); once the main menu
    // is open, the profile is put on the level, with everything before it
    // reached and the introduction seen.
    void PlaceProfile(std::uint32_t stage, std::uint32_t level) {
        DrawInASmallWindow();
        ScriptedPlay::StrideThroughLogos(run);
        ThroughWelcome();
        MainMenuOpen();
        run.Do("profile placed", [stage, level](GameRun& r) {
            Profile* profile = CurrentProfile(r);
            profile->introductionPending = 0;
            profile->currentStage = profile->furthestStage = stage;
            profile->currentLevel = profile->furthestLevel = level;
            profile->Save();
        });
    }
    // From the main menu to the profile's level: start, the level map's start.
    void StartThePlacedLevel() {
        MainMenuButton("main menu start", GUIMainMenuWindow::Start);
        WaitFullyOpen("level map open", LevelMap, 900);
        ClickControl("level map start", [](GameRun& r) { return LevelMap(r)->GetStartControl(); });
    }
    // The next level loaded and running after the level map answered at once.
    void PlayLevelAfter(const std::string& name) {
        run.Wait(name + ": in play", 900, [](GameRun& r) {
            auto* logic = As<GameLogic>(r.GetParts().gameLogic);
            return logic != nullptr && logic->GetState() == GameFramework::GameLogicRunning;
        });
    }

    static GUIStartGameLogicWindow* LevelMap(GameRun& r) { return As<GUIStartGameLogicWindow>(r.GetParts().levelMap); }
    static GUIGameCompleteWindow* GameComplete(GameRun& r) {
        return As<GUIGameCompleteWindow>(r.GetParts().gameComplete);
    }

    void MainMenuOpen() { WaitFullyOpen("main menu open", MainMenu, 1800); }
    void MainMenuButton(const std::string& name, GUIMainMenuWindow::Button button) {
        ClickControl(name, [button](GameRun& r) { return MainMenu(r)->GetControl(button); });
    }

    // Runs the script; prints the run's wall time and frames, and those of
    // each step that took more than a second.
    void RunTimed(const char* what) {
        struct StepCost {
            std::uint32_t frames = 0;
            double seconds = 0.0;
        };
        auto costs = std::make_shared<std::map<std::string, StepCost>>();
        auto order = std::make_shared<std::vector<std::string>>();
        auto last = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        // Each frame's time goes to the step that was current when the frame
        // began.
        run.EveryFrame([costs, order, last](GameRun& r) {
            const auto now = std::chrono::steady_clock::now();
            auto found = costs->find(r.GetStepName());
            if (found == costs->end()) {
                found = costs->emplace(r.GetStepName(), StepCost()).first;
                order->push_back(r.GetStepName());
            }
            ++found->second.frames;
            found->second.seconds += std::chrono::duration<double>(now - *last).count();
            *last = now;
        });
        const auto started = std::chrono::steady_clock::now();

        EXPECT_TRUE(RunClean());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%s: %u frames, %.1f s wall time\n", what, run.GetFrame(), seconds);
        for (const std::string& step : *order) {
            const StepCost& cost = costs->at(step);
            if (cost.seconds >= 1.0)
                std::printf("  %-44s %5u frames %6.1f s\n", step.c_str(), cost.frames, cost.seconds);
        }
    }

    std::unique_ptr<ScriptedPlay::InputPlayer> player;
};

TEST_F(LevelFlowRunTest, AFreshPlayerDoubleClicksTheFirstMarkerAndWinsTheFirstTwoLevels) {
    DrawInASmallWindow();
    // The logos' first splash at full strength.
    run.Wait("logos hold", 200, [](GameRun& r) { return r.GetFrame() >= 60; });
    Shot("logos");
    // The rest of the logos is not looked at.
    ScriptedPlay::StrideThroughLogos(run);
    ThroughWelcome();
    MainMenuOpen();
    Shot("main-menu");
    MainMenuButton("main menu start", GUIMainMenuWindow::Start);
    // The fresh profile has not seen the introduction.
    WaitFullyOpen("introduction open", Introduction, 900);
    Shot("introduction");
    ThroughIntroduction();

    // The map from the main menu: its first marker double-clicked.
    WaitFullyOpen("level map open", LevelMap, 900);
    run.Do("map from the main menu", [](GameRun& r) {
        if (LevelMap(r)->GetEntryMode() != GameFramework::LevelMapFromMainMenu)
            r.Fail("the level map is not in its main-menu mode");
    });
    Shot("level-map");
    const auto firstMarker = [](GameRun& r) -> const Brassmoth::GUIWindow* {
        return LevelMap(r)->GetElements().front()->GetButton();
    };
    run.Click("marker 1-1, first click", firstMarker);
    run.Click("marker 1-1, second click", firstMarker);

    for (int level = 0; level < 2; ++level) {
        PlayLevel("level 1-" + std::to_string(level + 1), Ending::Won);
        LevelComplete(level == 0 ? "level-complete" : "");
    }
    PlayLevelAfter("level 1-3");
    RunTimed("levels 1-1 and 1-2");
}

// The first stage's levels after the second, each in a run of its own (a run
// holding more of them outgrows the test's time limit on a loaded machine):
// a profile placed on the level wins it, level complete, the next level.
// These runs check the flow and the play, never a picture: they draw through
// the recording backend, which leaves the pointer, the clicks and every
// screen as they are on GL.
class LevelFlowMiddleLevelTest : public LevelFlowRunTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(LevelFlowMiddleLevelTest, APlacedProfileWinsTheLevelAndTheNextLoads) {
    const std::uint32_t level = GetParam();
    const std::string name = "level 1-" + std::to_string(level + 1);
    run.DrawThroughRecording();
    PlaceProfile(0, level);
    StartThePlacedLevel();
    PlayLevel(name, Ending::Won);
    LevelComplete("");
    PlayLevelAfter("level 1-" + std::to_string(level + 2));
    RunTimed(name.c_str());
}

INSTANTIATE_TEST_SUITE_P(FirstStage, LevelFlowMiddleLevelTest, ::testing::Values(2u, 3u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "Level1_" + std::to_string(info.param + 1);
                         });

TEST_F(LevelFlowRunTest, TheFirstStagesLastLevelLeadsThroughTheUpgradeSceneToTheNextStagesMap) {
    PlaceProfile(0, 4);
    StartThePlacedLevel();
    PlayLevel("level 1-5", Ending::Won);
    LevelComplete("level-complete-upgrade");
    ThroughUpgrade("upgrade-after-stage", UpgradeOverlay::AfterStage);
    // Stage complete answers at once; the map of the next stage.
    WaitFullyOpen("level map of stage 2", LevelMap, 1800);
    run.Do("map in mode 9", [](GameRun& r) {
        if (LevelMap(r)->GetEntryMode() != GameFramework::LevelMapAfterStage)
            r.Fail("the level map is not in its next-stage mode");
        for (const auto& element : LevelMap(r)->GetElements())
            if (!element->IsInactive())
                r.Fail("a marker of the next stage's map is active");
        const Profile* profile = CurrentProfile(r);
        if (profile->currentStage != 1 || profile->currentLevel != 0)
            r.Fail("the profile is not on level 2-1");
    });
    Shot("level-map-next-stage");
    ClickControl("level map start", [](GameRun& r) { return LevelMap(r)->GetStartControl(); });
    PlayLevelAfter("level 2-1");

    RunTimed("level 1-5, the upgrade scene, the next stage's map");
}

TEST_F(LevelFlowRunTest, ALevelLostTheUpgradeFromTheMainMenuAndALevelLeftThroughItsMenus) {
    PlaceProfile(1, 0);
    StartThePlacedLevel();
    // Level 2-1 lost on purpose: game over, then the high scores, whose OK
    // offers relax, and the relax explanation, declined.
    PlayLevel("level 2-1", Ending::Lost);
    // The level's end and the window's opening are not looked at.
    run.Do("level end strided", [](GameRun& r) { r.SetClockStride(ScriptedPlay::MaxClockStride); });
    WaitFullyOpen("game over open", [](GameRun& r) { return As<GUIGameOverWindow>(r.GetParts().gameOver); }, 900);
    run.Do("game over at the game's own rate", [](GameRun& r) { r.SetClockStride(1); });
    Shot("game-over");
    ClickControl("game over continue",
                 [](GameRun& r) { return As<GUIGameOverWindow>(r.GetParts().gameOver)->GetContinueControl(); });
    ThroughHighScores();
    DeclineRelax();
    MainMenuOpen();
    run.Do("relax stays off", [](GameRun& r) {
        if (CurrentProfile(r)->relaxMode != 0)
            r.Fail("relax mode was turned on");
    });

    // "Show place": the upgrade scene over the stage pictures, and back.
    MainMenuButton("show place", GUIMainMenuWindow::ShowPlace);
    ThroughUpgrade("upgrade-from-main-menu", UpgradeOverlay::FromMainMenu);
    MainMenuOpen();

    // Into a level again for its menus.
    MainMenuButton("main menu start again", GUIMainMenuWindow::Start);
    WaitFullyOpen("level map open again", LevelMap, 900);
    ClickControl("level map start again", [](GameRun& r) { return LevelMap(r)->GetStartControl(); });
    run.Wait("level in play", 900, [](GameRun& r) {
        auto* logic = As<GameLogic>(r.GetParts().gameLogic);
        return logic != nullptr && logic->GetState() == GameFramework::GameLogicRunning &&
               !As<GUIGameLogicWindow>(r.GetParts().hud)->GetMenuControl()->IsBusy();
    });
    Shot("level");
    run.Key("pause key", "Space");
    WaitFullyOpen("pause open", [](GameRun& r) { return As<GUIGameLogicPauseWindow>(r.GetParts().pause); }, 900);
    Shot("pause");
    ClickControl("pause resume",
                 [](GameRun& r) { return As<GUIGameLogicPauseWindow>(r.GetParts().pause)->GetResumeControl(); });
    run.Wait("back in the level after the pause", 300, [](GameRun& r) {
        return r.GetParts().gameLogic->GetState() == GameFramework::GameLogicRunning && r.GetParts().hud->IsActive() &&
               As<GUIGameLogicWindow>(r.GetParts().hud)->GetCloseControl()->GetButton()->IsEnabled();
    });
    ClickControl("the HUD's close button",
                 [](GameRun& r) { return As<GUIGameLogicWindow>(r.GetParts().hud)->GetCloseControl(); });
    WaitFullyOpen("quit confirmation open",
                  [](GameRun& r) { return As<GUIGameLogicGameExitWindow>(r.GetParts().gameExit); }, 900);
    Shot("game-exit");
    ClickControl("quit confirmation no", [](GameRun& r) {
        return As<GUIGameLogicGameExitWindow>(r.GetParts().gameExit)->GetButtons().GetNoControl();
    });
    // Nothing in the game asks for the restart confirmation; shown here for
    // its picture, its No leads to the in-level menu.
    run.Wait("back in the level", 300, [](GameRun& r) {
        return r.GetParts().gameLogic->GetState() == GameFramework::GameLogicRunning &&
               !GameRun::IsShown(r.GetParts().gameExit);
    });
    run.Do("restart confirmation shown", [](GameRun& r) {
        As<GUIGameLogicWindow>(r.GetParts().hud)->SetActive(false);
        r.GetParts().gameLogic->SetState(GameFramework::GameLogicPaused);
        r.GetParts().restart->Show();
    });
    WaitFullyOpen("restart confirmation open",
                  [](GameRun& r) { return As<GUIGameLogicRestartWindow>(r.GetParts().restart); }, 900);
    Shot("restart");
    ClickControl("restart confirmation no", [](GameRun& r) {
        return As<GUIGameLogicRestartWindow>(r.GetParts().restart)->GetButtons().GetNoControl();
    });
    WaitFullyOpen("in-level menu open", [](GameRun& r) { return As<GUIGameLogicMenuWindow>(r.GetParts().levelMenu); }, 900);
    Shot("level-menu");
    ClickControl("in-level menu exit",
                 [](GameRun& r) { return As<GUIGameLogicMenuWindow>(r.GetParts().levelMenu)->GetExitControl(); });
    WaitFullyOpen("leave confirmation open",
                  [](GameRun& r) { return As<GUIGameLogicMenuExitWindow>(r.GetParts().menuExit); }, 900);
    Shot("leave-level");
    ClickControl("leave confirmation ok", [](GameRun& r) {
        return As<GUIGameLogicMenuExitWindow>(r.GetParts().menuExit)->GetButtons().GetOkControl();
    });
    run.Wait("main menu after leaving", 900, [](GameRun& r) { return GameRun::IsShown(r.GetParts().mainMenu); });
    run.Do("menu music, silent figure", [](GameRun& r) {
        if (r.GetParts().gameLogic != nullptr)
            r.Fail("the level's logic is still there");
        GameFramework::MusicTrack* track = r.GetParts().soundPlayer->FindChannelTrack(Game::MenuChannel);
        if (track == nullptr || track->GetId() != Game::MenuTrack || track->GetFade() != GameFramework::MusicFadeIn)
            r.Fail("the menu track is not fading in");
        if (!r.GetGame().GetCharacter()->IsSilent())
            r.Fail("the figure still speaks");
    });
    MainMenuOpen();
    run.Do("scenery shown", [](GameRun& r) {
        const GUIBackgroundWindow* background = r.GetGame().GetBackground();
        if (background->sceneVisible != 1 || background->sceneAlpha < 0.999f)
            r.Fail("the scenery is not shown behind the main menu");
    });
    Shot("main-menu-after-level");
    RunTimed("a loss, show place, a level left");
}

TEST_F(LevelFlowRunTest, TheLastLevelOfTheLastStageWonEndsTheGameWithItsClosingPages) {
    PlaceProfile(4, 4);
    run.Do("closing speech pending", [](GameRun& r) {
        if (CurrentProfile(r)->gameCompleteSpeechPending != 1)
            r.Fail("a new profile has not heard the closing speech yet");
    });
    StartThePlacedLevel();
    // The game's last level is its largest board: this run is about the
    // screens that end the game, so the level is won on its first layer.
    PlayLevel("level 5-5", Ending::WonOnTheFirstLayer);
    LevelComplete("");
    ThroughUpgrade("upgrade-last-stage", UpgradeOverlay::AfterStage);
    // Stage complete answers 21 at once: the closing pages.
    WaitFullyOpen("game complete open", GameComplete, 1800);
    Shot("game-complete");
    // Continue page by page, each once its page has faded in, until the
    // window answers.
    auto click = std::make_shared<ScriptedPlay::ClickSteps>();
    auto clickedPage = std::make_shared<std::int64_t>(-1);
    run.Then("game complete continued page by page", 1800, [click, clickedPage](GameRun& r) {
        GUIGameCompleteWindow* window = GameComplete(r);
        if (click->Busy()) {
            click->Step(r, nullptr);
            return false;
        }
        if (!GameRun::IsShown(window))
            return true;
        if (!GameRun::IsFullyOpen(*window) || std::int64_t(window->GetPage()) == *clickedPage ||
            window->GetShownPage() != window->GetPage() || window->GetPageAlpha() < 1.0f)
            return false;
        *clickedPage = window->GetPage();
        return click->Step(r, window->GetContinueControl()->GetButton());
    });
    // The high scores with the game's score entered, then the main menu.
    WaitFullyOpen("high scores after the game", HighScores, 900);
    run.Do("high scores from the game's end", [](GameRun& r) {
        if (HighScores(r)->GetOrigin() != GameFramework::HighScoresAfterGameComplete)
            r.Fail("the high scores were not reached from the game's end");
        if (HighScores(r)->GetHighlightedEntry() == nullptr)
            r.Fail("the game's score has no entry to highlight");
    });
    ThroughHighScores();
    MainMenuOpen();
    run.Do("speech flag cleared and saved", [](GameRun& r) {
        Profile* profile = CurrentProfile(r);
        if (profile->gameCompleteSpeechPending != 0)
            r.Fail("the closing speech flag is still set");
        if (profile->gameCompleted != 1)
            r.Fail("the game is not marked completed");
        profile->gameCompleteSpeechPending = 1;
        profile->Load(profile->GetFileName());
        if (profile->gameCompleteSpeechPending != 0)
            r.Fail("the cleared flag was not saved");
    });
    RunTimed("last level to the game's end");
}

}  // namespace
