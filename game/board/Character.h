#pragma once

#include <cstdint>
#include <vector>

namespace Brassmoth {
class Engine;
}

namespace GameFramework {
class GameSoundPlayer;
}

// The guide figure that praises good moves, speaks at the end of a level and
// leaves when it is lost. This is the part the board and the game logic call;
// the figure itself (windows, animations, speech) is built on it later
// without changing these calls. Every call the figure accepts is recorded in
// order, so that the rules that ask for it can be checked.
//
// Main thread only.
namespace Quillmoor {

class GameData;
class GUIBackgroundWindow;
class LevelManager;
class ProfileManager;

enum CharacterCall : std::uint32_t {
    CharacterPraise = 0,
    CharacterLevelEnd = 1,
    CharacterLeave = 2,
};

struct CharacterRequest {
    CharacterCall call = CharacterPraise;
    std::int32_t level = 0;  // the praise level; 0 for the other calls

    bool operator==(const CharacterRequest& other) const { return call == other.call && level == other.level; }
};

class Character {
public:
    // Any of the collaborators may be null while the figure is not drawn.
    Character(Brassmoth::Engine* engine, LevelManager* levelManager, ProfileManager* profileManager,
              GameFramework::GameSoundPlayer* soundPlayer, GameData* gameData, GUIBackgroundWindow* background);
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    // Praise of a level 0..3; nothing while praiseEnabled is 0 (the tutorial
    // switches it off while a lesson needs the figure's voice).
    void Praise(std::int32_t level);
    // The level-end speech.
    void LevelEnd();
    // The figure leaves (a lost level, or the player leaves).
    void Leave();

    const std::vector<CharacterRequest>& GetRequests() const { return requests; }
    void ClearRequests() { requests.clear(); }

    std::uint8_t praiseEnabled = 1;

private:
    Brassmoth::Engine* engine;
    LevelManager* levelManager;
    ProfileManager* profileManager;
    GameFramework::GameSoundPlayer* soundPlayer;
    GameData* gameData;
    GUIBackgroundWindow* background;
    std::vector<CharacterRequest> requests;
};

}  // namespace Quillmoor
