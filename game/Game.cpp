// The game: start parameters, console variables, texts, the sound table,
// the factories, the per-frame update of the game's own objects, and the
// game's side of the screen flow (music, cursor trail, character, overlays).

#include "game/Game.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/EngineSettings.h"
#include "engine/Error.h"
#include "engine/MessageManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUISoundManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "framework/DataKeeper.h"
#include "framework/GameLogicBase.h"
#include "framework/GameSoundPlayer.h"
#include "framework/LanguageManager.h"
#include "framework/ProfileManagerBase.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/board/Board.h"
#include "game/board/CameraControl.h"
#include "game/board/Character.h"
#include "game/board/GameLogic.h"
#include "game/board/GameLogicData.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/GUIContinueGameLogicWindow.h"
#include "game/screens/GUIEndWindows.h"
#include "game/screens/GUIGameCursor.h"
#include "game/screens/GUIGameLoadingWindow.h"
#include "game/screens/GUIGameLogicLoadingWindow.h"
#include "game/screens/GUIGameLogicMenuWindow.h"
#include "game/screens/GUIGameLogicMenus.h"
#include "game/screens/GUIGameLogicWindow.h"
#include "game/screens/GUIHighScoresWindow.h"
#include "game/screens/GUILevelCompleteWindow.h"
#include "game/screens/GUILogosWindow.h"
#include "game/screens/GUIMainMenuWindow.h"
#include "game/screens/GUIMenuWindowManager.h"
#include "game/screens/GUIOptionsWindow.h"
#include "game/screens/GUIProfileWindows.h"
#include "game/screens/GUIProfilesWindow.h"
#include "game/screens/GUIStageCompleteWindow.h"
#include "game/screens/GUIStartGameLogicWindow.h"
#include "game/screens/GUITextWindows.h"
#include "game/screens/GUIUpgradeWindow.h"
#include "game/screens/LevelScreenFrames.h"

#include <array>
#include <cmath>

namespace Quillmoor {

using namespace GameFramework;

namespace {

// Returns the screen's result, or ScreenResultNone when the screen pointer is null, so a handler
// can compare against a specific result before that screen has been made without a separate null
// check; a missing logos window, for example, reads as ScreenResultNone and matches no case below.
template <typename Screen>
ScreenResult ResultOf(Screen* screen) {
    return screen ? screen->GetResult() : ScreenResultNone;
}

// The game's text files after the base's "game_title" and "common".
const std::array<const char*, 26> TextFiles = {
    "character",      "continue_game_logic", "delete_profile",  "exit",          "game_complete",
    "game_logic",     "game_logic_exit",     "game_logic_menu", "game_logic_pause", "game_over",
    "help",           "high_scores",         "introduction",    "level_complete", "loading",
    "main_menu",      "new_profile",         "options",         "profile_name_conflict", "profiles",
    "relax",          "rename_profile",      "stage_complete",  "start_game",    "statistics",
    "welcome"};

// One row of the sound table: the id the sound player knows the sound by, the folder and file name
// handed to FindSoundFile, the loop flag, and the count passed to AddSound as its last argument
// (combination_0, for example, registers with 4).
struct GameSound {
    std::uint32_t id;
    const char* folder;
    const char* name;
    bool loop;
    std::uint32_t copies;
};

// The game sounds in the order they are registered (ids count, not order).
const GameSound MenuSounds[] = {
    {4, "menu", "window_appear", false, 1}, {5, "menu", "window_disappear", false, 1},
    {0, "menu", "volume_slider", true, 1},  {1, "menu", "charge_score", true, 1},
    {2, "menu", "charge_mana", true, 1},    {3, "menu", "upgrade", false, 1},
};
// The praise sounds take ids 6 to 14 (6 + 9 - 1), which fills the gap between the menu sounds' ids
// 0 to 5 and the level sounds' first id, 15. Adding a tenth praise sound would reuse id 15, which
// bad_swap already has, unless the level sounds' ids move up.
constexpr std::uint32_t FirstPraiseSound = 6;
constexpr std::uint32_t PraiseSoundCount = 9;
// Level sound ids run from 15 to 29 with no gaps, in alphabetical order of their file names.
const GameSound LevelSounds[] = {
    {15, "game", "bad_swap", false, 2},
    {16, "game", "bonus_color_destruction", false, 1},
    {17, "game", "bonus_combination_destruction", false, 2},
    {18, "game", "bonus_item_destruction", false, 2},
    {19, "game", "combination_0", false, 4},
    {20, "game", "combination_1", false, 3},
    {21, "game", "combination_2", false, 2},
    {22, "game", "combination_3", false, 1},
    {23, "game", "combination_4", false, 1},
    {24, "game", "deselect", false, 1},
    {25, "game", "level_begin", false, 1},
    {26, "game", "level_end", false, 1},
    {27, "game", "level_failed", false, 1},
    {28, "game", "select", false, 2},
    {29, "game", "swap", false, 2},
};
// Widget events 0 to 12 each get a sound in LoadSounds. Event 12 is the typing event, the one
// exception to the odd/even rule there.
constexpr std::uint32_t GuiEventCount = 13;
constexpr std::uint32_t TypingEvent = 12;

}  // namespace

// What the HUD reads of the level in play: the board's counts and mana
// effects, the level's relax mode and the camera's view.
class Game::HudLevelReader : public HudLevel {
public:
    // The logic pointer is not owned. CreateGameLogic builds a new reader for every logic it
    // makes, so a reader only ever reads the logic it was made with.
    explicit HudLevelReader(GameLogic* logic) : logic(logic) {}

