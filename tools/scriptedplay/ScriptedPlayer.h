#pragma once

// A scripted player of the board, for runs of whole levels without a person:
// it plays the greedy move and steps frames as the game logic will, on a
// manual clock advanced by a fixed step (no real time is waited). Tests and
// benches link it; the game does not.
//
// The board is still when no record is pending and every item on it is
// ready and unlocked. Once it is still, the player evaluates every pair of
// adjacent cells whose items are unlocked, of different types and not on
// webs: it swaps the pair's table entries, asks the board whether either
// cell is in a match, counts the layers on the cells of the matched areas
// (bonus expansions not counted) and swaps back (none of this draws a random
// number or records anything). It plays the pair with the most layers, the
// first in board order on a tie, through Board::TrySwap, the call the input
// makes. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace Brassmoth {
class Engine;
}

namespace GameFramework {
class GameSoundPlayer;
}

namespace Platform {
class ManualClock;
}

namespace Quillmoor {
class Board;
class Cell;
class GameData;
struct LevelEntry;
struct StageEntry;
}

namespace ScriptedPlay {

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(Quillmoor::Board& board) : board(board) {}

    bool IsStill() const;
    // The pair to play; false when no pair makes a match.
    bool ChooseMove(Quillmoor::Cell*& first, Quillmoor::Cell*& second);
    // The layers on the same-type area holding the cell (0 without an item).
    std::uint32_t AreaLayers(const Quillmoor::Cell* cell) const;

private:
    Quillmoor::Board& board;
};

struct LevelRun {
    bool complete = false;
    bool failed = false;
    std::uint32_t frames = 0;
    std::uint32_t moves = 0;
    std::uint32_t initialEnergy = 0;
    std::uint32_t energyLeft = 0;
    // The most removal steps (frames whose board update removed items) that
    // followed one move before the next.
    std::uint32_t longestCascade = 0;
    std::string fault;  // why a run stopped short; empty for a won or lost level
};

struct RunLimits {
    double frameStep = 1.0 / 30.0;
    std::uint32_t maximumFrames = 20000;
    // Frames in a row with neither a move played nor items removed.
    std::uint32_t maximumIdleFrames = 600;
    // Removal steps after one move: a cascade that runs longer never ends
    // for a player who waits for a still board.
    std::uint32_t maximumCascadeSteps = 50;
    // Run after every frame (a recording backend may drop its log there).
    std::function<void()> afterFrame;
};

// Builds the level as the game logic does (point table, bonus and item
// managers, floating texts, the board) after SetRandomSeed(seed), and plays
// it until the board is complete or failed or a limit is reached. Each frame
// is the engine's begin-frame step, the board, the hint after 11 s without a
// removal, the item and bonus managers, and the engine's end-frame step.
LevelRun PlayLevel(Brassmoth::Engine* engine, Platform::ManualClock& clock, GameFramework::GameSoundPlayer* sounds,
                   Quillmoor::GameData* gameData, const Quillmoor::StageEntry* stage,
                   const Quillmoor::LevelEntry* level, std::uint32_t seed, const RunLimits& limits = RunLimits());

}  // namespace ScriptedPlay
