// The whole program from a clean user folder, as a player goes through it,
// every screen's button clicked and every name typed through the window
// layer: logos, the game data loaded behind the background, welcome, the
// main menu, the high scores from it (BACK), introduction, level map, level
// loading, level 1-1 with the HUD, a pause by SPACE, the level won through
// the pointer and the mouse button, level complete, the next level, a level
// lost on purpose (one move's energy left), game over, the high scores (OK)
// and the relax offer accepted; My garden and back; the options changed and
// applied; a second profile made and renamed, a third made and deleted, the
// first chosen again in the list; a level won in relax mode (no energy spent) and the next one
// left through the in-level menu, so that a game is in progress; start shows
// the continue screen, whose CONTINUE goes straight back into the saved
// level, left the same way; its NEW GAME resets the game and shows the map;
// Back; quit from the main menu, and RunProgram returns 0. Music, the
// cursor's trail, the guide character and the HUD follow the flow. The user
// folder then holds the configuration, the log, the profiles, their list and
// the high scores, and the log no error.
// Then a second start over the same user folder, in a process of its own,
// with one more profile standing on the last stage: no welcome screen, the
// main menu greets the profile current at the end of the first run, start
// skips the introduction, the high scores are kept, and the prepared
// profile's stages show in the background only while it is current. That
// profile ends the game: the last level chosen on the map, the quit and the
// restart confirmations answered No, the level won, level complete at the
// stage's end, the stage's upgrade scene, game complete, the high scores,
// and the main menu over the garden with every stage's bloom.
// Both runs leave pictures in the gallery (see Gallery.h); a short run after
// them adds the swap lesson's marker in the flat view.

#include "game/Game.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/Window.h"
#include "engine/gui/GUICursor.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFile.h"
#include "framework/GameLogicBase.h"
#include "framework/GameSoundPlayer.h"
#include "framework/HighScoresTable.h"
#include "framework/LevelManagerBase.h"
#include "framework/ProfileManagerBase.h"
#include "framework/screens/GUIGameCursorBase.h"
#include "framework/screens/GUIGameLogicWindowBase.h"
#include "game/GUIGameLogicTextManager.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/board/Board.h"
#include "game/board/CameraControl.h"
#include "game/board/Character.h"
#include "game/board/GameLogic.h"
#include "game/board/Tutorial.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIContinueGameLogicWindow.h"
#include "game/screens/GUIEndWindows.h"
#include "game/screens/GUIGameCursor.h"
#include "game/screens/GUIGameLogicMenuWindow.h"
#include "game/screens/GUIGameLogicMenus.h"
#include "game/screens/GUIGameLogicWindow.h"
#include "game/screens/GUILevelCompleteWindow.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "game/screens/GUIMapElement.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/GUIOptionsWindow.h"
#include "game/screens/GUIProfileWindows.h"
#include "game/screens/GUIProfilesWindow.h"
#include "game/screens/GUIStartGameLogicWindow.h"
#include "game/screens/GUIUpgradeWindow.h"
#include "gametools/GUITextPrinter.h"
#include "tests/game/Gallery.h"
#include "tests/game/GameRunFixture.h"
#include "tools/scriptedplay/InputPlayer.h"
#include "tools/scriptedplay/ScriptedPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using GameRunFixtures::As;
using GameRunFixtures::CurrentProfile;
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
    const GameFramework::GameBase::View parts = run.GetParts();
    return logic != nullptr && logic->GetStage() == stage && logic->GetLevel() == level &&
           logic->GetState() == GameFramework::GameLogicRunning && parts.hud->GetGameLogic() == logic &&
           parts.hud->IsActive();
}

// A level running with the HUD active, whichever it is.
bool InSomeLevel(GameRun& run) {
    Quillmoor::GameLogic* logic = Level(run);
    return logic != nullptr && InLevel(run, logic->GetStage(), logic->GetLevel());
}

std::string CurrentName(GameRun& run) {
    const Quillmoor::Profile* profile = CurrentProfile(run);
    return profile ? Brassmoth::ToNarrow(profile->GetDisplayName()) : std::string("no profile");
}

// The level a deliberate loss is being played in.
struct LosingState {
    std::uint32_t level = UINT32_MAX;  // stage * 100 + level
    bool energySet = false;
    bool ended = false;
    int levels = 0;
};

// The guide's speech at rest: silent, or its bubble at full strength (not
// fading in or out) with every line typed. A picture taken then measures
// the bubble as the player reads it.
bool GuideSpeechAtRest(const Quillmoor::Character& guide, bool typed) {
    if (guide.IsSilent())
        return true;
    for (std::uint32_t bubble = 0; bubble < Quillmoor::Character::BubbleCount; ++bubble) {
        const Brassmoth::GUIWindow* window = guide.GetBubbleWindow(bubble);
        if (!window->IsVisible())
            continue;
        if (window->GetColor().w < 1.0f)
            return false;
        if (!typed)
            return true;
        // The top line's text stays noted for the whole speech; a lower
        // one is dropped once it starts typing.
        for (std::uint32_t line = 0; line <= bubble; ++line)
            if (!guide.GetLinePrinter(bubble, line)->IsFinished() ||
                (line < bubble && !guide.GetPendingLines()[line].empty()))
                return false;
    }
    return true;
}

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

// Which screens the gallery pictures by itself: each screen the first time
// it comes on (the level map each time: its markers change), once nothing
// shown is opening, fading or loading and the background's plaque has begun
// to type the title last asked for (the one before erased). The level, its
// HUD and the loading screens are pictured by the script where it wants them.
struct GalleryPlan {
    std::vector<std::string> waiting;
    std::set<std::string> pictured;
    std::vector<std::string> previous;
    bool pointsPictured = false;

    static bool Settled(GameRun& run) {
        const std::string screens = run.DescribeScreens();
        for (const char* state : {"opening", "asked to open", "loading"})
            if (screens.find(state) != std::string::npos)
                return false;
        const GameTools::GUITextPrinter& title = run.GetGame().GetBackground()->GetMessagePrinter();
        return title.GetText().empty() || (title.GetShownText() == title.GetText() && !title.GetVisibleText().empty());
    }

    void Frame(GameRun& run, GameRunFixtures::Gallery& gallery) {
        const std::vector<std::string> shown = run.ShownScreens();
        for (const std::string& name : shown) {
            if (name == "level" || name == "HUD" || name == "game loading" || name == "level loading" ||
                name == "upgrade" || std::find(previous.begin(), previous.end(), name) != previous.end())
                continue;
            if (pictured.count(name) == 0 || name == "level map")
                waiting.push_back(name);
        }
        previous = shown;
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [&shown](const std::string& name) {
                                         return std::find(shown.begin(), shown.end(), name) == shown.end();
                                     }),
                      waiting.end());
        if (!waiting.empty() && !gallery.IsPending() && Settled(run)) {
            gallery.Shoot(waiting.front());
            pictured.insert(waiting.front());
            waiting.erase(waiting.begin());
        }
        // The first floating points over the board at their full size and
        // strength, none of them growing or fading, the guide's speech at
        // rest: a settled picture.
        auto* logic = dynamic_cast<Quillmoor::GameLogic*>(run.GetParts().gameLogic);
        if (pointsPictured || logic == nullptr || logic->GetTextManager() == nullptr || gallery.IsPending() ||
            !GuideSpeechAtRest(*run.GetGame().GetCharacter(), false))
            return;
        bool steady = false;
        for (const auto& text : logic->GetTextManager()->GetTexts()) {
            if (!text->IsActive())
                continue;
            if (text->GetAlpha() < 1.0f || text->GetSize() < Quillmoor::GUIGameLogicText::FullSize)
                return;
            steady = true;
        }
        if (steady) {
            gallery.Shoot("level points");
            pointsPictured = true;
        }
    }
};

