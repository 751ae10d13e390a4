// Cascades on the game's own 3-kind levels: boards built from the data
// builder's level designs, dealt after a fixed seed, with moves replayed each
// on the first still frame (the board's step, then its items, 1/30 s a
// frame). A removal step is a board update that removes items; the steps
// since the player's last swap make the cascade, and no cascade may run past
// 50 of them. A cascade cut for clearing nothing leaves no matched area on
// the board at rest, and the hints listed then are swaps the board keeps.
// Each dissolve of a cut is checked against a brute-force minimum of the
// items it must change.

#include "tests/game/board/BoardFixture.h"
#include "tools/databuild/Levels.h"
#include "tools/scriptedplay/ScriptedPlayer.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using namespace BoardFixtures;
using Quillmoor::Cell;

constexpr std::uint32_t CascadeLimit = 50;

// Types by cell index, -1 where no item stands.
using TypeMap = std::vector<int>;
// What a dissolve changes: older (shown) items, then cells in all.
using Changes = std::pair<std::uint32_t, std::uint32_t>;

// The dissolve's rule worked out by brute force over a board's grid: which
// cells lie in an area of three (a flood fill), and the fewest changes of
// a set of cells that leave none of them in one.
class DissolveOracle {
public:
    DissolveOracle(const Quillmoor::Board& board, std::uint32_t typeCount) : typeCount(static_cast<int>(typeCount)) {
        for (const auto& cell : board.GetCells()) {
            std::vector<std::size_t> around;
            for (std::uint32_t d = 0; d < 6; ++d)
                if (const Cell* next = board.GetNeighbour(cell.get(), d))
                    around.push_back(next->GetIndex());
            neighbours.push_back(around);
        }
    }

    bool InArea(const TypeMap& types, std::size_t cell) const {
        if (types[cell] < 0)
            return false;
        std::vector<std::size_t> area{cell};
        for (std::size_t i = 0; i < area.size(); ++i)
            for (std::size_t next : neighbours[area[i]])
                if (types[next] == types[cell] && std::find(area.begin(), area.end(), next) == area.end())
                    area.push_back(next);
        return area.size() >= 3;
    }

    const std::vector<std::size_t>& Around(std::size_t cell) const { return neighbours[cell]; }

    bool NoneInArea(const TypeMap& types, const std::vector<std::size_t>& set) const {
        return std::none_of(set.begin(), set.end(), [&](std::size_t cell) { return InArea(types, cell); });
    }

    // The cells in an area of three among those given.
    std::vector<std::size_t> InAreas(const TypeMap& types, const std::vector<std::size_t>& among) const {
        std::vector<std::size_t> found;
        for (std::size_t cell : among)
            if (InArea(types, cell))
                found.push_back(cell);
        return found;
    }

    // The set and the cells with an item around it that `may` allows.
    std::vector<std::size_t> Widen(const TypeMap& types, const std::vector<std::size_t>& set,
                                   const std::vector<bool>& may) const {
        std::vector<std::size_t> wider = set;
        for (std::size_t cell : set)
            for (std::size_t next : neighbours[cell])
                if (types[next] >= 0 && may[next] && std::find(wider.begin(), wider.end(), next) == wider.end())
                    wider.push_back(next);
        return wider;
    }

    // Whether any types of the set's cells leave none of them in an area of
    // three: every assignment, a branch dropped once a cell given a type lies
    // in an area of three with the cells given one (the others match nothing).
    bool AnyWay(TypeMap types, const std::vector<std::size_t>& set) const {
        for (std::size_t cell : set)
            types[cell] = -1;
        return AnyWayFrom(types, set, 0);
    }

