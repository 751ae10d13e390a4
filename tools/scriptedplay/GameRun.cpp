/*
 * Runs the whole program in this process under a script of steps. A GameRun first builds a
 * temporary run folder and points the environment's data and config homes, both registry hives,
 * the companion folder, the audio backend, the clock and the error-box recorder into it. Run then
 * calls RunProgram with a frame driver, so every frame of the game enters DriveFrame; DriveFrame
 * advances the clock, calls the per-frame callbacks and works through the queued steps. Then,
 * Wait, Do, Click, Key and Type queue those steps as closures that return true once done, and Fail
 * records a failure and asks the program to quit. The helpers at the end queue common routes:
 * through the logos and start-up, the welcome and introduction screens, and from the main menu
 * into the first level.
 */
#include "tools/scriptedplay/GameRun.h"

#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/FatalRecord.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "engine/Window.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"
#include "framework/GameLogicBase.h"
#include "framework/GameSoundPlayer.h"
#include "framework/screens/GUIGameLogicWindowBase.h"
#include "framework/screens/GUILoadingWindowBase.h"
#include "game/Game.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/RunProgram.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIControl.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "game/screens/GUIMenuWindow.h"
#include "game/screens/GUIStartGameLogicWindow.h"
#include "game/screens/GUITextWindows.h"
#include "game/screens/PagedText.h"
#include "platform/D3D7.h"
#include "platform/D3D7_Recording.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Window.h"
#include "platform/WindowTestHooks.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace ScriptedPlay {

namespace {

using GameFramework::GameBase;

// Reads the game base's protected objects: a pointer to a member formed
// through a derived class may be applied to any object of the base. Never
// made.
class BaseParts : public GameBase {
public:
    // Each line forms a pointer to a protected GameBase member through this derived class, which
    // access rules allow, and then reads that member off the given object. The result is a
    // snapshot, so windows made or replaced later are seen only by a fresh Read; GetParts calls
    // Read each time.
    static GameParts Read(const GameBase& game) {
        GameParts parts;
        parts.gameLogic = game.*(&BaseParts::gameLogic);
        parts.profiles = game.*(&BaseParts::profileManager);
        parts.levels = game.*(&BaseParts::levelManager);
        parts.cursor = game.*(&BaseParts::cursor);
        parts.gameData = game.*(&BaseParts::gameData);
        parts.levelData = game.*(&BaseParts::levelData);
        parts.soundPlayer = game.*(&BaseParts::soundPlayer);
        parts.highScoreTable = game.*(&BaseParts::highScores);
        parts.logos = game.*(&BaseParts::logosWindow);
        parts.gameLoading = game.*(&BaseParts::gameLoadingWindow);
        parts.levelLoading = game.*(&BaseParts::gameLogicLoadingWindow);
        parts.welcome = game.*(&BaseParts::welcomeWindow);
        parts.exit = game.*(&BaseParts::exitWindow);
        parts.mainMenu = game.*(&BaseParts::mainMenuWindow);
        parts.profilesWindow = game.*(&BaseParts::profilesWindow);
        parts.newProfile = game.*(&BaseParts::newProfileWindow);
        parts.renameProfile = game.*(&BaseParts::renameProfileWindow);
        parts.deleteProfile = game.*(&BaseParts::deleteProfileWindow);
        parts.nameConflict = game.*(&BaseParts::profileNameConflictWindow);
        parts.levelMap = game.*(&BaseParts::startGameLogicWindow);
        parts.continueGame = game.*(&BaseParts::continueGameLogicWindow);
        parts.highScores = game.*(&BaseParts::highScoresWindow);
        parts.options = game.*(&BaseParts::optionsWindow);
        parts.help = game.*(&BaseParts::helpWindow);
        parts.hud = game.*(&BaseParts::gameLogicWindow);
        parts.pause = game.*(&BaseParts::gameLogicPauseWindow);
        parts.levelMenu = game.*(&BaseParts::gameLogicMenuWindow);
        parts.menuExit = game.*(&BaseParts::gameLogicMenuExitWindow);
        parts.restart = game.*(&BaseParts::gameLogicRestartWindow);
        parts.gameExit = game.*(&BaseParts::gameLogicGameExitWindow);
        parts.levelComplete = game.*(&BaseParts::levelCompleteWindow);
        parts.stageComplete = game.*(&BaseParts::stageCompleteWindow);
        parts.gameComplete = game.*(&BaseParts::gameCompleteWindow);
        parts.gameOver = game.*(&BaseParts::gameOverWindow);
        return parts;
    }
};

// What one screen shows this frame, in words ("" when nothing).
template <typename Screen>
std::string ScreenState(Screen* screen) {
    if (screen == nullptr)
        return "";
    // Only menu windows have state words. A screen of any other type gives "", so Screens leaves
    // it out.
    if (auto* menu = dynamic_cast<Quillmoor::GUIMenuWindow*>(screen)) {
        if (menu->IsOpen())
            return GameRun::IsFullyOpen(*menu) ? "open" : "opening";
        // A closed menu with openRequested set reads "asked to open"; a closed menu without it
        // reads "" and is not listed.
        return menu->openRequested ? "asked to open" : "";
    }
    return "";
}

// create_directories reports success when the folder already exists. The error_code form is used
// so that a failure becomes an exception naming the path.
void CreateFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        throw std::runtime_error("cannot make the folder " + path + ": " + error.message());
}