Quillmoor::GUILevelCompleteWindow* LevelComplete(GameRun& run) {
    return dynamic_cast<Quillmoor::GUILevelCompleteWindow*>(run.GetParts().levelComplete);
}
Quillmoor::GUIProfilesWindow* ProfileList(GameRun& run) {
    return As<Quillmoor::GUIProfilesWindow>(run.GetParts().profilesWindow);
}
Quillmoor::GUIContinueGameLogicWindow* ContinueGame(GameRun& run) {
    return As<Quillmoor::GUIContinueGameLogicWindow>(run.GetParts().continueGame);
}
Quillmoor::GUIStartGameLogicWindow* LevelMap(GameRun& run) {
    return As<Quillmoor::GUIStartGameLogicWindow>(run.GetParts().levelMap);
}

// The states of the level map's markers drawn at full strength, by name
// ("passed", "selected", "reachable", "locked", and "hovered" for a marker
// under the pointer).
std::set<std::string> DrawnMarkerStates(GameRun& run) {
    std::set<std::string> states;
    Quillmoor::GUIStartGameLogicWindow* map = LevelMap(run);
    if (map == nullptr || !GameRun::IsShown(map))
        return states;
    for (const auto& element : map->GetElements()) {
        const Brassmoth::GUIWindow* marker = element->GetMarkerWindow();
        if (marker == nullptr || !element->IsVisible() || marker->GetColor().w < 0.99f)
            continue;
        if (element->IsHovered()) {
            states.insert("hovered");
            continue;
        }
        switch (element->GetState()) {
        case Quillmoor::MapMarkerState::Passed:
            states.insert("passed");
            break;
        case Quillmoor::MapMarkerState::Selected:
            states.insert("selected");
            break;
        case Quillmoor::MapMarkerState::Reachable:
            states.insert("reachable");
            break;
        case Quillmoor::MapMarkerState::Locked:
            states.insert("locked");
            break;
        default:
            break;
        }
    }
    return states;
}

// The gallery hears the engine's steps; each picture of the level map adds
// the marker states it shows to the set.
void ListenForPictures(GameRun& run, GameRunFixtures::Gallery& gallery, std::set<std::string>& mapStates,
                       const std::string& step) {
    const std::size_t before = gallery.GetPictures().size();
    gallery.OnStep(run, step);
    if (gallery.GetPictures().size() > before && gallery.GetPictures().back().find("level-map") != std::string::npos)
        for (const std::string& state : DrawnMarkerStates(run))
            mapStates.insert(state);
}

// The game's last level: (stage, level).
std::pair<std::uint32_t, std::uint32_t> LastLevel(GameRun& run) {
    const GameFramework::LevelManagerBase* levels = run.GetParts().levels;
    const std::uint32_t stage = levels->GetStageCount() > 0 ? levels->GetStageCount() - 1 : 0;
    const std::uint32_t count = levels->GetLevelCount(stage);
    return {stage, count > 0 ? count - 1 : 0};
}

// The row of the profile list that shows the name (null: none does).
Quillmoor::GUIControl* RowOf(GameRun& run, const std::u16string& name) {
    Quillmoor::GUIProfilesWindow* list = ProfileList(run);
    for (std::uint32_t row = 0; row < Quillmoor::GUIProfilesWindow::RowCount; ++row)
        if (list->GetRowName(row) == name)
            return list->GetRowControl(row);
    return nullptr;
}

// The window queues the text of the key this frame.
bool PrintsKey(const Brassmoth::GUIWindow* window, const std::string& key) {
    const auto& records = window->GetTextRecords();
    for (std::uint32_t i = 0; i < window->GetTextCount() && i < records.size(); ++i)
        if (records[i]->byKey && records[i]->key == key)
            return true;
    return false;
}

// The background's scenery of the stage: shown at full strength (1), gone
// (0), or on its way (-1).
int StageScenery(GameRun& run, std::uint32_t stage) {
    int state = 0;
    for (const Quillmoor::GUIBackgroundWindow::SceneryWindow& scenery :
         run.GetGame().GetBackground()->GetStageModels()) {
        if (scenery.stage != stage)
            continue;
        const bool shown = (scenery.window->GetFlags() & Brassmoth::GUIWindowFlag::Shown) != 0;
        const float alpha = scenery.window->GetColor().w;
        if (shown && alpha > 0.999f)
            state = 1;
        else if (shown && alpha > 0.001f)
            return -1;
    }
    return state;
}

// Level complete hangs in front of the menu background's title plaque (and
// of the guide figure at the level's end): its pictures where the title does
// not show in the plaque.
std::vector<std::string> LevelCompleteTitlesUnseen(const std::vector<GameRunFixtures::TextContrast>& measured) {
    std::set<std::string> pictures, seen;
    for (const GameRunFixtures::TextContrast& text : measured) {
        if (text.picture.find("-level-complete") == std::string::npos)
            continue;
        pictures.insert(text.picture);
        if (text.plaque && text.text == "Level complete" && text.glyphPixels > 0)
            seen.insert(text.picture);
    }
    std::vector<std::string> unseen;
    for (const std::string& picture : pictures)
        if (seen.count(picture) == 0)
            unseen.push_back(picture + ": the title \"Level complete\" does not show in the plaque");
    return unseen;
}

// Every open menu window's title shows in the background's plaque, in
// front of whatever frame or HUD lies over the plaque, and stands out from
// it: the pictures where one does not.
std::vector<std::string> ScreenTitlesUnseen(const std::vector<GameRunFixtures::ScreenTitle>& titles) {
    std::vector<std::string> unseen;
    for (const GameRunFixtures::ScreenTitle& title : titles) {
        if (title.glyphPixels == 0)
            unseen.push_back(title.picture + ": the title \"" + title.title + "\" does not show in the plaque");
        else if (title.ratio < 4.5)
            unseen.push_back(title.picture + ": the title \"" + title.typed + "\" at " + std::to_string(title.ratio) +
                             ":1");
    }
    return unseen;
}

// The texts measured on the pictures that do not stand out from their
// surround (4.5:1, the floating points over the board 3:1), one line each.
std::vector<std::string> FaintTexts(const std::vector<GameRunFixtures::TextContrast>& measured) {
    std::vector<std::string> faint;
    for (const GameRunFixtures::TextContrast& text : measured) {
        const double needed = text.fontId == Quillmoor::GUIGameLogicText::Font ? 3.0 : 4.5;
        char figures[160];
        std::snprintf(figures, sizeof figures, "in font %u, %.2f:1, glyphs %.0f,%.0f,%.0f on %.0f,%.0f,%.0f",
                      text.fontId, text.ratio, text.glyph.x, text.glyph.y, text.glyph.z, text.surround.x,
                      text.surround.y, text.surround.z);
        if (text.glyphPixels > 0 && text.ratio < needed)
            faint.push_back(text.picture + ": \"" + text.text + "\" " + figures);
    }
    return faint;
}

// The high-score table's rows of key 0, one line each ("name score").
std::string TableText(const GameFramework::HighScoresTable& table) {
    std::string text;
    for (std::uint32_t n = 0; n < table.GetEntryCount(0); ++n) {
        const GameFramework::HighScoreEntry* entry = table.GetEntry(0, n);
        text += Brassmoth::ToNarrow(entry->name) + " " + std::to_string(entry->score) + "\n";
    }
    return text;
}

// A process of its own, forked when made (before anything of the game has
// run in this one, so it starts from what a new program holds), that waits
// until it is let go with a message, runs its body and hands back the lines
// the body returns (one per failure) through a pipe.
class LaterProcess {
public:
    using Body = std::function<std::vector<std::string>(const std::string& message)>;