    // The board's values are written only when a board exists; otherwise those fields keep
    // whatever the caller put in them. relax is always written. view3D is written only when there
    // is a camera: it is false for camera type 0 and for type 2 with |value| <= 0.0001, and true
    // otherwise. Type 2 with value 0.00005 reads as 2D, type 2 with 0.5 as 3D, and type 1 as 3D
    // whatever its value.
    void Read(HudLevelReadings& readings) const override {
        if (const Board* board = logic->GetBoard()) {
            readings.mana = board->GetMana();
            readings.manaTarget = board->GetManaTarget();
            readings.energy = board->GetEnergy();
            readings.initialEnergy = board->GetInitialEnergy();
            // A pointer into the board's own storage, not a copy; it stays meaningful only while
            // that board lives.
            readings.manaEffects = &board->GetManaEffects();
        }
        readings.relax = logic->IsRelax();
        if (const CameraControl* camera = logic->GetCameraControl()) {
            const int type = camera->GetType();
            readings.view3D = !(type == 0 || (type == 2 && std::fabs(camera->GetValue()) <= 0.0001f));
        }
    }
    // Does nothing when the level has no camera control.
    void SetView3D(bool view3D) override {
        if (CameraControl* camera = logic->GetCameraControl())
            camera->SetView3D(view3D);
    }

private:
    GameLogic* logic;
};

// Mip-mapping is switched off before StartUp, so every texture loaded during start-up is already
// made without mip maps. Moving this after StartUp would change only textures made later.
Game::Game(const std::string& maker, const std::string& title, std::uint32_t defaultVersion)
    : GameBase(maker, title, defaultVersion) {
    Brassmoth::ShaderDescriptor::SetDefaultMipMapping(false);
    StartUp();
}

Game::~Game() {
    // The level logic holds the character and the resource set's pieces; it
    // goes before the game's own objects.
    DeleteGameLogic();
}

// The base fills in its defaults first; the game's video mode and icon are written afterwards, so
// the game's values win.
void Game::GetStartParams(Brassmoth::EngineSettings& settings) {
    GameBase::GetStartParams(settings);
    settings.videoMode = "1024x768x32";
    settings.iconId = 101;
}

// Both variables are bound to the fields, with "1" as their text default, so GetCameraType and
// GetCameraValue return whatever the console last set.
void Game::RegisterConsoleEntries() {
    GameBase::RegisterConsoleEntries();
    using Type = Brassmoth::ConfigVariableType;
    config->RegisterVariable("g_camera_type", Type::Integer, false, true, &cameraType, "1", false);
    config->RegisterVariable("g_camera_value", Type::Float, false, true, &cameraValue, "1", false);
}

// Two checks run in turn: the base's reported load error, then every font id from 0 to FontsUsed -
// 1. A list that loads only 9 fonts fails at id 9, with a message that it holds 9 fonts and the
// game needs 11.
void Game::LoadFonts() {
    GameBase::LoadFonts();
    // Without its fonts no screen can say anything, not even how to go on:
    // the game stops and names what it could not read.
    const std::string listName = GameFramework::LanguageManager::GetFontListName(
        languageManager->GetCurrentLanguage()->code);
    if (!GetFontLoadError().empty())
        log->Fatal(GetFontLoadError() + " (font list \"" + listName + "\")");
    for (std::uint32_t id = 0; id < FontsUsed; ++id) {
        if (fontManager->GetFont(id) == nullptr)
            log->Fatal("The font list \"" + listName + "\" holds " + std::to_string(GetFontCount()) +
                       " fonts; the game needs " + std::to_string(FontsUsed));
    }
}

// The base loads its own text files first; the game's 26 files follow in array order.
void Game::LoadTexts() {
    GameBase::LoadTexts();
    for (const char* name : TextFiles)
        LoadTextFile(name);
}

// Tracing the widget loop: event 0 gets button_select_0 and button_select_1, events 1, 3, ..., 11
// get button_click, events 2, 4, ..., 10 get button_select_0, and event 12 gets edit_box_print.
// The try in addGuiSound covers only these widget sounds.
void Game::LoadSounds() {
    // Sound errors are never fatal: a widget sound that cannot be read is
    // logged with its file's name and the widgets go without it.
    const auto addGuiSound = [this](std::uint32_t event, const std::string& name) {
        try {
            guiSoundManager->Add(event, FindSoundFile("menu", name));
        } catch (const Brassmoth::FileError& error) {
            log->Error(error.GetMessage());
        }
    };
    for (std::uint32_t event = 0; event < GuiEventCount; ++event) {
        if (event == TypingEvent) {
            addGuiSound(event, "edit_box_print");
        } else if (event % 2 == 1) {
            addGuiSound(event, "button_click");
        } else {
            addGuiSound(event, "button_select_0");
            // Only the first hover event alternates between two sounds.
            if (event == 0)
                addGuiSound(event, "button_select_1");
        }
    }
    soundPlayer->ApplySoundVolume();
    // Track ids follow the header: 0 is the menu music, 1 is "game0" and 2 is "game1", which
    // PlayLevelMusic alternates between.
    soundPlayer->AddMusic(MenuTrack, FindSoundFile("music", "menu"), true);
    soundPlayer->AddMusic(FirstLevelTrack, FindSoundFile("music", "game0"), true);
    soundPlayer->AddMusic(FirstLevelTrack + 1, FindSoundFile("music", "game1"), true);
    // Menu sounds, then the nine praise files "character_paise_0" to "character_paise_8", then
    // level sounds. Each id comes from the table, so reordering the rows does not change ids.
    for (const GameSound& sound : MenuSounds)
        soundPlayer->AddSound(sound.id, FindSoundFile(sound.folder, sound.name), sound.loop, sound.copies);
    for (std::uint32_t n = 0; n < PraiseSoundCount; ++n)
        soundPlayer->AddSound(FirstPraiseSound + n,
                              FindSoundFile("game", "character_paise_" + std::to_string(n)), false, 1);
    for (const GameSound& sound : LevelSounds)
        soundPlayer->AddSound(sound.id, FindSoundFile(sound.folder, sound.name), sound.loop, sound.copies);
}

// Returns an empty string when there is no language manager yet or no current language. The
// resource set, the background and each level's data are all built with this code.
std::string Game::GetLanguageCode() const {
    const LanguageEntry* language = languageManager ? languageManager->GetCurrentLanguage() : nullptr;
    return language ? language->code : std::string();
}

// Order matters here. The background already exists, made in CreateGameLoadingWindow. The
// character needs levels, profiles and resources from the earlier factories, plus the background.
// The level screens' parents need the character, and the upgrade window needs the character and
// the menu window manager. The base's screens come last because the game's factories pass in
// menuWindowManager, the background's menu frame and levelScreenFrames' frames.
void Game::CreateScreens() {
    menuWindowManager = std::make_unique<GUIMenuWindowManager>(background.get());
    character = std::make_unique<Character>(engine, levels, profiles, soundPlayer, resources, background.get());
    levelScreenFrames = std::make_unique<LevelScreenFrames>(engine->GetGUIManager(), resources->GetChildLayer(),
                                                            background.get(), character.get());
    upgradeWindow = std::make_unique<GUIUpgradeWindow>(engine, character.get(), menuWindowManager.get(),
                                                       background->GetMenuFrame());
    introductionWindow = std::make_unique<GUIIntroductionWindow>(engine, soundPlayer, resources,
                                                                 menuWindowManager.get(), background->GetMenuFrame());
    relaxWindow = std::make_unique<GUIRelaxWindow>(engine, profiles, soundPlayer, resources, menuWindowManager.get(),
                                                   background->GetMenuFrame());
    GameBase::CreateScreens();
}

// Keeps a typed copy for the game's own use and hands the same object to the base; the header
// lists these copies as the base's objects, so the game does not delete them. The other manager,
// data and cursor factories follow the same pattern.
LevelManagerBase* Game::CreateLevelManager() {
    levels = new LevelManager(engine);
    return levels;
}

ProfileManagerBase* Game::CreateProfileManager() {
    profiles = new ProfileManager(engine, soundPlayer, userDirectory);
    return profiles;
}

DataKeeper* Game::CreateGameData() {
    resources = new GameData(engine, GetLanguageCode());
    return resources;
}

GUIGameCursorBase* Game::CreateGameCursor() {
    gameCursor = new GUIGameCursor(engine);
    return gameCursor;
}

GUILogosWindowBase* Game::CreateLogosWindow() { return new GUILogosWindow(engine); }

// Besides the loading screen, this factory makes the menu background. It uses the base's
// levelManager and profileManager, and the gameCursor made earlier by CreateGameCursor.
GUILoadingWindowBase* Game::CreateGameLoadingWindow() {
    background =
        std::make_unique<GUIBackgroundWindow>(engine, soundPlayer, levelManager, profileManager, GetLanguageCode());
    return new GUIGameLoadingWindow(engine, gameCursor, background.get());
}

GUILoadingWindowBase* Game::CreateGameLogicLoadingWindow() {
    return new GUIGameLogicLoadingWindow(engine, menuWindowManager.get());
}

// The menu screens share the menu window manager and draw in the background's menu frame. The
// in-level screens below use levelScreenFrames' front frame instead.
GUIWelcomeWindowBase* Game::CreateWelcomeWindow() {
    return new GUIWelcomeWindow(engine, soundPlayer, resources, profiles, menuWindowManager.get(),
                                background->GetMenuFrame());
}

GUIExitWindowBase* Game::CreateExitWindow() {
    return new GUIExitWindow(engine, soundPlayer, resources, menuWindowManager.get(), background->GetMenuFrame());
}

GUIMainMenuWindowBase* Game::CreateMainMenuWindow() {
    return new GUIMainMenuWindow(engine, soundPlayer, resources, profiles, menuWindowManager.get(),
                                 background->GetMenuFrame());
}

GUIProfilesWindowBase* Game::CreateProfilesWindow() {
    return new GUIProfilesWindow(engine, soundPlayer, resources, profiles, menuWindowManager.get(),
                                 background->GetMenuFrame());
}

GUINewProfileWindowBase* Game::CreateNewProfileWindow() {
    return new GUINewProfileWindow(engine, soundPlayer, resources, profiles, menuWindowManager.get(),
                                   background->GetMenuFrame());
}

GUIRenameProfileWindowBase* Game::CreateRenameProfileWindow() {
    return new GUIRenameProfileWindow(engine, soundPlayer, resources, profiles, menuWindowManager.get(),
                                      background->GetMenuFrame());
}

GUIDeleteProfileWindowBase* Game::CreateDeleteProfileWindow() {
    return new GUIDeleteProfileWindow(engine, soundPlayer, resources, profiles, menuWindowManager.get(),
                                      background->GetMenuFrame());
}

GUIProfileNameConflictWindowBase* Game::CreateProfileNameConflictWindow() {
    return new GUIProfileNameConflictWindow(engine, soundPlayer, resources, menuWindowManager.get(),
                                            background->GetMenuFrame());
}

GUIStartGameLogicWindowBase* Game::CreateStartGameLogicWindow() {
    return new GUIStartGameLogicWindow(engine, soundPlayer, resources, menuWindowManager.get(), levels, profiles,
                                       background->GetMenuFrame());
}

GUIContinueGameLogicWindowBase* Game::CreateContinueGameLogicWindow() {
    return new GUIContinueGameLogicWindow(engine, soundPlayer, resources, profiles, menuWindowManager.get(),
                                          background->GetMenuFrame());
}

GUIHighScoresWindowBase* Game::CreateHighScoresWindow() {
    return new GUIHighScoresWindow(engine, profiles, soundPlayer, highScores, resources, menuWindowManager.get(),
                                   background->GetMenuFrame());
}

GUIOptionsWindowBase* Game::CreateOptionsWindow() {
    return new GUIOptionsWindow(engine, soundPlayer, profiles, resources, menuWindowManager.get(),
                                background->GetMenuFrame());
}

GUIHelpWindowBase* Game::CreateHelpWindow() {
    return new GUIHelpWindow(engine, soundPlayer, resources, menuWindowManager.get(), background->GetMenuFrame());
}

// The HUD gets a reader only for the logic CreateGameLogic made most recently. Any other logic, or
// null, gets nullptr, so the HUD never reads through a reader left over from an earlier level.
GUIGameLogicWindowBase* Game::CreateGameLogicWindow() {
    auto* hud = new GUIGameLogicWindow(engine, profileManager, resources, menuWindowManager.get());
    hud->SetLevelBinder([this](GameLogicBase* logic) -> HudLevel* {
        return logic && logic == currentLogic ? hudLevel.get() : nullptr;
    });
    return hud;
}

// The pause, in-level menu, exit, restart and game-over windows all sit in levelScreenFrames'
// front frame, so they appear over the level rather than the menu background.
GUIGameLogicPauseWindowBase* Game::CreateGameLogicPauseWindow() {
    return new GUIGameLogicPauseWindow(engine, soundPlayer, resources, menuWindowManager.get(),
                                       levelScreenFrames->GetFront());
}

GUIGameLogicMenuWindowBase* Game::CreateGameLogicMenuWindow() {
    return new GUIGameLogicMenuWindow(engine, soundPlayer, resources, menuWindowManager.get(), profiles,
                                      levelScreenFrames->GetFront());
}

GUIGameLogicMenuExitWindowBase* Game::CreateGameLogicMenuExitWindow() {
    return new GUIGameLogicMenuExitWindow(engine, soundPlayer, resources, menuWindowManager.get(),
                                          levelScreenFrames->GetFront());
}

GUIGameLogicRestartWindowBase* Game::CreateGameLogicRestartWindow() {
    return new GUIGameLogicRestartWindow(engine, soundPlayer, resources, menuWindowManager.get(),
                                         levelScreenFrames->GetFront());
}

GUIGameLogicGameExitWindowBase* Game::CreateGameLogicGameExitWindow() {
    return new GUIGameLogicGameExitWindow(engine, soundPlayer, resources, menuWindowManager.get(),
                                          levelScreenFrames->GetFront());
}

// The same screen is kept as levelCompleteDetails so that OnLevelCompleted can pass it the maximum
// score and the relax mode before the base shows it.
GUILevelCompleteWindowBase* Game::CreateLevelCompleteWindow() {
    auto* screen = new GUILevelCompleteWindow(engine, resources, soundPlayer, levels, profiles,
                                              menuWindowManager.get(), levelScreenFrames->GetLevelComplete());
    levelCompleteDetails = screen;
    return screen;
}

GUIStageCompleteWindowBase* Game::CreateStageCompleteWindow() { return new GUIStageCompleteWindow(engine, levels); }

// Kept as gameCompleteDetails so that OnStageCompleteResult can decide whether the text is shown.
GUIGameCompleteWindowBase* Game::CreateGameCompleteWindow() {
    auto* screen = new GUIGameCompleteWindow(engine, soundPlayer, resources, menuWindowManager.get(),
                                             background->GetMenuFrame());
    gameCompleteDetails = screen;
    return screen;
}

GUIGameOverWindowBase* Game::CreateGameOverWindow() {
    return new GUIGameOverWindow(engine, soundPlayer, resources, menuWindowManager.get(),
                                 levelScreenFrames->GetFront());
}

// The level's data is stored in currentLevelData because CreateGameLogic passes it on, so it must
// run before CreateGameLogic for the same level.
DataKeeper* Game::CreateGameLogicData(GameFramework::StageEntry* stage, GameFramework::LevelEntry* level) {
    // The game's level list makes the game's records.
    currentLevelData = new GameLogicData(engine, GetLanguageCode(), static_cast<Quillmoor::StageEntry*>(stage),
                                         static_cast<Quillmoor::LevelEntry*>(level));
    return currentLevelData;
}

// Replaces currentLogic and builds a new HUD reader, destroying the previous one. carriedValue
// goes through to the logic unchanged, and every level shares the single character.
GameLogicBase* Game::CreateGameLogic(GameFramework::StageEntry* stage, GameFramework::LevelEntry* level,
                                     std::uint32_t carriedValue) {
    currentLogic = new GameLogic(engine, profiles, soundPlayer, resources, currentLevelData,
                                 static_cast<Quillmoor::StageEntry*>(stage), static_cast<Quillmoor::LevelEntry*>(level),
                                 carriedValue, character.get());
    hudLevel = std::make_unique<HudLevelReader>(currentLogic);
    return currentLogic;
}

void Game::ProcessDebugCommands() { GameBase::ProcessDebugCommands(); }

float Game::GetDefaultMusicVolume() { return 0.37f; }

float Game::GetDefaultSoundVolume() { return 0.48f; }

void Game::ResetRenderDevice() { GameBase::ResetRenderDevice(); }

// The base's handlers run first, then the three overlays. Each overlay is checked because it
// exists only once CreateScreens has run.
void Game::DispatchScreenResults() {
    GameBase::DispatchScreenResults();
    if (upgradeWindow)
        OnUpgradeWindowResult();
    if (introductionWindow)
        OnIntroductionResult();
    if (relaxWindow)
        OnRelaxWindowResult();
}

// The overlays are reset to ScreenResultNone along with the base's screens, so an overlay result
// is handled in only one dispatch pass.
void Game::ClearScreenResults() {
    if (upgradeWindow)
        upgradeWindow->SetResult(ScreenResultNone);
    if (introductionWindow)
        introductionWindow->SetResult(ScreenResultNone);
    if (relaxWindow)
        relaxWindow->SetResult(ScreenResultNone);
    GameBase::ClearScreenResults();
}

// The background, the menu window manager, the character and the overlays update before the base's
// screens; the level screens' parents update after them.
void Game::UpdateScreens() {
    if (background)
        background->Update();
    if (menuWindowManager)
        menuWindowManager->Update();
    if (character)
        character->Update();
    if (upgradeWindow)
        upgradeWindow->Update();
    if (introductionWindow)
        introductionWindow->Update();
    if (relaxWindow)
        relaxWindow->Update();
    GameBase::UpdateScreens();
    if (levelScreenFrames)
        levelScreenFrames->Update();
}

// Stops all music with a fade-out speed of 1.0, then fades the menu track in on channel 0 at 0.5.
void Game::PlayMenuMusic() {
    soundPlayer->StopAllMusic(true, MusicFadeOutSpeed);
    soundPlayer->PlayMusic(MenuChannel, MenuTrack, true, MusicFadeInSpeed);
}

// With musicToggle at 0, track 1 ("game0") plays and the toggle becomes 1; the next call plays
// track 2 ("game1") and sets it back to 0. The & 1 keeps the toggle at 0 or 1.
void Game::PlayLevelMusic() {
    soundPlayer->StopAllMusic(true, MusicFadeOutSpeed);
    soundPlayer->PlayMusic(LevelChannel, FirstLevelTrack + musicToggle, true, MusicFadeInSpeed);
    musicToggle = (musicToggle + 1) & 1;
}

void Game::SetTrail(bool enabled) {
    if (gameCursor)
        gameCursor->SetTrailEnabled(enabled);
}

// False when there is no level logic; true only in the Completed or Failed state.
bool Game::IsLevelOver() const {
    return gameLogic &&
           (gameLogic->GetState() == GameLogicCompleted || gameLogic->GetState() == GameLogicFailed);
}

// The result is read before the base handler runs, and the game's follow-up acts on that value.
// The background starts and the menu track begins only when the logos finished with Done. Nothing
// is stopped first here, unlike PlayMenuMusic.
void Game::OnLogosResult() {
    const bool done = ResultOf(logosWindow) == ScreenResultDone;
    GameBase::OnLogosResult();
    if (!done)
        return;
    if (background)
        background->Start();
    soundPlayer->PlayMusic(MenuChannel, MenuTrack, true, MusicFadeInSpeed);
}

void Game::OnGameLoadingResult() { GameBase::OnGameLoadingResult(); }

// The introduction and upgrade overlays replace the main menu. Their own results come back later
// through DispatchScreenResults, not through this handler.
void Game::OnMainMenuResult() {
    const ScreenResult result = ResultOf(mainMenuWindow);
    GameBase::OnMainMenuResult();
    if (result == ScreenResultGameIntroduction && introductionWindow) {
        mainMenuWindow->Hide();
        introductionWindow->Show();
        if (character)
            character->Show(CharacterOverlayMode);
    } else if (result == ScreenResultGameUpgrade && upgradeWindow) {
        mainMenuWindow->Hide();
        upgradeWindow->Open(UpgradeOverlay::FromMainMenu);
    }
}

void Game::OnProfilesResult() {
    const bool back = ResultOf(profilesWindow) == ScreenResultMainMenu;
    GameBase::OnProfilesResult();
    // Another profile may have been chosen.
    if (back && background)
        background->UpdateReachedStage();
}

// Only a finished load fades the menu background out and starts level music. This is the only
// place PlayLevelMusic is called.
void Game::OnGameLogicLoadingResult() {
    const bool done = ResultOf(gameLogicLoadingWindow) == ScreenResultDone;
    GameBase::OnGameLogicLoadingResult();
    if (!done)
        return;
    if (background)
        background->FadeOut();
    PlayLevelMusic();
}

// Hides the system cursor and the trail before the base starts the level, because the trail is off
// during play.
void Game::OnStartGameLogicResult() {
    if (ResultOf(startGameLogicWindow) == ScreenResultPlay) {
        cursor->SetVisible(false);
        SetTrail(false);
    }
    GameBase::OnStartGameLogicResult();
}

void Game::OnContinueGameLogicResult() { GameBase::OnContinueGameLogicResult(); }

// The character comes on before the relax overlay replaces the high-scores screen.
// OnRelaxWindowResult sends it away again.
void Game::OnHighScoresResult() {
    if (ResultOf(highScoresWindow) == ScreenResultGameRelax && relaxWindow) {
        if (character)
            character->Show(CharacterOverlayMode);
        highScoresWindow->Hide();
        relaxWindow->Show();
    }
    GameBase::OnHighScoresResult();
}

// Only the exit, pause and level-menu requests reach the base handler; any other result returns
// here without calling it. Each of the three opens a screen over the level, so the trail comes on.
void Game::OnGameLogicResult() {
    const ScreenResult result = ResultOf(gameLogicWindow);
    if (result != ScreenResultAskExit && result != ScreenResultPause && result != ScreenResultLevelMenu)
        return;
    // A key pressed in the frame of the level's last move: the completion or
    // failure handler later in this pass owns the screen.
    if (!gameLogic || IsLevelOver())
        return;
    SetTrail(true);
    GameBase::OnGameLogicResult();
}

// Resuming play turns the trail off again. The in-level menu and game-exit handlers do the same.
void Game::OnGameLogicPauseResult() {
    if (ResultOf(gameLogicPauseWindow) == ScreenResultResume)
        SetTrail(false);
    GameBase::OnGameLogicPauseResult();
}

void Game::OnGameLogicMenuResult() {
    if (ResultOf(gameLogicMenuWindow) == ScreenResultResume)
        SetTrail(false);
    GameBase::OnGameLogicMenuResult();
}

// Back at the main menu, the menu music plays and the character stops mid-speech.
void Game::OnGameLogicMenuExitResult() {
    const bool leaving = ResultOf(gameLogicMenuExitWindow) == ScreenResultMainMenu;
    GameBase::OnGameLogicMenuExitResult();
    if (!leaving)
        return;
    PlayMenuMusic();
    if (character)
        character->StopSpeaking();
}

// The menu track plays while the level restarts; level music returns only when the game-logic
// loading screen reports Done.
void Game::OnGameLogicRestartResult() {
    const bool restarting = ResultOf(gameLogicRestartWindow) == ScreenResultStartLevel;
    GameBase::OnGameLogicRestartResult();
    if (restarting)
        PlayMenuMusic();
}

void Game::OnGameLogicGameExitResult() {
    if (ResultOf(gameLogicGameExitWindow) == ScreenResultResume)
        SetTrail(false);
    GameBase::OnGameLogicGameExitResult();
}

// The completion screen is filled in only when the base's logic is the one this game made. The
// maximum score falls back to 0 when there is no board.
void Game::OnLevelCompleted() {
    if (levelCompleteDetails && currentLogic && gameLogic == currentLogic) {
        const Board* board = currentLogic->GetBoard();
        levelCompleteDetails->SetMaximumScore(board ? board->GetMaximumScore() : 0);
        levelCompleteDetails->SetRelaxMode(currentLogic->IsRelax());
    }
    SetTrail(true);
    GameBase::OnLevelCompleted();
}

// After the base steps back, the level map opens in its after-level mode.
void Game::StepBackLevel() {
    GameBase::StepBackLevel();
    startGameLogicWindow->Show(LevelMapAfterLevel);
}

// The trail is switched off after the base has handled the failure.
void Game::OnLevelFailed() {
    GameBase::OnLevelFailed();
    SetTrail(false);
}

// Both results bring back the menu track. Start Level sends the character away. Upgrade instead
// starts the character's upgrade and opens the upgrade overlay in its after-stage mode.
void Game::OnLevelCompleteResult() {
    const ScreenResult result = ResultOf(levelCompleteWindow);
    if (result == ScreenResultStartLevel) {
        PlayMenuMusic();
        if (character)
            character->Leave();
    } else if (result == ScreenResultGameUpgrade) {
        PlayMenuMusic();
        if (character)
            character->StartUpgrade();
        levelCompleteWindow->Hide();
        // The upgrade scene stands where the menus do: the HUD fades out and
        // the finished level's scene goes, so that neither covers the garden
        // or the figure. The logic itself stays until stage complete.
        gameLogicWindow->Hide();
        if (currentLogic && gameLogic == currentLogic)
            currentLogic->HideScene();
        if (upgradeWindow)
            upgradeWindow->Open(UpgradeOverlay::AfterStage);
    }
    GameBase::OnLevelCompleteResult();
}

// The character and the game-complete text appear only while the profile still has its
// game-complete speech pending.
void Game::OnStageCompleteResult() {
    if (ResultOf(stageCompleteWindow) == ScreenResultGameComplete) {
        const Profile* profile = static_cast<Profile*>(GetCurrentProfile());
        const bool speech = profile && profile->gameCompleteSpeechPending;
        if (speech && character)
            character->Show(CharacterOverlayMode);
        if (gameCompleteDetails)
            gameCompleteDetails->SetShowText(speech);
    }
    GameBase::OnStageCompleteResult();
}

// Once the game-complete screen reports Done, the pending flag is cleared and saved, so the speech
// is shown once per profile. The character leaves only in that case.
void Game::OnGameCompleteResult() {
    const bool done = ResultOf(gameCompleteWindow) == ScreenResultDone;
    GameBase::OnGameCompleteResult();
    if (!done)
        return;
    Profile* profile = static_cast<Profile*>(GetCurrentProfile());
    if (profile && profile->gameCompleteSpeechPending) {
        profile->gameCompleteSpeechPending = 0;
        profile->Save();
        if (character)
            character->Leave();
    }
}

// Only a Done result switches back to the menu track.
void Game::OnGameOverResult() {
    const bool done = ResultOf(gameOverWindow) == ScreenResultDone;
    GameBase::OnGameOverResult();
    if (done)
        PlayMenuMusic();
}

// Main Menu closes the overlay and shows the main menu. Stage Complete closes it and shows the
// stage-complete screen for the logic's stage and level, but shows nothing when there is no logic.
// Any other result is left for ClearScreenResults to reset.
void Game::OnUpgradeWindowResult() {
    switch (upgradeWindow->GetResult()) {
    case ScreenResultMainMenu:
        upgradeWindow->Close();
        mainMenuWindow->Show();
        break;
    case ScreenResultStageComplete:
        upgradeWindow->Close();
        if (gameLogic)
            stageCompleteWindow->Show(gameLogic->GetStage(), gameLogic->GetLevel());
        break;
    default:
        break;
    }
}

// Playing from the introduction clears introductionPending and saves the profile before moving on.
// A game already in progress goes to the continue screen; otherwise the profile's game is reset
// and the level map opens in its from-main-menu mode.
void Game::OnIntroductionResult() {
    if (introductionWindow->GetResult() != ScreenResultPlay)
        return;
    Profile* profile = static_cast<Profile*>(GetCurrentProfile());
    profile->introductionPending = 0;
    profile->Save();
    if (character)
        character->Leave();
    introductionWindow->Hide();
    if (profile->gameInProgress) {
        continueGameLogicWindow->Show();
    } else {
        profile->ResetGame();
        startGameLogicWindow->Show(LevelMapFromMainMenu);
    }
}

// Only Main Menu is acted on: the character leaves and the relax overlay gives way to the main
// menu.
void Game::OnRelaxWindowResult() {
    if (relaxWindow->GetResult() != ScreenResultMainMenu)
        return;
    if (character)
        character->Leave();
    relaxWindow->Hide();
    mainMenuWindow->Show();
}

}  // namespace Quillmoor