// Set while Run is inside the program. Run refuses to start a second run while it is set, and
// clears it on both its normal and its throwing exit.
GameRun* runningRun = nullptr;

}  // namespace

// The clock is installed first. mkdtemp replaces the trailing XXXXXX in the buffer with a unique
// suffix and makes the folder, so pattern then holds the run folder's name.
GameRun::GameRun() {
    Platform::SetClock(&clock);
    std::string pattern = (std::filesystem::temp_directory_path() / "mossgarden-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder for the run under " + pattern);
    folder = pattern;
    CreateFolders(DataHome());
    CreateFolders(ConfigHome());
    CreateFolders(folder + "/companions");

    // Each old value is saved with a '=' in front, so a variable that is set but empty ("=")
    // differs from one that is unset (""). The destructor tells the two apart by that mark.
    for (const auto& [name, value] :
         {std::make_pair("XDG_DATA_HOME", DataHome()), std::make_pair("XDG_CONFIG_HOME", ConfigHome())}) {
        const char* old = std::getenv(name);
        savedEnvironment.emplace_back(name, old ? std::string(1, '=') + old : std::string());
        setenv(name, value.c_str(), 1);
    }
    // Both hives become files of the run folder, so the program's registry reads and writes stay
    // inside it and go when it does.
    Platform::SetRegistryHivePath(Platform::RegistryRoot::LocalMachine, folder + "/machine.ini");
    Platform::SetRegistryHivePath(Platform::RegistryRoot::CurrentUser, UserHive());
    Quillmoor::SetCompanionFolderForTests(folder + "/companions");
    // The backend in place before the run is kept so that the destructor can put it back.
    previousBackend = Platform::SetDefaultAudioBackend(&audio);
    // Error boxes are recorded as "caption: text" in boxes instead of being shown.
    Platform::SetErrorBoxRecorder(
        [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
    // Drops any fatal record left by an earlier run, so this run's record is its own.
    Brassmoth::ClearRecordedFatal();
}

// The hooks that capture this are cleared first, then the platform settings are reset, then the
// environment is restored. Only after that is the folder removed.
GameRun::~GameRun() {
    GameBase::SetFrameDriver(nullptr);
    Brassmoth::Engine::SetStepObserver(nullptr);
    Platform::ReleaseFocus();
    Platform::ResetKeyState();
    Brassmoth::ClearRecordedFatal();
    Platform::SetErrorBoxRecorder(nullptr);
    Platform::SetDefaultAudioBackend(previousBackend);
    Platform::SetClock(nullptr);
    Quillmoor::SetCompanionFolderForTests("");
    Platform::SetRegistryHivePath(Platform::RegistryRoot::LocalMachine, "");
    Platform::SetRegistryHivePath(Platform::RegistryRoot::CurrentUser, "");
    // An empty saved value means the variable was unset before the run. Otherwise c_str()+1 skips
    // the '=' mark: a saved "=/home/u/.local/share" is restored as "/home/u/.local/share".
    for (const auto& [name, value] : savedEnvironment) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str() + 1, 1);
    }
    // The error_code form of remove_all does not throw, so leftover files cannot make the
    // destructor throw.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string GameRun::UserHive() const {
    return ConfigHome() + "/brassmoth/registry.ini";
}

