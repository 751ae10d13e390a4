#pragma once

// Teaches the game inside a level. It watches the board and the player's
// profile, picks at most one lesson at a time, lets the guide figure speak
// the lesson's texts, points at the cell concerned with a floating marker,
// turns the camera for the camera lesson, and marks a lesson done in the
// profile (flag cleared, profile saved) once it has been given. While a
// lesson runs the figure gives no praise. A level that ends (mana at its
// target or energy gone) drops the running lesson and keeps its flag, so it
// comes back in a later level.
//
// The camera lesson flips the player's view for 4 s. When that lesson is
// dropped or the tutorial destroyed during those 4 s, the player's view is
// put back first, as the lesson's own end would have, so that no later level
// starts in the flipped view (the camera control outlives the tutorial).
//
// Made by the game logic after the camera control; the profile manager, the
// figure, the camera control and the board must outlive it. Owns the marker
// model. Main thread only; times in seconds of the timer manager's step.

#include <array>
#include <cstdint>

namespace Brassmoth {
class Engine;
class Model;
class ModelManager;
class TimerManager;
}  // namespace Brassmoth

namespace Quillmoor {

class Board;
class CameraControl;
class Cell;
class Character;
class GameData;
class Profile;
class ProfileManager;
struct LevelEntry;

enum TutorialLesson : std::uint32_t {
    TutorialMakeSwap = 0,
    TutorialCamera = 1,
    TutorialDoubleMana = 2,
    TutorialClosedCell = 3,
    TutorialWebItem = 4,
    TutorialBonus0 = 5,
    TutorialBonus1 = 6,
    TutorialBonus2 = 7,
    TutorialLessonCount = 8,
};

class Tutorial {
public:
    static constexpr float FirstWait = 7.0f;
    static constexpr float BonusWait = 3.0f;
    static constexpr float Pause = 0.75f;
    static constexpr float FullTurn = 6.2831855f;

    Tutorial(Brassmoth::Engine* engine, ProfileManager* profileManager, GameData* gameData, Character* character,
             CameraControl* cameraControl, Board* board, const LevelEntry* levelEntry);
    ~Tutorial();
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;

    // Once per frame, after the board, items, bonuses and environment.
    void Update();

    bool IsActive(TutorialLesson lesson) const { return active[lesson] != 0; }
    // The running lesson, or TutorialLessonCount for none.
    TutorialLesson GetActiveLesson() const;
    int GetStep() const { return step; }
    float GetTimer() const { return timer; }
    Brassmoth::Model* GetMarker() const { return marker; }

private:
    // The profile byte that enables the lesson; null without a profile.
    std::uint8_t* PendingFlag(TutorialLesson lesson) const;
    bool Qualifies(TutorialLesson lesson) const;
    // Whether the remembered cell of a cell lesson still is of its sort.
    bool CellQualifies(TutorialLesson lesson) const;
    Cell* RememberedCell(TutorialLesson lesson) const;
    void RememberCells();
    void Start(TutorialLesson lesson);
    // Ends the running lesson: flag cleared, profile saved.
    void Finish(TutorialLesson lesson);
    // Drops the running lesson without marking it, the player's view put back.
    void Drop();
    void RestoreView();

    bool After(float seconds);
    bool WhenSilent();
    std::uint32_t SwapCount() const;
    void ShowMarkerOver(const Cell* cell);
    void HideMarker();
    // Stands the marker over its cell with its tip on the line from the
    // camera's eye to the middle of the cell's top, so that, seen from the
    // eye, the tip touches that middle in every view and at every turn; a
    // marker straight above the cell would seem, in the tilted view, to
    // touch the cell beyond it. Again every frame while it shows.
    void PlaceMarker();
    void SetMarkerAlpha(float alpha);

    void UpdateMakeSwap();
    void UpdateCamera();
    void UpdateCellLesson(TutorialLesson lesson);

    Brassmoth::TimerManager* timers;
    Brassmoth::ModelManager* modelManager;
    ProfileManager* profileManager;
    Profile* profile;
    GameData* gameData;
    Character* character;
    CameraControl* cameraControl;
    Board* board;
    const LevelEntry* levelEntry;
    Brassmoth::Model* marker = nullptr;
    const Cell* markedCell = nullptr;
    std::array<std::uint8_t, TutorialLessonCount> active{};
    int step = 0;
    float timer = 0.0f;
    std::uint8_t savedView3D = 0;
    Cell* doubleCell = nullptr;
    Cell* webCell = nullptr;
    Cell* closedCell = nullptr;
    Cell* bonus0Cell = nullptr;
    Cell* bonus1Cell = nullptr;
    Cell* bonus2Cell = nullptr;
};

}  // namespace Quillmoor
