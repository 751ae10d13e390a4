#pragma once

// Mossgarden itself: the framework's game base filled in. It sets the start
// parameters (display mode "1024x768x32", window icon 101), registers the
// level camera's two console variables, loads the game's text files and its
// sound table, makes every manager, resource set and screen through the
// base's factories, keeps the objects the base does not know (the menu
// background, the menu window manager, the guide character, the parents of
// the level's own screens and the three overlay windows: upgrade,
// introduction, relax), updates them each frame
// before the base's screens, and ties the screens into the game's flow:
// which screen follows which, which music plays, when the cursor's trail
// sparkles and when the character shows, speaks and leaves.
//
// The constructor runs the whole start-up (the base's StartUp). The seven
// objects are owned and are destroyed in the reverse order of their
// declaration (relax, introduction, upgrade, level screens' parents,
// character, menu window manager, background) before the base's screens,
// managers and engine, also when
// start-up throws. They exist only once the start-up loading has finished
// (the background from the game-loading screen's creation); until then the
// per-frame update, the dispatch, the clear and every handler that would
// reach one skip it.
//
// The flow reaches the overlays and the level-complete and game-complete
// screens' fields through game/screens/GameScreenParts.h.
//
// Main thread only.

#include "framework/GameBase.h"
#include "game/screens/GameScreenParts.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quillmoor {

class Character;
class GameData;
class GameLogic;
class GameLogicData;
class GUIBackgroundWindow;
class GUIGameCursor;
class GUIMenuWindowManager;
class LevelManager;
class LevelScreenFrames;
class ProfileManager;

class Game : public GameFramework::GameBase {
public:
    // Music channels and tracks.
    static constexpr std::uint32_t MenuChannel = 0;
    static constexpr std::uint32_t LevelChannel = 1;
    // The screens write in fonts 0 to 10 of the font list.
    static constexpr std::uint32_t FontsUsed = 11;
    static constexpr std::uint32_t MenuTrack = 0;
    static constexpr std::uint32_t FirstLevelTrack = 1;  // "game0"; 2 is "game1"
    static constexpr float MusicFadeInSpeed = 0.5f;
    static constexpr float MusicFadeOutSpeed = 1.0f;
    // The character's mode when it comes on for an overlay.
    static constexpr std::uint32_t CharacterOverlayMode = 2;

    // Base constructor, mip-mapping off for textures made later, start-up.
    Game(const std::string& maker, const std::string& title, std::uint32_t defaultVersion);
    ~Game() override;

    void GetStartParams(Brassmoth::EngineSettings& settings) override;
    void RegisterConsoleEntries() override;
    // The base's font list, and the fatal error naming the file and its
    // fault when a font the screens write in is not loaded.
    void LoadFonts() override;
    void LoadTexts() override;
    void LoadSounds() override;
    void CreateScreens() override;

    GameFramework::LevelManagerBase* CreateLevelManager() override;
    GameFramework::ProfileManagerBase* CreateProfileManager() override;
    GameFramework::DataKeeper* CreateGameData() override;
    GameFramework::GUIGameCursorBase* CreateGameCursor() override;
    GameFramework::GUILogosWindowBase* CreateLogosWindow() override;
    GameFramework::GUILoadingWindowBase* CreateGameLoadingWindow() override;
    GameFramework::GUILoadingWindowBase* CreateGameLogicLoadingWindow() override;
    GameFramework::GUIWelcomeWindowBase* CreateWelcomeWindow() override;
    GameFramework::GUIExitWindowBase* CreateExitWindow() override;
    GameFramework::GUIMainMenuWindowBase* CreateMainMenuWindow() override;
    GameFramework::GUIProfilesWindowBase* CreateProfilesWindow() override;
    GameFramework::GUINewProfileWindowBase* CreateNewProfileWindow() override;
    GameFramework::GUIRenameProfileWindowBase* CreateRenameProfileWindow() override;
    GameFramework::GUIDeleteProfileWindowBase* CreateDeleteProfileWindow() override;
    GameFramework::GUIProfileNameConflictWindowBase* CreateProfileNameConflictWindow() override;
    GameFramework::GUIStartGameLogicWindowBase* CreateStartGameLogicWindow() override;
    GameFramework::GUIContinueGameLogicWindowBase* CreateContinueGameLogicWindow() override;
    GameFramework::GUIHighScoresWindowBase* CreateHighScoresWindow() override;
    GameFramework::GUIOptionsWindowBase* CreateOptionsWindow() override;
    GameFramework::GUIHelpWindowBase* CreateHelpWindow() override;
    GameFramework::GUIGameLogicWindowBase* CreateGameLogicWindow() override;
    GameFramework::GUIGameLogicPauseWindowBase* CreateGameLogicPauseWindow() override;
    GameFramework::GUIGameLogicMenuWindowBase* CreateGameLogicMenuWindow() override;
    GameFramework::GUIGameLogicMenuExitWindowBase* CreateGameLogicMenuExitWindow() override;
    GameFramework::GUIGameLogicRestartWindowBase* CreateGameLogicRestartWindow() override;
    GameFramework::GUIGameLogicGameExitWindowBase* CreateGameLogicGameExitWindow() override;
    GameFramework::GUILevelCompleteWindowBase* CreateLevelCompleteWindow() override;
    GameFramework::GUIStageCompleteWindowBase* CreateStageCompleteWindow() override;
    GameFramework::GUIGameCompleteWindowBase* CreateGameCompleteWindow() override;
    GameFramework::GUIGameOverWindowBase* CreateGameOverWindow() override;
    GameFramework::DataKeeper* CreateGameLogicData(GameFramework::StageEntry* stage,
                                                   GameFramework::LevelEntry* level) override;
    GameFramework::GameLogicBase* CreateGameLogic(GameFramework::StageEntry* stage, GameFramework::LevelEntry* level,
                                                  std::uint32_t carriedValue) override;