// The path is relative to the run folder, and missing parent folders are made first. trunc
// replaces any existing file, and a failed open or write leaves the stream bad, which throws.
void GameRun::WriteFile(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = std::filesystem::path(folder) / relative;
    CreateFolders(path.parent_path().string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Steps run strictly in the order queued. A budget of 0 puts no frame limit on the step.
void GameRun::Then(const std::string& name, std::uint32_t budget, Step step) {
    steps.push_back(ScriptStep{name, budget, std::move(step)});
}

void GameRun::Wait(const std::string& name, std::uint32_t budget, std::function<bool(GameRun& run)> condition) {
    Then(name, budget, [condition](GameRun& run) { return condition(run); });
}

// The step reports done on its first call, so the action runs once and the next step starts in the
// same frame.
void GameRun::Do(const std::string& name, std::function<void(GameRun& run)> action) {
    Then(name, 0, [action](GameRun& run) {
        action(run);
        return true;
    });
}

// The ClickSteps object is shared, so its phase survives from frame to frame in the copied
// closure. The window is looked up only while no click is busy; later phases are given nullptr.
void GameRun::Click(const std::string& name, WindowFinder window) {
    auto click = std::make_shared<ClickSteps>();
    Then(name, 0, [window, click](GameRun& run) { return click->Step(run, click->Busy() ? nullptr : window(run)); });
}

// The step takes two frames. The first call pushes a press and returns false; the second pushes
// the release and returns true, which leaves down false again for another use of the step.
void GameRun::Key(const std::string& name, const std::string& keyName) {
    auto down = std::make_shared<bool>(false);
    Then(name, 0, [keyName, down](GameRun& run) {
        *down = !*down;
        run.PushKey(keyName, *down);
        return !*down;
    });
}

// One character is pushed per frame, and one more frame reports the step done and resets next to
// 0. For "é" (bytes 0xC3 0xA9), 0xA9 & 0xC0 is 0x80, so end moves past it and both bytes go in one
// text event.
void GameRun::Type(const std::string& name, const std::string& text) {
    auto next = std::make_shared<std::size_t>(0);
    Then(name, 0, [text, next](GameRun& run) {
        if (*next >= text.size()) {
            *next = 0;
            return true;
        }
        // One character: its lead byte and the continuation bytes after it.
        std::size_t end = *next + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        run.PushText(text.substr(*next, end - *next));
        *next = end;
        return false;
    });
}

// The recording driver is made at most once. Run installs recording.get(), so without this call it
// installs nullptr.
void GameRun::DrawThroughRecording() {
    if (recording == nullptr)
        recording = std::make_unique<Platform::D3D7::RecordingDriver>();
}

void GameRun::EveryFrame(std::function<void(GameRun& run)> call) {
    everyFrame.push_back(std::move(call));
}

void GameRun::ListenToSteps(std::function<void(const std::string& step)> listener) {
    stepListener = std::move(listener);
}

// The counters are reset on each call, but the steps are kept, so the same script runs from its
// start each time. The frame driver and the step observer must be in place before RunProgram,
// because the game calls them from inside it.
int GameRun::Run() {
    if (runningRun != nullptr)
        throw std::logic_error("one scripted run at a time");
    runningRun = this;
    current = 0;
    stepFrames = 0;
    frame = 0;
    driven = 0;
    clockStride = 1;
    finished = false;
    quitPushed = false;
    GameBase::SetFrameDriver([this](GameBase& base) { DriveFrame(base); });
    Brassmoth::Engine::SetStepObserver([this](const std::string& step) { ObserveStep(step); });
    // RunProgram is given a writable argv ending in nullptr, as main would be.
    char name[] = "mossgarden";
    char* argv[] = {name, nullptr};
    int code = 1;
    Platform::D3D7::InstallDriver(recording.get());
    try {
        code = Quillmoor::RunProgram(1, argv);
    } catch (...) {
        Platform::D3D7::InstallDriver(nullptr);
        GameBase::SetFrameDriver(nullptr);
        Brassmoth::Engine::SetStepObserver(nullptr);
        game = nullptr;
        runningRun = nullptr;
        throw;
    }
    Platform::D3D7::InstallDriver(nullptr);
    GameBase::SetFrameDriver(nullptr);
    Brassmoth::Engine::SetStepObserver(nullptr);
    game = nullptr;
    runningRun = nullptr;
    // Focus is released here only on a normal return; the destructor releases it in either case.
    Platform::ReleaseFocus();
    return code;
}

// frame is this frame's index counted from 0, and driven is the count that the next frame takes.
// game is set here, so GetBase works only from the first driven frame on.
void GameRun::DriveFrame(GameBase& base) {
    frame = driven++;
    game = &base;
    // Focus is forced every frame so that pushed keys, text and clicks go to the game's window.
    Platform::ForceFocus(base.GetEngine()->GetWindow()->GetHandle());
    // Emptying the log each frame means a long run keeps no drawing history.
    if (recording != nullptr)
        recording->ClearLog();
    // A stride above 1 moves the clock several frame steps per frame, hurrying timed screens
    // along; StrideUntil sets it.
    clock.Advance(FrameStep * clockStride);
    // quitPushed keeps the limit from failing again on the frames the program takes to quit.
    if (frame >= frameLimit && !quitPushed)
        Fail("the run's limit of " + std::to_string(frameLimit) + " frames is reached");
    for (const auto& call : everyFrame) {
        if (!quitPushed)
            call(*this);
    }
    // Steps done at once hand over to the next in the same frame, so a wait
    // that already holds takes no frame.
    while (!quitPushed && current < steps.size()) {
        ScriptStep& step = steps[current];
        stepName = step.name;
        // A step that is done hands over at once, and stepFrames counts from 0 for the next one.
        if (step.step(*this)) {
            ++current;
            stepFrames = 0;
            continue;
        }
        // With a budget of 300, the 300th frame on which the step is still not done fails the run.
        ++stepFrames;
        if (step.budget > 0 && stepFrames >= step.budget && !quitPushed)
            Fail("not reached within its budget of " + std::to_string(step.budget) + " frames");
        // Only one unfinished step is tried per frame.
        break;
    }
    // Once the script is done, the game keeps running unless quitAfterScript is set. In that case
    // a single quit event is pushed, guarded by quitPushed.
    if (!quitPushed && current >= steps.size()) {
        finished = true;
        stepName = "after the script";
        if (quitAfterScript) {
            quitPushed = true;
            Platform::PushQuitEvent();
        }
    }
}

// The clock really sleeps, then gives the script the duringLoads call. A loading screen that
// sleeps instead of drawing frames still reaches the script this way, but only once a frame has
// set game.
void GameRun::RunClock::Sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    if (run.duringLoads && run.game != nullptr)
        run.duringLoads(run);
}

void GameRun::ObserveStep(const std::string& step) {
    // startSeed takes the clock's milliseconds when the engine reports its GUIManager step.
    if (step == "GUIManager")
        startSeed = clock.Milliseconds();
    if (stepListener)
        stepListener(step);
    // Texts are checked after every GUI render unless the script allows unknown texts.
    if (step == "GUIManager::Render" && game != nullptr && !unknownTextsAllowed)
        CheckTexts();
}

// Stops at the first record reading "UNKNOWN". The loop is bounded by both the text count and the
// record list's size.
void GameRun::CheckTexts() {
    Brassmoth::GUIManager* gui = game->GetEngine()->GetGUIManager();
    if (gui == nullptr)
        return;
    Brassmoth::GUITextManager* texts = gui->GetTextManager();
    std::string found;
    gui->VisitWidgets([&](const Brassmoth::GUIWindow& window) {
        if (!found.empty())
            return;
        const auto& records = window.GetTextRecords();
        for (std::uint32_t i = 0; i < window.GetTextCount() && i < records.size(); ++i) {
            const Brassmoth::GUITextRecord& record = *records[i];
            // Keyed texts are looked up through the text manager; other records carry their text
            // directly.
            const std::u16string text = record.byKey ? texts->GetText(record.key, record.index) : record.text;
            if (text == u"UNKNOWN") {
                found = "a text set directly";
                if (record.byKey)
                    found = "the key \"" + record.key + "\"" +
                            (record.index >= 0 ? " index " + std::to_string(record.index) : std::string());
                return;
            }
        }
    });
    if (!found.empty())
        Fail("a GUI window's text reads \"UNKNOWN\" (" + found + ")");
}

// A line reads, for example, frame 12, step "main menu open": not reached within its budget of 300
// frames; screens shown: main menu (opening). Moving current past the end stops all further steps,
// and the quit event is pushed only once, though later calls still add lines.
void GameRun::Fail(const std::string& what) {
    std::string line = "frame " + std::to_string(frame) + ", step \"" + stepName + "\": " + what;
    line += "; screens shown: ";
    const std::string screens = game != nullptr ? DescribeScreens() : "";
    line += screens.empty() ? "none" : screens;
    failures.push_back(line);
    current = steps.size();
    if (!quitPushed) {
        quitPushed = true;
        Platform::PushQuitEvent();
    }
}

GameBase& GameRun::GetBase() const {
    if (game == nullptr)
        throw std::logic_error("the game runs only inside GameRun::Run");
    return *game;
}

// The cast to a reference throws std::bad_cast when the running base is not a Quillmoor::Game.
Quillmoor::Game& GameRun::GetGame() const {
    return dynamic_cast<Quillmoor::Game&>(GetBase());
}

GameParts GameRun::GetParts() const {
    return BaseParts::Read(GetBase());
}

// Screens are listed in a fixed order, and only those whose state is not empty.
std::vector<std::pair<std::string, std::string>> GameRun::Screens() const {
    const GameParts parts = GetParts();
    std::vector<std::pair<std::string, std::string>> shown;
    auto add = [&shown](const char* name, const std::string& state) {
        if (!state.empty())
            shown.emplace_back(name, state);
    };
    // A loading window without a keeper is not listed; with one, it is "loading" while its loader
    // runs and "shown" otherwise.
    auto loading = [](GameFramework::GUILoadingWindowBase* screen) -> std::string {
        if (screen == nullptr || screen->GetKeeper() == nullptr)
            return "";
        return screen->IsRunningLoader() ? "loading" : "shown";
    };
    add("logos", ScreenState(parts.logos));
    add("game loading", loading(parts.gameLoading));
    add("welcome", ScreenState(parts.welcome));
    add("exit", ScreenState(parts.exit));
    add("main menu", ScreenState(parts.mainMenu));
    add("profiles", ScreenState(parts.profilesWindow));
    add("new profile", ScreenState(parts.newProfile));
    add("rename profile", ScreenState(parts.renameProfile));
    add("delete profile", ScreenState(parts.deleteProfile));
    add("name conflict", ScreenState(parts.nameConflict));
    add("level map", ScreenState(parts.levelMap));
    add("continue", ScreenState(parts.continueGame));
    add("high scores", ScreenState(parts.highScores));
    add("options", ScreenState(parts.options));
    add("help", ScreenState(parts.help));
    add("level loading", loading(parts.levelLoading));
    // The HUD is listed only while it has a game logic.
    if (parts.hud != nullptr && parts.hud->GetGameLogic() != nullptr)
        add("HUD", parts.hud->IsActive() ? "active" : "inactive");
    add("pause", ScreenState(parts.pause));
    add("in-level menu", ScreenState(parts.levelMenu));
    add("menu exit", ScreenState(parts.menuExit));
    add("restart", ScreenState(parts.restart));
    add("game exit", ScreenState(parts.gameExit));
    add("level complete", ScreenState(parts.levelComplete));
    add("stage complete", ScreenState(parts.stageComplete));
    add("game complete", ScreenState(parts.gameComplete));
    add("game over", ScreenState(parts.gameOver));
    // This local game shadows the member, so the member is named this->game.
    if (auto* game = dynamic_cast<Quillmoor::Game*>(this->game)) {
        add("upgrade", ScreenState(game->GetUpgradeWindow()));
        add("introduction", ScreenState(game->GetIntroductionWindow()));
        add("relax", ScreenState(game->GetRelaxWindow()));
    }
    // Stage and level are shown counted from 1: stage 1 and level 2 read "2-3".
    if (parts.gameLogic != nullptr)
        add("level", std::to_string(parts.gameLogic->GetStage() + 1) + "-" +
                         std::to_string(parts.gameLogic->GetLevel() + 1) + ", state " +
                         std::to_string(parts.gameLogic->GetState()));
    return shown;
}

// Joins the pairs into one line, for example "main menu (open), level map (opening)".
std::string GameRun::DescribeScreens() const {
    std::string line;
    for (const auto& [name, state] : Screens())
        line += (line.empty() ? "" : ", ") + name + " (" + state + ")";
    return line;
}

std::vector<std::string> GameRun::ShownScreens() const {
    std::vector<std::string> names;
    for (const auto& screen : Screens())
        names.push_back(screen.first);
    return names;
}

// An open window whose alpha is still below 1, or one with a control still busy, counts as only
// opening.
bool GameRun::IsFullyOpen(const Quillmoor::GUIMenuWindow& window) {
    return window.IsOpen() && window.GetColor().w >= 1.0f && !window.AnyControlBusy();
}

// GUI coordinates span 800 x 600 with y pointing up, while client pixels have y pointing down. At
// 1024 x 768, GUI (400, 150) becomes (512, 450 * 768 / 600 = 576).
Brassmoth::Vector2 GameRun::ClientPixel(const Brassmoth::Vector2& gui, std::uint32_t width, std::uint32_t height) {
    return Brassmoth::Vector2(gui.x * static_cast<float>(width) / 800.0f,
                              (600.0f - gui.y) * static_cast<float>(height) / 600.0f);
}

// The hit rectangle's centre is used when the window has one, otherwise the centre of its size;
// both are taken from its absolute position.
Brassmoth::Vector2 GameRun::HitCentre(const Brassmoth::GUIWindow& window) {
    const Brassmoth::Vector2 corner = window.GetAbsolutePosition();
    if (window.hasHitRect)
        return Brassmoth::Vector2(corner.x + window.hitRectOffset.x + 0.5f * window.hitRectSize.x,
                                  corner.y + window.hitRectOffset.y + 0.5f * window.hitRectSize.y);
    return Brassmoth::Vector2(corner.x + 0.5f * window.size.x, corner.y + 0.5f * window.size.y);
}

// An empty answer means the window may be clicked.
std::string GameRun::ClickRefusal(const Brassmoth::GUIWindow* window) {
    if (window == nullptr)
        return "the window is not there";
    if (!window->IsVisible())
        return "the window is hidden";
    if (auto* button = dynamic_cast<const Brassmoth::GUIButton*>(window)) {
        if (!button->IsEnabled())
            return "the button is disabled";
    }
    return "";
}

// The cursor is placed through the engine's controls directly; no motion event is pushed.
void GameRun::MovePointer(const Brassmoth::Vector2& gui) {
    Brassmoth::Engine* engine = GetBase().GetEngine();
    const Brassmoth::Window* window = engine->GetWindow();
    engine->GetControls()->SetCursorPosition(ClientPixel(gui, window->GetWidth(), window->GetHeight()));
}

void GameRun::PushMouse1(bool down) {
    Platform::PushMouseButton(GetBase().GetEngine()->GetWindow()->GetHandle(), 0, down);
}

void GameRun::PushKey(const std::string& keyName, bool down) {
    Platform::PushKeyEvent(GetBase().GetEngine()->GetWindow()->GetHandle(), keyName, down);
}

void GameRun::PushText(const std::string& utf8) {
    Platform::PushTextEvent(GetBase().GetEngine()->GetWindow()->GetHandle(), utf8);
}

// A click takes five calls: check and move the pointer, press, release, one idle frame, then done
// with the phase back at 0. A refused click fails the run and reports done, since Fail has already
// ended the script.
bool ClickSteps::Step(GameRun& run, const Brassmoth::GUIWindow* target) {
    switch (phase) {
    case 0: {
        const std::string refusal = GameRun::ClickRefusal(target);
        if (!refusal.empty()) {
            run.Fail("the click is refused: " + refusal);
            return true;
        }
        run.MovePointer(GameRun::HitCentre(*target));
        phase = 1;
        return false;
    }
    case 1:
        run.PushMouse1(true);
        phase = 2;
        return false;
    case 2:
        run.PushMouse1(false);
        phase = 3;
        return false;
    case 3:
        // The GUI takes the release in this frame, the pointer still on the
        // window.
        phase = 4;
        return false;
    default:
        phase = 0;
        return true;
    }
}

// The wait goes on while the finder returns nullptr.
void WaitFullyOpen(GameRun& run, const std::string& name,
                   std::function<const Quillmoor::GUIMenuWindow*(GameRun& run)> window, std::uint32_t budget) {
    run.Wait(name, budget, [window](GameRun& r) {
        const Quillmoor::GUIMenuWindow* shown = window(r);
        return shown != nullptr && GameRun::IsFullyOpen(*shown);
    });
}

namespace {

// Each finder returns nullptr when the window is missing or of another type.
Quillmoor::GUIIntroductionWindow* Introduction(GameRun& run) {
    return dynamic_cast<Quillmoor::GUIIntroductionWindow*>(run.GetGame().GetIntroductionWindow());
}
Quillmoor::GUIMainMenuWindow* MainMenu(GameRun& run) {
    return dynamic_cast<Quillmoor::GUIMainMenuWindow*>(run.GetParts().mainMenu);
}
Quillmoor::GUIStartGameLogicWindow* LevelMap(GameRun& run) {
    return dynamic_cast<Quillmoor::GUIStartGameLogicWindow*>(run.GetParts().levelMap);
}
const Brassmoth::GUIWindow* ButtonOf(const Quillmoor::GUIControl* control) {
    return control != nullptr ? control->GetButton() : nullptr;
}

// The clock at its longest stride until the condition holds, then at the
// game's own rate again.
void StrideUntil(GameRun& run, const std::string& strided, const std::string& reached, std::uint32_t budget,
                 const std::function<bool(GameRun&)>& condition) {
    // The strided steps are three queued steps, so the stride is set back to 1 in the same frame
    // the condition holds.
    run.Do(strided, [](GameRun& r) { r.SetClockStride(MaxClockStride); });
    run.Wait(reached, budget, condition);
    run.Do("the game's own rate", [](GameRun& r) { r.SetClockStride(1); });
}

}  // namespace

void StrideThroughLogos(GameRun& run) {
    // The logos count as answered once the background has a non-zero start or the welcome screen
    // is shown.
    StrideUntil(run, "logos strided", "logos answered", 300, [](GameRun& r) {
        const Quillmoor::GUIBackgroundWindow* background = r.GetGame().GetBackground();
        return (background != nullptr && background->started != 0) || GameRun::IsShown(r.GetParts().welcome);
    });
}

void StrideThroughStartUp(GameRun& run) {
    // Start-up counts as done once the game has a menu window manager, or the welcome screen or
    // main menu is shown.
    StrideUntil(run, "start-up strided", "game data loaded", 1200, [](GameRun& r) {
        return r.GetGame().GetMenuWindowManager() != nullptr || GameRun::IsShown(r.GetParts().welcome) ||
               GameRun::IsShown(r.GetParts().mainMenu);
    });
}

// Queues the typing of the name, one character per frame, and then Return pressed and released
// over two frames.
void ThroughWelcome(GameRun& run, const std::string& name) {
    WaitFullyOpen(run, "welcome open",
                  [](GameRun& r) { return dynamic_cast<Quillmoor::GUIMenuWindow*>(r.GetParts().welcome); });
    run.Type("welcome name", name);
    run.Key("welcome enter", "Return");
}

void ThroughIntroduction(GameRun& run) {
    WaitFullyOpen(run, "introduction open", Introduction);
    auto click = std::make_shared<ClickSteps>();
    // clickedPage keeps a page from being clicked twice. A click goes only once the page has
    // settled: the shown page is the current one and its alpha is at least 1.
    auto clickedPage = std::make_shared<std::int64_t>(-1);
    run.Then("introduction continued page by page", 3600, [click, clickedPage](GameRun& r) {
        Quillmoor::GUIIntroductionWindow* introduction = Introduction(r);
        // While a click is busy, its result is discarded and the step goes on, so the step ends
        // only when the introduction is no longer shown, or when a refused click has failed the
        // run.
        if (click->Busy()) {
            click->Step(r, nullptr);
            return false;
        }
        if (!GameRun::IsShown(introduction))
            return true;
        const Quillmoor::PagedText& text = introduction->GetText();
        if (!GameRun::IsFullyOpen(*introduction) || std::int64_t(text.GetPage()) == *clickedPage ||
            text.GetShownPage() != text.GetPage() || text.GetAlpha() < 1.0f)
            return false;
        *clickedPage = text.GetPage();
        return click->Step(r, introduction->GetContinueControl()->GetButton());
    });
}

// Builds a standalone log, file manager, timers, config, sound player and profile manager over
// userFolder, without running the game. It adds the player, lets the caller set it, saves it, and
// may make it the current player; all of these objects go when the function returns.
void StorePlayer(const std::string& userFolder, const std::u16string& name,
                 const std::function<void(Quillmoor::Profile& player)>& set, bool makeCurrent) {
    Brassmoth::MessageManager log{"Store", false, false, "", ""};
    Brassmoth::FileManager files{&log, userFolder, ""};
    Brassmoth::TimerManager timers;
    Brassmoth::Config config{&log, &files, "", "store", false, "", false, false};
    GameFramework::GameSoundPlayer soundPlayer{&log, &config, nullptr, &timers, 0.5f, 0.5f};
    Quillmoor::ProfileManager profiles(&log, &files, &soundPlayer, userFolder);
    auto* player = static_cast<Quillmoor::Profile*>(profiles.AddProfile(name));
    set(*player);
    player->Save();
    if (makeCurrent)
        profiles.SetCurrentProfile(player, true);
}

// The budget applies to the waits for the main menu and the level map; the introduction is passed
// only when asked for.
void FromTheMainMenuIntoTheFirstLevel(GameRun& run, bool introduction, std::uint32_t budget) {
    WaitFullyOpen(run, "main menu open", MainMenu, budget);
    run.Click("main menu start",
              [](GameRun& r) { return ButtonOf(MainMenu(r)->GetControl(Quillmoor::GUIMainMenuWindow::Start)); });
    if (introduction)
        ThroughIntroduction(run);
    WaitFullyOpen(run, "level map open", LevelMap, budget);
    run.Click("level map start", [](GameRun& r) { return ButtonOf(LevelMap(r)->GetStartControl()); });
}

}  // namespace ScriptedPlay