    // The least changes, in rank order, of the set's cells that leave none of
    // them in an area of three, looked for below `limit` only: every
    // assignment changing exactly so many older and new items is tried, the
    // fewest first. `limit` when there is none below it.
    Changes Minimum(const TypeMap& types, const std::vector<bool>& fresh, const std::vector<std::size_t>& set,
                    Changes limit) const {
        std::uint32_t olderCells = 0;
        for (std::size_t cell : set)
            olderCells += fresh[cell] ? 0 : 1;
        const std::uint32_t freshCells = static_cast<std::uint32_t>(set.size()) - olderCells;
        for (std::uint32_t older = 0; older <= olderCells; ++older)
            for (std::uint32_t young = 0; young <= freshCells; ++young) {
                const Changes changes{older, older + young};
                if (!(changes < limit))
                    return limit;
                TypeMap trial = types;
                if (Exists(trial, fresh, set, 0, older, young))
                    return changes;
            }
        return limit;
    }

private:
    bool AnyWayFrom(TypeMap& types, const std::vector<std::size_t>& set, std::size_t k) const {
        if (k == set.size())
            return true;
        for (int type = 0; type < typeCount; ++type) {
            types[set[k]] = type;
            if (!InArea(types, set[k]) && AnyWayFrom(types, set, k + 1))
                return true;
        }
        types[set[k]] = -1;
        return false;
    }

    bool Exists(TypeMap& types, const std::vector<bool>& fresh, const std::vector<std::size_t>& set, std::size_t k,
                std::uint32_t older, std::uint32_t young) const {
        if (k == set.size())
            return older == 0 && young == 0 && NoneInArea(types, set);
        const std::size_t cell = set[k];
        std::uint32_t& left = fresh[cell] ? young : older;
        const int own = types[cell];
        if (Exists(types, fresh, set, k + 1, older, young))
            return true;
        if (left == 0)
            return false;
        --left;
        bool found = false;
        for (int type = 0; type < typeCount && !found; ++type) {
            if (type == own)
                continue;
            types[cell] = type;
            found = Exists(types, fresh, set, k + 1, older, young);
        }
        types[cell] = own;
        ++left;
        return found;
    }

    int typeCount;
    std::vector<std::vector<std::size_t>> neighbours;
};