    void ProcessDebugCommands() override;
    float GetDefaultMusicVolume() override;
    float GetDefaultSoundVolume() override;
    void ResetRenderDevice() override;
    void DispatchScreenResults() override;
    void ClearScreenResults() override;
    void UpdateScreens() override;

    void OnLogosResult() override;
    void OnGameLoadingResult() override;
    void OnMainMenuResult() override;
    void OnProfilesResult() override;
    void OnGameLogicLoadingResult() override;
    void OnStartGameLogicResult() override;
    void OnContinueGameLogicResult() override;
    void OnHighScoresResult() override;
    void OnGameLogicResult() override;
    void OnGameLogicPauseResult() override;
    void OnGameLogicMenuResult() override;
    void OnGameLogicMenuExitResult() override;
    void OnGameLogicRestartResult() override;
    void OnGameLogicGameExitResult() override;
    void OnLevelCompleted() override;
    void StepBackLevel() override;
    void OnLevelFailed() override;
    void OnLevelCompleteResult() override;
    void OnStageCompleteResult() override;
    void OnGameCompleteResult() override;
    void OnGameOverResult() override;

    virtual void OnUpgradeWindowResult();
    virtual void OnIntroductionResult();
    virtual void OnRelaxWindowResult();

    // The language code the resource sets and screens are made for.
    std::string GetLanguageCode() const;
    std::int32_t GetCameraType() const { return cameraType; }
    float GetCameraValue() const { return cameraValue; }
    std::uint32_t GetMusicToggle() const { return musicToggle; }
    GUIGameCursor* GetGameCursor() const { return gameCursor; }
    GUIBackgroundWindow* GetBackground() const { return background.get(); }
    GUIMenuWindowManager* GetMenuWindowManager() const { return menuWindowManager.get(); }
    Character* GetCharacter() const { return character.get(); }
    GameData* GetResourceSet() const { return resources; }
    UpgradeOverlay* GetUpgradeWindow() const { return upgradeWindow.get(); }
    ShownOverlay* GetIntroductionWindow() const { return introductionWindow.get(); }
    ShownOverlay* GetRelaxWindow() const { return relaxWindow.get(); }

private:
    // Every music stops with a fade; the menu track fades in on its channel.
    void PlayMenuMusic();
    // Every music stops with a fade; "game0" and "game1" take turns.
    void PlayLevelMusic();
    void SetTrail(bool enabled);
    // The level in play has ended (won or lost) in this pass.
    bool IsLevelOver() const;

    std::int32_t cameraType = 1;  // "g_camera_type"
    float cameraValue = 1.0f;     // "g_camera_value"
    std::unique_ptr<GUIBackgroundWindow> background;
    std::unique_ptr<GUIMenuWindowManager> menuWindowManager;
    std::unique_ptr<Character> character;
    std::unique_ptr<LevelScreenFrames> levelScreenFrames;
    std::unique_ptr<UpgradeOverlay> upgradeWindow;
    std::unique_ptr<ShownOverlay> introductionWindow;
    std::unique_ptr<ShownOverlay> relaxWindow;
    std::uint32_t musicToggle = 0;

    // The base's objects as the game's factories made them.
    GUIGameCursor* gameCursor = nullptr;
    GameData* resources = nullptr;
    LevelManager* levels = nullptr;
    ProfileManager* profiles = nullptr;
    GameLogicData* currentLevelData = nullptr;
    GameLogic* currentLogic = nullptr;
    // The HUD's reader of the level in play.
    class HudLevelReader;
    std::unique_ptr<HudLevelReader> hudLevel;
    LevelCompleteDetails* levelCompleteDetails = nullptr;
    GameCompleteDetails* gameCompleteDetails = nullptr;
};

}  // namespace Quillmoor
