#pragma once

// The application object of a casual game built on the framework.
//
// It decides where the game's files live (registry key, root folder, user
// data folder), builds the engine from start-up settings, creates every
// framework service and every screen through factories the game fills in,
// runs one frame per Update and tears everything down in a fixed order. The
// game's class derives from it, overrides the factories and some defaults,
// and calls StartUp from its own constructor (so its overrides are in force).
// The loader owns the object and calls Update whenever no window message is
// waiting.
//
// Screens report only through result codes (ScreenResult.h): every frame
// the game base hands each non-zero result to that screen's handler, which
// hides the screen and shows the next, creates or deletes the level's logic,
// updates the current profile or asks the engine to quit; then every result
// is cleared (three such passes a frame, then every screen's update).
//
// Ownership: everything it points at is owned (deleted in the destructor in
// a fixed order, the engine last) except the manager copies taken from the
// engine. Errors are not caught here: a FatalError or any other exception
// from construction, start-up or a frame reaches the loader. Main thread
// only.
//
// Sections of the source: GameBase.cpp (folders, start-up, frame, shutdown,
// debug commands), GameBaseScreens.cpp (dispatch and the result handlers),
// GameBaseResources.cpp (fonts, text files, sound names, console).

#include "engine/EngineSettings.h"
#include "framework/ProfileBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Brassmoth {
class Config;
class Console;
class Controls;
class Engine;
class FileManager;
class FileTextual;
class GUIFont;
class GUIFontManager;
class GUIManager;
class GUISoundManager;
class GUITextManager;
class LightManager;
class MessageManager;
class ModelManager;
class ParticleSystemManager;
class RenderSystem;
class ScreenCapture;
class ShaderManager;
class SoundManager;
class SpriteGroupManager;
class TextureManager;
class TimerManager;
class Window;
}

namespace GameFramework {

class DataKeeper;
class GameLogicBase;
class GameSoundPlayer;
class GUIContinueGameLogicWindowBase;
class GUIDeleteProfileWindowBase;
class GUIExitWindowBase;
class GUIGameCompleteWindowBase;
class GUIGameCursorBase;
class GUIGameLogicGameExitWindowBase;
class GUIGameLogicMenuExitWindowBase;
class GUIGameLogicMenuWindowBase;
class GUIGameLogicPauseWindowBase;
class GUIGameLogicRestartWindowBase;
class GUIGameLogicWindowBase;
class GUIGameOverWindowBase;
class GUIHelpWindowBase;
class GUIHighScoresWindowBase;
class GUILevelCompleteWindowBase;
class GUILoadingWindowBase;
class GUILogosWindowBase;
class GUIMainMenuWindowBase;
class GUINewProfileWindowBase;
class GUIOptionsWindowBase;
class GUIProfileNameConflictWindowBase;
class GUIProfilesWindowBase;
class GUIRenameProfileWindowBase;
class GUIStageCompleteWindowBase;
class GUIStartGameLogicWindowBase;
class GUIWelcomeWindowBase;
class HighScoresTable;
class LanguageManager;
class LevelManagerBase;
class ProfileManagerBase;
struct LevelEntry;
struct StageEntry;

class GameBase {
public:
    // Test seam: called with the game at the start of every Update. Set only
    // by tests and scripted runs, never by the program; null removes it.
    using FrameDriver = std::function<void(GameBase& game)>;
    static void SetFrameDriver(FrameDriver driver);
    // Test seam: the folder taken as the executable's (empty: the real one).
    static void SetExecutableDirectoryForTests(const std::string& folder);
    // Test seam: called with "~" and the field's name ("~gameLogic",
    // "~languageManager", "~engine"...) just before the game base deletes an
    // object it owns: the level logic whenever it goes, every other object
    // at shutdown. A field that is not set is neither deleted nor reported.
    // Null removes it.
    using DeletionObserver = std::function<void(const std::string& step)>;
    static void SetDeletionObserver(DeletionObserver observer);

    // Chooses the version, root folder and user data folder; builds no engine.
    GameBase(const std::string& maker, const std::string& title, std::uint32_t defaultVersion);
    // Deletes what exists: the logic, the screens, the cursor, the services
    // and level data, the language manager, the sound player, the engine.
    virtual ~GameBase();
    GameBase(const GameBase&) = delete;
    GameBase& operator=(const GameBase&) = delete;

