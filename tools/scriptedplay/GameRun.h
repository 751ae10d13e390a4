#pragma once

// A scripted run of the whole program: RunProgram starts the game as main
// does, and a per-frame driver (the game base's frame seam) plays a script
// of steps into it, one call per frame, as a player would: pointer moves,
// MOUSE1 and keys go through the window layer's event queue and nothing is
// called on a screen. Tests and benches link it; the game does not.
//
// What a run sets up, and puts back when it goes away:
// - a folder of its own under the system's temporary folder, holding the
//   user data ($XDG_DATA_HOME), the user configuration and user registry
//   hive ($XDG_CONFIG_HOME), an empty machine hive and the companion folder
//   the program offers its files from; clean unless the caller prepares it
//   before Run (UserHive, DataHome);
// - a manual clock, advanced by FrameStep at the start of every frame, so
//   the start-up seed and every frame time are the same in every run and
//   no run waits on real time; a loading screen's idle pass sleeps for real
//   (its worker needs the time) and leaves the clock where it is, so a load
//   takes no time on the run's clock however long it took;
// - a pulled audio backend (nothing is played on a device);
// - when asked (DrawThroughRecording), the D3D7 layer's recording backend in
//   place of GL: the window and its input are the same, but nothing is
//   drawn, so no picture can be read back; its log is emptied every frame
//   so that a long run keeps no history;
// - error boxes recorded instead of shown (GetBoxes).
// Every frame the driver forces the focus onto the game's window (on a
// display without a window manager nothing gives it, and the focus-loss
// branch would pause and minimise the game), advances the clock, checks the
// run's frame limit and runs the current step. Every frame, at the GUI's
// render step, no queued text of any GUI window may read "UNKNOWN" (the text
// of a missing key, which leaves no log line) unless AllowUnknownTexts.
//
// A step is called once per frame until it says it is done; a step with a
// budget fails when it is not done within that many frames. A failure (a
// step's budget, a refused click, an "UNKNOWN" text, the run's frame limit,
// or Fail) is recorded with the step's name and the screens shown, the
// remaining steps are dropped and the program is asked to quit
// (Platform::PushQuitEvent, what SIGTERM gives). When the last step is done
// the program is asked to quit as well, unless the script says otherwise.
//
// The run does not take the display lock: a test program that runs on the
// shared test display holds TestSupport::DisplayLock around it (the pointer
// is warped and the focus forced); a bench runs alone on its own display.
//
// Main thread only; one run at a time.

#include "engine/Vector2.h"
#include "framework/GameBase.h"
#include "framework/screens/GUIContinueGameLogicWindowBase.h"
#include "framework/screens/GUIExitWindowBase.h"
#include "framework/screens/GUIGameCompleteWindowBase.h"
#include "framework/screens/GUIGameLogicGameExitWindowBase.h"
#include "framework/screens/GUIGameLogicMenuExitWindowBase.h"
#include "framework/screens/GUIGameLogicMenuWindowBase.h"
#include "framework/screens/GUIGameLogicPauseWindowBase.h"
#include "framework/screens/GUIGameLogicRestartWindowBase.h"
#include "framework/screens/GUIGameOverWindowBase.h"
#include "framework/screens/GUIHelpWindowBase.h"
#include "framework/screens/GUIHighScoresWindowBase.h"
#include "framework/screens/GUILevelCompleteWindowBase.h"
#include "framework/screens/GUILogosWindowBase.h"
#include "framework/screens/GUIMainMenuWindowBase.h"
#include "framework/screens/GUIOptionsWindowBase.h"
#include "framework/screens/GUIProfileNameConflictWindowBase.h"
#include "framework/screens/GUIProfileWindowBases.h"
#include "framework/screens/GUIStageCompleteWindowBase.h"
#include "framework/screens/GUIStartGameLogicWindowBase.h"
#include "game/screens/GUIMenuWindow.h"
#include "platform/AudioBackend.h"
#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class GUIWindow;
}

namespace Platform {
namespace D3D7 {
class RecordingDriver;
}
}  // namespace Platform

namespace Quillmoor {
class Game;
class Profile;
}

namespace ScriptedPlay {

// The most frame steps a frame's clock advance may take through animation no
// check looks at: the engine's timers take at most 0.1 s a frame, so a
// longer stride shortens nothing. Shared by the scripted runs and the game
// tests' fixture, which drive the manual clock alike.
constexpr std::uint32_t MaxClockStride = 3;

// The game base's objects as they stand this frame (null where none is).
struct GameParts {
    GameFramework::GameLogicBase* gameLogic = nullptr;
    GameFramework::ProfileManagerBase* profiles = nullptr;
    GameFramework::LevelManagerBase* levels = nullptr;
    GameFramework::GUIGameCursorBase* cursor = nullptr;
    GameFramework::DataKeeper* gameData = nullptr;
    GameFramework::DataKeeper* levelData = nullptr;
    GameFramework::GameSoundPlayer* soundPlayer = nullptr;
    GameFramework::HighScoresTable* highScoreTable = nullptr;