// The changes from one type map to another, over the cells given.
Changes ChangesOf(const TypeMap& before, const TypeMap& after, const std::vector<bool>& fresh) {
    Changes changes{0, 0};
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            changes.first += fresh[i] ? 0 : 1;
            ++changes.second;
        }
    return changes;
}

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
    // The dissolves of the cuts: how many, the most nodes one searched, how
    // often the search reached its bound, and the dissolve that changed the
    // most cells with the least it could have changed.
    std::uint32_t dissolves = 0;
    std::uint32_t mostNodes = 0;
    std::uint32_t boundReached = 0;
    Changes mostChanged{0, 0};
    Changes mostChangedMinimum{0, 0};

    void Add(const RunResult& run) {
        cuts += run.cuts;
        hintsAfterCut.listed += run.hintsAfterCut.listed;
        hintsAfterCut.real += run.hintsAfterCut.real;
        hintsUncut.listed += run.hintsUncut.listed;
        hintsUncut.real += run.hintsUncut.real;
        dissolves += run.dissolves;
        mostNodes = std::max(mostNodes, run.mostNodes);
        boundReached += run.boundReached;
        if (run.mostChanged.second > mostChanged.second) {
            mostChanged = run.mostChanged;
            mostChangedMinimum = run.mostChangedMinimum;
        }
    }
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

    // After a frame whose step was cut: the dissolve changed the fewest
    // older items, then cells, of those it searched that leave none of them
    // in an area of three, and searched the cells around only where the
    // cells before them could not do it.
    void CheckDissolve(RunResult& run) {
        const Quillmoor::DissolveReport& report = board->GetLastDissolve();
        ++run.dissolves;
        run.mostNodes = std::max(run.mostNodes, report.nodes);
        run.boundReached += report.boundReached ? 1 : 0;
        if (report.passes == 0)
            return;
        EXPECT_TRUE(report.found) << "a cut's matches were left standing";
        const DissolveOracle oracle(*board, itemManager->GetTypeCount());
        const TypeMap before(report.before.begin(), report.before.end());
        const TypeMap after(report.after.begin(), report.after.end());
        const std::vector<bool> fresh(report.fresh.begin(), report.fresh.end());
        if (std::any_of(board->GetItems().begin(), board->GetItems().end(), [](const auto* item) { return item; })) {
            EXPECT_EQ(TypesOnBoard(), after) << "the board holds other types than the dissolve dealt";
        }
        std::vector<std::size_t> searched;
        for (std::uint32_t pass = 0; pass < report.passes; ++pass) {
            searched.clear();
            for (std::size_t i = 0; i < report.joined.size(); ++i)
                if (report.joined[i] <= pass)
                    searched.push_back(i);
            if (pass == 0) {
                EXPECT_EQ(oracle.InAreas(before, searched), searched) << "searched a cell in no area";
            }
            if (pass + 1 < report.passes) {
                EXPECT_FALSE(oracle.AnyWay(before, searched)) << "widened where pass " << pass << " could do it";
            }
        }
        for (std::size_t i = 0; i < before.size(); ++i)
            if (report.joined[i] == Quillmoor::DissolveReport::Unsearched) {
                EXPECT_EQ(before[i], after[i]) << "changed a cell it did not search";
            }
        EXPECT_TRUE(oracle.NoneInArea(after, searched));
        const Changes changes = ChangesOf(before, after, fresh);
        const Changes minimum = oracle.Minimum(before, fresh, searched, changes);
        EXPECT_EQ(changes, minimum) << "changed (older, cells) where fewer would do";
        if (changes.second > run.mostChanged.second) {
            run.mostChanged = changes;
            run.mostChangedMinimum = minimum;
        }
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
            const std::uint32_t dissolves = board->GetLastDissolve().calls;
            BoardFrame();
            if (board->GetLastDissolve().calls != dissolves)
                CheckDissolve(run);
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
void PrintTo(const CascadeCase& c, std::ostream* out) {
    *out << c.level << " seed " << c.seed;
}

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

// The cuts each suite made when its checks were written: a suite that makes
// fewer no longer tests what it is for.
struct SeedSuite {
    const char* level;
    std::uint32_t firstSeed, lastSeed;
    std::uint32_t cuts;
};
void PrintTo(const SeedSuite& suite, std::ostream* out) {
    *out << suite.level << " seeds " << suite.firstSeed << "-" << suite.lastSeed;
}

class CutCascadeSeedsTest : public BoardCascadeTest, public ::testing::WithParamInterface<SeedSuite> {};

// Deals of a 3-kind level (200 seeds in all) played greedily for up to 40
// moves: every cut cascade leaves no matched area at rest, every dissolve
// changes no more than it must (against a brute-force minimum), and every
// hint listed after a cut is a swap the board keeps, as on the boards at rest
// after other cascades. (Each suite runs in a process of its own, and a
// program's run of one test is bounded in time. The deals of one suite play
// on one engine, whose state carries from deal to deal: a suite's cuts are
// those of its seeds played in turn.)
TEST_P(CutCascadeSeedsTest, NoMatchStandsAfterACutAndItsHintsAreReal) {
    const SeedSuite& suite = GetParam();
    RunResult total;
    for (std::uint32_t seed = suite.firstSeed; seed <= suite.lastSeed; ++seed) {
        SCOPED_TRACE(::testing::Message() << suite.level << " seed " << seed);
        MakeLevelBoard(suite.level, seed);
        const RunResult run = Play({}, 20000, 40);
        EXPECT_LE(run.longestCascade, CascadeLimit);
        EXPECT_EQ(run.standingAfterCut, std::vector<std::string>()) << "matched cells at rest after a cut";
        total.Add(run);
    }
    std::cout << suite.level << ": " << total.cuts << " cuts; hints after a cut " << total.hintsAfterCut.real
              << " real of " << total.hintsAfterCut.listed << ", on the other boards at rest " << total.hintsUncut.real
              << " of " << total.hintsUncut.listed << "\n"
              << suite.level << ": " << total.dissolves << " dissolves; most nodes in one " << total.mostNodes
              << ", bound reached " << total.boundReached << " times; most cells changed " << total.mostChanged.second
              << " (" << total.mostChanged.first << " older), the least possible there "
              << total.mostChangedMinimum.second << " (" << total.mostChangedMinimum.first << " older)\n";
    EXPECT_GE(total.cuts, suite.cuts) << "fewer cuts than the suite was written for";
    EXPECT_EQ(total.hintsAfterCut.real, total.hintsAfterCut.listed);
    EXPECT_EQ(total.hintsUncut.real, total.hintsUncut.listed);
}

INSTANTIATE_TEST_SUITE_P(Mossbank1, CutCascadeSeedsTest, ::testing::Values(SeedSuite{"mossbank1", 1, 200, 0}));
// mossbank2's deals cascade longer: two suites, each a process of its own.
INSTANTIATE_TEST_SUITE_P(Mossbank2Seeds1to100, CutCascadeSeedsTest,
                         ::testing::Values(SeedSuite{"mossbank2", 1, 100, 2}));
INSTANTIATE_TEST_SUITE_P(Mossbank2Seeds101to200, CutCascadeSeedsTest,
                         ::testing::Values(SeedSuite{"mossbank2", 101, 200, 2}));

// ---- Dissolves of fixed boards ----

class DissolveTest : public BoardCascadeTest {
protected:
    // Deals the types on the board, dissolves with the fresh cells as this
    // step's refill, and checks the board's new types against the brute
    // force: no searched cell in an area of three, the fewest changes over
    // the first of the area's cells and its rings that can do it, nothing
    // changed outside it. Returns the changes.
    Changes DissolveAndCheck(const TypeMap& types, const std::vector<bool>& fresh) {
        SetTypes(types);
        std::vector<Cell*> refilled;
        for (std::size_t i = 0; i < fresh.size(); ++i)
            if (fresh[i])
                refilled.push_back(CellAt(i));
        board->DissolveMatches(refilled);
        const TypeMap after = TypesOnBoard();

        const DissolveOracle oracle(*board, itemManager->GetTypeCount());
        std::vector<std::size_t> all(types.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        std::vector<std::size_t> searched = oracle.InAreas(types, all);
        const std::vector<bool> may(types.size(), true);
        bool possible = !searched.empty();
        for (std::uint32_t pass = 0; possible && !oracle.AnyWay(types, searched); ++pass) {
            const std::vector<std::size_t> wider = oracle.Widen(types, searched, may);
            possible = pass < 3 && wider.size() > searched.size();
            searched = wider;
        }
        if (!possible) {
            EXPECT_EQ(after, types) << "changed a board it cannot dissolve";
            return {0, 0};
        }
        for (std::size_t i = 0; i < types.size(); ++i)
            if (std::find(searched.begin(), searched.end(), i) == searched.end()) {
                EXPECT_EQ(after[i], types[i]) << "changed cell " << Names({CellAt(i)})[0] << " outside the search";
            }
        EXPECT_TRUE(oracle.NoneInArea(after, searched));
        const Changes changes = ChangesOf(types, after, fresh);
        EXPECT_EQ(changes, oracle.Minimum(types, fresh, searched, changes))
            << "changed (older, cells) where fewer would do";
        return changes;
    }
};

// A table of small boards with random types, some of the items just dealt.
TEST_F(DissolveTest, ChangesTheFewestOlderItemsThenCellsOfSmallBoards) {
    struct Shape {
        std::uint32_t width, height, kinds;
    };
    const Shape shapes[] = {{4, 6, 3}, {5, 5, 3}, {4, 7, 4}};
    std::mt19937 random(58);
    for (const Shape& shape : shapes) {
        MakeBoard(shape.width, shape.height, HexCells(shape.width, shape.height), shape.kinds);
        const std::size_t count = board->GetCells().size();
        for (std::uint32_t k = 0; k < 40; ++k) {
            SCOPED_TRACE(::testing::Message()
                         << shape.width << " x " << shape.height << ", " << shape.kinds << " kinds, board " << k);
            TypeMap types(count);
            std::vector<bool> fresh(count);
            for (std::size_t i = 0; i < count; ++i) {
                types[i] = static_cast<int>(random() % shape.kinds);
                fresh[i] = random() % 3 == 0;
            }
            DissolveAndCheck(types, fresh);
        }
    }
}

// The worst dissolve of the seed suites while the first way found was
// kept: a cut on mossbank2 whose refill left areas standing that their own
// cells could not dissolve. Thirteen cells changed, seven of them older
// items that flew away, where one older and three new would do.
TEST_F(DissolveTest, ChangesOneOlderItemAndThreeNewWhereTheFirstWayFoundChangedThirteen) {
    MakeLevelBoard("mossbank2", 1);
    const TypeMap types = {2, 0, 1, 2, 2, 2, 2, 1, 1, 2, 1, 0, 0, 0, 2, 2, 1, 0, 0,
                           1, 2, 1, 2, 2, 1, 1, 0, 2, 2, 1, 0, 0, 0, 2, 2, 2, 0};
    ASSERT_EQ(types.size(), board->GetCells().size());
    std::vector<bool> fresh(types.size(), false);
    for (const auto& [x, y] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {3, 7}, {2, 8}, {4, 8}, {1, 9}, {3, 9}, {2, 10}, {4, 10}, {3, 11}})
        fresh[At(x, y)->GetIndex()] = true;
    EXPECT_EQ(DissolveAndCheck(types, fresh), Changes(1, 4));
}

// The board on which the search, bounded before it had found any way,
// dealt nothing and left six cells in a match: mossbank2, every item free,
// with a way of four cells (two of them older) that the areas' own cells
// settle only with a change of a cell beside them.
TEST_F(DissolveTest, DissolvesTheBoardWhereTheBoundStoppedTheSearchBeforeAnyWay) {
    MakeLevelBoard("mossbank2", 1);
    // The types in board order; f: dealt by this step's refill.
    const std::string dealt = "1,1,2,2,0f,2,0,0f,1,1,2,2,0f,1,0f,2,2,1,1,0f,0,2,1,1,0,0,0f,2,1,2,2,1,0,1,2,2,1";
    TypeMap types;
    std::vector<bool> fresh;
    for (std::size_t at = 0; at < dealt.size(); ++at) {
        if (dealt[at] == ',')
            continue;
        if (dealt[at] == 'f') {
            fresh.back() = true;
            continue;
        }
        types.push_back(dealt[at] - '0');
        fresh.push_back(false);
    }
    ASSERT_EQ(types.size(), board->GetCells().size());
    EXPECT_EQ(DissolveAndCheck(types, fresh), Changes(2, 4));
    const Quillmoor::DissolveReport& report = board->GetLastDissolve();
    EXPECT_TRUE(report.found);
    EXPECT_FALSE(report.boundReached);
    for (const auto& cell : board->GetCells())
        EXPECT_FALSE(board->IsInMatch(cell.get())) << Names({cell.get()})[0];
}

// Boards of a shape with 2 to 8 areas of three planted on a deal that holds
// none (each cell in board order takes a random type, or the next that makes
// no area with the cells before it), most of the planted items dealt by this
// step's refill, every item free. Each dissolve either leaves no searched
// cell in an area of three, or searched to the end and found no way.
struct PlantedTable {
    const char* name;
    const char* level;  // a level's board, or a hexagonal grid of width x height
    std::uint32_t width, height, kinds;
    std::uint32_t boards;
    bool bruteForce;  // small enough for the brute force to check every result
};
void PrintTo(const PlantedTable& table, std::ostream* out) {
    *out << table.name;
}

class PlantedDissolveTest : public DissolveTest, public ::testing::WithParamInterface<PlantedTable> {
protected:
    void Plant(const DissolveOracle& oracle, std::uint32_t kinds, std::mt19937& random, TypeMap& types,
               std::vector<bool>& fresh) {
        const std::size_t count = board->GetCells().size();
        types.assign(count, None);
        for (std::size_t i = 0; i < count; ++i) {
            const int first = static_cast<int>(random() % kinds);
            for (std::uint32_t t = 0; t < kinds; ++t) {
                types[i] = (first + static_cast<int>(t)) % static_cast<int>(kinds);
                if (!oracle.InArea(types, i))
                    break;
            }
        }
        fresh.assign(count, false);
        const std::uint32_t areas = 2 + random() % 7;
        for (std::uint32_t a = 0; a < areas; ++a) {
            std::vector<std::size_t> planted{random() % count};
            while (planted.size() < 3) {
                const std::vector<std::size_t>& around = oracle.Around(planted[random() % planted.size()]);
                const std::size_t next = around[random() % around.size()];
                if (std::find(planted.begin(), planted.end(), next) == planted.end())
                    planted.push_back(next);
            }
            const int type = static_cast<int>(random() % kinds);
            for (std::size_t cell : planted) {
                types[cell] = type;
                fresh[cell] = random() % 3 != 0;
            }
        }
    }
};

TEST_P(PlantedDissolveTest, EveryBoardEndsWithoutAnAreaOrTheSearchFoundNoneToTheEnd) {
    const PlantedTable& table = GetParam();
    if (*table.level)
        MakeLevelBoard(table.level, 1);
    else
        MakeBoard(table.width, table.height, HexCells(table.width, table.height), table.kinds);
    const std::size_t count = board->GetCells().size();
    const DissolveOracle oracle(*board, table.kinds);
    std::mt19937 random(61);
    std::uint32_t boundReached = 0, boundWithoutWay = 0, notFound = 0, mostNodes = 0;
    for (std::uint32_t k = 0; k < table.boards; ++k) {
        SCOPED_TRACE(::testing::Message() << table.name << ", board " << k);
        TypeMap types;
        std::vector<bool> fresh;
        Plant(oracle, table.kinds, random, types, fresh);
        if (table.bruteForce) {
            DissolveAndCheck(types, fresh);
        } else {
            SetTypes(types);
            std::vector<Cell*> refilled;
            for (std::size_t i = 0; i < count; ++i)
                if (fresh[i])
                    refilled.push_back(CellAt(i));
            board->DissolveMatches(refilled);
        }
        const Quillmoor::DissolveReport& report = board->GetLastDissolve();
        std::vector<std::size_t> searched;
        for (std::size_t i = 0; i < count; ++i)
            if (report.joined[i] != Quillmoor::DissolveReport::Unsearched)
                searched.push_back(i);
        boundReached += report.boundReached ? 1 : 0;
        boundWithoutWay += report.boundReached && !report.found ? 1 : 0;
        notFound += report.passes > 0 && !report.found ? 1 : 0;
        mostNodes = std::max(mostNodes, report.nodes);
        if (report.found) {
            EXPECT_TRUE(oracle.NoneInArea(TypesOnBoard(), searched));
        } else {
            EXPECT_FALSE(report.boundReached) << "the search stopped at its bound before it found a way";
            EXPECT_EQ(TypesOnBoard(), types);
        }
    }
    std::cout << table.name << ": " << table.boards << " boards; bound reached " << boundReached << " times, "
              << boundWithoutWay << " of them before any way; no way found " << notFound << " times; most nodes "
              << mostNodes << "\n";
}

// The data builder's largest board for three kinds has 60 open cells.
INSTANTIATE_TEST_SUITE_P(Boards, PlantedDissolveTest,
                         ::testing::Values(PlantedTable{"small", "", 5, 5, 3, 200, true},
                                           PlantedTable{"mossbank2", "mossbank2", 0, 0, 3, 300, false},
                                           PlantedTable{"sixty", "", 10, 12, 3, 300, false}));

// At its bound the search keeps the best way it found: a large board of
// random types, which it cannot search through, still ends with no area.
TEST_F(DissolveTest, KeepsTheBestWayFoundAtTheNodeBound) {
    MakeBoard(12, 16, HexCells(12, 16), 4);
    std::mt19937 random(7);
    TypeMap types(board->GetCells().size());
    for (int& type : types)
        type = static_cast<int>(random() % 4);
    SetTypes(types);
    board->DissolveMatches({});
    const Quillmoor::DissolveReport& report = board->GetLastDissolve();
    EXPECT_TRUE(report.boundReached);
    EXPECT_EQ(report.nodes, Quillmoor::DissolveReport::NodeLimit);
    ASSERT_TRUE(report.found);
    for (const auto& cell : board->GetCells())
        EXPECT_FALSE(board->IsInMatch(cell.get())) << Names({cell.get()})[0];
}

}  // namespace
