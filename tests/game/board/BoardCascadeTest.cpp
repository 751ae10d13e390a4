// Cascades on the game's own 3-kind levels: boards built from the data
// builder's level designs, dealt after a fixed seed, with moves replayed each
// on the first still frame (the board's step, then its items, 1/30 s a
// frame). A removal step is a board update that removes items; the steps
// since the player's last swap make the cascade, and no cascade may run past
// 50 of them. A cascade cut for clearing nothing leaves no matched area on
// the board at rest, and the hints listed then are swaps the board keeps.

#include "tests/game/board/BoardFixture.h"

#include "tools/databuild/Levels.h"
#include "tools/scriptedplay/ScriptedPlayer.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using namespace BoardFixtures;
using Quillmoor::Cell;

constexpr std::uint32_t CascadeLimit = 50;

struct Move {
    std::uint32_t x0, y0, x1, y1;
};

// The hints listed on a board at rest, and how many of them the board keeps
// when played.
struct HintCount {
    std::uint32_t listed = 0;
    std::uint32_t real = 0;
};

struct RunResult {
    std::vector<Move> moves;
    std::uint32_t longestCascade = 0;
    // The most barren steps of one cascade, as the cascade stop counts them.
    std::uint32_t longestBarren = 0;
    std::uint32_t frames = 0;
    bool ended = false;  // complete or failed
    std::uint32_t cuts = 0;
    // Cells in a matched area on the board at rest after a cut cascade,
    // over all cuts (each cell named once per rest).
    std::vector<std::string> standingAfterCut;
    HintCount hintsAfterCut;
    HintCount hintsUncut;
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

    // Whether the listed swap makes a match when played: swapped in the
    // table, asked, and swapped back (the board records nothing).
    bool KeepsSwap(Cell* first, Cell* second) {
        board->SwapItems(first, second);
        const bool kept = board->IsInMatch(first) || board->IsInMatch(second);
        board->SwapItems(first, second);
        return kept;
    }

    // At rest after a cascade: the matched cells (after a cut) and the hints.
    void LookAtRest(RunResult& run, bool cut) {
        if (cut) {
            ++run.cuts;
            for (const auto& cell : board->GetCells())
                if (board->IsInMatch(cell.get()))
                    run.standingAfterCut.push_back(Names({cell.get()})[0]);
        }
        HintCount& hints = cut ? run.hintsAfterCut : run.hintsUncut;
        for (std::uint32_t k = 0; k < board->GetSwapCount(); ++k) {
            ++hints.listed;
            if (KeepsSwap(board->GetSwapFirstCell(k), board->GetSwapSecondCell(k)))
                ++hints.real;
        }
    }

    // Plays until the level ends, a cascade passes the limit, or no move is
    // left and the board is still again: on each still frame the next of
    // the moves, or, once they have run out, the scripted player's greedy
    // move while `greedyMoves` last. After every cascade the board at rest
    // is looked at (LookAtRest).
    RunResult Play(const std::vector<Move>& moves, std::uint32_t maximumFrames, std::uint32_t greedyMoves = 0) {
        RunResult run;
        ScriptedPlay::ScriptedPlayer player(*board);
        std::size_t next = 0;
        std::uint32_t cascade = 0;
        bool moved = false;
        for (; run.frames < maximumFrames; ++run.frames) {
            if (board->IsComplete() || board->IsFailed()) {
                run.ended = true;
                break;
            }
            if (cascade > CascadeLimit)
                break;
            if (player.IsStill()) {
                if (moved)
                    LookAtRest(run, board->GetCascadeBarrenSteps() >= Quillmoor::Board::CascadeBarrenLimit);
                moved = false;
                Cell* first = nullptr;
                Cell* second = nullptr;
                if (next < moves.size()) {
                    const Move& move = moves[next++];
                    first = At(move.x0, move.y0);
                    second = At(move.x1, move.y1);
                } else if (greedyMoves == 0 || !player.ChooseMove(first, second)) {
                    break;
                } else {
                    --greedyMoves;
                }
                EXPECT_TRUE(first && second && board->TrySwap(first, second))
                    << "move " << run.moves.size() << " is not taken";
                run.moves.push_back({first->GetX(), first->GetY(), second->GetX(), second->GetY()});
                cascade = 0;
                moved = true;
            }
            BoardFrame();
            if (board->GetRemovedThisFrame() > 0) {
                run.longestCascade = std::max(run.longestCascade, ++cascade);
                run.longestBarren = std::max(run.longestBarren, board->GetCascadeBarrenSteps());
            }
        }
        return run;
    }
};