    explicit LaterProcess(Body body) {
        int go[2];
        int back[2];
        if (pipe(go) != 0 || pipe(back) != 0)
            throw std::runtime_error("no pipe for the second process");
        std::fflush(nullptr);
        child = fork();
        if (child < 0)
            throw std::runtime_error("the second process cannot be made");
        if (child == 0) {
            close(go[1]);
            close(back[0]);
            const std::string message = ReadAll(go[0]);
            if (message.empty())
                _exit(2);
            std::string lines;
            for (const std::string& line : body(message))
                lines += line + "\n";
            for (std::size_t written = 0; written < lines.size();) {
                const ssize_t n = write(back[1], lines.data() + written, lines.size() - written);
                if (n <= 0)
                    break;
                written += static_cast<std::size_t>(n);
            }
            std::fflush(nullptr);
            _exit(lines.empty() ? 0 : 1);
        }
        close(go[0]);
        close(back[1]);
        goWrite = go[1];
        backRead = back[0];
    }
    ~LaterProcess() {
        if (child > 0)
            Finish("");
    }
    LaterProcess(const LaterProcess&) = delete;
    LaterProcess& operator=(const LaterProcess&) = delete;

    // Lets the process go with the message (an empty one ends it without
    // running the body); the lines it handed back and its exit status.
    std::vector<std::string> Finish(const std::string& message, int* status = nullptr) {
        if (!message.empty() && write(goWrite, message.data(), message.size()) != ssize_t(message.size()))
            ADD_FAILURE() << "the message to the second process is cut short";
        close(goWrite);
        std::istringstream text(ReadAll(backRead));
        close(backRead);
        int exitStatus = 0;
        waitpid(child, &exitStatus, 0);
        child = -1;
        if (status != nullptr)
            *status = exitStatus;
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

private:
    static std::string ReadAll(int descriptor) {
        std::string bytes;
        char buffer[512];
        for (ssize_t n; (n = read(descriptor, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }

    pid_t child = -1;
    int goWrite = -1;
    int backRead = -1;
};

class WholeGameRunTest : public GameRunTest {
protected:
    // The level in play through the pointer until it is over (each call of
    // the step one action of the input player); the player is made once.
    bool Play(GameRun& r, const std::string& level, bool mustWin) {
        if (!player)
            player = std::make_unique<ScriptedPlay::InputPlayer>(r.GetBase().GetEngine());
        Quillmoor::GameLogic* logic = Level(r);
        if (logic == nullptr) {
            r.Fail("level " + level + " ended without the player seeing it");
            return true;
        }
        const InputAction action = player->Step(*logic);
        const std::string seed = " (start-up seed " + std::to_string(r.GetStartSeed()) + ")";
        if (action == InputAction::Failed)
            r.Fail("level " + level + ": " + player->GetFault() + seed);
        else if (action == InputAction::NoMove)
            r.Fail("level " + level + " has no move left" + seed);
        else if (action == InputAction::LevelOver && mustWin && !logic->GetBoard()->IsComplete())
            r.Fail("level " + level + " was lost" + seed);
        else if (action == InputAction::LevelOver && !mustWin && !logic->GetBoard()->IsFailed())
            r.Fail("level " + level + " ended with energy left" + seed);
        return action == InputAction::LevelOver || action == InputAction::Failed || action == InputAction::NoMove;
    }

    void MainMenuButton(const std::string& name, Quillmoor::GUIMainMenuWindow::Button button) {
        WaitFullyOpen(name + ": main menu open", MainMenu);
        ClickControl(name, [button](GameRun& r) { return MainMenu(r)->GetControl(button); });
    }
    void ProfileListButton(const std::string& name, Quillmoor::GUIProfilesWindow::Button button) {
        WaitFullyOpen(name + ": profile list open", ProfileList);
        ClickControl(name, [button](GameRun& r) { return ProfileList(r)->GetControl(button); });
    }
    // The name typed into the name-entry screen the getter finds once it is
    // open, and its OK clicked.
    template <typename Getter>
    void EnterName(const std::string& name, Getter getter, const std::string& text) {
        WaitFullyOpen(name + " open", getter);
        run.Type(name + ": name typed", text);
        ClickControl(name + ": OK", [getter](GameRun& r) { return getter(r)->GetEntry().GetOkControl(); });
    }
    // The level in play left as a player leaves it: ESCAPE for the in-level
    // menu, its Exit, the confirmation's OK; then the main menu.
    void LeaveTheLevel(const std::string& name) {
        run.Wait(name + ": in play", 900,
                 [](GameRun& r) { return InSomeLevel(r) && !Level(r)->GetCameraControl()->IsIntroActive(); });
        run.Key(name + ": ESCAPE", "Escape");
        WaitFullyOpen(name + ": in-level menu open",
                      [](GameRun& r) { return As<Quillmoor::GUIGameLogicMenuWindow>(r.GetParts().levelMenu); });
        ClickControl(name + ": in-level menu exit", [](GameRun& r) {
            return As<Quillmoor::GUIGameLogicMenuWindow>(r.GetParts().levelMenu)->GetExitControl();
        });
        WaitFullyOpen(name + ": leave confirmation open",
                      [](GameRun& r) { return As<Quillmoor::GUIGameLogicMenuExitWindow>(r.GetParts().menuExit); });
        ClickControl(name + ": leave confirmation OK", [](GameRun& r) {
            return As<Quillmoor::GUIGameLogicMenuExitWindow>(r.GetParts().menuExit)->GetButtons().GetOkControl();
        });
        WaitFullyOpen(name + ": main menu open", MainMenu);
    }

    // The second start's script: from the logos to the main menu, the
    // profiles chosen, the last level of the game won by the prepared
    // profile, the program asked to quit. The expected table is the first
    // run's, as TableText writes it.
    void SecondStart(const std::string& table, GameRunFixtures::Gallery& gallery);
    // The prepared profile, on the last stage with every level reached, ends
    // the game: the map with the levels still reachable after its current
    // one, the last level chosen and started; in it the quit confirmation
    // from the HUD's close button and the restart confirmation (asked for
    // directly: nothing in the game asks for it), both answered No; the
    // level won, level complete at the stage's end, the stage's upgrade
    // scene, game complete through its pages, the high scores.
    void EndTheGame(GameRunFixtures::Gallery& gallery);

    // A picture of the next frame for the gallery, taken before the script
    // goes on.
    void Picture(GameRunFixtures::Gallery& gallery, const std::string& name) {
        run.Do("picture " + name, [&gallery, name](GameRun&) { gallery.Shoot(name); });
        run.Wait("picture " + name + " taken", 30, [&gallery](GameRun&) { return !gallery.IsPending(); });
    }

    // Level 1-1 in play for a fresh player, its swap lesson still to come:
    // the guide's bubbles gone through at the clock's longest stride (timed
    // animation no check looks at) until the lesson's marker shows at full
    // strength; the view turned flat through the HUD's button and pictured.
    void FlatViewOfTheSwapLesson(GameRunFixtures::Gallery& gallery);

    std::unique_ptr<ScriptedPlay::InputPlayer> player;
};

void WholeGameRunTest::FlatViewOfTheSwapLesson(GameRunFixtures::Gallery& gallery) {
    run.Do("the swap lesson awaited", [](GameRun& r) { r.SetClockStride(ScriptedPlay::MaxClockStride); });
    run.Wait("the swap lesson's marker at full strength", 900, [](GameRun& r) {
        const Quillmoor::Tutorial* tutorial = Level(r)->GetTutorial();
        return tutorial->IsActive(Quillmoor::TutorialMakeSwap) && tutorial->GetStep() == 5 &&
               tutorial->GetTimer() >= 1.0f && tutorial->GetMarker()->HasFlags(Brassmoth::ModelFlag::Visible);
    });
    run.Do("the swap lesson's marker shown", [](GameRun& r) { r.SetClockStride(1); });
    ClickControl("the HUD's view button",
                 [](GameRun& r) { return As<Quillmoor::GUIGameLogicWindow>(r.GetParts().hud)->GetViewControl(); });
    run.Wait("the flat view settled", 60, [](GameRun& r) {
        const Quillmoor::CameraControl& camera = *Level(r)->GetCameraControl();
        return camera.GetType() == 0 && camera.GetValue() == 0.0f;
    });
    Picture(gallery, "level 1-1 pointer flat");
}

void WholeGameRunTest::EndTheGame(GameRunFixtures::Gallery& gallery) {
    const std::string name = "the game's last level";
    MainMenuButton("Quill: main menu start", Quillmoor::GUIMainMenuWindow::Start);
    WaitFullyOpen("Quill: level map open", LevelMap);
    run.Wait("the map's title typed", 120,
             [](GameRun& r) { return r.GetGame().GetMenuWindowManager()->IsMessageDone(); });
    Picture(gallery, "level map reachable");
    run.Click("Quill: the last level's marker", [](GameRun& r) -> const Brassmoth::GUIWindow* {
        const auto [stage, level] = LastLevel(r);
        for (const auto& element : LevelMap(r)->GetElements())
            if (element->GetStage() == stage && element->GetLevel() == level &&
                element->GetState() == Quillmoor::MapMarkerState::Reachable)
                return element->GetButton();
        return nullptr;
    });
    ClickControl("Quill: level map start", [](GameRun& r) { return LevelMap(r)->GetStartControl(); });
    run.Wait(name + " in play", 900, [](GameRun& r) {
        return InLevel(r, LastLevel(r).first, LastLevel(r).second) && !Level(r)->GetCameraControl()->IsIntroActive() &&
               As<Quillmoor::GUIGameLogicWindow>(r.GetParts().hud)->GetCloseControl()->GetButton()->IsEnabled();
    });
    // The guide's greeting over first: the confirmations' pictures show the
    // level as it stands once nothing moves.
    auto greeted = std::make_shared<bool>(false);
    run.Then("the guide's greeting said", 600, [greeted](GameRun& r) {
        const bool silent = r.GetGame().GetCharacter()->IsSilent();
        *greeted = *greeted || !silent;
        return *greeted && silent;
    });
    auto gameExit = [](GameRun& r) { return As<Quillmoor::GUIGameLogicGameExitWindow>(r.GetParts().gameExit); };
    ClickControl("the HUD's close button",
                 [](GameRun& r) { return As<Quillmoor::GUIGameLogicWindow>(r.GetParts().hud)->GetCloseControl(); });
    WaitFullyOpen("quit confirmation open", gameExit);
    Picture(gallery, "quit confirmation");
    ClickControl("quit confirmation no", [gameExit](GameRun& r) { return gameExit(r)->GetButtons().GetNoControl(); });
    run.Wait("back in the level after the quit confirmation", 300,
             [](GameRun& r) { return InSomeLevel(r) && !GameRun::IsShown(r.GetParts().gameExit); });
    auto levelMenu = [](GameRun& r) { return As<Quillmoor::GUIGameLogicMenuWindow>(r.GetParts().levelMenu); };
    run.Key("ESCAPE for the in-level menu", "Escape");
    WaitFullyOpen("in-level menu open", levelMenu);
    run.Do("the restart confirmation asked for",
           [](GameRun& r) { r.GetParts().levelMenu->SetResult(GameFramework::ScreenResultAskRestart); });
    auto restart = [](GameRun& r) { return As<Quillmoor::GUIGameLogicRestartWindow>(r.GetParts().restart); };
    WaitFullyOpen("restart confirmation open", restart);
    Picture(gallery, "restart confirmation");
    ClickControl("restart confirmation no", [restart](GameRun& r) { return restart(r)->GetButtons().GetNoControl(); });
    WaitFullyOpen("in-level menu open again", levelMenu);
    ClickControl("in-level menu return", [levelMenu](GameRun& r) { return levelMenu(r)->GetReturnControl(); });
    // At rest the board is one mana short of its target, and a move played
    // through the pointer wins the level.
    auto manaSet = std::make_shared<bool>(false);
    run.Then(name + " won", 3000, [this, manaSet](GameRun& r) {
        Quillmoor::GameLogic* logic = Level(r);
        if (!*manaSet) {
            if (!InLevel(r, LastLevel(r).first, LastLevel(r).second) || logic->GetCameraControl()->IsIntroActive() ||
                !ScriptedPlay::ScriptedPlayer(*logic->GetBoard()).IsStill())
                return false;
            const std::uint32_t target = logic->GetBoard()->GetManaTarget();
            logic->GetBoard()->SetMana(target > 0 ? target - 1 : 0);
            *manaSet = true;
        }
        return Play(r, std::to_string(LastLevel(r).first + 1) + "-" + std::to_string(LastLevel(r).second + 1), true);
    });
    WaitFullyOpen("level complete at the stage's end open", LevelComplete);
    // The stage's picture at its "after" image, the bar full.
    run.Wait("the stage's mana counted", 300, [](GameRun& r) { return LevelComplete(r)->GetCountProgress() >= 1.0f; });
    Picture(gallery, "level complete at the stage's end");
    ClickControl("level complete upgrade", [](GameRun& r) { return LevelComplete(r)->GetButtonControl(); });
    // The stage's upgrade scene with the guide's cheer typed out; a key ends
    // the cheer, and once the guide has gone a click ends the scene.
    auto upgrade = [](GameRun& r) { return As<Quillmoor::GUIUpgradeWindow>(r.GetGame().GetUpgradeWindow()); };
    run.Wait("the guide's cheer typed in the stage's upgrade scene", 900, [upgrade](GameRun& r) {
        return upgrade(r) != nullptr && upgrade(r)->GetMode() == Quillmoor::UpgradeOverlay::AfterStage &&
               !r.GetGame().GetCharacter()->IsSilent() && GuideSpeechAtRest(*r.GetGame().GetCharacter(), true);
    });
    Picture(gallery, "upgrade after the stage");
    run.Key("a key ends the guide's cheer", "Space");
    run.Wait("the guide gone from the upgrade scene", 300, [upgrade](GameRun& r) {
        return !r.GetGame().GetCharacter()->IsShown() &&
               upgrade(r)->GetClock() >= Quillmoor::GUIUpgradeWindow::InputDelay;
    });
    run.Click("the stage's upgrade prompt",
              [upgrade](GameRun& r) -> const Brassmoth::GUIWindow* { return upgrade(r)->GetPromptWindow(); });
    auto complete = [](GameRun& r) { return As<Quillmoor::GUIGameCompleteWindow>(r.GetParts().gameComplete); };
    WaitFullyOpen("game complete open", complete);
    run.Wait("game complete's first page shown", 300,
             [complete](GameRun& r) { return complete(r)->GetPageAlpha() >= 1.0f && complete(r)->GetLineCount() > 0; });
    Picture(gallery, "game complete");
    // Continue on each page; the last one ends the screen.
    auto pages = std::make_shared<ScriptedPlay::ClickSteps>();
    run.Then("game complete's pages turned", 3000, [complete, pages](GameRun& r) {
        if (pages->Busy()) {
            pages->Step(r, complete(r)->GetContinueControl()->GetButton());
            return false;
        }
        if (!GameRun::IsShown(r.GetParts().gameComplete))
            return true;
        if (GameRun::IsFullyOpen(*complete(r)) && complete(r)->GetPageAlpha() >= 1.0f)
            pages->Step(r, complete(r)->GetContinueControl()->GetButton());
        return false;
    });
    WaitFullyOpen("high scores after the game complete", HighScores);
    ThroughHighScores();
    run.Do("the game completed", [](GameRun& r) {
        if (CurrentProfile(r)->gameCompleted == 0 || CurrentProfile(r)->gameCompleteSpeechPending != 0)
            r.Fail("the game is not noted as completed in the profile");
    });
    // The garden grown: the main menu after the last stage, every stage's
    // bloom out and the guide's upgrade line gone.
    WaitFullyOpen("main menu after the game complete", MainMenu);
    run.Wait("every bloom out, the guide silent and the title typed", 300, [](GameRun& r) {
        for (std::uint32_t stage = 1; stage <= LastLevel(r).first + 1; ++stage)
            if (StageScenery(r, stage) != 1)
                return false;
        return r.GetGame().GetCharacter()->IsSilent() && r.GetGame().GetMenuWindowManager()->IsMessageDone();
    });
    Picture(gallery, "main menu after the last stage");
}

void WholeGameRunTest::SecondStart(const std::string& table, GameRunFixtures::Gallery& gallery) {
    // About 1900 frames.
    run.SetFrameLimit(3000);
    run.EveryFrame([](GameRun& r) {
        for (const std::string& name : r.ShownScreens())
            if (name == "welcome" || name == "introduction")
                r.Fail("the " + name + " screen is shown on a second start");
    });
    WaitFullyOpen("main menu open", MainMenu, 1800);
    run.Do("the main menu greets the first run's last profile", [table](GameRun& r) {
        const std::u16string title = MainMenu(r)->GetTitle();
        if (CurrentName(r) != "Player" || title.size() < 8 || title.substr(title.size() - 8) != u" Player!")
            r.Fail("the main menu greets \"" + Brassmoth::ToNarrow(title) + "\" for " + CurrentName(r));
        if (r.GetParts().profiles->GetProfileCount() != 3)
            r.Fail(std::to_string(r.GetParts().profiles->GetProfileCount()) + " profiles instead of 3");
        const std::string kept = TableText(*r.GetParts().highScoreTable);
        if (kept != table)
            r.Fail("the high scores read\n" + kept + "instead of\n" + table);
        if (StageScenery(r, 1) != 0)
            r.Fail("the second stage's scenery shows for a profile on the first stage");
    });
    MainMenuButton("main menu start", Quillmoor::GUIMainMenuWindow::Start);
    WaitFullyOpen("level map open, no introduction", LevelMap);
    ClickControl("level map back", [](GameRun& r) { return LevelMap(r)->GetBackControl(); });
    for (const char16_t* name : {u"Quill", u"Player"}) {
        const std::string narrow = Brassmoth::ToNarrow(name);
        MainMenuButton(narrow + ": change profile", Quillmoor::GUIMainMenuWindow::ChangeProfile);
        WaitFullyOpen(narrow + ": profile list open", ProfileList);
        run.Click(narrow + ": row", [name](GameRun& r) -> const Brassmoth::GUIWindow* {
            Quillmoor::GUIControl* row = RowOf(r, name);
            return row ? row->GetButton() : nullptr;
        });
        ProfileListButton(narrow + ": list left", Quillmoor::GUIProfilesWindow::Done);
        WaitFullyOpen(narrow + ": main menu open", MainMenu);
        const int wanted = narrow == "Quill" ? 1 : 0;
        run.Wait(narrow + ": the second stage's scenery " + (wanted ? "shown" : "gone"), 300,
                 [name, wanted](GameRun& r) {
                     return CurrentProfile(r)->GetDisplayName() == name && StageScenery(r, 1) == wanted;
                 });
        if (narrow == "Quill")
            EndTheGame(gallery);
    }
}

TEST_F(WholeGameRunTest, FromACleanStartThroughEveryScreenToQuittingAndASecondStartOverTheSameFolder) {
    const auto started = std::chrono::steady_clock::now();
    // The last level of the game, for the profile prepared for the second start.
    auto last = std::make_shared<std::pair<std::uint32_t, std::uint32_t>>(0, 0);
    // The second start's process, made before anything of the game runs here.
    LaterProcess second([this](const std::string& table) {
        // Its pictures go on from the first run's; every text on them is
        // checked here as there.
        GameRunFixtures::Gallery gallery(MOSSGARDEN_GALLERY_DIR, GameRunFixtures::Gallery::Start::AfterExisting);
        std::set<std::string> mapStates;
        run.ListenToSteps([this, &gallery, &mapStates](const std::string& step) {
            ListenForPictures(run, gallery, mapStates, step);
        });
        SecondStart(table, gallery);
        const int code = run.Run();
        std::vector<std::string> lines = run.GetFailures();
        for (const std::string& faint : FaintTexts(gallery.GetMeasured()))
            lines.push_back(faint);
        for (const std::string& unseen : LevelCompleteTitlesUnseen(gallery.GetMeasured()))
            lines.push_back(unseen);
        for (const std::string& unseen : ScreenTitlesUnseen(gallery.GetTitles()))
            lines.push_back(unseen);
        if (mapStates.count("reachable") == 0)
            lines.push_back("no reachable marker on the second start's level map picture");
        std::printf("the second start's gallery: %zu pictures, %zu texts\n", gallery.GetPictures().size(),
                    gallery.GetMeasured().size());
        for (const std::string& box : run.GetBoxes())
            lines.push_back("error box: " + box);
        if (code != 0)
            lines.push_back("RunProgram returned " + std::to_string(code));
        if (!run.Finished() && !run.Failed())
            lines.push_back("the program ended before the script did, in step \"" + run.GetStepName() + "\"");
        const std::vector<std::string> errors = GameRunFixtures::LoggedErrors(GameRunFixtures::ReadLog(run.DataHome()));
        for (const std::string& error : errors)
            lines.push_back("logged: " + error);
        std::printf("the second start: %u frames\n", run.GetFrame());
        return lines;
    });

    // About 4700 frames.
    run.SetFrameLimit(6000);
    auto record = std::make_shared<FlowRecord>();
    run.EveryFrame([record](GameRun& r) { record->Frame(r); });
    // Pictures of the screens beside the data builder's contact sheet.
    auto gallery = std::make_shared<GameRunFixtures::Gallery>(MOSSGARDEN_GALLERY_DIR);
    auto plan = std::make_shared<GalleryPlan>();
    run.EveryFrame([gallery, plan](GameRun& r) { plan->Frame(r, *gallery); });
    // The high scores' button label as the GUI draws it, each time it changes.
    auto labels = std::make_shared<std::vector<std::string>>();
    auto mapStates = std::make_shared<std::set<std::string>>();
    run.ListenToSteps([this, labels, gallery, mapStates](const std::string& step) {
        ListenForPictures(run, *gallery, *mapStates, step);
        if (step != "GUIManager::Render" || !run.HasGame() || HighScores(run) == nullptr ||
            !GameRun::IsFullyOpen(*HighScores(run)))
            return;
        for (const char* key : {"BACK", "OK"})
            if (PrintsKey(HighScores(run)->GetButtonControl()->GetButton(), key) &&
                (labels->empty() || labels->back() != key))
                labels->push_back(key);
    });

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
    run.Do("the last level of the game", [last](GameRun& r) {
        *last = LastLevel(r);
        EXPECT_GT(last->first, 0u) << "more than one stage";
        EXPECT_GE(last->second, 2u) << "three levels or more in the last stage";
    });
    run.Do("the cursor with its trail", [](GameRun& r) {
        EXPECT_TRUE(r.GetParts().cursor->IsVisible());
        EXPECT_EQ(r.GetGame().GetBackground()->resourcesReady, 1);
    });
    ThroughWelcome();
    // The high scores from the main menu, empty, and their BACK.
    MainMenuButton("main menu high scores", Quillmoor::GUIMainMenuWindow::HighScores);
    WaitFullyOpen("high scores from the main menu open", HighScores);
    run.Do("high scores from the main menu",
           [](GameRun& r) { EXPECT_EQ(r.GetParts().highScoreTable->GetEntryCount(0), 0u); });
    ThroughHighScores();
    FromTheMainMenuIntoTheFirstLevel();
    run.Wait("level 1-1 in play", 600, [](GameRun& r) { return InLevel(r, 0, 0); });
    run.Do("level 1-1 as it starts", [](GameRun& r) {
        auto* profile = CurrentProfile(r);
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(Brassmoth::ToNarrow(profile->GetDisplayName()), "Player") << "typed on the welcome screen";
        EXPECT_EQ(profile->introductionPending, 0) << "the introduction is seen once";
        EXPECT_EQ(ChannelTrack(r, Game::LevelChannel), static_cast<int>(Game::FirstLevelTrack)) << "game0";
        EXPECT_FALSE(r.GetGame().GetGameCursor()->IsTrailEnabled()) << "no trail over the board";
        EXPECT_TRUE(r.GetParts().cursor->IsVisible());
        EXPECT_TRUE(r.GetGame().GetCharacter()->IsShown()) << "the guide comes on for the level";
        EXPECT_EQ(r.GetGame().GetBackground()->state, 6) << "the background waits for the return from the level";
    });
    // The guide's first lesson: its bubble, typed out (25 letters a second).
    run.Wait("level 1-1's first tutorial bubble", 900,
             [](GameRun& r) { return !r.GetGame().GetCharacter()->IsSilent(); });
    run.Then("level 1-1's first tutorial bubble typed", 300, [](GameRun& r) {
        const Quillmoor::Character& guide = *r.GetGame().GetCharacter();
        if (guide.IsSilent())
            r.Fail("the guide fell silent before its first bubble was typed");
        return GuideSpeechAtRest(guide, true);
    });
    Picture(*gallery, "level 1-1 tutorial");
    run.Do("the statistics shown",
           [](GameRun& r) { r.GetBase().GetEngine()->GetConfig()->SetValue("d_show_statistics", "1"); });
    Picture(*gallery, "level 1-1 statistics");
    run.Do("the statistics hidden",
           [](GameRun& r) { r.GetBase().GetEngine()->GetConfig()->SetValue("d_show_statistics", "0"); });
    run.Key("SPACE pauses", "Space");
    WaitFullyOpen("pause open",
                  [](GameRun& r) { return dynamic_cast<Quillmoor::GUIGameLogicPauseWindow*>(r.GetParts().pause); });
    run.Click("pause resume", [](GameRun& r) -> const Brassmoth::GUIWindow* {
        return dynamic_cast<Quillmoor::GUIGameLogicPauseWindow*>(r.GetParts().pause)->GetResumeControl()->GetButton();
    });
    run.Wait("the pause resumed", 300, [record](GameRun& r) {
        return std::count(record->appeared.begin(), record->appeared.end(), "pause") == 1 &&
               !GameRun::IsShown(r.GetParts().pause) && InLevel(r, 0, 0);
    });

    // The input player plays the levels: it points at cells and pushes the
    // mouse button through the window layer, never calling the board.
    run.Then("level 1-1 won through the pointer", 3000, [this](GameRun& r) { return Play(r, "1-1", true); });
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
    run.Then("a level lost on purpose", 6000, [this, losing, levelComplete](GameRun& r) {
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
        const bool over = Play(r, "1-" + std::to_string(logic->GetLevel() + 1), false);
        if (!over)
            return false;
        losing->ended = true;
        return logic->GetBoard()->IsFailed() && !logic->GetBoard()->IsComplete();
    });
    WaitFullyOpen("game over open",
                  [](GameRun& r) { return dynamic_cast<Quillmoor::GUIGameOverWindow*>(r.GetParts().gameOver); });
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
    // mode; it is taken.
    WaitFullyOpen("high scores after the game open", HighScores);
    run.Do("high scores after the game",
           [](GameRun& r) { EXPECT_EQ(r.GetParts().highScoreTable->GetEntryCount(0), 1u) << "the game's score"; });
    ThroughHighScores();
    AcceptRelax();
    WaitFullyOpen("main menu after the relax offer", MainMenu);
    run.Do("relax mode on", [](GameRun& r) {
        EXPECT_EQ(CurrentProfile(r)->relaxMode, 1);
        EXPECT_EQ(CurrentProfile(r)->relaxOfferPending, 0);
    });

    // My garden: the upgrade scene from the main menu, its prompt clicked
    // away; the main menu after it.
    MainMenuButton("main menu my garden", Quillmoor::GUIMainMenuWindow::ShowPlace);
    run.Wait("the garden's prompt shown", 600, [](GameRun& r) {
        auto* upgrade = As<Quillmoor::GUIUpgradeWindow>(r.GetGame().GetUpgradeWindow());
        return upgrade != nullptr && upgrade->GetPromptAlpha() >= 1.0f;
    });
    Picture(*gallery, "upgrade");
    run.Click("the garden's prompt", [](GameRun& r) -> const Brassmoth::GUIWindow* {
        return As<Quillmoor::GUIUpgradeWindow>(r.GetGame().GetUpgradeWindow())->GetPromptWindow();
    });
    WaitFullyOpen("main menu after the garden", MainMenu);
    Picture(*gallery, "main menu after the garden");

    // The options: the music a step quieter, windowed, the previous mode.
    auto musicBefore = std::make_shared<float>(0.0f);
    MainMenuButton("main menu options", Quillmoor::GUIMainMenuWindow::Options);
    WaitFullyOpen("options open", [](GameRun& r) { return As<Quillmoor::GUIOptionsWindow>(r.GetParts().options); });
    run.Do("the settings before", [musicBefore](GameRun& r) {
        *musicBefore = r.GetParts().soundPlayer->GetMusicVolume();
        EXPECT_EQ(r.GetBase().GetEngine()->GetConfig()->videoMode, "1024x768x32");
        EXPECT_EQ(r.GetBase().GetEngine()->GetConfig()->fullscreen, 1);
    });
    run.Click("music slider's left arrow", [](GameRun& r) -> const Brassmoth::GUIWindow* {
        return As<Quillmoor::GUIOptionsWindow>(r.GetParts().options)
            ->GetVolumes()
            .GetMusicSliderControl()
            ->GetScroll()
            ->GetDecreaseButton();
    });
    run.Click("fullscreen box", [](GameRun& r) -> const Brassmoth::GUIWindow* {
        return As<Quillmoor::GUIOptionsWindow>(r.GetParts().options)
            ->GetVolumes()
            .GetFullscreenBoxControl()
            ->GetCheckBox();
    });
    ClickControl("previous mode", [](GameRun& r) {
        return As<Quillmoor::GUIOptionsWindow>(r.GetParts().options)->GetPreviousControl();
    });
    ClickControl("options apply",
                 [](GameRun& r) { return As<Quillmoor::GUIOptionsWindow>(r.GetParts().options)->GetApplyControl(); });
    WaitFullyOpen("main menu after the options", MainMenu);
    run.Wait("the window in the new mode", 120, [](GameRun& r) {
        const Brassmoth::Window* window = r.GetBase().GetEngine()->GetWindow();
        return window->GetWidth() == 800 && window->GetHeight() == 600;
    });
    run.Do("the options applied", [musicBefore](GameRun& r) {
        const Brassmoth::Config* config = r.GetBase().GetEngine()->GetConfig();
        EXPECT_EQ(config->videoMode, "800x600x32");
        EXPECT_EQ(config->fullscreen, 0);
        const float music = r.GetParts().soundPlayer->GetMusicVolume();
        EXPECT_NEAR(music, *musicBefore - Quillmoor::GUIOptionsWindow::ArrowStep / 1000.0f, 0.0015f);
        EXPECT_NEAR(CurrentProfile(r)->GetVolumes().musicVolume, music, 1e-6f) << "saved into the profile";
    });

    // The profiles: a second made and renamed, a third made and deleted,
    // the first chosen again.
    MainMenuButton("main menu change profile", Quillmoor::GUIMainMenuWindow::ChangeProfile);
    ProfileListButton("new profile", Quillmoor::GUIProfilesWindow::New);
    EnterName(
        "second profile", [](GameRun& r) { return As<Quillmoor::GUINewProfileWindow>(r.GetParts().newProfile); },
        "Moss");
    ProfileListButton("rename", Quillmoor::GUIProfilesWindow::Rename);
    EnterName(
        "rename", [](GameRun& r) { return As<Quillmoor::GUIRenameProfileWindow>(r.GetParts().renameProfile); }, "wort");
    ProfileListButton("another new profile", Quillmoor::GUIProfilesWindow::New);
    EnterName(
        "third profile", [](GameRun& r) { return As<Quillmoor::GUINewProfileWindow>(r.GetParts().newProfile); },
        "Fern");
    WaitFullyOpen("profile list with the third", ProfileList);
    run.Do("three profiles, the third current", [](GameRun& r) {
        EXPECT_EQ(r.GetParts().profiles->GetProfileCount(), 3u);
        EXPECT_NE(r.GetParts().profiles->FindProfile(u"Mosswort"), nullptr) << "renamed";
        EXPECT_EQ(CurrentName(r), "Fern");
        EXPECT_EQ(ProfileList(r)->GetRowName(0), u"Fern") << "the current profile first";
    });
    ProfileListButton("delete", Quillmoor::GUIProfilesWindow::Delete);
    WaitFullyOpen("delete open",
                  [](GameRun& r) { return As<Quillmoor::GUIDeleteProfileWindow>(r.GetParts().deleteProfile); });
    ClickControl("delete yes", [](GameRun& r) {
        return As<Quillmoor::GUIDeleteProfileWindow>(r.GetParts().deleteProfile)->GetYesControl();
    });
    WaitFullyOpen("profile list after the delete", ProfileList);
    run.Click("the first profile's row", [](GameRun& r) -> const Brassmoth::GUIWindow* {
        Quillmoor::GUIControl* row = RowOf(r, u"Player");
        return row ? row->GetButton() : nullptr;
    });
    ProfileListButton("profile list done", Quillmoor::GUIProfilesWindow::Done);
    WaitFullyOpen("main menu after the profiles", MainMenu);
    run.Do("two profiles, the first current", [](GameRun& r) {
        EXPECT_EQ(r.GetParts().profiles->GetProfileCount(), 2u);
        EXPECT_EQ(r.GetParts().profiles->FindProfile(u"Fern"), nullptr) << "deleted";
        EXPECT_EQ(CurrentName(r), "Player");
        EXPECT_EQ(MainMenu(r)->GetTitle().substr(MainMenu(r)->GetTitle().size() - 8), u" Player!");
    });

    // A level won in relax mode: no energy is spent; the next one is left
    // through its menu, so that a game is in progress.
    MainMenuButton("main menu start in relax mode", Quillmoor::GUIMainMenuWindow::Start);
    WaitFullyOpen("level map open in relax mode", LevelMap);
    // The map with a passed marker under the pointer.
    run.Do("the pointer over a passed marker", [](GameRun& r) {
        for (const auto& element : LevelMap(r)->GetElements())
            if (element->GetState() == Quillmoor::MapMarkerState::Passed && element->GetButton() != nullptr) {
                r.MovePointer(GameRun::HitCentre(*element->GetButton()));
                return;
            }
        r.Fail("no passed marker on the map");
    });
    // Taken while the first locked marker after the furthest level shows at
    // its full strength (it fades in and out, once every two seconds).
    auto hovering = std::make_shared<std::uint32_t>(0);
    run.Then("the marker hovered, a locked marker shown", 150,
             [hovering](GameRun& r) { return ++*hovering >= 3 && DrawnMarkerStates(r).count("locked") != 0; });
    Picture(*gallery, "level map hovered");
    ClickControl("level map start in relax mode", [](GameRun& r) { return LevelMap(r)->GetStartControl(); });
    auto energy = std::make_shared<std::uint32_t>(0);
    run.Wait("a level in play in relax mode", 900, [](GameRun& r) { return InSomeLevel(r); });
    run.Do("the energy at the start", [energy](GameRun& r) { *energy = Level(r)->GetBoard()->GetEnergy(); });
    run.Then("the level won in relax mode", 6000, [this, energy](GameRun& r) {
        Quillmoor::GameLogic* logic = Level(r);
        const std::string name =
            logic ? std::to_string(logic->GetStage() + 1) + "-" + std::to_string(logic->GetLevel() + 1)
                  : std::string("?");
        if (logic != nullptr && logic->GetBoard()->GetEnergy() < *energy) {
            r.Fail("level " + name + " spends energy in relax mode");
            return true;
        }
        return Play(r, name, true);
    });
    WaitFullyOpen("level complete in relax mode", LevelComplete);
    ClickControl("level complete in relax mode", [](GameRun& r) { return LevelComplete(r)->GetButtonControl(); });
    auto saved = std::make_shared<std::pair<std::uint32_t, std::uint32_t>>();
    run.Wait("the next level in play", 900, [](GameRun& r) { return InSomeLevel(r); });
    run.Do("the level to come back to", [saved](GameRun& r) { *saved = {Level(r)->GetStage(), Level(r)->GetLevel()}; });
    LeaveTheLevel("the next level");
    run.Do("a game in progress", [saved](GameRun& r) {
        EXPECT_NE(CurrentProfile(r)->gameInProgress, 0);
        EXPECT_EQ(CurrentProfile(r)->currentStage, saved->first);
        EXPECT_EQ(CurrentProfile(r)->currentLevel, saved->second);
    });

    // Start with a game in progress: the continue screen; CONTINUE goes
    // through the map, which answers at once, into the saved level.
    MainMenuButton("main menu start to continue", Quillmoor::GUIMainMenuWindow::Start);
    WaitFullyOpen("continue open", ContinueGame);
    ClickControl("continue", [](GameRun& r) {
        return ContinueGame(r)->GetControl(Quillmoor::GUIContinueGameLogicWindow::Continue);
    });
    run.Wait("the saved level in play", 900, [saved](GameRun& r) { return InLevel(r, saved->first, saved->second); });
    LeaveTheLevel("the saved level");
    // NEW GAME: the game reset, the map shown; its Back.
    MainMenuButton("main menu start for a new game", Quillmoor::GUIMainMenuWindow::Start);
    WaitFullyOpen("continue open again", ContinueGame);
    ClickControl("new game", [](GameRun& r) {
        return ContinueGame(r)->GetControl(Quillmoor::GUIContinueGameLogicWindow::NewGame);
    });
    WaitFullyOpen("level map after a new game", LevelMap);
    run.Do("the game reset", [](GameRun& r) {
        EXPECT_EQ(CurrentProfile(r)->gameInProgress, 0);
        EXPECT_EQ(CurrentProfile(r)->score, 0u);
        EXPECT_EQ(CurrentProfile(r)->carriedValue, 3u);
    });
    ClickControl("level map back", [](GameRun& r) { return LevelMap(r)->GetBackControl(); });
    // Quit from the main menu: its Exit, the question's YES; the program
    // ends by itself.
    MainMenuButton("main menu exit", Quillmoor::GUIMainMenuWindow::Exit);
    WaitFullyOpen("exit open", [](GameRun& r) { return As<Quillmoor::GUIExitWindow>(r.GetParts().exit); });
    auto table = std::make_shared<std::string>();
    run.Do("the high scores as they stand", [table](GameRun& r) { *table = TableText(*r.GetParts().highScoreTable); });
    ClickControl("exit yes",
                 [](GameRun& r) { return As<Quillmoor::GUIExitWindow>(r.GetParts().exit)->GetYesControl(); });
    run.KeepRunningAfterScript();

    EXPECT_TRUE(RunClean(0)) << "the program quits by itself and returns 0";
    std::printf("the whole game: %u frames, %.1f s wall time\n", run.GetFrame(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    // Level 1-1 won, then each level until the deliberate loss: level
    // complete, level loading, the level (the level map after a level
    // answers at once, in the frame it is asked to open). The logos are no
    // menu window and are not named.
    const std::size_t won = static_cast<std::size_t>(
        std::count(record->appeared.begin(), record->appeared.end(), std::string("level complete")));
    ASSERT_GE(won, 2u);
    std::vector<std::string> expected = {"game loading", "welcome",   "main menu",     "high scores", "main menu",
                                         "introduction", "level map", "level loading", "HUD",         "pause"};
    for (std::size_t level = 0; level + 1 < won; ++level)
        expected.insert(expected.end(), {"level complete", "level loading", "HUD"});
    // The garden is no menu window: the main menu closes for it and opens after it.
    expected.insert(expected.end(), {"game over",
                                     "high scores",
                                     "relax",
                                     "main menu",
                                     "main menu",
                                     "options",
                                     "main menu",
                                     "profiles",
                                     "new profile",
                                     "profiles",
                                     "rename profile",
                                     "profiles",
                                     "new profile",
                                     "profiles",
                                     "delete profile",
                                     "profiles",
                                     "main menu",
                                     "level map",
                                     "level loading",
                                     "HUD",
                                     "level complete",
                                     "level loading",
                                     "HUD",
                                     "in-level menu",
                                     "menu exit",
                                     "main menu",
                                     "continue",
                                     "level loading",
                                     "HUD",
                                     "in-level menu",
                                     "menu exit",
                                     "main menu",
                                     "continue",
                                     "level map",
                                     "main menu",
                                     "exit"});
    std::vector<std::string> flow;
    for (const std::string& name : record->appeared)
        if (std::find(expected.begin(), expected.end(), name) != expected.end())
            flow.push_back(name);
    EXPECT_EQ(flow, expected);
    EXPECT_EQ(*labels, (std::vector<std::string>{"BACK", "OK"})) << "from the main menu, after the game";
    std::vector<std::string> trail;
    for (const std::string& name : expected)
        if (name == "pause" || name == "level complete")
            trail.push_back(name + " trail");
        else if (name == "HUD" || name == "game over")
            trail.push_back(name + " no trail");
    EXPECT_EQ(record->trail, trail);

    // Every text the GUI printed on the pictures stands out from its
    // surround: 4.5:1, the floating points over the board 3:1.
    EXPECT_GE(gallery->GetPictures().size(), 20u);
    const std::vector<std::string>& pictures = gallery->GetPictures();
    EXPECT_TRUE(std::any_of(pictures.begin(), pictures.end(), [](const std::string& name) {
        return name.find("-level-points.png") != std::string::npos;
    })) << "no picture of the floating points with the guide's speech at rest";
    std::size_t measured = 0;
    for (const GameRunFixtures::TextContrast& text : gallery->GetMeasured()) {
        if (text.glyphPixels == 0)
            continue;
        ++measured;
        const double needed = text.fontId == Quillmoor::GUIGameLogicText::Font ? 3.0 : 4.5;
        EXPECT_GE(text.ratio, needed) << text.picture << ": \"" << text.text << "\" in font " << text.fontId
                                      << ", glyphs " << text.glyph.x << "," << text.glyph.y << "," << text.glyph.z
                                      << " on " << text.surround.x << "," << text.surround.y << "," << text.surround.z;
    }
    EXPECT_GE(measured, 60u) << "texts measured";
    EXPECT_EQ(LevelCompleteTitlesUnseen(gallery->GetMeasured()), std::vector<std::string>{});
    EXPECT_EQ(ScreenTitlesUnseen(gallery->GetTitles()), std::vector<std::string>{});
    EXPECT_GE(gallery->GetTitles().size(), 20u) << "titles of open windows on the pictures";
    // The marker states the level map's pictures show (reachable ones on the
    // second start's).
    for (const char* state : {"hovered", "locked", "passed", "selected"})
        EXPECT_EQ(mapStates->count(state), 1u) << "no " << state << " marker on the level map's pictures";
    std::printf("the gallery: %zu pictures, %zu texts measured, in %s\n", gallery->GetPictures().size(), measured,
                gallery->GetFolder().c_str());

    // The user folder.
    std::string userFolder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.DataHome()))
        if (entry.path().filename() == "profiles.pmf")
            userFolder = entry.path().parent_path().string();
    ASSERT_FALSE(userFolder.empty()) << "no profile list";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(userFolder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), userFolder).generic_string());
    std::sort(files.begin(), files.end());
    std::string listing;
    for (const std::string& file : files)
        listing += file + "\n";
    for (const char* file : {"Mossgarden.ini", "high_scores.hsf", "profiles.pmf"})
        EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file << " missing from\n" << listing;
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& file) { return file.rfind("profiles/", 0) == 0; }),
              2)
        << "two profiles in\n"
        << listing;
    const std::vector<std::string> errors = GameRunFixtures::LoggedErrors(GameRunFixtures::ReadLog(run.DataHome()));
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The second start: one more profile, made as the game makes one,
    // beside the first run's: on the last stage with every level of it
    // reached, two levels before the last one; its introduction, lessons
    // and relax offer are behind it.
    ScriptedPlay::StorePlayer(
        userFolder, u"Quill",
        [&last](Quillmoor::Profile& quill) {
            quill.currentStage = quill.furthestStage = last->first;
            quill.currentLevel = last->second >= 2 ? last->second - 2 : 0;
            quill.furthestLevel = last->second;
            for (std::uint8_t* flag :
                 {&quill.introductionPending, &quill.relaxOfferPending, &quill.tutorialSwapPending,
                  &quill.tutorialDoubleManaPending, &quill.tutorialClosedCellPending, &quill.tutorialWebItemPending,
                  &quill.tutorialFirstBonusPending, &quill.tutorialSecondBonusPending, &quill.tutorialThirdBonusPending,
                  &quill.tutorialCameraPending})
                *flag = 0;
        },
        false);
    const auto secondStarted = std::chrono::steady_clock::now();
    int status = 0;
    for (const std::string& line : second.Finish(*table, &status))
        ADD_FAILURE() << "second start: " << line;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second start's status " << status;
    std::printf("the second start: %.1f s wall time\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - secondStarted).count());
}

