#pragma once

// The animated scene behind every menu screen and the frame that holds the
// menu windows. Once started it plays its opening (frame and logo, the game
// title assembling piece by piece, "LOADING" typed while the game resource
// set loads), then builds the menu scenery from the loaded set, shows one
// more piece of scenery per stage the player has reached (a sparkle and a
// sound when a new one is earned), zooms in and out around the menu windows
// and types one line of message. A corner logo opens the web shortcut
// "website.url" of the program directory through the shell-open layer.
//
// States: 0 frame and logo, 1 title, 2 "LOADING", 3 waiting for the
// resource set, then the scenery is built; 4 waiting for the first turn,
// 5 and 6 waiting, 7 zooming in, 8 zoomed in (back to 5 on zooming out).
// FadeOut puts it back to 6 whenever a level has loaded.
//
// The thematic scenery comes from "data\\ui\\menus\\background\\background.ini"
// at construction, read with the resource set's reader: a missing or bad
// file throws that reader's FileError, a file without a flagged entry throws
// Error("Background have no thematic models"). Every window is made and
// destroyed through the GUIManager. The game owns the background; the
// engine services, the sound player, the level and profile managers and the
// resource set are not owned. Main thread only.

#include "engine/Vector2.h"
#include "engine/Vector4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class Controls;
class Engine;
class FileManager;
class GUIManager;
class GUITextManager;
class GUIWindow;
class ModelManager;
class ParticleSystem;
class ParticleSystemManager;
class TimerManager;
}  // namespace Brassmoth

namespace GameFramework {
class GameSoundPlayer;
class LevelManagerBase;
class ProfileManagerBase;
}  // namespace GameFramework

namespace GameTools {
class GUITextPrinter;
}

namespace Quillmoor {

class GameData;

class GUIBackgroundWindow {
public:
    // Game sound of a newly reached stage ("upgrade").
    static constexpr std::uint32_t NewStageSound = 3;
    // The message printer: characters per second and font.
    static constexpr float MessageRate = 28.0f;
    static constexpr std::uint32_t MessageFont = 1;
    // The sparkle's emission is the template's for this area or more.
    static constexpr float SparkleFullArea = 160000.0f;
    // One window of scenery and, for stage models, its stage number.
    struct SceneryWindow {
        Brassmoth::GUIWindow* window = nullptr;
        std::uint32_t stage = 0;
        float alpha = 0.0f;
    };

    GUIBackgroundWindow(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer,
                        GameFramework::LevelManagerBase* levelManager,
                        GameFramework::ProfileManagerBase* profileManager, const std::string& language);
    virtual ~GUIBackgroundWindow();
    GUIBackgroundWindow(const GUIBackgroundWindow&) = delete;
    GUIBackgroundWindow& operator=(const GUIBackgroundWindow&) = delete;

    // Every frame; nothing happens until Start.
    void Update();
    void Start();
    // The loaded game resource set (not owned).
    void SetResources(GameData* resourceSet);
    // State 3, waiting, and no resource set yet.
    bool IsWaitingForResources() const;
    // State 4.
    bool IsReadyToTurn() const;
    void RequestTurn();
    // true asks to zoom in, false to zoom out.
    void SetZoom(bool in);
    bool IsZoomedIn() const;
    bool IsAppearDone() const;
    void ClearAppearDone();
    // Not zoomed in and the zoom board hidden.
    bool CanAppear() const;
    // The scene has faded in (scene mode) or out (menu mode).
    bool IsTransitionDone() const;
    void ShowMessage(const std::u16string& text);
    void ShowMessageByKey(const std::string& key);
    void ClearMessage();
    bool IsMessageDone() const;
    // The printer shows the text last asked for, at least one character of
    // it is printed and the message's alpha of this frame is above 0.0001.
    bool IsMessageVisible() const;
    // Types the opening menu window's title through ShowMessage.
    void ShowTitle(const std::u16string& title);
    // The plaque in front of the screens a level opens (pause, the in-level
    // menu, the confirmations, game over, level complete), whose frames
    // would hide the title typed in it, under the resource set's HUD layer
    // (InLevelLayers::RaisedPlaque above its own layers), or back at its own
    // layers under the scene window, where the guide figure and the menu
    // windows stand in front of it. The level's screens' parents raise it
    // while any of them shows (LevelScreenFrames::Update). The zoom board stays where it is: behind the screen it
    // opens. Without a resource set the plaque comes forward under the scene
    // window.
    void RaisePlaque(bool raised);
    bool IsPlaqueRaised() const { return plaqueRaised; }
    void ShowMenus();
    void ShowScene();
    void FadeOut();
    void AnnounceNewStage();
    void UpdateReachedStage();

    // Where "website.url" is looked for; the executable's folder unless set.
    void SetProgramDirectory(const std::string& directory) { programDirectory = directory; }
    const std::string& GetProgramDirectory() const { return programDirectory; }

