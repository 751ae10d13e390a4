// The whole program from a clean user folder, as a player goes through it,
// every screen's button clicked and every name typed through the window
// layer: logos, the game data loaded behind the background, welcome,
// main menu, introduction, level map, level loading, level 1-1 with the HUD,
// a pause by SPACE, the level won through the pointer and the mouse button,
// level complete, the next level, a level lost on purpose (one move's energy
// left), game over, the high scores and the relax offer declined, the main
// menu; then the program is ended as SIGTERM ends it and RunProgram returns
// 0. Music, the cursor's trail, the guide character and the HUD follow the
// flow.

#include "game/Game.h"

#include "engine/StringUtils.h"
#include "engine/gui/GUICursor.h"
#include "framework/GameLogicBase.h"
#include "framework/GameSoundPlayer.h"
#include "framework/ProfileManagerBase.h"
#include "framework/screens/GUIGameCursorBase.h"
#include "framework/screens/GUIGameLogicWindowBase.h"
#include "game/Profile.h"
#include "game/board/Board.h"
#include "game/board/CameraControl.h"
#include "game/board/Character.h"
#include "game/board/GameLogic.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIEndWindows.h"
#include "game/screens/GUIGameCursor.h"
#include "game/screens/GUIGameLogicMenus.h"
#include "game/screens/GUILevelCompleteWindow.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "tests/game/GameRunFixture.h"
#include "tools/scriptedplay/InputPlayer.h"
#include "tools/scriptedplay/ScriptedPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameRunFixtures::GameRunTest;
using Quillmoor::Game;
using ScriptedPlay::GameRun;
using ScriptedPlay::InputAction;

// The track playing on the channel, or -1.
int ChannelTrack(GameRun& run, std::uint32_t channel) {
    GameFramework::MusicTrack* track = run.GetParts().soundPlayer->FindChannelTrack(channel);
    return track ? static_cast<int>(track->GetId()) : -1;
}

Quillmoor::GameLogic* Level(GameRun& run) {
    return dynamic_cast<Quillmoor::GameLogic*>(run.GetParts().gameLogic);
}

bool InLevel(GameRun& run, std::uint32_t stage, std::uint32_t level) {
    Quillmoor::GameLogic* logic = Level(run);
    const ScriptedPlay::GameParts parts = run.GetParts();
    return logic != nullptr && logic->GetStage() == stage && logic->GetLevel() == level &&
           logic->GetState() == GameFramework::GameLogicRunning && parts.hud->GetGameLogic() == logic &&
           parts.hud->IsActive();
}

// The level a deliberate loss is being played in.
struct LosingState {
    std::uint32_t level = UINT32_MAX;  // stage * 100 + level
    bool energySet = false;
    bool ended = false;
    int levels = 0;
};

// What the run saw, frame by frame: each screen as it came on.
struct FlowRecord {
    std::vector<std::string> appeared;
    std::vector<std::string> previous;
    // The cursor's trail while each screen of interest was shown.
    std::vector<std::string> trail;

    void Frame(GameRun& run) {
        const std::vector<std::string> shown = run.ShownScreens();
        for (const std::string& name : shown) {
            if (name == "level" || std::find(previous.begin(), previous.end(), name) != previous.end())
                continue;
            appeared.push_back(name);
            if (name == "pause" || name == "level complete" || name == "game over" || name == "HUD")
                trail.push_back(name + (run.GetGame().GetGameCursor()->IsTrailEnabled() ? " trail" : " no trail"));
        }
        previous = shown;
    }
};

Quillmoor::GUIMainMenuWindow* MainMenu(GameRun& run) {
    return dynamic_cast<Quillmoor::GUIMainMenuWindow*>(run.GetParts().mainMenu);
}
Quillmoor::GUILevelCompleteWindow* LevelComplete(GameRun& run) {
    return dynamic_cast<Quillmoor::GUILevelCompleteWindow*>(run.GetParts().levelComplete);
}