    GameFramework::GUILogosWindowBase* logos = nullptr;
    GameFramework::GUILoadingWindowBase* gameLoading = nullptr;
    GameFramework::GUILoadingWindowBase* levelLoading = nullptr;
    GameFramework::GUIWelcomeWindowBase* welcome = nullptr;
    GameFramework::GUIExitWindowBase* exit = nullptr;
    GameFramework::GUIMainMenuWindowBase* mainMenu = nullptr;
    GameFramework::GUIProfilesWindowBase* profilesWindow = nullptr;
    GameFramework::GUINewProfileWindowBase* newProfile = nullptr;
    GameFramework::GUIRenameProfileWindowBase* renameProfile = nullptr;
    GameFramework::GUIDeleteProfileWindowBase* deleteProfile = nullptr;
    GameFramework::GUIProfileNameConflictWindowBase* nameConflict = nullptr;
    GameFramework::GUIStartGameLogicWindowBase* levelMap = nullptr;
    GameFramework::GUIContinueGameLogicWindowBase* continueGame = nullptr;
    GameFramework::GUIHighScoresWindowBase* highScores = nullptr;
    GameFramework::GUIOptionsWindowBase* options = nullptr;
    GameFramework::GUIHelpWindowBase* help = nullptr;
    GameFramework::GUIGameLogicWindowBase* hud = nullptr;
    GameFramework::GUIGameLogicPauseWindowBase* pause = nullptr;
    GameFramework::GUIGameLogicMenuWindowBase* levelMenu = nullptr;
    GameFramework::GUIGameLogicMenuExitWindowBase* menuExit = nullptr;
    GameFramework::GUIGameLogicRestartWindowBase* restart = nullptr;
    GameFramework::GUIGameLogicGameExitWindowBase* gameExit = nullptr;
    GameFramework::GUILevelCompleteWindowBase* levelComplete = nullptr;
    GameFramework::GUIStageCompleteWindowBase* stageComplete = nullptr;
    GameFramework::GUIGameCompleteWindowBase* gameComplete = nullptr;
    GameFramework::GUIGameOverWindowBase* gameOver = nullptr;
};

class GameRun {
public:
    static constexpr double FrameStep = 1.0 / 30.0;
    // The run's own limit on frames, whatever the steps' budgets.
    static constexpr std::uint32_t DefaultFrameLimit = 60000;

    // One step of the script: called once per frame until it returns true.
    using Step = std::function<bool(GameRun& run)>;
    // Finds the window a click aims at (null: not there yet, a refusal).
    using WindowFinder = std::function<const Brassmoth::GUIWindow*(GameRun& run)>;

    GameRun();
    // Puts back the environment, the clock, the audio backend, the hive
    // paths, the error boxes and the focus; removes the folder.
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // The run's folder and the user folders in it.
    const std::string& GetFolder() const { return folder; }
    std::string DataHome() const { return folder + "/data"; }
    std::string ConfigHome() const { return folder + "/config"; }
    // The user registry hive's file (absent until written).
    std::string UserHive() const;
    // Writes bytes to GetFolder()/relative, making the folders on the way.
    void WriteFile(const std::string& relative, const std::string& bytes) const;

