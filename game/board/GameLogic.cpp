/*
 * Runs one level. The constructor sets the score table, reads relax mode from the current profile,
 * builds the level's objects so that each comes after those it is handed, then restarts the timer,
 * shows the figure and begins the camera intro. Each frame the base and the floating texts always
 * advance, and only while running are the camera, board, hint clock, items, bonuses, scenery and
 * tutorial driven before completion and failure are checked. The destructor resets the objects in
 * the reverse order of their making. HideScene hides what the scene camera draws once the level
 * has ended.
 */
#include "game/board/GameLogic.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/TimerManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "framework/ScoreKeeper.h"
#include "game/GUIGameLogicTextManager.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/board/Board.h"
#include "game/board/Bonus.h"
#include "game/board/CameraControl.h"
#include "game/board/Character.h"
#include "game/board/Environment.h"
#include "game/board/GameLogicData.h"
#include "game/board/ItemManager.h"
#include "game/board/Tutorial.h"

namespace Quillmoor {

using namespace Brassmoth;

namespace {

// Points per scoring event: a processed cell, a cleared layer, an opened
// closed cell, a cleared web, and an item-, combination- and
// colour-destruction bonus used.
constexpr std::uint32_t EventPoints[] = {10, 100, 200, 150, 250, 500, 1000};

}  // namespace

GameLogic::GameLogic(Engine* engine, ProfileManager* profileManager, GameFramework::GameSoundPlayer* soundPlayer,
                     GameData* gameData, GameLogicData* levelData, StageEntry* stage, LevelEntry* level,
                     std::uint32_t carriedValue, Character* character)
    : GameLogicBase(engine, soundPlayer, stage, level, carriedValue),
      timers(engine->GetTimerManager()),
      profileManager(profileManager),
      gameData(gameData),
      levelData(levelData),
      character(character),
      levelEntry(level),
      stageEntry(stage) {
    // Event index i scores EventPoints[i]: event 1, a cleared layer, scores 100.
    for (std::uint32_t event = 0; event < std::size(EventPoints); ++event)
        GetScoreKeeper()->SetPoints(event, EventPoints[event]);
    // Relax stays off without a profile manager or a current profile; the current profile is taken
    // as the game's Profile type.
    const auto* profile =
        profileManager != nullptr ? static_cast<const Profile*>(profileManager->GetCurrentProfile()) : nullptr;
    relax = profile != nullptr && profile->relaxMode != 0;

    // The item manager gets the bonus manager; the board gets both plus the text manager; the
    // environment and the camera need the board and its box; the tutorial needs the camera and the
    // board.
    bonusManager = std::make_unique<BonusManager>(engine, gameData);
    itemManager = std::make_unique<ItemManager>(engine, level, gameData, bonusManager.get());
    textManager = std::make_unique<GUIGameLogicTextManager>(engine, gameData->GetRootLayer());
    board = std::make_unique<Board>(engine, soundPlayer, gameData, levelData, character, GetScoreKeeper(),
                                    bonusManager.get(), itemManager.get(), textManager.get(), relax,
                                    level->energyFactor);
    environment = std::make_unique<Environment>(engine, gameData, levelData, board.get());
    cameraControl = std::make_unique<CameraControl>(engine, *level, board->GetBoundingBox());
    tutorial = std::make_unique<Tutorial>(engine, profileManager, gameData, character, cameraControl.get(),
                                          board.get(), level);

    PauseTimer(false);
    // The idle clock starts at zero, so the first hint waits the full 11 s from the level's start.
    idleTime = 0.0f;
    // The figure is optional; without one the level runs with no greeting.
    if (character != nullptr)
        character->Show(Character::LevelMode);
    cameraControl->StartIntro();
}

GameLogic::~GameLogic() {
    // Reset explicitly from the tutorial down to the bonus manager, the reverse of their making,
    // so the environment goes before the board it was built from.
    tutorial.reset();
    cameraControl.reset();
    environment.reset();
    board.reset();
    textManager.reset();
    itemManager.reset();
    bonusManager.reset();
}

void GameLogic::Update() {
    GameLogicBase::Update();
    textManager->Update();  // floating texts keep moving in every state
    // Outside the running state only the base and the floating texts advance; the board, camera,
    // items and tutorial stand still.
    if (GetState() != GameFramework::GameLogicRunning)
        return;

    cameraControl->Update();
    board->Update();

    // Any removal this frame resets the idle clock.
    if (board->GetRemovedThisFrame() == 0) {
        idleTime += timers->GetDelta();
        const std::uint32_t swaps = board->GetSwapCount();
        // With no swap available no hint is shown and the clock keeps growing, so a hint comes on
        // the first frame a swap appears after 11 s.
        if (idleTime > HintDelay && swaps > 0) {
            idleTime = 0.0f;
            board->ShowHint(RandomBelow(swaps));
        }
    } else {
        idleTime = 0.0f;
    }

    itemManager->Update();
    bonusManager->Update();
    environment->Update();
    tutorial->Update();

    // The swing-out starts once and then holds its end pose.
    if (board->IsComplete() && !cameraControl->IsOutroActive())
        cameraControl->StartOutro();
    // Completion waits until the item manager is no longer busy. Completion is checked before
    // failure, so a board that is both complete and failed ends as completed.
    if (board->IsComplete() && !itemManager->IsBusy()) {
        SetState(GameFramework::GameLogicCompleted);
        return;
    }
    if (board->IsFailed() && !itemManager->IsBusy())
        SetState(GameFramework::GameLogicFailed);
}

void GameLogic::HideScene() {
    // The GUI draws through a camera of its own; the scene camera draws the
    // level alone.
    const Camera* sceneCamera = engine->GetCameraManager()->GetDefaultCamera();
    // Every model of the model manager drawn by the default camera loses its Visible flag. Null
    // entries are skipped, and models drawn by any other camera are left as they are.
    for (Model* model : engine->GetModelManager()->GetModels())
        if (model != nullptr && model->GetCamera() == sceneCamera)
            model->ClearFlags(ModelFlag::Visible);
}

}  // namespace Quillmoor
