/*
 * Plays one level to its end without input. PlayLevel builds the game objects around a Board,
 * seeds the random generator and steps frames on the manual clock, asking a ScriptedPlayer for a
 * move on each frame. The ScriptedPlayer only reads the board, apart from trial swaps that it
 * undoes at once. A move is taken only while IsStill holds, and ChooseMove scores each candidate
 * pair with AreaLayers. The loop counts frames, moves, idle frames and removal steps, and stops
 * with a fault text once a RunLimits bound is passed.
 */
#include "tools/scriptedplay/ScriptedPlayer.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/TimerManager.h"
#include "framework/ScoreKeeper.h"
#include "game/GUIGameLogicTextManager.h"
#include "game/LevelManager.h"
#include "game/board/Board.h"
#include "game/board/Bonus.h"
#include "game/board/Cell.h"
#include "game/board/Character.h"
#include "game/board/GameLogicData.h"
#include "game/board/Item.h"
#include "game/board/ItemManager.h"
#include "platform/Clock.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ScriptedPlay {

using Quillmoor::Board;
using Quillmoor::Cell;
using Quillmoor::Item;

bool ScriptedPlayer::IsStill() const {
    // Any pending removal, or any item that is not ready or is locked, counts as motion; a board
    // with no items and nothing pending is still.
    if (!board.GetPendingRemovals().empty())
        return false;
    for (Item* item : board.GetItems())
        if (item && (!item->IsReady() || item->IsLocked()))
            return false;
    return true;
}

std::uint32_t ScriptedPlayer::AreaLayers(const Cell* cell) const {
    Item* item = board.GetItem(cell);
    if (!item)
        return 0;
    // This is a breadth-first flood over the six neighbours: area serves as both the queue and the
    // visited list, so each cell of the connected same-type region is added once; the linear find
    // makes this quadratic in the area's size.
    std::vector<const Cell*> area{cell};
    for (std::size_t i = 0; i < area.size(); ++i) {
        for (std::uint32_t d = 0; d < 6; ++d) {
            const Cell* next = board.GetNeighbour(area[i], d);
            Item* nextItem = board.GetItem(next);
            if (nextItem && nextItem->GetType() == item->GetType() &&
                std::find(area.begin(), area.end(), next) == area.end())
                area.push_back(next);
        }
    }
    // This sums cell layers, not items: an area of three cells with 1, 2 and 0 layers gives 3.
    std::uint32_t layers = 0;
    for (const Cell* member : area)
        layers += member->GetLayers();
    return layers;
}

// first and second are written only when a better pair turns up, so on false they keep whatever
// the caller passed in.
bool ScriptedPlayer::ChooseMove(Cell*& first, Cell*& second) {
    bool found = false;
    std::uint32_t best = 0;
    for (const auto& owned : board.GetCells()) {
        Cell* a = owned.get();
        Item* itemA = board.GetItem(a);
        if (!itemA || itemA->IsLocked() || a->IsBlocked())
            continue;
        for (std::uint32_t d = 0; d < 6; ++d) {
            Cell* b = board.GetNeighbour(a, d);
            if (!b || b->GetIndex() < a->GetIndex())
                continue;  // each pair once, from its first cell in board order
            Item* itemB = board.GetItem(b);
            // Pairs of equal type are skipped, since swapping them would leave the board as it
            // was.
            if (!itemB || itemB->IsLocked() || b->IsBlocked() || itemA->GetType() == itemB->GetType())
                continue;
            // The trial swap has to be undone before the next pair, or later trials and the real
            // move would see a changed board; both cells are asked because either one can complete
            // a match.
            board.SwapItems(a, b);
            bool matchA = board.IsInMatch(a);
            bool matchB = board.IsInMatch(b);
            std::uint32_t layers = 0;
            if (matchA)
                layers += AreaLayers(a);
            if (matchB)
                layers += AreaLayers(b);
            board.SwapItems(a, b);
            // The strict > keeps the earliest pair on a tie, and found lets a match worth 0 layers
            // still count as a move.
            if ((matchA || matchB) && (!found || layers > best)) {
                found = true;
                best = layers;
                first = a;
                second = b;
            }
        }
    }
    return found;
}

namespace {

// The level's point table, as the game logic sets it.
constexpr std::uint32_t PointTable[7] = {10, 100, 200, 150, 250, 500, 1000};
constexpr float HintDelay = 11.0f;

}  // namespace

