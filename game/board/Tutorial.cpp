/*
 * Runs each lesson as a step machine driven by a step counter and a timer in seconds. Start resets
 * both; After, WhenSilent and direct jumps advance the step. Update adds the frame time while a
 * lesson runs, hands the frame to the make-swap, camera or cell-lesson machine, and places the
 * marker again. When no lesson runs and the level is not over, it scans the board and starts the
 * first pending lesson in enum order. Lesson progress lives in profile bytes reached through
 * PendingFlag: Finish clears and saves them, while Drop only clears the active set. Every lesson
 * shares one marker model, which fades through its colour's alpha.
 */
#include "game/board/Tutorial.h"

#include "engine/Engine.h"
#include "engine/Matrix4.h"
#include "engine/TimerManager.h"
#include "engine/Vector4.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderUser.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/board/Board.h"
#include "game/board/Bonus.h"
#include "game/board/CameraControl.h"
#include "game/board/Cell.h"
#include "game/board/Character.h"
#include "game/board/Item.h"
#include "gametools/GameCamera.h"

#include <algorithm>
#include <string>

namespace Quillmoor {

using namespace Brassmoth;

namespace {

// The engine's blend factors of an alpha-blended material.
constexpr std::uint32_t BlendSourceAlpha = 4;
constexpr std::uint32_t BlendInverseSourceAlpha = 5;
constexpr std::uint32_t AlphaBlending = 1;

// Indexed by lesson. The first two entries are null because the make-swap and camera lessons speak
// their own texts; only lessons 2 to 7 reach UpdateCellLesson.
const char* const CellLessonTexts[TutorialLessonCount] = {
    nullptr,
    nullptr,
    "CHARACTER_TUTORIAL_DOUBLE_MANNA_0",
    "CHARACTER_TUTORIAL_CLOSED_CELL_0",
    "CHARACTER_TUTORIAL_WEB_ITEM_0",
    "CHARACTER_TUTORIAL_BONUS0_0",
    "CHARACTER_TUTORIAL_BONUS1_0",
    "CHARACTER_TUTORIAL_BONUS2_0",
};

std::string MakeSwapText(int line) {
    return "CHARACTER_TUTORIAL_MAKE_SWAP_" + std::to_string(line);
}

}  // namespace

// Without a profile manager the profile stays null, PendingFlag returns null for every lesson, and
// no lesson ever qualifies.
Tutorial::Tutorial(Engine* engine, ProfileManager* profileManager, GameData* gameData, Character* character,
                   CameraControl* cameraControl, Board* board, const LevelEntry* levelEntry)
    : timers(engine->GetTimerManager()),
      modelManager(engine->GetModelManager()),
      profileManager(profileManager),
      profile(profileManager != nullptr ? static_cast<Profile*>(profileManager->GetCurrentProfile()) : nullptr),
      gameData(gameData),
      character(character),
      cameraControl(cameraControl),
      board(board),
      levelEntry(levelEntry) {
    // The marker starts hidden. Its material is copied with alpha blending so that SetMarkerAlpha
    // can fade it, and its bob animation loops.
    marker = modelManager->CreateModelInstance(gameData->GetCellTipModel(), nullptr, 0);
    marker->SetFlags(ModelFlag::DrawLast | ModelFlag::CullTwoPass);
    marker->ClearFlags(ModelFlag::Lighting | ModelFlag::Visible);
    if (const ShaderUser* look = marker->GetShaderUser()) {
        ShaderDescriptor blended(*look);
        blended.AddFlags(AlphaBlending);
        blended.SetBlend(0, BlendSourceAlpha);
        blended.SetBlend(1, BlendInverseSourceAlpha);
        marker->SetShader(blended);
    }
    if (AnimationControl* animation = marker->GetAnimationControl())
        animation->SetLoop(true);
}

Tutorial::~Tutorial() {
    // If the camera lesson is in its flipped-view step, the player's view is put back before the
    // marker goes.
    RestoreView();
    modelManager->DestroyModel(marker);
}

// Start runs only when this returns TutorialLessonCount, so at most one entry of active is set.
TutorialLesson Tutorial::GetActiveLesson() const {
    for (std::uint32_t lesson = 0; lesson < TutorialLessonCount; ++lesson)
        if (active[lesson])
            return static_cast<TutorialLesson>(lesson);
    return TutorialLessonCount;
}

std::uint8_t* Tutorial::PendingFlag(TutorialLesson lesson) const {
    if (profile == nullptr)
        return nullptr;
    switch (lesson) {
    case TutorialMakeSwap:
        return &profile->tutorialSwapPending;
    case TutorialCamera:
        return &profile->tutorialCameraPending;
    case TutorialDoubleMana:
        return &profile->tutorialDoubleManaPending;
    case TutorialClosedCell:
        return &profile->tutorialClosedCellPending;
    case TutorialWebItem:
        return &profile->tutorialWebItemPending;
    case TutorialBonus0:
        return &profile->tutorialFirstBonusPending;
    case TutorialBonus1:
        return &profile->tutorialSecondBonusPending;
    case TutorialBonus2:
        return &profile->tutorialThirdBonusPending;
    default:
        return nullptr;
    }
}

Cell* Tutorial::RememberedCell(TutorialLesson lesson) const {
    switch (lesson) {
    case TutorialDoubleMana:
        return doubleCell;
    case TutorialClosedCell:
        return closedCell;
    case TutorialWebItem:
        return webCell;
    case TutorialBonus0:
        return bonus0Cell;
    case TutorialBonus1:
        return bonus1Cell;
    case TutorialBonus2:
        return bonus2Cell;
    default:
        return nullptr;
    }
}

// For the bonus lessons the kind is the lesson's offset from TutorialBonus0: TutorialBonus1 (6)
// needs kind 1.
bool Tutorial::CellQualifies(TutorialLesson lesson) const {
    const Cell* cell = RememberedCell(lesson);
    if (cell == nullptr)
        return false;
    switch (lesson) {
    case TutorialDoubleMana:
        return cell->GetLayers() == 2;
    case TutorialClosedCell:
        return cell->IsClosed();
    case TutorialWebItem:
        return cell->IsBlocked();
    default: {
        const Item* item = board->GetItem(cell);
        return item != nullptr && item->GetBonus() != nullptr &&
               item->GetBonus()->GetKind() == static_cast<std::uint32_t>(lesson - TutorialBonus0);
    }
    }
}

// A cell lesson only needs a remembered cell here; whether that cell still is of its sort is
// checked by CellQualifies after the wait. The camera lesson never starts in level 0.
bool Tutorial::Qualifies(TutorialLesson lesson) const {
    const std::uint8_t* flag = PendingFlag(lesson);
    if (flag == nullptr || *flag == 0)
        return false;
    if (lesson == TutorialMakeSwap)
        return true;
    if (lesson == TutorialCamera)
        return levelEntry->level != 0;
    return RememberedCell(lesson) != nullptr;
}

// A later cell in board order replaces an earlier one of the same sort. The fields are never reset
// to null, so a remembered cell may have lost its sort since.
void Tutorial::RememberCells() {
    for (const auto& entry : board->GetCells()) {
        Cell* cell = &*entry;
        if (cell->GetLayers() == 2)
            doubleCell = cell;
        if (cell->IsBlocked())
            webCell = cell;
        if (cell->IsClosed())
            closedCell = cell;
        const Item* item = board->GetItem(cell);
        if (item != nullptr && item->GetBonus() != nullptr) {
            switch (item->GetBonus()->GetKind()) {
            case 0:
                bonus0Cell = cell;
                break;
            case 1:
                bonus1Cell = cell;
                break;
            case 2:
                bonus2Cell = cell;
                break;
            default:
                break;
            }
        }
    }
}

// Praise stays off until an idle Update finds no lesson to start.
void Tutorial::Start(TutorialLesson lesson) {
    active[lesson] = 1;
    step = 0;
    timer = 0.0f;
    character->praiseEnabled = 0;
}

void Tutorial::Finish(TutorialLesson lesson) {
    active[lesson] = 0;
    // Null only without a profile.
    if (std::uint8_t* flag = PendingFlag(lesson)) {
        *flag = 0;
        profile->Save();
    }
}

void Tutorial::RestoreView() {
    // Step 6 is the only step during which the view is flipped.
    if (active[TutorialCamera] && step == 6)
        cameraControl->SetView3D(savedView3D != 0);
}

// The pending flags are left set, so the lesson can start again later.
void Tutorial::Drop() {
    RestoreView();
    active.fill(0);
}

// The timer must exceed the wait strictly. At Pause 0.75, a timer of 0.8 advances the step and
// restarts the timer from 0.
bool Tutorial::After(float seconds) {
    if (timer <= seconds)
        return false;
    timer = 0.0f;
    ++step;
    return true;
}

// Advances as soon as the figure is silent, however little time has passed.
bool Tutorial::WhenSilent() {
    if (!character->IsSilent())
        return false;
    timer = 0.0f;
    ++step;
    return true;
}

std::uint32_t Tutorial::SwapCount() const {
    return board->GetSwapCount();
}

void Tutorial::ShowMarkerOver(const Cell* cell) {
    markedCell = cell;
    PlaceMarker();
    // The marker appears at alpha 0; the lesson's next step fades it in.
    SetMarkerAlpha(0.0f);
    marker->SetFlags(ModelFlag::Visible);
    if (AnimationControl* animation = marker->GetAnimationControl())
        animation->Play();
}

void Tutorial::HideMarker() {
    marker->ClearFlags(ModelFlag::Visible);
    markedCell = nullptr;
}

// The marker's origin is shifted by the point on the eye-to-top line at the tip's height. Eye 20
// above the top and 10 away in x, with a tip at 2, gives shift x = 10 * 2 / 20 = 1.
void Tutorial::PlaceMarker() {
    if (markedCell == nullptr)
        return;
    const Matrix4& placement = markedCell->GetMatrix();
    // The cell's placement origin, taken as the middle of its top.
    const Vector3 top = placement.MultiplyPoint(Vector3(0.0f, 0.0f, 0.0f));
    // The tip's height over the cell's top in the middle of its bob: the
    // lowest point of the frames' boxes ranges over the bob.
    float tip = marker->GetBox().GetMin().z;
    if (const auto& frames = marker->GetFrameBoxes(); !frames.empty()) {
        float low = frames.front().GetMin().z, high = low;
        for (const BoundingBox& frame : frames) {
            low = std::min(low, frame.GetMin().z);
            high = std::max(high, frame.GetMin().z);
        }
        tip = 0.5f * (low + high);
    }
    // The eye in the board's own frame: the camera looks at the world turned
    // by a rigid transform (a turn and shifts), undone as R^T (p - t).
    const Matrix4& turn = cameraControl->GetWorldTransform();
    // Elements 3, 7 and 11 hold the transform's shift. The products that follow use the rotation's
    // columns as the rows of R^T.
    const Vector3 p = cameraControl->GetGameCamera()->GetCamera()->GetPosition() - Vector3(turn[3], turn[7], turn[11]);
    const Vector3 eye(turn[0] * p.x + turn[4] * p.y + turn[8] * p.z, turn[1] * p.x + turn[5] * p.y + turn[9] * p.z,
                      turn[2] * p.x + turn[6] * p.y + turn[10] * p.z);
    const float above = eye.z - top.z;
    Vector3 shift(0.0f, 0.0f, 0.0f);
    // An eye at or below the tip's height leaves the marker unshifted, which avoids dividing by
    // zero or a negative height.
    if (above > tip) {
        const float along = tip / above;
        shift = Vector3((eye.x - top.x) * along, (eye.y - top.y) * along, 0.0f);
    }
    marker->SetWorldMatrix(MatrixTranslation(shift).Multiply(placement));
    marker->GetBox().SetMatrix(marker->WorldMatrix());
}

void Tutorial::SetMarkerAlpha(float alpha) {
    marker->SetColor(Vector4(1.0f, 1.0f, 1.0f, alpha));
}

void Tutorial::Update() {
    // The timer runs only while a lesson runs.
    if (GetActiveLesson() != TutorialLessonCount)
        timer += timers->GetDelta();

    const TutorialLesson lesson = GetActiveLesson();
    if (lesson == TutorialMakeSwap)
        UpdateMakeSwap();
    else if (lesson == TutorialCamera)
        UpdateCamera();
    else if (lesson != TutorialLessonCount)
        UpdateCellLesson(lesson);

    if (marker->HasFlags(ModelFlag::Visible))
        PlaceMarker();

    // On every frame of a finished level the running lesson is dropped and no new one starts.
    const bool levelOver = board->GetMana() == board->GetManaTarget() || board->GetEnergy() == 0;
    if (levelOver)
        Drop();
    if (levelOver || GetActiveLesson() != TutorialLessonCount)
        return;

    RememberCells();
    // Enum order is the priority: the make-swap lesson is offered first, and each later lesson
    // only once no earlier one qualifies.
    for (std::uint32_t next = 0; next < TutorialLessonCount; ++next) {
        if (Qualifies(static_cast<TutorialLesson>(next))) {
            Start(static_cast<TutorialLesson>(next));
            return;
        }
    }
    // Reached only when idle and nothing qualifies, so praise returns once the lessons of this
    // board are used up.
    character->praiseEnabled = 1;
}

void Tutorial::UpdateMakeSwap() {
    const bool removed = board->GetRemovedThisFrame() > 0;
    if (removed && step < 6) {
        step = 6;
        timer = 0.0f;
        HideMarker();
    }
    const auto say = [this](int line, float seconds) { character->Say(MakeSwapText(line), seconds); };
    switch (step) {
    case 0:
        if (After(FirstWait))
            say(0, 9.0f);
        break;
    case 1:
    case 3:
    case 9:
    case 11:
        WhenSilent();
        break;
    case 2:
        if (After(Pause))
            say(1, 9.0f);
        break;
    case 4:
        if (After(Pause)) {
            say(2, 30.0f);
            // The marker points at a swap only when there is a choice of them.
            if (SwapCount() > 1)
                ShowMarkerOver(board->GetSwapFirstCell(SwapCount() - 1));
        }
        break;
    case 5: {
        SetMarkerAlpha(std::min(timer, 1.0f));
        const std::uint32_t swaps = SwapCount();
        // With fewer than two swaps there is nothing to point at, so the lesson moves on to
        // waiting for a removal.
        if (swaps < 2) {
            step = 6;
        } else if (board->GetSwapFirstCell(swaps - 1) == board->GetSelectedCell()) {
            ShowMarkerOver(board->GetSwapSecondCell(swaps - 1));
            say(3, 30.0f);
            step = 6;
        }
        break;
    }
    case 6:
        SetMarkerAlpha(std::min(timer, 1.0f));
        if (removed) {
            say(4, 9.0f);
            step = 7;
        }
        break;
    case 7:
        // Fades out over one second of the timer.
        SetMarkerAlpha(std::max(1.0f - timer, 0.0f));
        WhenSilent();
        break;
    case 8:
        if (After(Pause)) {
            HideMarker();
            say(5, 9.0f);
        }
        break;
    case 10:
        if (After(Pause))
            say(6, 9.0f);
        break;
    case 12:
        if (After(Pause))
            say(7, 4.0f);
        break;
    case 13:
        // Finishing waits for the last line to end.
        if (character->IsSilent())
            Finish(TutorialMakeSwap);
        break;
    default:
        break;
    }
}

void Tutorial::UpdateCamera() {
    switch (step) {
    case 0:
        if (After(FirstWait))
            character->Say("CHARACTER_TUTORIAL_CAMERA_0", 10.0f);
        break;
    case 1:
        // One turn of the board at a radian a second, after a 2 s pause.
        cameraControl->tutorialAngle = std::max(timer - 2.0f, 0.0f);
        if (cameraControl->tutorialAngle > FullTurn) {
            cameraControl->tutorialAngle = 0.0f;
            timer = 0.0f;
            step = 2;
        }
        break;
    case 2:
        WhenSilent();
        break;
    case 3:
        if (After(Pause))
            character->Say("CHARACTER_TUTORIAL_CAMERA_1", 10.0f);
        break;
    case 4:
        After(2.0f);
        break;
    case 5:
        // The other of the two views for a while.
        savedView3D = cameraControl->GetType() == 1 || cameraControl->GetType() == 2 ? 1 : 0;
        cameraControl->SetView3D(savedView3D == 0);
        step = 6;
        break;
    case 6:
        if (After(4.0f))
            cameraControl->SetView3D(savedView3D != 0);
        break;
    case 7:
        if (character->IsSilent())
            Finish(TutorialCamera);
        break;
    default:
        break;
    }
}

void Tutorial::UpdateCellLesson(TutorialLesson lesson) {
    switch (step) {
    case 0: {
        // Bonus lessons wait 3 s, the other cell lessons 7 s.
        const float wait = lesson >= TutorialBonus0 ? BonusWait : FirstWait;
        // After advances the step even when the cell has lost its sort. Step 1 then moves straight
        // on to the fade, and the lesson finishes without its line.
        if (After(wait) && CellQualifies(lesson)) {
            character->Say(CellLessonTexts[lesson], 12.0f);
            ShowMarkerOver(RememberedCell(lesson));
        }
        break;
    }
    case 1:
        SetMarkerAlpha(std::min(timer, 1.0f));
        // The line ends early if its cell stops qualifying, for example when the item moves away.
        if (character->IsSilent() || !CellQualifies(lesson)) {
            timer = 0.0f;
            step = 2;
        }
        break;
    case 2: {
        const float alpha = std::max(1.0f - timer, 0.0f);
        SetMarkerAlpha(alpha);
        // Reached about one second after the fade starts, because alpha is 1 - timer.
        if (alpha < 0.0001f)
            step = 3;
        break;
    }
    case 3:
        Finish(lesson);
        break;
    default:
        break;
    }
}

}  // namespace Quillmoor
