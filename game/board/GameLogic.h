#pragma once

// One level in play: it builds the level's objects (bonuses, the item pool,
// the floating texts, the board, the scenery, the camera and the tutorial),
// greets the player through the guide figure, swings the camera in, and then
// drives them once per frame: the camera, the board, the hint after 11 s
// without a removal, the items, bonuses, scenery and tutorial, the camera's
// swing-out when the board is complete, and the level's end (state 2
// complete, 3 failed) once the last item has come to rest.
//
// Owns every object it builds; they are destroyed in the reverse order of
// their making (tutorial first, bonus manager last), also when the
// constructor throws part-way (a camera file that cannot be read). The
// figure, the profile manager, the sound player, the game data and the level
// data are the game's and outlive it. Main thread only.

#include "framework/GameLogicBase.h"

#include <cstdint>
#include <memory>

namespace Brassmoth {
class Engine;
class TimerManager;
}

namespace Quillmoor {

class Board;
class BonusManager;
class CameraControl;
class Character;
class Environment;
class GameData;
class GameLogicData;
class GUIGameLogicTextManager;
class ItemManager;
class ProfileManager;
class Tutorial;
struct LevelEntry;
struct StageEntry;

class GameLogic : public GameFramework::GameLogicBase {
public:
    // Seconds without a removal before a hint.
    static constexpr float HintDelay = 11.0f;

    // stage, level: the level list's records of the level in play (level
    // data's); carriedValue as the framework's base takes it.
    GameLogic(Brassmoth::Engine* engine, ProfileManager* profileManager, GameFramework::GameSoundPlayer* soundPlayer,
              GameData* gameData, GameLogicData* levelData, StageEntry* stage, LevelEntry* level,
              std::uint32_t carriedValue, Character* character);
    ~GameLogic() override;

    void Update() override;
    // The level's scene is no longer drawn: every model and particle effect
    // that the scene camera draws (board, items, borders, scenery, effects)
    // is hidden, for the screens a finished level leaves standing until it
    // is deleted (the upgrade scene after a stage's last level). Only for a
    // level that has ended: its objects no longer update, so nothing shows
    // them again; the level is deleted, not shown again.
    void HideScene();

    bool IsRelax() const { return relax; }
    float GetIdleTime() const { return idleTime; }
    Board* GetBoard() const { return board.get(); }
    BonusManager* GetBonusManager() const { return bonusManager.get(); }
    ItemManager* GetItemManager() const { return itemManager.get(); }
    GUIGameLogicTextManager* GetTextManager() const { return textManager.get(); }
    Environment* GetEnvironment() const { return environment.get(); }
    CameraControl* GetCameraControl() const { return cameraControl.get(); }
    Tutorial* GetTutorial() const { return tutorial.get(); }

private:
    Brassmoth::TimerManager* timers;
    ProfileManager* profileManager;
    GameData* gameData;
    GameLogicData* levelData;
    Character* character;
    LevelEntry* levelEntry;
    StageEntry* stageEntry;
    // Declared in the order of their making, so that they go in reverse.
    std::unique_ptr<BonusManager> bonusManager;
    std::unique_ptr<ItemManager> itemManager;
    std::unique_ptr<GUIGameLogicTextManager> textManager;
    std::unique_ptr<Board> board;
    std::unique_ptr<Environment> environment;
    std::unique_ptr<CameraControl> cameraControl;
    std::unique_ptr<Tutorial> tutorial;
    bool relax = false;
    float idleTime = 0.0f;
};

}  // namespace Quillmoor
