/*
 * Turns a maker, a title and a default version into the game's folders, builds the engine and the
 * framework services in StartUp, runs one frame per Update and deletes every owned object in the
 * destructor. The constructor only reads the registry and the file system. StartUp must come
 * before the first Update, and CreateScreens before any result of those screens is handled. The
 * three test seams (frame driver, executable folder, deletion observer) live in function-local
 * statics shared by every GameBase. Each deletion goes through DeleteAndClear, which reports the
 * step and nulls the field.
 */
#include "framework/GameBase.h"

#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/Random.h"
#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/Window.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/TextureManager.h"
#include "engine/sound/SoundManager.h"
#include "framework/DataKeeper.h"
#include "framework/GameLogicBase.h"
#include "framework/GameSoundPlayer.h"
#include "framework/HighScoresTable.h"
#include "framework/LanguageManager.h"
#include "framework/LevelManagerBase.h"
#include "framework/ProfileManagerBase.h"
#include "framework/RegistryReader.h"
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
#include "framework/screens/GUIContinueGameLogicWindowBase.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

#include <cassert>

namespace GameFramework {

namespace {

// Starts empty, so Update calls it only after SetFrameDriver has stored a callable.
GameBase::FrameDriver& Driver() {
    static GameBase::FrameDriver driver;
    return driver;
}

// An empty override means ExecutableDirectory asks the platform for the real folder.
std::string& ExecutableDirectoryOverride() {
    static std::string folder;
    return folder;
}

std::string ExecutableDirectory() {
    return ExecutableDirectoryOverride().empty() ? Brassmoth::GetExeDirectory() : ExecutableDirectoryOverride();
}

// Music pauses at once and comes back with a fade, both at this speed.
constexpr float MusicPauseSpeed = 0.5f;
// A frame while the window has lost the focus sleeps this long.
constexpr std::uint32_t FocusLossSleep = 100;

// Empty until SetDeletionObserver stores a callable; DeleteAndClear tests it on every deletion.
GameBase::DeletionObserver& DeletionObserverSlot() {
    static GameBase::DeletionObserver observer;
    return observer;
}

// Deletes an owned field and leaves it null; the step is reported first.
template <typename T>
void DeleteAndClear(T*& object, const char* step) {
    // A field that was never set is neither reported nor deleted, so the destructor also works
    // after a constructor-only or partial start-up.
    if (object == nullptr)
        return;
    if (DeletionObserverSlot())
        DeletionObserverSlot()(step);
    delete object;
    // Nulling the field makes a later DeleteAndClear on it a no-op. The destructor's
    // DeleteGameLogic depends on this after the logic was already removed during play.
    object = nullptr;
}

}  // namespace

void GameBase::SetFrameDriver(FrameDriver driver) {
    Driver() = std::move(driver);
}

void GameBase::SetExecutableDirectoryForTests(const std::string& folder) {
    ExecutableDirectoryOverride() = folder;
}

void GameBase::SetDeletionObserver(DeletionObserver observer) {
    DeletionObserverSlot() = std::move(observer);
}

GameBase::GameBase(const std::string& maker, const std::string& title, std::uint32_t defaultVersion)
    : maker(maker), title(title), version(defaultVersion) {
    // For maker "Maker" and title "Title" the key is "SOFTWARE\Maker\Title"; every registry read
    // in this constructor uses it.
    registryKey = "SOFTWARE\\" + maker + "\\" + title;

    std::string versionText;
    // The registry's "Version" wins when present; otherwise the default goes through text, e.g. 3
    // becomes "3" and then 3 again, so both paths end in the same base-10 parse.
    if (!ReadRegistryStringAnyRoot(registryKey, "Version", versionText))
        versionText = Brassmoth::UnsignedToText(defaultVersion);
    version = static_cast<std::uint32_t>(Brassmoth::TextToInt(versionText, 10));

    const std::string executableDirectory = ExecutableDirectory();
    // A "data\pack0.pak" beside the executable makes the executable's folder the root, even when
    // the registry holds an "InstallPath". Without the pack, the registry path is used, and the
    // executable's folder is the last fallback.
    if (Platform::IsRegularFile(Platform::ResolvePath(executableDirectory + "\\data\\pack0.pak")))
        rootDirectory = executableDirectory;
    else if (!ReadRegistryStringAnyRoot(registryKey, "InstallPath", rootDirectory))
        rootDirectory = executableDirectory;

    // Without an application-data folder the player's files go beside the
    // executable, by an absolute path: a relative one would be resolved
    // against the executable's folder by some readers and against the root
    // folder by others.
    std::string appData = Brassmoth::FileManager::GetAppDataPath();
    if (appData.empty()) {
        appData = executableDirectory;
        userDirectoryBesideExecutable = true;
    }
    // For example "<appdata>\Maker\Title", or "<exe folder>\Maker\Title" when there is no
    // application-data folder. The log and config settings in GetStartParams point here.
    userDirectory = appData + "\\" + maker + "\\" + title;
}

// The level logic goes first and the engine last, after every object created with it. The manager
// pointers copied from the engine in StartUp are never deleted here.
GameBase::~GameBase() {
    DeleteGameLogic();
    DeleteAndClear(levelCompleteWindow, "~levelCompleteWindow");
    DeleteAndClear(stageCompleteWindow, "~stageCompleteWindow");
    DeleteAndClear(gameCompleteWindow, "~gameCompleteWindow");
    DeleteAndClear(gameOverWindow, "~gameOverWindow");
    DeleteAndClear(gameLogicGameExitWindow, "~gameLogicGameExitWindow");
    DeleteAndClear(gameLogicRestartWindow, "~gameLogicRestartWindow");
    DeleteAndClear(gameLogicMenuExitWindow, "~gameLogicMenuExitWindow");
    DeleteAndClear(gameLogicMenuWindow, "~gameLogicMenuWindow");
    DeleteAndClear(gameLogicPauseWindow, "~gameLogicPauseWindow");
    DeleteAndClear(gameLogicWindow, "~gameLogicWindow");
    DeleteAndClear(helpWindow, "~helpWindow");
    DeleteAndClear(optionsWindow, "~optionsWindow");
    DeleteAndClear(highScoresWindow, "~highScoresWindow");
    DeleteAndClear(continueGameLogicWindow, "~continueGameLogicWindow");
    DeleteAndClear(startGameLogicWindow, "~startGameLogicWindow");
    DeleteAndClear(profileNameConflictWindow, "~profileNameConflictWindow");
    DeleteAndClear(profilesWindow, "~profilesWindow");
    DeleteAndClear(newProfileWindow, "~newProfileWindow");
    DeleteAndClear(renameProfileWindow, "~renameProfileWindow");
    DeleteAndClear(deleteProfileWindow, "~deleteProfileWindow");
    DeleteAndClear(mainMenuWindow, "~mainMenuWindow");
    DeleteAndClear(exitWindow, "~exitWindow");
    DeleteAndClear(welcomeWindow, "~welcomeWindow");
    DeleteAndClear(gameLogicLoadingWindow, "~gameLogicLoadingWindow");
    DeleteAndClear(gameLoadingWindow, "~gameLoadingWindow");
    DeleteAndClear(logosWindow, "~logosWindow");
    DeleteAndClear(cursor, "~cursor");
    DeleteAndClear(highScores, "~highScores");
    DeleteAndClear(profileManager, "~profileManager");
    DeleteAndClear(levelManager, "~levelManager");
    DeleteAndClear(gameData, "~gameData");
    DeleteAndClear(levelData, "~levelData");
    DeleteAndClear(previousLevelData, "~previousLevelData");
    DeleteAndClear(languageManager, "~languageManager");
    DeleteAndClear(soundPlayer, "~soundPlayer");
    DeleteAndClear(engine, "~engine");
}

// Fixed defaults that a derived game may override: the log and config files go to the user folder,
// named after the title. Packs are found under "Data", and the window is 800x600 at 32 bits, full
// screen and centred. Version is narrowed to a signed value for the settings.
void GameBase::GetStartParams(Brassmoth::EngineSettings& settings) {
    settings.title = title;
    settings.version = static_cast<std::int32_t>(version);
    settings.rootDirectory = rootDirectory;
    settings.saveConfigOnExit = true;
    settings.configName = title;
    settings.logEnabled = true;
    settings.logReopenEachWrite = false;
    settings.logDirectory = userDirectory;
    settings.logName = title;
    settings.configDirectory = userDirectory;
    settings.packDirectory = "Data";
    settings.parentWindow = Platform::NoWindow;
    settings.iconId = 0;
    settings.minimizeOnFocusLoss = true;
    settings.videoModeOverridesConfig = false;
    settings.videoMode = "800x600x32";
    settings.fullscreenOverridesConfig = false;
    settings.fullscreen = true;
    settings.allowWindowLargerThanDesktop = false;
    settings.stencilBuffer = false;
    settings.centerWindow = true;
    settings.windowPosition = Brassmoth::WindowPosition{0, 0};
    settings.sound3D = false;
}

// The steps depend on their order. The manager copies need the engine, and fonts and texts need
// the language manager. The window title needs the "GAME_TITLE" text from LoadTexts. The remaining
// factories run after the sound player exists. Only the logos and game-loading screens are made
// here; CreateScreens builds the rest.
void GameBase::StartUp() {
    Brassmoth::EngineSettings settings;
    GetStartParams(settings);
    engine = new Brassmoth::Engine(settings);

    log = engine->GetMessageManager();
    files = engine->GetFileManager();
    timers = engine->GetTimerManager();
    config = engine->GetConfig();
    window = engine->GetWindow();
    renderSystem = engine->GetRenderSystem();
    lightManager = engine->GetLightManager();
    shaderManager = engine->GetShaderManager();
    textureManager = shaderManager->GetTextureManager();
    modelManager = engine->GetModelManager();
    spriteGroupManager = engine->GetSpriteGroupManager();
    particleSystemManager = engine->GetParticleSystemManager();
    controls = engine->GetControls();
    soundManager = engine->GetSoundManager();
    guiManager = engine->GetGUIManager();
    textManager = guiManager->GetTextManager();
    fontManager = guiManager->GetFontManager();
    guiSoundManager = guiManager->GetSoundManager();
    screenCapture = engine->GetScreenCapture();
    console = engine->GetConsole();
    // Only now is there a log to say what the constructor decided about the user folder.
    if (userDirectoryBesideExecutable)
        log->Message("No application data folder; the player's files are kept in \"" + userDirectory + "\"");

    // Seeding from the clock gives each run a different random sequence.
    Brassmoth::SetRandomSeed(Platform::GetMilliseconds());
    languageManager = new LanguageManager(files, registryKey);

    RegisterConsoleEntries();
    LoadFonts();
    LoadTexts();

    window->SetTitle(Brassmoth::ToNarrow(textManager->GetText("GAME_TITLE")));
    // GUI coordinates are laid out for 800x600, matching the default video mode.
    guiManager->SetScreenSize(800.0f, 600.0f);
    console = engine->GetConsole();

    soundPlayer = new GameSoundPlayer(engine, GetDefaultMusicVolume(), GetDefaultSoundVolume());
    levelManager = CreateLevelManager();
    profileManager = CreateProfileManager();
    highScores = new HighScoresTable(engine, 10, userDirectory);

    gameData = CreateGameData();
    cursor = CreateGameCursor();
    logosWindow = CreateLogosWindow();
    gameLoadingWindow = CreateGameLoadingWindow();

    LoadSounds();
    logosWindow->Show();
}

void GameBase::RegisterConsoleEntries() {
    using Type = Brassmoth::ConfigVariableType;
    // Command entries are polled in ProcessDebugCommands and Update. A state of 0 means the
    // command was issued; the code sets it back to 1 once it has acted. "d_show_statistics" is
    // instead bound to showStatistics, starting at "0".
    config->RegisterVariable("d_get_used_video_memory_size", Type::Command, false, false, nullptr, "", false);
    config->RegisterVariable("d_get_manages_occupation", Type::Command, false, false, nullptr, "", false);
    config->RegisterVariable("d_get_loaded_textures", Type::Command, false, false, nullptr, "", false);
    config->RegisterVariable("d_show_statistics", Type::Bool, false, true, &showStatistics, "0", false);
    config->RegisterVariable("g_update_video_mode", Type::Command, false, false, nullptr, "", false);
}

void GameBase::LoadSounds() {}

void GameBase::CreateScreens() {
    gameLogicLoadingWindow = CreateGameLogicLoadingWindow();
    welcomeWindow = CreateWelcomeWindow();
    exitWindow = CreateExitWindow();
    mainMenuWindow = CreateMainMenuWindow();
    profilesWindow = CreateProfilesWindow();
    newProfileWindow = CreateNewProfileWindow();
    renameProfileWindow = CreateRenameProfileWindow();
    deleteProfileWindow = CreateDeleteProfileWindow();
    profileNameConflictWindow = CreateProfileNameConflictWindow();
    startGameLogicWindow = CreateStartGameLogicWindow();
    continueGameLogicWindow = CreateContinueGameLogicWindow();
    highScoresWindow = CreateHighScoresWindow();
    optionsWindow = CreateOptionsWindow();
    helpWindow = CreateHelpWindow();
    gameLogicWindow = CreateGameLogicWindow();
    gameLogicPauseWindow = CreateGameLogicPauseWindow();
    gameLogicMenuWindow = CreateGameLogicMenuWindow();
    gameLogicMenuExitWindow = CreateGameLogicMenuExitWindow();
    gameLogicRestartWindow = CreateGameLogicRestartWindow();
    gameLogicGameExitWindow = CreateGameLogicGameExitWindow();
    levelCompleteWindow = CreateLevelCompleteWindow();
    stageCompleteWindow = CreateStageCompleteWindow();
    gameCompleteWindow = CreateGameCompleteWindow();
    gameOverWindow = CreateGameOverWindow();
}

LevelResult* GameBase::CreateLevelResult() {
    return new LevelResult();
}

LevelResult* GameBase::GetLevelResult(LevelResult* result) {
    if (ProfileBase* profile = GetCurrentProfile())
        result->mode = profile->mode;
    result->stage = gameLogic->GetStage();
    result->level = gameLogic->GetLevel();
    result->time = gameLogic->GetTime();
    return result;
}

void GameBase::ProcessDebugCommands() {
    // Each report is printed once per issue of its command, because its state is reset to 1 before
    // the report is written.
    if (config->GetCommandState("d_get_used_video_memory_size") == 0) {
        config->SetCommandState("d_get_used_video_memory_size", 1);
        // Bytes become megabytes, e.g. 52428800 / 1048576 gives "50.00".
        const double megabytes = textureManager->GetUsedVideoMemory() / 1048576.0;
        log->Message("Video Memory Used: " + Brassmoth::FloatToText(static_cast<float>(megabytes), 2) + " Mb");
    }
    if (config->GetCommandState("d_get_manages_occupation") == 0) {
        config->SetCommandState("d_get_manages_occupation", 1);
        log->Message("Shader users count: " + Brassmoth::UnsignedToText(shaderManager->GetShaderUserCount()));
        log->Message("Shaders count: " + Brassmoth::UnsignedToText(shaderManager->GetShaderCount()));
        log->Message("Textures count: " + Brassmoth::UnsignedToText(textureManager->GetTextureCount()));
        log->Message("Models count: " +
                     Brassmoth::UnsignedToText(static_cast<std::uint32_t>(modelManager->GetModels().size())));
        // The command can come from the configuration file on a machine
        // without sound, where there is no sound manager to ask.
        const std::uint32_t sounds = soundManager ? soundManager->GetSoundCount() : 0;
        log->Message("Sounds count: " + Brassmoth::UnsignedToText(sounds));
    }
    if (config->GetCommandState("d_get_loaded_textures") == 0) {
        config->SetCommandState("d_get_loaded_textures", 1);
        std::vector<std::string> names;
        textureManager->GetTextureNames(names);
        for (std::size_t i = 0; i < names.size(); ++i)
            log->Message("Texture " + Brassmoth::UnsignedToText(static_cast<std::uint32_t>(i)) + ": " + names[i]);
    }
}

float GameBase::GetDefaultMusicVolume() {
    return 1.0f;
}

float GameBase::GetDefaultSoundVolume() {
    return 1.0f;
}

void GameBase::ResetRenderDevice() {
    renderSystem->ResetDevice(3);
}

bool GameBase::IsExitRequested() const {
    // False before StartUp has made the engine, and after the destructor has cleared it.
    return engine && engine->IsExitRequested();
}

// Two cases. The first time focus is lost while a level runs, the level is paused behind its pause
// screen and false lets this frame draw it. Otherwise the frame is reduced to pumping the window,
// renderer, timers and sound, then sleeps and returns true.
bool GameBase::UpdateFocusPause() {
    if (gameLogic && !focusPause && gameLogic->GetState() == GameLogicRunning) {
        // The level pauses behind its pause screen; this frame still runs so
        // that the pause screen is drawn once.
        gameLogic->SetPaused(true);
        gameLogicWindow->SetActive(false);
        gameLogicPauseWindow->Show();
        // Recording 1 keeps the level timer paused when focus returns, since the pause screen is
        // still up.
        savedTimerPause = 1;
        soundPlayer->PauseAllMusic(true, false, MusicPauseSpeed);
        focusPause = 1;
        return false;
    }
    // Only on the first frame of a focus loss. Later frames have focusPause set, so the saved
    // state is not overwritten by the pause applied here.
    if (gameLogic && !focusPause) {
        savedTimerPause = gameLogic->IsTimerPaused() ? 1 : 0;
        gameLogic->PauseTimer(true);
    }
    window->Update();
    renderSystem->Refresh();
    timers->Update();
    if (soundManager)
        soundManager->Update(true);
    if (!focusPause) {
        soundPlayer->PauseAllMusic(true, false, MusicPauseSpeed);
        focusPause = 1;
    }
    // At 100 ms a frame the game runs about ten frames a second while unfocused.
    Platform::Sleep(FocusLossSleep);
    return true;
}

void GameBase::Update() {
    if (Driver())
        Driver()(*this);
    // A loading screen pumps messages inside RunLoader; a frame must not run
    // in the middle of its load.
    assert(!(gameLoadingWindow && gameLoadingWindow->IsRunningLoader()));
    assert(!(gameLogicLoadingWindow && gameLogicLoadingWindow->IsRunningLoader()));

    // Focus loss is handled only when the window minimizes on losing focus. Otherwise a pending
    // focus pause is undone: music fades back in and the timer returns to its saved state.
    if (!window->HasFocus() && window->GetMinimizeOnFocusLoss()) {
        if (UpdateFocusPause())
            return;
    } else if (focusPause) {
        soundPlayer->PauseAllMusic(false, true, MusicPauseSpeed);
        if (gameLogic)
            gameLogic->PauseTimer(savedTimerPause != 0);
        focusPause = 0;
    }

    if (config->GetCommandState("g_update_video_mode") == 0) {
        renderSystem->CheckVideoMode();
        config->SetCommandState("g_update_video_mode", 1);
    }
    // The music is paused around the device reset and restarted after it; input is disabled once
    // the reset is done.
    if (renderSystem->IsResetNeeded()) {
        soundPlayer->PauseAllMusic(true, false, MusicPauseSpeed);
        ResetRenderDevice();
        soundPlayer->PauseAllMusic(false, true, MusicPauseSpeed);
        controls->DisableInput();
    }

    // Between BeginFrame and EndFrame: debug commands, the sound player, three rounds of result
    // dispatch and clearing, then the screens and the cursor.
    engine->BeginFrame();
    ProcessDebugCommands();
    soundPlayer->Update();
    for (int pass = 0; pass < 3; ++pass) {
        DispatchScreenResults();
        ClearScreenResults();
    }
    UpdateScreens();
    if (cursor)
        cursor->Update();
    engine->EndFrame(0);

    // The new window mode is checked two frames after the window changed it.
    if (config->GetCommandState("v_window_change_mode") == 0) {
        if (++windowModeFrames >= 2) {
            windowModeFrames = 0;
            config->SetCommandState("v_window_change_mode", 1);
            config->SetCommandState("g_update_video_mode", 0);
        }
    }
}

// Reports "~gameLogic" each time, so an observer sees every removal of the level logic and not
// only the one at shutdown.
void GameBase::DeleteGameLogic() {
    DeleteAndClear(gameLogic, "~gameLogic");
}

ProfileBase* GameBase::GetCurrentProfile() const {
    // Null until StartUp has created the profile manager.
    return profileManager ? profileManager->GetCurrentProfile() : nullptr;
}

// An empty catalogue leaves the profile untouched. Example with 3 stages: stage index 5 becomes
// stage 2 at its last level, and the warning names the stage list. With stage 1 holding 4 levels,
// level index 7 becomes 3, the warning shows "2-8" moved to "2-4", and it names that stage's level
// file.
void GameBase::ClampProfilePosition(ProfileBase& profile) const {
    const std::uint32_t stages = levelManager->GetStageCount();
    if (stages == 0)
        return;
    std::uint32_t stage = profile.currentStage;
    std::uint32_t level = profile.currentLevel;
    std::string catalogueFile;
    if (stage >= stages) {
        catalogueFile = LevelManagerBase::StageListName;
        stage = stages - 1;
        level = levelManager->GetLevelCount(stage) - 1;
    } else if (level >= levelManager->GetLevelCount(stage)) {
        catalogueFile = "data\\levels\\" + levelManager->GetLevelFileName(stage);
        level = levelManager->GetLevelCount(stage) - 1;
    } else {
        return;
    }
    // Positions are shown counting from 1, stage before level.
    const auto levelName = [](std::uint32_t atStage, std::uint32_t atLevel) {
        return Brassmoth::UnsignedToText(atStage + 1) + "-" + Brassmoth::UnsignedToText(atLevel + 1);
    };
    log->Warning("Profile \"" + profile.GetFileName() + "\" is at level " +
                 levelName(profile.currentStage, profile.currentLevel) + ", past the levels of \"" + catalogueFile +
                 "\"; level " + levelName(stage, level) + " is played, the furthest level reached is kept");
    profile.currentStage = stage;
    profile.currentLevel = level;
}

StageEntry* GameBase::GetProfileStage(ProfileBase& profile) const {
    // Clamping first keeps the index passed to the catalogue within its stages.
    ClampProfilePosition(profile);
    return levelManager->GetStage(profile.currentStage);
}

LevelEntry* GameBase::GetProfileLevel(ProfileBase& profile) const {
    // Clamping first keeps both indices within the catalogue.
    ClampProfilePosition(profile);
    return levelManager->GetLevel(profile.currentStage, profile.currentLevel);
}

}  // namespace GameFramework