    // The script, played in this order. budget 0: no budget of its own.
    void Then(const std::string& name, std::uint32_t budget, Step step);
    // Frames until the condition holds (checked before anything else of the
    // frame's step; a condition true at once takes no frame).
    void Wait(const std::string& name, std::uint32_t budget, std::function<bool(GameRun& run)> condition);
    // The action, done in the frame the step is reached (the next step
    // starts in the same frame).
    void Do(const std::string& name, std::function<void(GameRun& run)> action);
    // Moves the pointer to the centre of the window's hit rectangle (its
    // hasHitRect rectangle, else its own) in one frame, pushes MOUSE1 down in
    // the next and up in the one after, and keeps the pointer there until
    // the game has taken the release (ClickSteps). Refused (a failure) when
    // the window is missing, not visible or a disabled button when the click
    // starts.
    void Click(const std::string& name, WindowFinder window);
    // A key pushed through the window layer: down in one frame, up in the
    // next. keyName is the window layer's ("Space", "Escape", "P"...).
    void Key(const std::string& name, const std::string& keyName);
    // Text typed through the window layer as the window system's text
    // events, one character (UTF-8) per frame.
    void Type(const std::string& name, const std::string& text);
    // After the last step the run goes on frame by frame (until the caller
    // quits or the frame limit) instead of asking the program to quit.
    void KeepRunningAfterScript() { quitAfterScript = false; }
    // A per-frame call made every frame before the step (a recorder, a
    // probe); it may call Fail.
    void EveryFrame(std::function<void(GameRun& run)> call);
    // The engine's frame and construction steps as they start (the run owns
    // the engine's step observer; this listener hears them all).
    void ListenToSteps(std::function<void(const std::string& step)> listener);
    void SetFrameLimit(std::uint32_t frames) { frameLimit = frames; }
    // From the next frame on, each frame advances the clock by `steps`
    // frame steps (1, the default: the game's own rate). For a stretch of
    // timed animation no check of the run looks at (MaxClockStride).
    void SetClockStride(std::uint32_t steps) { clockStride = steps; }
    // An "UNKNOWN" text is no failure: a run over damaged data whose text
    // table is gone shows its keys' fallback.
    void AllowUnknownTexts() { unknownTextsAllowed = true; }
    // The run draws through the recording backend (before Run): for a run
    // that checks the flow rather than the pixels.
    void DrawThroughRecording();
    bool DrawsThroughRecording() const { return recording != nullptr; }

    // Runs the whole program through RunProgram (argv "mossgarden") with the
    // script; returns its exit code.
    int Run();

    // Records the failure (with the current step and the screens shown),
    // drops the remaining steps and asks the program to quit.
    void Fail(const std::string& what);
    bool Failed() const { return !failures.empty(); }
    // Every failure recorded, each one line with its step and screens.
    const std::vector<std::string>& GetFailures() const { return failures; }
    // "caption: text" of every error box the program showed.
    const std::vector<std::string>& GetBoxes() const { return boxes; }
    // The script ran to its last step.
    bool Finished() const { return finished; }

    // The frame number (0 in the first driven frame) and the current step.
    std::uint32_t GetFrame() const { return frame; }
    const std::string& GetStepName() const { return stepName; }
    Platform::ManualClock& GetClock() { return clock; }
    // The start-up seed: the clock's milliseconds when the engine was made.
    std::uint32_t GetStartSeed() const { return startSeed; }
    // Called in every idle pass of a loading screen (while its worker
    // loads), after the pass's re-present.
    void DuringLoads(std::function<void(GameRun& run)> call) { duringLoads = std::move(call); }
    Platform::PulledAudioBackend& GetAudio() { return audio; }

    // The running game (only during Run, from the first frame on).
    GameFramework::GameBase& GetBase() const;
    Quillmoor::Game& GetGame() const;
    bool HasGame() const { return game != nullptr; }
    GameParts GetParts() const;
    // One line naming the screens shown this frame: the menu windows open or
    // opening, the loading screens loading, the HUD
    // with its level, the level's state.
    std::string DescribeScreens() const;
    // The names of the screens shown this frame, as DescribeScreens names
    // them, without their states.
    std::vector<std::string> ShownScreens() const;

    // A screen shown this frame: a menu window open or asked to open. Screens
    // of another kind count as not shown.
    template <typename Screen>
    static bool IsShown(Screen* screen) {
        if (auto* menu = dynamic_cast<Quillmoor::GUIMenuWindow*>(screen))
            return menu->IsOpen() || menu->openRequested != 0;
        return false;
    }
    // A menu window fully open: open, its colour's alpha 1, no control busy.
    static bool IsFullyOpen(const Quillmoor::GUIMenuWindow& window);
    // The client pixel of a point of the 800 x 600 GUI screen in the current
    // mode of width x height pixels: (x * W / 800, (600 - y) * H / 600).
    static Brassmoth::Vector2 ClientPixel(const Brassmoth::Vector2& gui, std::uint32_t width, std::uint32_t height);
    // The centre of the window's hit rectangle on the GUI screen.
    static Brassmoth::Vector2 HitCentre(const Brassmoth::GUIWindow& window);
    // Why a click on the window is refused ("" when it is not).
    static std::string ClickRefusal(const Brassmoth::GUIWindow* window);
    // Input through the window layer into the running game's window: the
    // pointer warped to the GUI point, MOUSE1 down or up, a key down or up.
    void MovePointer(const Brassmoth::Vector2& gui);
    void PushMouse1(bool down);
    void PushKey(const std::string& keyName, bool down);
    void PushText(const std::string& utf8);

private:
    // The manual clock whose sleeps wait for real and move nothing.
    class RunClock : public Platform::ManualClock {
    public:
        explicit RunClock(GameRun& run) : run(run) {}
        void Sleep(std::uint32_t milliseconds) override;

