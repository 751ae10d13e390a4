#include "game/board/Character.h"

namespace Quillmoor {

Character::Character(Brassmoth::Engine* engine, LevelManager* levelManager, ProfileManager* profileManager,
                     GameFramework::GameSoundPlayer* soundPlayer, GameData* gameData,
                     GUIBackgroundWindow* background)
    : engine(engine),
      levelManager(levelManager),
      profileManager(profileManager),
      soundPlayer(soundPlayer),
      gameData(gameData),
      background(background) {}

void Character::Praise(std::int32_t level) {
    if (!praiseEnabled)
        return;
    requests.push_back({CharacterPraise, level});
}

void Character::LevelEnd() {
    requests.push_back({CharacterLevelEnd, 0});
}

void Character::Leave() {
    requests.push_back({CharacterLeave, 0});
}

}  // namespace Quillmoor
