#pragma once

// A scripted player that plays a running level as a person would: through
// the pointer and the left mouse button of the window layer. It never calls
// the board's swap itself.
//
// It is driven once per frame (a test's frame loop or the game's frame
// driver), before the frame's begin-frame step. Each call does at most one
// thing:
//   - it waits until the board is still (ScriptedPlayer::IsStill) and the
//     camera is still (no swing-in or swing-out, and the tutorial's turn and
//     the view value unchanged since the last call);
//   - it chooses the pair as the board player does (the most layers) and
//     warps the pointer to the first cell's projected centre;
//   - in the next call it projects the cell again (the warp stands if the
//     cell has not moved, else the pointer follows it) and pushes MOUSE1
//     down; once a frame has taken the press it checks that the board
//     selected the cell and pushes MOUSE1 up;
//   - the same for the second cell, where the check is that the two cells'
//     items were exchanged (the swap was made).
// A press that selected another cell, or a swap that did not happen, is
// undone (the selected cell clicked to clear it) and the move chosen again;
// the third failure of one move ends the run with a fault naming the level,
// the cells and the camera pose.
//
// A warp takes effect at once; a pushed button event is taken by the next
// frame's message pump, so its effect on the board is read two calls later. The player forces
// the input focus onto the engine's window (Xvfb has no window manager to
// give it); whoever owns the window releases it. A caller that shares the
// display with other pointer users holds a display lock around the run.
// Main thread only.

#include "engine/Vector2.h"

#include <cstdint>
#include <string>

namespace Brassmoth {
class Engine;
}

namespace Quillmoor {
class Board;
class CameraControl;
class Cell;
class GameLogic;
class Item;
}  // namespace Quillmoor

namespace ScriptedPlay {

// What one call did.
enum class InputAction {
    Waiting,    // the board or the camera moves, or the level is not running
    NoMove,     // the board is still but no pair makes a match
    Pointed,    // the pointer was put onto a cell
    Pressed,    // MOUSE1 went down
    Released,   // MOUSE1 went up
    LevelOver,  // the board is complete or failed (the button is up)
    Failed,     // the player gave up; GetFault says why
};

const char* ToString(InputAction action);

class InputPlayer {
public:
    static constexpr std::uint32_t MaximumTries = 3;
    static constexpr int LeftButton = 0;

    explicit InputPlayer(Brassmoth::Engine* engine);
    InputPlayer(const InputPlayer&) = delete;
    InputPlayer& operator=(const InputPlayer&) = delete;

    // One frame's step on the level in play. A level other than the last
    // call's starts afresh (a click under way on the old board is dropped,
    // the button released if it was down).
    InputAction Step(Quillmoor::GameLogic& logic);

    // Moves whose swap the board made.
    std::uint32_t GetMoves() const { return moves; }
    // Clicks that missed and were undone, over the whole run.
    std::uint32_t GetRetries() const { return retries; }
    const std::string& GetFault() const { return fault; }
    bool IsButtonDown() const { return buttonDown; }

    // The cell's centre in client pixels of the window (origin top-left,
    // y down), as Controls::SetCursorPosition takes them.
    Brassmoth::Vector2 ClientPixelOf(const Quillmoor::Cell* cell) const;

private:
    // A click goes Aim (pointer warped) -> Press (MOUSE1 down pushed; the
    // next frame takes it) -> Check (the board's answer read, MOUSE1 up
    // pushed) -> Release (the next frame takes the up).
    enum class Phase { Idle, Aim, Press, Check, Release };
    enum class Target { First, Second, Clear };

    const Quillmoor::Cell* TargetCell() const;
    InputAction StartClick(Target target);
    bool IsCameraStill(const Quillmoor::CameraControl& camera);
    // Warps the pointer onto the cell; true when it was already there.
    bool PointAt(const Quillmoor::Cell* cell);
    void PushButton(bool down);
    // Counts a miss of the current move: clears a stray selection and
    // chooses again, or gives up after the third.
    InputAction Miss(Quillmoor::GameLogic& logic, const std::string& what);
    std::string Describe(Quillmoor::GameLogic& logic) const;

    Brassmoth::Engine* engine;
    const Quillmoor::Board* lastBoard = nullptr;
    Phase phase = Phase::Idle;
    Target target = Target::First;
    Quillmoor::Cell* first = nullptr;
    Quillmoor::Cell* second = nullptr;
    Quillmoor::Item* firstItem = nullptr;
    Quillmoor::Item* secondItem = nullptr;
    Quillmoor::Cell* clearing = nullptr;
    bool hit = false;
    bool buttonDown = false;
    std::uint32_t tries = 0;
    std::uint32_t moves = 0;
    std::uint32_t retries = 0;
    bool seenCamera = false;
    float lastTutorialAngle = 0.0f;
    float lastValue = 0.0f;
    std::string fault;
};

}  // namespace ScriptedPlay