    // One frame.
    virtual void Update();
    // Builds the engine and every service, the first two screens, and shows
    // the logos. Called once by the derived game's constructor.
    virtual void StartUp();
    virtual void GetStartParams(Brassmoth::EngineSettings& settings);
    virtual void RegisterConsoleEntries();
    // The current language's font list; stops at the first file that cannot
    // be read (logged), keeping the fonts loaded before it.
    virtual void LoadFonts();
    // One entry of a font list (font file, diffuse and opacity textures,
    // size, space width, spacing, case variants, monospace) loaded as font id;
    // reading names the file being read when a FileError leaves.
    static Brassmoth::GUIFont* LoadListedFont(Brassmoth::FileTextual& list, Brassmoth::GUIFontManager* fonts,
                                              std::uint32_t id, std::string& reading);
    // "game_title", then "common".
    virtual void LoadTexts();
    // The engine console; nothing in the framework calls it.
    virtual void SetUpConsole();
    virtual void LoadSounds();
    // The 24 screens besides logos and game loading.
    virtual void CreateScreens();

    virtual LevelManagerBase* CreateLevelManager() = 0;
    virtual ProfileManagerBase* CreateProfileManager() = 0;
    virtual DataKeeper* CreateGameData() = 0;
    virtual GUIGameCursorBase* CreateGameCursor() = 0;
    virtual GUILogosWindowBase* CreateLogosWindow() = 0;
    virtual GUILoadingWindowBase* CreateGameLoadingWindow() = 0;
    virtual GUILoadingWindowBase* CreateGameLogicLoadingWindow() = 0;
    virtual GUIWelcomeWindowBase* CreateWelcomeWindow() = 0;
    virtual GUIExitWindowBase* CreateExitWindow() = 0;
    virtual GUIMainMenuWindowBase* CreateMainMenuWindow() = 0;
    virtual GUIProfilesWindowBase* CreateProfilesWindow() = 0;
    virtual GUINewProfileWindowBase* CreateNewProfileWindow() = 0;
    virtual GUIRenameProfileWindowBase* CreateRenameProfileWindow() = 0;
    virtual GUIDeleteProfileWindowBase* CreateDeleteProfileWindow() = 0;
    virtual GUIProfileNameConflictWindowBase* CreateProfileNameConflictWindow() = 0;
    virtual GUIStartGameLogicWindowBase* CreateStartGameLogicWindow() = 0;
    virtual GUIContinueGameLogicWindowBase* CreateContinueGameLogicWindow() = 0;
    virtual GUIHighScoresWindowBase* CreateHighScoresWindow() = 0;
    virtual GUIOptionsWindowBase* CreateOptionsWindow() = 0;
    virtual GUIHelpWindowBase* CreateHelpWindow() = 0;
    virtual GUIGameLogicWindowBase* CreateGameLogicWindow() = 0;
    virtual GUIGameLogicPauseWindowBase* CreateGameLogicPauseWindow() = 0;
    virtual GUIGameLogicMenuWindowBase* CreateGameLogicMenuWindow() = 0;
    virtual GUIGameLogicMenuExitWindowBase* CreateGameLogicMenuExitWindow() = 0;
    virtual GUIGameLogicRestartWindowBase* CreateGameLogicRestartWindow() = 0;
    virtual GUIGameLogicGameExitWindowBase* CreateGameLogicGameExitWindow() = 0;
    virtual GUILevelCompleteWindowBase* CreateLevelCompleteWindow() = 0;
    virtual GUIStageCompleteWindowBase* CreateStageCompleteWindow() = 0;
    virtual GUIGameCompleteWindowBase* CreateGameCompleteWindow() = 0;
    virtual GUIGameOverWindowBase* CreateGameOverWindow() = 0;
    virtual DataKeeper* CreateGameLogicData(StageEntry* stage, LevelEntry* level) = 0;
    virtual GameLogicBase* CreateGameLogic(StageEntry* stage, LevelEntry* level, std::uint32_t carriedValue) = 0;
    virtual LevelResult* CreateLevelResult();
    virtual LevelResult* GetLevelResult(LevelResult* result);
    virtual void ProcessDebugCommands();
    virtual float GetDefaultMusicVolume();
    virtual float GetDefaultSoundVolume();
    virtual void ResetRenderDevice();
    virtual void DispatchScreenResults();
    virtual void ClearScreenResults();
    virtual void UpdateScreens();