    // The parent of the menu windows and of the character in menus.
    Brassmoth::GUIWindow* GetMenuFrame() const { return menuFrame; }
    Brassmoth::GUIWindow* GetRootWindow() const { return rootWindow; }
    Brassmoth::GUIWindow* GetSceneWindow() const { return sceneWindow; }
    Brassmoth::GUIWindow* GetFrameWindow() const { return frameWindow; }
    Brassmoth::GUIWindow* GetLogoWindow() const { return logoWindow; }
    Brassmoth::GUIWindow* GetPartnerLogo(std::uint32_t index) const { return partnerLogos[index & 1]; }
    Brassmoth::GUIWindow* GetCornerLogo() const { return cornerLogo; }
    Brassmoth::GUIWindow* GetCornerLogoHover() const { return cornerLogoHover; }
    Brassmoth::GUIWindow* GetMountTitle() const { return mountTitle; }
    Brassmoth::GUIWindow* GetMountText() const { return mountText; }
    Brassmoth::GUIWindow* GetTextAppear() const { return textAppear; }
    Brassmoth::GUIWindow* GetTextBoard() const { return textBoard; }
    Brassmoth::GUIWindow* GetTextArea() const { return textArea; }
    const std::vector<Brassmoth::GUIWindow*>& GetTitlePieces() const { return titlePieces; }
    const std::vector<SceneryWindow>& GetThematicModels() const { return thematicModels; }
    const std::vector<SceneryWindow>& GetStageModels() const { return stageModels; }
    const std::vector<SceneryWindow>& GetPlainModels() const { return plainModels; }
    Brassmoth::ParticleSystem* GetSparkle() const { return sparkle; }
    const GameTools::GUITextPrinter& GetMessagePrinter() const { return *messagePrinter; }
    float GetMessageAlpha() const { return messageAlpha; }

    int state = 0;
    std::uint8_t started = 0;
    std::uint8_t logoShown = 0;
    std::uint8_t titleComplete = 0;
    std::uint8_t resourcesWaiting = 0;
    std::uint8_t resourcesReady = 0;
    std::uint8_t turnRequested = 0;
    std::uint8_t zoomInRequested = 0;
    std::uint8_t zoomOutRequested = 0;
    std::uint8_t zoomedIn = 0;
    std::uint8_t appearDone = 0;
    std::uint8_t sceneVisible = 1;
    std::uint8_t menusShown = 0;
    std::uint8_t revealActive = 0;
    float logoTimer = 0.0f;
    float titleTimer = 0.0f;
    float revealTimer = 0.0f;
    float sceneAlpha = 1.0f;
    std::uint32_t reachedStage = 0;
    std::uint8_t newStagePending = 0;
    float newStageTimer = 0.0f;
    std::uint8_t sparklePending = 0;

private:
    // Construction steps.
    void CreateFrameWindows(const std::string& language);
    void ReadThematicModels();
    void DestroyWindows();
    // State 3: the scenery of the resource set, the sparkle.
    void BuildScenery();
    // Update steps.
    void UpdateCornerLogo(float dt);
    void UpdateSceneAlpha(float dt);
    void UpdateStates();
    void UpdateScenery(float dt);
    void StartSparkle();
    // The thematic scenery and the stage scenery reached so far.
    void ShowReachedScenery();
    void OpenWebShortcut();

    Brassmoth::GUIWindow* CreateModelWindow(const std::string& modelFileName, std::uint32_t layer,
                                            Brassmoth::GUIWindow* parent);
    static void SetAlpha(SceneryWindow& scenery, float alpha);
    // Shown, and at least at alpha.
    static void RaiseTo(SceneryWindow& scenery, float alpha);
    static void SetWindowAlpha(Brassmoth::GUIWindow* window, float alpha);
    static bool AnimationStopped(const Brassmoth::GUIWindow* window);
    static void PlayFromStart(Brassmoth::GUIWindow* window);

    Brassmoth::Engine* engine;
    Brassmoth::FileManager* files;
    Brassmoth::TimerManager* timers;
    Brassmoth::GUIManager* gui;
    Brassmoth::GUITextManager* texts;
    Brassmoth::Controls* controls;
    Brassmoth::ModelManager* models;
    Brassmoth::ParticleSystemManager* particles;
    GameFramework::GameSoundPlayer* soundPlayer;
    GameFramework::LevelManagerBase* levelManager;
    GameFramework::ProfileManagerBase* profileManager;
    GameData* resources = nullptr;

    Brassmoth::GUIWindow* rootWindow = nullptr;
    Brassmoth::GUIWindow* sceneWindow = nullptr;
    Brassmoth::GUIWindow* menuFrame = nullptr;
    std::vector<SceneryWindow> thematicModels;
    std::vector<SceneryWindow> stageModels;
    std::vector<SceneryWindow> plainModels;
    Brassmoth::GUIWindow* frameWindow = nullptr;
    Brassmoth::GUIWindow* logoWindow = nullptr;
    Brassmoth::GUIWindow* partnerLogos[2] = {nullptr, nullptr};
    Brassmoth::GUIWindow* cornerLogo = nullptr;
    Brassmoth::GUIWindow* cornerLogoHover = nullptr;
    Brassmoth::GUIWindow* mountTitle = nullptr;
    Brassmoth::GUIWindow* mountText = nullptr;
    Brassmoth::GUIWindow* textAppear = nullptr;
    Brassmoth::GUIWindow* textBoard = nullptr;
    std::vector<Brassmoth::GUIWindow*> titlePieces;
    Brassmoth::GUIWindow* textArea = nullptr;
    std::unique_ptr<GameTools::GUITextPrinter> messagePrinter;
    Brassmoth::ParticleSystem* sparkle = nullptr;
    std::string programDirectory;

    // The state whose entry has been done (-1: none yet).
    int enteredState = -1;
    // The message's alpha of the last update.
    float messageAlpha = 1.0f;
    // The text last asked for, and whether it has been seen on screen.
    std::u16string messageAsked;
    bool messageSeen = false;
    bool plaqueRaised = false;
};

}  // namespace Quillmoor