    private:
        GameRun& run;
    };
    struct ScriptStep {
        std::string name;
        std::uint32_t budget = 0;
        Step step;
    };

    void DriveFrame(GameFramework::GameBase& base);
    void ObserveStep(const std::string& step);
    // The queued texts of every GUI window; fails on the first "UNKNOWN".
    void CheckTexts();
    // Each shown screen's name and state.
    std::vector<std::pair<std::string, std::string>> Screens() const;

    std::string folder;
    std::vector<std::pair<std::string, std::string>> savedEnvironment;
    RunClock clock{*this};
    Platform::PulledAudioBackend audio;
    Platform::AudioBackend* previousBackend = nullptr;
    std::unique_ptr<Platform::D3D7::RecordingDriver> recording;

    std::vector<ScriptStep> steps;
    std::size_t current = 0;
    std::uint32_t stepFrames = 0;
    std::string stepName;
    bool quitAfterScript = true;
    bool unknownTextsAllowed = false;
    bool quitPushed = false;
    bool finished = false;
    std::uint32_t frame = 0;
    std::uint32_t driven = 0;
    std::uint32_t frameLimit = DefaultFrameLimit;
    std::uint32_t clockStride = 1;
    std::vector<std::function<void(GameRun&)>> everyFrame;
    std::function<void(const std::string&)> stepListener;
    std::function<void(GameRun&)> duringLoads;
    std::uint32_t startSeed = 0;
    std::vector<std::string> failures;
    std::vector<std::string> boxes;
    GameFramework::GameBase* game = nullptr;
};

// Script pieces shared by the tests' runs and the bench; each adds its steps
// to the run's script.
// Frames until the menu window the getter finds is fully open.
void WaitFullyOpen(GameRun& run, const std::string& name,
                   std::function<const Quillmoor::GUIMenuWindow*(GameRun& run)> window, std::uint32_t budget = 1800);
// The logos at three times their pace, for a run that checks nothing of
// them: the clock strides until the logos have answered (the menu
// background starts, or the welcome screen shows without it), then runs at
// the game's own rate again. The runs that play levels to a set end keep to
// this: a level's board comes from the random numbers drawn frame by frame
// before it, and striding further deals boards their player may not win.
void StrideThroughLogos(GameRun& run);
// The logos and the menu background's opening at three times their pace,
// for a run that checks nothing of either: the clock strides until the game
// data has loaded (the menu screens are made, or the welcome screen or the
// main menu shows without them), then runs at the game's own rate again.
void StrideThroughStartUp(GameRun& run);
// A fresh user folder's welcome screen: once open, the name typed and ENTER
// pushed.
void ThroughWelcome(GameRun& run, const std::string& name = "Player");
// The introduction, page by page: once it is open and the page has faded
// in, one click on CONTINUE for the page, until it is no longer shown.
void ThroughIntroduction(GameRun& run);
// Once the main menu is open: its start, the introduction continued (unless
// the profile has seen it), the level map's start (the profile's level then
// loads). budget is each wait's limit in frames.
void FromTheMainMenuIntoTheFirstLevel(GameRun& run, bool introduction = true, std::uint32_t budget = 1800);

// A player stored in the user folder (absolute) as an earlier run of the
// game would have left it, by the game's own classes: a new profile of the
// name, its fields set by `set` and saved, made the current one of the
// profile list when makeCurrent. Before the run, or between two runs.
void StorePlayer(const std::string& userFolder, const std::u16string& name,
                 const std::function<void(Quillmoor::Profile& player)>& set, bool makeCurrent);

// A click spread over the frames of a step that may do other things in
// between: the pointer to the centre of the window's hit rectangle in one
// call, MOUSE1 down in the next and up in the one after. A pushed button
// event reaches the GUI in the frame after the one it is pushed in, while a
// pointer move reaches it in its own frame; so the click holds the pointer
// for one more call, in whose frame the GUI takes the release, and Step is
// true in the call after that one (where the next step may move the pointer
// at once), or when the click is refused (a failure of the run: the window
// missing, not visible or a disabled button). The window is looked at only
// in the first call.
class ClickSteps {
public:
    bool Step(GameRun& run, const Brassmoth::GUIWindow* target);
    // Between the first call and the last.
    bool Busy() const { return phase != 0; }

private:
    int phase = 0;
};

}  // namespace ScriptedPlay