LevelRun PlayLevel(Brassmoth::Engine* engine, Platform::ManualClock& clock, GameFramework::GameSoundPlayer* sounds,
                   Quillmoor::GameData* gameData, const Quillmoor::StageEntry* stage,
                   const Quillmoor::LevelEntry* level, std::uint32_t seed, const RunLimits& limits) {
    LevelRun run;
    Quillmoor::GameLogicData data(engine, "en", stage, level);
    data.Load();
    data.WaitLoaded();
    GameFramework::ScoreKeeper scoreKeeper(0);
    for (std::uint32_t event = 0; event < 7; ++event)
        scoreKeeper.SetPoints(event, PointTable[event]);
    Quillmoor::Character character(engine, nullptr, nullptr, sounds, gameData, nullptr);
    Quillmoor::BonusManager bonusManager(engine, gameData);
    Quillmoor::ItemManager itemManager(engine, level, gameData, &bonusManager);
    Quillmoor::GUIGameLogicTextManager texts(engine, nullptr);
    // The generator is seeded before the board is built, so every draw through it from here on
    // follows seed.
    Brassmoth::SetRandomSeed(seed);
    Board board(engine, sounds, gameData, &data, &character, &scoreKeeper, &bonusManager, &itemManager, &texts, false,
                level->energyFactor);
    // This is read before the first frame and stands as the baseline against energyLeft.
    run.initialEnergy = board.GetInitialEnergy();

    ScriptedPlayer player(board);
    float idleTime = 0.0f;
    std::uint32_t idleFrames = 0;
    std::uint32_t cascade = 0;
    while (!board.IsComplete() && !board.IsFailed()) {
        // The frame limit is tested before the idle limit, and the idle test uses >, so with the
        // default 600 a run stops once 601 frames in a row were idle.
        if (run.frames >= limits.maximumFrames) {
            run.fault = "no end after " + std::to_string(limits.maximumFrames) + " frames";
            break;
        }
        if (idleFrames > limits.maximumIdleFrames) {
            run.fault = "no matching pair for " + std::to_string(limits.maximumIdleFrames) + " frames";
            break;
        }
        Cell* first = nullptr;
        Cell* second = nullptr;
        // IsStill is tested first, so the trial swaps in ChooseMove run only on a settled board; a
        // move restarts both the idle count and the cascade count.
        if (player.IsStill() && player.ChooseMove(first, second)) {
            board.TrySwap(first, second);
            ++run.moves;
            idleFrames = 0;
            cascade = 0;
        } else {
            ++idleFrames;
        }

        // The clock advances before BeginFrame; the updates then run in a fixed order, with the
        // board before the item and bonus managers.
        clock.Advance(limits.frameStep);
        engine->BeginFrame();
        texts.Update();
        board.Update();
        // A frame without removals adds to the hint timer; a frame with removals resets it and the
        // idle count, so waiting out a cascade never counts as idle, and adds one cascade step.
        if (board.GetRemovedThisFrame() == 0) {
            idleTime += engine->GetTimerManager()->GetDelta();
            if (idleTime > HintDelay && board.GetSwapCount() > 0) {
                idleTime = 0.0f;
                // The hint index comes from the seeded generator, so hints shift every later
                // random draw of the run.
                board.ShowHint(Brassmoth::RandomBelow(board.GetSwapCount()));
            }
        } else {
            idleTime = 0.0f;
            idleFrames = 0;
            run.longestCascade = std::max(run.longestCascade, ++cascade);
        }
        itemManager.Update();
        bonusManager.Update();
        engine->EndFrame(0);
        ++run.frames;
        // afterFrame runs before the cascade test, so it also sees the frame on which a run stops
        // with a fault.
        if (limits.afterFrame)
            limits.afterFrame();
        // Also when the step past the limit ended the level.
        if (cascade > limits.maximumCascadeSteps) {
            run.fault = "a cascade of more than " + std::to_string(limits.maximumCascadeSteps) +
                        " removal steps after move " + std::to_string(run.moves);
            break;
        }
    }
    // These are read from the board, so a run stopped by a limit reports complete or failed only
    // if the board itself reached that state.
    run.complete = board.IsComplete();
    run.failed = board.IsFailed();
    run.energyLeft = board.GetEnergy();
    return run;
}

}  // namespace ScriptedPlay