    virtual void OnLogosResult();
    virtual void OnGameLoadingResult();
    virtual void OnWelcomeResult();
    virtual void OnExitResult();
    virtual void OnMainMenuResult();
    virtual void OnProfilesResult();
    virtual void OnGameLogicLoadingResult();
    virtual void OnNewProfileResult();
    virtual void OnRenameProfileResult();
    virtual void OnDeleteProfileResult();
    virtual void OnProfileNameConflictResult();
    virtual void OnStartGameLogicResult();
    virtual void OnContinueGameLogicResult();
    virtual void OnHighScoresResult();
    virtual void OnOptionsResult();
    virtual void OnHelpResult();
    virtual void OnGameLogicResult();
    virtual void OnGameLogicPauseResult();
    virtual void OnGameLogicMenuResult();
    virtual void OnGameLogicMenuExitResult();
    virtual void OnGameLogicRestartResult();
    virtual void OnGameLogicGameExitResult();
    virtual void OnLevelCompleted();
    virtual void StepBackLevel();
    virtual void OnLevelFailed();
    virtual void OnLevelCompleteResult();
    virtual void OnStageCompleteResult();
    virtual void OnGameCompleteResult();
    virtual void OnGameOverResult();

    // "exit" has fired.
    bool IsExitRequested() const;

    // One text file of the current language: "ui\\texts\\<code>\\<name>.ini".
    void LoadTextFile(const std::string& name);
    // "audio\\<folder>\\<name>.wav" when that file exists under "data\\", else
    // the ".ogg" name, untested.
    std::string FindSoundFile(const std::string& folder, const std::string& name) const;

    Brassmoth::Engine* GetEngine() const { return engine; }
    const std::string& GetMaker() const { return maker; }
    const std::string& GetTitle() const { return title; }
    std::uint32_t GetVersion() const { return version; }
    const std::string& GetRegistryKey() const { return registryKey; }
    const std::string& GetRootDirectory() const { return rootDirectory; }
    const std::string& GetUserDirectory() const { return userDirectory; }
    std::uint32_t GetFontCount() const { return fontCount; }
    // The error line that stopped the last LoadFonts, naming the file being
    // read; empty when the whole list loaded.
    const std::string& GetFontLoadError() const { return fontLoadError; }
    std::uint32_t GetConsoleFontId() const { return consoleFontId; }
    GameLogicBase* GetGameLogic() const { return gameLogic; }
    DataKeeper* GetGameData() const { return gameData; }
    DataKeeper* GetLevelData() const { return levelData; }
    DataKeeper* GetPreviousLevelData() const { return previousLevelData; }

protected:
    // Deletes the running logic (none is fine).
    void DeleteGameLogic();
    // A current position past the level catalogue (an edited file, or a
    // catalogue that shrank) is moved back to the last existing level, in
    // memory, with a warning naming the catalogue file. The furthest position
    // and the game-complete flag are the player's progress and are never
    // moved: a level won there cannot lower them (ProfileBase::UpdateReachedLevel
    // only ever moves them further).
    void ClampProfilePosition(ProfileBase& profile) const;
    // The catalogue's records of the current profile's position (clamped first).
    StageEntry* GetProfileStage(ProfileBase& profile) const;
    LevelEntry* GetProfileLevel(ProfileBase& profile) const;
    ProfileBase* GetCurrentProfile() const;
    // The focus-loss branch: true when the frame ends there.
    bool UpdateFocusPause();

    std::string maker;
    std::string title;
    std::uint32_t version;
    std::string registryKey;
    std::string rootDirectory;
    std::string userDirectory;
    // The application-data folder was not known: the user data lies beside
    // the executable (said in the log once it exists).
    bool userDirectoryBesideExecutable = false;