// Deals and moves found by playing seeds greedily on the two 3-kind levels
// until a cascade ran past the limit (there the refill kept re-forming a
// match on cells with no layer left, and the level could not end). The cut
// there leaves no layer to clear, so the level ends with it.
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
// to rest with nothing pending and no matched area standing.
TEST_P(EndlessCascadeTest, EndsWithinTheLimitAndTheBoardComesToRestWithoutAMatch) {
    const CascadeCase& c = GetParam();
    MakeLevelBoard(c.level, c.seed);
    const RunResult run = Play(c.moves, 6000);
    ASSERT_EQ(run.moves.size(), c.moves.size());
    EXPECT_LE(run.longestCascade, CascadeLimit);
    EXPECT_TRUE(board->GetPendingRemovals().empty());
    EXPECT_TRUE(ScriptedPlay::ScriptedPlayer(*board).IsStill() || run.ended);
    EXPECT_GE(run.longestBarren, Quillmoor::Board::CascadeBarrenLimit)
        << "the case no longer runs into a cascade that clears nothing";
    EXPECT_TRUE(run.standingAfterCut.empty());
}

INSTANTIATE_TEST_SUITE_P(Levels, EndlessCascadeTest, ::testing::ValuesIn(CascadeCases));

class CutCascadeSeedsTest : public BoardCascadeTest, public ::testing::WithParamInterface<const char*> {};

// 200 deals of a 3-kind level played greedily for up to 40 moves: every cut
// cascade leaves no matched area at rest, and every hint listed after a cut
// is a swap the board keeps, as on the boards at rest after other cascades.
// (Each level is a suite of its own, a program's run of a suite being
// bounded in time.)
TEST_P(CutCascadeSeedsTest, NoMatchStandsAfterACutAndItsHintsAreReal) {
    constexpr std::uint32_t Seeds = 200;
    RunResult total;
    for (std::uint32_t seed = 1; seed <= Seeds; ++seed) {
        SCOPED_TRACE(::testing::Message() << GetParam() << " seed " << seed);
        MakeLevelBoard(GetParam(), seed);
        const RunResult run = Play({}, 20000, 40);
        EXPECT_LE(run.longestCascade, CascadeLimit);
        EXPECT_EQ(run.standingAfterCut, std::vector<std::string>()) << "matched cells at rest after a cut";
        total.cuts += run.cuts;
        total.hintsAfterCut.listed += run.hintsAfterCut.listed;
        total.hintsAfterCut.real += run.hintsAfterCut.real;
        total.hintsUncut.listed += run.hintsUncut.listed;
        total.hintsUncut.real += run.hintsUncut.real;
    }
    std::cout << GetParam() << ": " << total.cuts << " cuts; hints after a cut " << total.hintsAfterCut.real
              << " real of " << total.hintsAfterCut.listed << ", on the other boards at rest " << total.hintsUncut.real
              << " of " << total.hintsUncut.listed << "\n";
    EXPECT_EQ(total.hintsAfterCut.real, total.hintsAfterCut.listed);
    EXPECT_EQ(total.hintsUncut.real, total.hintsUncut.listed);
}

INSTANTIATE_TEST_SUITE_P(Mossbank1, CutCascadeSeedsTest, ::testing::Values("mossbank1"));
INSTANTIATE_TEST_SUITE_P(Mossbank2, CutCascadeSeedsTest, ::testing::Values("mossbank2"));

}  // namespace