// The swap lesson's marker in the flat view, added to the gallery after the
// whole game's pictures (this test runs after that one): a fresh player into
// level 1-1, the logos and the loading at the clock's longest stride. Its
// texts are checked as the whole game's are.
TEST_F(WholeGameRunTest, TheSwapLessonsMarkerInTheFlatViewJoinsTheGallery) {
    const auto started = std::chrono::steady_clock::now();
    GameRunFixtures::Gallery gallery(MOSSGARDEN_GALLERY_DIR, GameRunFixtures::Gallery::Start::AfterExisting);
    run.ListenToSteps([this, &gallery](const std::string& step) { gallery.OnStep(run, step); });
    run.Do("the logos and the loading passed quickly",
           [](GameRun& r) { r.SetClockStride(ScriptedPlay::MaxClockStride); });
    IntoTheFirstLevel();
    run.Wait("level 1-1 in play", 600, [](GameRun& r) { return InLevel(r, 0, 0); });
    FlatViewOfTheSwapLesson(gallery);
    EXPECT_TRUE(RunClean(0));
    ASSERT_EQ(gallery.GetPictures().size(), 1u);
    EXPECT_NE(gallery.GetPictures()[0].find("-level-1-1-pointer-flat.png"), std::string::npos);
    EXPECT_EQ(FaintTexts(gallery.GetMeasured()), std::vector<std::string>{});
    std::printf("the flat view's picture: %s after %u frames, %.1f s wall time\n", gallery.GetPictures()[0].c_str(),
                run.GetFrame(), std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace
