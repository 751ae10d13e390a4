/*
 * Plays a running level through the window layer's pointer and left button, one action per call,
 * as a small state machine. Step first drops a click that belongs to an old board or to a camera
 * that is swinging in. It stops at a finished level, then walks each click through Idle, Aim,
 * Press, Check and Release. ScriptedPlayer chooses the pair of cells, ClientPixelOf turns a cell
 * into the client pixel the pointer is warped to, and PushButton pushes MOUSE1 while tracking
 * whether it is down. Miss counts the tries of a move and clicks a stray selection away.
 */
#include "tools/scriptedplay/InputPlayer.h"

#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Window.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/RenderSystem.h"
#include "framework/GameLogicBase.h"
#include "game/board/Board.h"
#include "game/board/CameraControl.h"
#include "game/board/Cell.h"
#include "game/board/GameLogic.h"
#include "platform/WindowTestHooks.h"
#include "tools/scriptedplay/ScriptedPlayer.h"

#include <cmath>
#include <sstream>

namespace ScriptedPlay {

using Quillmoor::Board;
using Quillmoor::CameraControl;
using Quillmoor::Cell;

// A value outside the enumerators gives "?".
const char* ToString(InputAction action) {
    switch (action) {
    case InputAction::Waiting:
        return "waiting";
    case InputAction::NoMove:
        return "no move";
    case InputAction::Pointed:
        return "pointed";
    case InputAction::Pressed:
        return "pressed";
    case InputAction::Released:
        return "released";
    case InputAction::LevelOver:
        return "level over";
    case InputAction::Failed:
        return "failed";
    }
    return "?";
}

namespace {

// Cells are written as "(x,y)" for the fault text; a null cell reads "(none)".
std::string CellName(const Cell* cell) {
    if (!cell)
        return "(none)";
    return "(" + std::to_string(cell->GetX()) + "," + std::to_string(cell->GetY()) + ")";
}

}  // namespace

// The focus is forced at once, because without a window manager nothing gives it and the window
// would not take the pushed button events.
InputPlayer::InputPlayer(Brassmoth::Engine* engine) : engine(engine) {
    Platform::ForceFocus(engine->GetWindow()->GetHandle());
}

// For example, a render target of 800 x 600, a window of 1024 x 768 and a projected pixel of
// (400,300) give x = 512 and y = 767 - 384 = 383, rounded to the nearest whole pixel.
Brassmoth::Vector2 InputPlayer::ClientPixelOf(const Cell* cell) const {
    Brassmoth::CameraManager* cameras = engine->GetCameraManager();
    Brassmoth::RenderSystem* render = engine->GetRenderSystem();
    const Brassmoth::Window* window = engine->GetWindow();
    // Viewport pixels from the bottom-left; the GUI cursor maps client row y
    // to viewport row (height - 1 - y), so that is turned back here.
    const Brassmoth::Vector2 pixel = cameras->Project(cameras->GetDefaultCamera(), cell->GetCentre());
    const float renderWidth = static_cast<float>(render->GetRenderTargetWidth());
    const float renderHeight = static_cast<float>(render->GetRenderTargetHeight());
    const float width = static_cast<float>(window->GetWidth());
    const float height = static_cast<float>(window->GetHeight());
    const float x = pixel.x * width / renderWidth;
    const float y = height - 1.0f - pixel.y * height / renderHeight;
    return Brassmoth::Vector2(std::floor(x + 0.5f), std::floor(y + 0.5f));
}

// Still only from the second call on: a reset clears seenCamera, so one call must first record the
// tutorial angle and value before the next can match them. The stored values are updated on every
// call, whatever the answer.
bool InputPlayer::IsCameraStill(const CameraControl& camera) {
    const bool unchanged =
        seenCamera && camera.tutorialAngle == lastTutorialAngle && camera.GetValue() == lastValue;
    seenCamera = true;
    lastTutorialAngle = camera.tutorialAngle;
    lastValue = camera.GetValue();
    return unchanged && !camera.IsIntroActive() && !camera.IsOutroActive();
}

// The comparison is exact, which works because the target is already rounded to whole pixels;
// after a warp, the next call finds the pointer there unless the cell's projection moved.
bool InputPlayer::PointAt(const Cell* cell) {
    Brassmoth::Controls* controls = engine->GetControls();
    const Brassmoth::Vector2 target = ClientPixelOf(cell);
    const Brassmoth::Vector2 cursor = controls->GetCursorPosition();
    if (cursor.x == target.x && cursor.y == target.y)
        return true;
    controls->SetCursorPosition(target);
    return false;
}

// buttonDown lets a reset or a finished level push the matching release.
void InputPlayer::PushButton(bool down) {
    Platform::PushMouseButton(engine->GetWindow()->GetHandle(), LeftButton, down);
    buttonDown = down;
}

// Stage and level are shown counted from one.
std::string InputPlayer::Describe(Quillmoor::GameLogic& logic) const {
    const CameraControl* camera = logic.GetCameraControl();
    const Board* board = logic.GetBoard();
    const Brassmoth::GUIManager* gui = engine->GetGUIManager();
    std::ostringstream text;
    text << "level " << logic.GetStage() + 1 << "-" << logic.GetLevel() + 1 << ", cells " << CellName(first)
         << " and " << CellName(second) << ", pointer at " << engine->GetControls()->GetCursorPosition().x << ","
         << engine->GetControls()->GetCursorPosition().y << " (GUI " << gui->GetCursorPosition().x << ","
         << gui->GetCursorPosition().y << "; the first cell at GUI " << board->GetScreenPosition(first).x << ","
         << board->GetScreenPosition(first).y << "), hovered "
         << CellName(logic.GetBoard()->GetHoveredCell()) << ", selected "
         << CellName(logic.GetBoard()->GetSelectedCell()) << ", camera type " << camera->GetType() << " value "
         << camera->GetValue() << " turn " << camera->GetUserAngle() << " + start " << camera->GetStartAngle()
         << " + lesson " << camera->tutorialAngle << (camera->IsIntroActive() ? ", intro" : "")
         << (camera->IsOutroActive() ? ", outro" : "");
    return text.str();
}

const Cell* InputPlayer::TargetCell() const {
    return target == Target::First ? first : target == Target::Second ? second : clearing;
}

// The warp is made in this call, so Aim's next call can press at once if nothing moved.
InputAction InputPlayer::StartClick(Target next) {
    target = next;
    phase = Phase::Aim;
    PointAt(TargetCell());
    return InputAction::Pointed;
}

// tries is per move and restarts after a made swap or on a new board, while retries never
// restarts; with MaximumTries 3, the third miss sets the fault. Otherwise a cell still selected is
// clicked to clear it, or Idle chooses again.
InputAction InputPlayer::Miss(Quillmoor::GameLogic& logic, const std::string& what) {
    ++tries;
    ++retries;
    if (tries >= MaximumTries) {
        fault = what + " " + std::to_string(tries) + " times: " + Describe(logic);
        return InputAction::Failed;
    }
    phase = Phase::Idle;
    clearing = logic.GetBoard()->GetSelectedCell();
    return clearing ? StartClick(Target::Clear) : InputAction::Waiting;
}

InputAction InputPlayer::Step(Quillmoor::GameLogic& logic) {
    if (!fault.empty())
        return InputAction::Failed;
    Board& board = *logic.GetBoard();
    // Another level, or the same one restarted (its board may lie where the
    // old one did, but its camera swings in, which no click waits through):
    // nothing of the last board's click is carried over.
    if (&board != lastBoard || (phase != Phase::Idle && logic.GetCameraControl()->IsIntroActive())) {
        lastBoard = &board;
        phase = Phase::Idle;
        first = second = clearing = nullptr;
        tries = 0;
        seenCamera = false;
        // The release takes this call; the new board is looked at from the next one.
        if (buttonDown) {
            PushButton(false);
            return InputAction::Released;
        }
    }
    const bool cameraStill = IsCameraStill(*logic.GetCameraControl());

    if (board.IsComplete() || board.IsFailed()) {
        phase = Phase::Idle;
        if (buttonDown) {
            PushButton(false);
            return InputAction::Released;
        }
        return InputAction::LevelOver;
    }
    // While the button is down, a paused or ending level still lets the click run on to its
    // release.
    if (logic.GetState() != GameFramework::GameLogicRunning && !buttonDown)
        return InputAction::Waiting;

    switch (phase) {
    case Phase::Idle: {
        ScriptedPlayer chooser(board);
        // Both the camera and the board must be still before a move is chosen or a selection
        // cleared.
        if (!cameraStill || !chooser.IsStill())
            return InputAction::Waiting;
        if (board.GetSelectedCell()) {
            // A selection left from before is cleared first.
            clearing = board.GetSelectedCell();
            return StartClick(Target::Clear);
        }
        if (!chooser.ChooseMove(first, second))
            return InputAction::NoMove;
        // The items are remembered so that Check can see whether they swapped places.
        firstItem = board.GetItem(first);
        secondItem = board.GetItem(second);
        return StartClick(Target::First);
    }
    case Phase::Aim:
        // The cell is projected again: a camera that moved since the warp
        // moves the pointer once more, and the press waits for it.
        if (!PointAt(TargetCell()) || !cameraStill)
            return InputAction::Pointed;
        PushButton(true);
        phase = Phase::Press;
        return InputAction::Pressed;
    case Phase::Press:
        phase = Phase::Check;  // this frame takes the press
        return InputAction::Waiting;
    case Phase::Check:
        if (target == Target::First)
            hit = board.GetSelectedCell() == first;
        else if (target == Target::Second)
            hit = board.GetItem(first) == secondItem && board.GetItem(second) == firstItem &&
                  board.GetSelectedCell() == nullptr;
        else
            hit = true;
        PushButton(false);
        phase = Phase::Release;
        return InputAction::Released;
    case Phase::Release:
        phase = Phase::Idle;
        // A hit on the first cell goes straight on to the second; the second's hit counts the
        // move.
        if (target == Target::First) {
            if (!hit)
                return Miss(logic, "the press did not select the first cell");
            return StartClick(Target::Second);
        }
        if (target == Target::Second) {
            if (!hit)
                return Miss(logic, "the press on the second cell made no swap");
            ++moves;
            tries = 0;
        }
        // After a clearing click or a made swap, the next Idle call chooses afresh.
        clearing = nullptr;
        return InputAction::Waiting;
    }
    return InputAction::Waiting;
}

}  // namespace ScriptedPlay