TEST_F(GameRunTest, FromACleanStartThroughTwoLevelsToGameOverAndBackToTheMainMenu) {
    auto record = std::make_shared<FlowRecord>();
    run.EveryFrame([record](GameRun& r) { record->Frame(r); });

    // The logos' two splashes of 4 s each; then the background starts.
    run.Wait("logos answered", 300, [](GameRun& r) {
        return r.GetGame().GetBackground() != nullptr && r.GetGame().GetBackground()->started != 0;
    });
    run.Do("the menu music", [](GameRun& r) {
        EXPECT_GE(static_cast<double>(r.GetClock().Counter()) / 1e9, 8.0 - 0.1) << "not before the logos' 8 s";
        EXPECT_EQ(ChannelTrack(r, Game::MenuChannel), static_cast<int>(Game::MenuTrack));
        EXPECT_EQ(r.GetGame().GetBackground()->started, 1) << "the background starts its opening";
    });
    run.Wait("the game data loaded behind the background", 900,
             [](GameRun& r) { return r.GetGame().GetMenuWindowManager() != nullptr; });
    run.Do("the cursor with its trail", [](GameRun& r) {
        EXPECT_TRUE(r.GetParts().cursor->IsVisible());
        EXPECT_EQ(r.GetGame().GetBackground()->resourcesReady, 1);
    });
    IntoTheFirstLevel();
    run.Wait("level 1-1 in play", 600, [](GameRun& r) { return InLevel(r, 0, 0); });
    run.Do("level 1-1 as it starts", [](GameRun& r) {
        auto* profile = static_cast<Quillmoor::Profile*>(r.GetParts().profiles->GetCurrentProfile());
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(Brassmoth::ToNarrow(profile->GetDisplayName()), "Player") << "typed on the welcome screen";
        EXPECT_EQ(profile->introductionPending, 0) << "the introduction is seen once";
        EXPECT_EQ(ChannelTrack(r, Game::LevelChannel), static_cast<int>(Game::FirstLevelTrack)) << "game0";
        EXPECT_FALSE(r.GetGame().GetGameCursor()->IsTrailEnabled()) << "no trail over the board";
        EXPECT_TRUE(r.GetParts().cursor->IsVisible());
        EXPECT_TRUE(r.GetGame().GetCharacter()->IsShown()) << "the guide comes on for the level";
        EXPECT_EQ(r.GetGame().GetBackground()->state, 6) << "the background waits for the return from the level";
    });
    run.Key("SPACE pauses", "Space");
    WaitFullyOpen("pause open", [](GameRun& r) {
        return dynamic_cast<Quillmoor::GUIGameLogicPauseWindow*>(r.GetParts().pause);
    });
    run.Click("pause resume", [](GameRun& r) -> const Brassmoth::GUIWindow* {
        return dynamic_cast<Quillmoor::GUIGameLogicPauseWindow*>(r.GetParts().pause)->GetResumeControl()->GetButton();
    });
    run.Wait("the pause resumed", 300, [record](GameRun& r) {
        return std::count(record->appeared.begin(), record->appeared.end(), "pause") == 1 &&
               !GameRun::IsShown(r.GetParts().pause) && InLevel(r, 0, 0);
    });

    // The input player plays both levels: it points at cells and pushes the
    // mouse button through the window layer, never calling the board.
    auto player = std::make_shared<std::unique_ptr<ScriptedPlay::InputPlayer>>();
    auto play = [player](GameRun& r, const std::string& level, bool mustWin) {
        if (!*player)
            *player = std::make_unique<ScriptedPlay::InputPlayer>(r.GetBase().GetEngine());
        Quillmoor::GameLogic* logic = Level(r);
        if (logic == nullptr) {
            r.Fail("level " + level + " ended without the player seeing it");
            return true;
        }
        const InputAction action = (*player)->Step(*logic);
        const std::string seed = " (start-up seed " + std::to_string(r.GetStartSeed()) + ")";
        if (action == InputAction::Failed)
            r.Fail("level " + level + ": " + (*player)->GetFault() + seed);
        else if (action == InputAction::NoMove)
            r.Fail("level " + level + " has no move left" + seed);
        else if (action == InputAction::LevelOver && mustWin && !logic->GetBoard()->IsComplete())
            r.Fail("level " + level + " was lost" + seed);
        else if (action == InputAction::LevelOver && !mustWin && !logic->GetBoard()->IsFailed())
            r.Fail("level " + level + " ended with energy left" + seed);
        return action == InputAction::LevelOver || action == InputAction::Failed || action == InputAction::NoMove;
    };
    run.Then("level 1-1 won through the pointer", 3000, [play](GameRun& r) { return play(r, "1-1", true); });
    run.Wait("level complete shown", 300, [](GameRun& r) { return GameRun::IsShown(r.GetParts().levelComplete); });
    WaitFullyOpen("level complete open", LevelComplete);
    run.Click("level complete button", [](GameRun& r) -> const Brassmoth::GUIWindow* {
        return LevelComplete(r)->GetButtonControl()->GetButton();
    });
    run.Wait("level 1-2 in play", 900, [](GameRun& r) { return InLevel(r, 0, 1); });
    run.Do("level 1-2 as it starts", [](GameRun& r) {
        EXPECT_EQ(ChannelTrack(r, Game::LevelChannel), static_cast<int>(Game::FirstLevelTrack) + 1) << "game1";
        EXPECT_FALSE(r.GetGame().GetGameCursor()->IsTrailEnabled());
    });
    // Lost on purpose: at rest, the board is left one move's energy, and the
    // move is played through the pointer like any other. A move whose
    // cascade fills the mana wins the level instead; the next level tries
    // again (the run is repeatable, so this takes the same levels each time).
    auto losing = std::make_shared<LosingState>();
    auto levelComplete = std::make_shared<ScriptedPlay::ClickSteps>();
    run.Then("a level lost on purpose", 6000, [play, losing, levelComplete](GameRun& r) {
        // Between levels: a level won instead is followed by level complete,
        // whose button is clicked; the level map after it answers at once.
        if (levelComplete->Busy() || (LevelComplete(r) != nullptr && GameRun::IsFullyOpen(*LevelComplete(r)) &&
                                      !LevelComplete(r)->AnyControlBusy())) {
            levelComplete->Step(r, LevelComplete(r)->GetButtonControl()->GetButton());
            return false;
        }
        Quillmoor::GameLogic* logic = Level(r);
        if (logic == nullptr || logic->GetState() != GameFramework::GameLogicRunning || !r.GetParts().hud->IsActive())
            return false;
        const std::uint32_t key = logic->GetStage() * 100 + logic->GetLevel();
        if (key != losing->level) {
            losing->level = key;
            losing->energySet = false;
            losing->ended = false;
            ++losing->levels;
            if (losing->levels > 4) {
                r.Fail("four levels were won with one move's energy");
                return true;
            }
        }
        if (losing->ended)
            return false;
        if (!losing->energySet) {
            if (logic->GetCameraControl()->IsIntroActive() ||
                !ScriptedPlay::ScriptedPlayer(*logic->GetBoard()).IsStill())
                return false;
            logic->GetBoard()->SetEnergy(1);
            losing->energySet = true;
        }
        const bool over = play(r, "1-" + std::to_string(logic->GetLevel() + 1), false);
        if (!over)
            return false;
        losing->ended = true;
        return logic->GetBoard()->IsFailed() && !logic->GetBoard()->IsComplete();
    });
    WaitFullyOpen("game over open", [](GameRun& r) {
        return dynamic_cast<Quillmoor::GUIGameOverWindow*>(r.GetParts().gameOver);
    });
    run.Click("game over continue", [](GameRun& r) -> const Brassmoth::GUIWindow* {
        return dynamic_cast<Quillmoor::GUIGameOverWindow*>(r.GetParts().gameOver)->GetContinueControl()->GetButton();
    });
    run.Wait("game over answered", 300, [record](GameRun& r) {
        return std::count(record->appeared.begin(), record->appeared.end(), "game over") == 1 &&
               !GameRun::IsShown(r.GetParts().gameOver) && r.GetParts().gameLogic == nullptr;
    });
    run.Do("back to the menus", [](GameRun& r) {
        EXPECT_EQ(ChannelTrack(r, Game::MenuChannel), static_cast<int>(Game::MenuTrack));
        EXPECT_EQ(r.GetParts().soundPlayer->FindTrack(Game::MenuTrack)->GetFade(), GameFramework::MusicFadeIn);
    });
    // The first exit from the high scores after a game over offers relax
    // mode; it is declined.
    ThroughHighScores();
    DeclineRelax();
    WaitFullyOpen("main menu again", MainMenu);

    EXPECT_TRUE(RunClean(0)) << "the program ends as SIGTERM ends it, with 0";

    // Level 1-1 won, then each level until the deliberate loss: level
    // complete, level loading, the level (the level map after a level
    // answers at once, in the frame it is asked to open). The logos are no
    // menu window and are not named.
    const std::size_t won = static_cast<std::size_t>(
        std::count(record->appeared.begin(), record->appeared.end(), std::string("level complete")));
    ASSERT_GE(won, 1u);
    std::vector<std::string> expected = {"game loading", "welcome",       "main menu", "introduction",
                                         "level map",    "level loading", "HUD",       "pause"};
    std::vector<std::string> trail = {"HUD no trail", "pause trail"};
    for (std::size_t level = 0; level < won; ++level) {
        expected.insert(expected.end(), {"level complete", "level loading", "HUD"});
        trail.insert(trail.end(), {"level complete trail", "HUD no trail"});
    }
    expected.insert(expected.end(), {"game over", "high scores", "relax", "main menu"});
    trail.push_back("game over no trail");
    std::vector<std::string> flow;
    for (const std::string& name : record->appeared)
        if (std::find(expected.begin(), expected.end(), name) != expected.end())
            flow.push_back(name);
    EXPECT_EQ(flow, expected);
    EXPECT_EQ(record->trail, trail);
}

}  // namespace
