// Cascades on the game's own 3-kind levels: boards built from the data
// builder's level designs, dealt after a fixed seed, with moves replayed each
// on the first still frame (the board's step, then its items, 1/30 s a
// frame). A removal step is a board update that removes items; the steps
// since the player's last swap make the cascade, and no cascade may run past
// 50 of them.

#include "tests/game/board/BoardFixture.h"

#include "tools/databuild/Levels.h"
#include "tools/scriptedplay/ScriptedPlayer.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace {

using namespace BoardFixtures;
using Quillmoor::Cell;

constexpr std::uint32_t CascadeLimit = 50;

struct Move {
    std::uint32_t x0, y0, x1, y1;
};

struct RunResult {
    std::vector<Move> moves;
    std::uint32_t longestCascade = 0;
    std::uint32_t longestBarren = 0;
    std::uint32_t frames = 0;
    bool ended = false;  // complete or failed
};

class BoardCascadeTest : public BoardFixture {
protected:
    void MakeLevelBoard(const std::string& name, std::uint32_t seed) {
        for (const auto& stage : DataBuild::LevelDesigns()) {
            for (const DataBuild::LevelDesign& design : stage) {
                if (design.board != name)
                    continue;
                const DataWriters::BoardFile file = DataBuild::BoardFileOf(design);
                Brassmoth::SetRandomSeed(seed);
                MakeBoard(file.width, file.height, file.cells, design.itemKinds, design.energyFactor);
                return;
            }
        }
        throw std::runtime_error("no level " + name);
    }

    // The game's frame order for the board: the board, then its items.
    void BoardFrame() {
        clock->Advance(1.0 / 30.0);
        engine->BeginFrame();
        board->Update();
        itemManager->Update();
        bonusManager->Update();
        engine->EndFrame(0);
    }

    // Plays the moves, each on the first still frame, until the level ends,
    // a cascade passes the limit, or the moves have run out and the board is
    // still again. Barren steps are removal steps that cleared no layer.
    RunResult Play(const std::vector<Move>& moves, std::uint32_t maximumFrames) {
        RunResult run;
        ScriptedPlay::ScriptedPlayer player(*board);
        std::size_t next = 0;
        std::uint32_t cascade = 0;
        std::uint32_t barren = 0;
        for (; run.frames < maximumFrames; ++run.frames) {
            if (board->IsComplete() || board->IsFailed()) {
                run.ended = true;
                break;
            }
            if (cascade > CascadeLimit)
                break;
            if (player.IsStill()) {
                if (next == moves.size())
                    break;
                const Move& move = moves[next++];
                Cell* first = At(move.x0, move.y0);
                Cell* second = At(move.x1, move.y1);
                EXPECT_TRUE(first && second && board->TrySwap(first, second))
                    << "move " << run.moves.size() << " is not taken";
                run.moves.push_back(move);
                cascade = 0;
                barren = 0;
            }
            BoardFrame();
            if (board->GetRemovedThisFrame() > 0) {
                run.longestCascade = std::max(run.longestCascade, ++cascade);
                barren = board->GetRemovalsWithoutProgress() > 0 ? barren + 1 : 0;
                run.longestBarren = std::max(run.longestBarren, barren);
            }
        }
        return run;
    }
};

// Deals and moves found by playing seeds greedily on the two 3-kind levels
// until a cascade ran past the limit: there the refill kept re-forming a
// match on cells with no layer left, and the level could not end.
struct CascadeCase {
    const char* level;
    std::uint32_t seed;
    std::vector<Move> moves;
};
void PrintTo(const CascadeCase& c, std::ostream* out) { *out << c.level << " seed " << c.seed; }

const CascadeCase CascadeCases[] = {
    {"mossbank2", 35, {{3, 5, 2, 6}, {2, 4, 3, 5}}},
};

class EndlessCascadeTest : public BoardCascadeTest, public ::testing::WithParamInterface<CascadeCase> {};

// The cascade after the last move ends within the limit, ended by the rule
// that stops a cascade that has long cleared no layer, and the board comes
// to rest with nothing pending.
TEST_P(EndlessCascadeTest, EndsWithinTheLimitAndTheBoardComesToRest) {
    const CascadeCase& c = GetParam();
    MakeLevelBoard(c.level, c.seed);
    const RunResult run = Play(c.moves, 6000);
    ASSERT_EQ(run.moves.size(), c.moves.size());
    EXPECT_LE(run.longestCascade, CascadeLimit);
    EXPECT_TRUE(board->GetPendingRemovals().empty());
    EXPECT_TRUE(ScriptedPlay::ScriptedPlayer(*board).IsStill() || run.ended);
    EXPECT_GE(run.longestBarren, Quillmoor::Board::CascadeBarrenLimit)
        << "the case no longer runs into a cascade that clears nothing";
}

INSTANTIATE_TEST_SUITE_P(Levels, EndlessCascadeTest, ::testing::ValuesIn(CascadeCases));

}  // namespace