    Brassmoth::Engine* engine = nullptr;
    Brassmoth::MessageManager* log = nullptr;
    Brassmoth::FileManager* files = nullptr;
    Brassmoth::TimerManager* timers = nullptr;
    Brassmoth::Config* config = nullptr;
    Brassmoth::Window* window = nullptr;
    Brassmoth::RenderSystem* renderSystem = nullptr;
    Brassmoth::LightManager* lightManager = nullptr;
    Brassmoth::ShaderManager* shaderManager = nullptr;
    Brassmoth::TextureManager* textureManager = nullptr;
    Brassmoth::ModelManager* modelManager = nullptr;
    Brassmoth::SpriteGroupManager* spriteGroupManager = nullptr;
    Brassmoth::ParticleSystemManager* particleSystemManager = nullptr;
    Brassmoth::Controls* controls = nullptr;
    Brassmoth::SoundManager* soundManager = nullptr;
    Brassmoth::GUIManager* guiManager = nullptr;
    Brassmoth::GUITextManager* textManager = nullptr;
    Brassmoth::GUIFontManager* fontManager = nullptr;
    Brassmoth::GUISoundManager* guiSoundManager = nullptr;
    Brassmoth::ScreenCapture* screenCapture = nullptr;
    Brassmoth::Console* console = nullptr;

    std::uint8_t showStatistics = 0;  // "d_show_statistics"
    LanguageManager* languageManager = nullptr;
    GameSoundPlayer* soundPlayer = nullptr;
    std::uint32_t fontCount = 0;
    std::string fontLoadError;
    std::uint32_t consoleFontId = 0;
    DataKeeper* gameData = nullptr;
    DataKeeper* levelData = nullptr;
    DataKeeper* previousLevelData = nullptr;
    LevelManagerBase* levelManager = nullptr;
    ProfileManagerBase* profileManager = nullptr;
    HighScoresTable* highScores = nullptr;
    GUIGameCursorBase* cursor = nullptr;

    GUILogosWindowBase* logosWindow = nullptr;
    GUILoadingWindowBase* gameLoadingWindow = nullptr;
    GUILoadingWindowBase* gameLogicLoadingWindow = nullptr;
    GUIWelcomeWindowBase* welcomeWindow = nullptr;
    GUIExitWindowBase* exitWindow = nullptr;
    GUIMainMenuWindowBase* mainMenuWindow = nullptr;
    GUIProfilesWindowBase* profilesWindow = nullptr;
    GUINewProfileWindowBase* newProfileWindow = nullptr;
    GUIRenameProfileWindowBase* renameProfileWindow = nullptr;
    GUIDeleteProfileWindowBase* deleteProfileWindow = nullptr;
    GUIProfileNameConflictWindowBase* profileNameConflictWindow = nullptr;
    GUIStartGameLogicWindowBase* startGameLogicWindow = nullptr;
    GUIContinueGameLogicWindowBase* continueGameLogicWindow = nullptr;
    GUIHighScoresWindowBase* highScoresWindow = nullptr;
    GUIOptionsWindowBase* optionsWindow = nullptr;
    GUIHelpWindowBase* helpWindow = nullptr;
    GUIGameLogicWindowBase* gameLogicWindow = nullptr;
    GUIGameLogicPauseWindowBase* gameLogicPauseWindow = nullptr;
    GUIGameLogicMenuWindowBase* gameLogicMenuWindow = nullptr;
    GUIGameLogicMenuExitWindowBase* gameLogicMenuExitWindow = nullptr;
    GUIGameLogicRestartWindowBase* gameLogicRestartWindow = nullptr;
    GUIGameLogicGameExitWindowBase* gameLogicGameExitWindow = nullptr;
    GUILevelCompleteWindowBase* levelCompleteWindow = nullptr;
    GUIStageCompleteWindowBase* stageCompleteWindow = nullptr;
    GUIGameCompleteWindowBase* gameCompleteWindow = nullptr;
    GUIGameOverWindowBase* gameOverWindow = nullptr;

    GameLogicBase* gameLogic = nullptr;
    std::uint8_t focusPause = 0;
    std::uint8_t savedTimerPause = 0;
    std::uint32_t windowModeFrames = 0;
};

}  // namespace GameFramework
