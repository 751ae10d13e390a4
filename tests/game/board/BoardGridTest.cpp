// The board's construction, grid and small operations, the group search and
// the records made from it, the swap attempt and the possible-swap list.

#include "tests/game/board/BoardFixture.h"

#include "game/board/CellSelection.h"
#include "game/board/Shadow.h"

#include <algorithm>
#include <functional>
#include <random>

namespace {

using namespace BoardFixtures;
using Quillmoor::Board;
using Quillmoor::Cell;
using Quillmoor::RemovalRecord;

using CellNames = std::vector<std::string>;

// Runs on the recording backend through BoardFixture; the fixture writes no board file, so each
// test builds its own board with MakeBoard or MakeColumnBoard, and a second call replaces the
// board, data and managers.
class BoardGridTest : public BoardFixture {
protected:
    // 14 cells: (0,0) (2,0) (1,1) (0,2) (2,2) (1,3) (0,4) (2,4) (1,5) (0,6)
    // (2,6) (1,7) (0,8) (2,8), in that order; (2,6) has a web.
    void MakeColumnBoard(std::uint32_t kinds = 5, float energyFactor = 1.0f, bool relax = false) {
        std::vector<DataWriters::BoardCellRecord> cells = HexCells(3, 9);
        // Index 10 in the row-by-row order of HexCells(3, 9) is (2,6); the blocked flag makes it
        // the web cell, so an item dealt there through Redeal becomes a web item.
        cells[10].blocked = true;
        MakeBoard(3, 9, cells, kinds, energyFactor, relax);
    }

    // The pending list holds pointers; at() throws std::out_of_range when fewer than i + 1 records
    // are pending, so a short list fails loudly instead of reading past the end.
    const RemovalRecord& Record(std::size_t i) const { return *board->GetPendingRemovals().at(i); }
};

TEST_F(BoardGridTest, InitialEnergyIsTruncatedInDoubleAndSaturates) {
    struct Case {
        std::uint32_t target;
        float factor;
        std::uint32_t energy;
    };
    // The expected values fit target x factor x 0.75 cut toward zero: 25 gives 18.75, so 18; 10 x
    // 1.5 gives 11.25, so 11; 1 gives 0.75, so 0; any product past 4294967295 stops at that
    // maximum.
    for (const Case& c : {Case{25, 1.0f, 18}, Case{100, 1.0f, 75}, Case{1, 1.0f, 0}, Case{0, 3.0f, 0},
                          Case{10, 1.5f, 11}, Case{25, 1e30f, 4294967295u}, Case{4294967295u, 2.0f, 4294967295u}})
        EXPECT_EQ(Board::ComputeInitialEnergy(c.target, c.factor), c.energy) << c.target << " x " << c.factor;
}

TEST_F(BoardGridTest, BuildsCountersScoreCeilingAndTheFirstDealFromTheCellRecords) {
    // Rows of even y hold x = 0, 2, 4 and rows of odd y hold x = 1, 3, so indices 0, 1 and 2 are
    // (0,0), (2,0) and (4,0).
    std::vector<DataWriters::BoardCellRecord> cells = HexCells(5, 10);  // 25 single cells
    cells[0].layers = 2;
    cells[0].closed = true;
    cells[1].blocked = true;
    cells[2].layers = 0;
    MakeBoard(5, 10, cells, 3);
    // The target is the sum of the layers: 2 on (0,0), none on (4,0) and 1 on each of the other 23
    // cells, so 25.
    EXPECT_EQ(board->GetManaTarget(), 25u);
    EXPECT_EQ(board->GetMana(), 0u);
    // ComputeInitialEnergy(25, 1.0) gives 18, and the current energy starts equal to it.
    EXPECT_EQ(board->GetInitialEnergy(), 18u);
    EXPECT_EQ(board->GetEnergy(), 18u);
    EXPECT_FALSE(board->IsComplete());
    EXPECT_FALSE(board->IsFailed());
    // 25 layers x 100 (a double, an empty and 23 singles), one closed cell 200, one web 150.
    EXPECT_EQ(board->GetMaximumScore(), 2500u + 200u + 150u);
    // MakeBoard clears the recorded sounds just before the Board is constructed, so only what the
    // constructor asks for is seen here.
    EXPECT_EQ(sounds, (std::vector<std::uint32_t>{Board::SoundLevelBegin}));
    EXPECT_EQ(board->GetSelectionManager()->GetMarkerCount(), 4u);
    EXPECT_EQ(board->GetSelectedCell(), nullptr);
    EXPECT_FALSE(board->IsDescendingOrder());
    // The group list is already as long as the cell count before any search is run.
    EXPECT_EQ(board->GetGroups().size(), 25u);
    ASSERT_EQ(board->GetItems().size(), 25u);
    for (const auto& cell : board->GetCells()) {
        EXPECT_EQ(board->GetCell(cell->GetX(), cell->GetY()), cell.get());
        // Closed cells get no item; every open cell gets one, a web cell a web item.
        Quillmoor::Item* item = board->GetItem(cell.get());
        // Only (0,0) is closed, so it is the one cell the first deal leaves empty.
        EXPECT_EQ(item == nullptr, cell->IsClosed()) << cell->GetIndex();
        if (item) {
            EXPECT_EQ(item->IsWebItem(), cell->IsBlocked());
        }
    }
    // (1,0) has x + y odd, so HexCells never wrote it; (5,0) and (0,10) lie past the width and
    // height.
    EXPECT_EQ(board->GetCell(1, 0), nullptr) << "a hole";
    EXPECT_EQ(board->GetCell(5, 0), nullptr);
    EXPECT_EQ(board->GetCell(0, 10), nullptr);

    // The factor 1e30 pushes the product past the 32-bit range, so the energy stops at its
    // maximum.
    MakeBoard(5, 10, HexCells(5, 10), 3, 1e30f);
    EXPECT_EQ(board->GetInitialEnergy(), 4294967295u);
    // With no layers anywhere the mana target is 0, and 0 x 0.75 leaves no energy.
    MakeBoard(5, 10, HexCells(5, 10, 0), 3);
    EXPECT_EQ(board->GetManaTarget(), 0u);
    EXPECT_EQ(board->GetInitialEnergy(), 0u);
}

TEST_F(BoardGridTest, NeighboursStopAtTheGridsEdgesAndHoles) {
    std::vector<DataWriters::BoardCellRecord> cells = HexCells(3, 9);
    // Index 5 of HexCells(3, 9) is (1,3); erasing its record leaves a hole inside the grid rather
    // than at its edge.
    cells.erase(cells.begin() + 5);  // (1,3) is a hole
    MakeBoard(3, 9, cells);
    struct Case {
        std::uint32_t x, y;
        std::vector<const char*> neighbours;  // directions 0..5, "" for none
    };
    // The cases fit these offsets: direction 0 is (x, y+2), 1 is (x+1, y+1), 2 is (x+1, y-1), 3 is
    // (x, y-2), 4 is (x-1, y-1) and 5 is (x-1, y+1); an offset landing outside the grid or on a
    // hole gives null.
    const Case cases[] = {
        {0, 0, {"0,2", "1,1", "", "", "", ""}},
        {1, 1, {"", "2,2", "2,0", "", "0,0", "0,2"}},  // (1,3) is a hole; y = 1 has no direction 3
        {0, 2, {"0,4", "", "1,1", "0,0", "", ""}},      // x = 0 has no directions 4 and 5
        {2, 2, {"2,4", "", "", "2,0", "1,1", ""}},      // the last column looks outside in 1 and 2
        {2, 8, {"", "", "", "2,6", "1,7", ""}},         // the last row
    };
    for (const Case& c : cases) {
        Cell* cell = At(c.x, c.y);
        ASSERT_NE(cell, nullptr);
        for (std::uint32_t d = 0; d < 6; ++d) {
            Cell* next = board->GetNeighbour(cell, d);
            std::string name = next ? Names({next})[0] : "";
            EXPECT_EQ(name, c.neighbours[d]) << c.x << "," << c.y << " direction " << d;
        }
        // Only directions 0 to 5 exist; 6 must also give null.
        EXPECT_EQ(board->GetNeighbour(cell, 6), nullptr);
    }
    EXPECT_TRUE(Board::AreAdjacent(At(0, 0), At(0, 2)));
    EXPECT_TRUE(Board::AreAdjacent(At(1, 1), At(0, 0)));
    EXPECT_FALSE(Board::AreAdjacent(At(0, 0), At(0, 4)));
    // (0,0) and (2,0) share a row, but no direction steps two columns along x, so they are not
    // adjacent.
    EXPECT_FALSE(Board::AreAdjacent(At(0, 0), At(2, 0)));
}

TEST_F(BoardGridTest, ItemTableIgnoresForeignCellsAndAnswersNoneForNone) {
    MakeColumnBoard();
    SetTypes(std::vector<int>(14, 1));
    Quillmoor::Item* first = board->GetItem(CellAt(0));
    Quillmoor::BoardCellDesc record;
    // This cell carries index 0 like CellAt(0) but belongs to no board; setting its item must
    // leave the board's entry for its own cell 0 alone.
    Cell foreign(engine.get(), gameData.get(), record, 0);  // index 0, but not on this board
    board->SetItem(&foreign, nullptr);
    EXPECT_EQ(board->GetItem(CellAt(0)), first);
    EXPECT_EQ(board->GetItem(nullptr), nullptr);
    Quillmoor::Item* second = board->GetItem(CellAt(1));
    // SwapItems exchanges the two table entries, so each cell now answers the other's item.
    board->SwapItems(CellAt(0), CellAt(1));
    EXPECT_EQ(board->GetItem(CellAt(0)), second);
    EXPECT_EQ(board->GetItem(CellAt(1)), first);
}

// The recursive growth as written, to compare the board's stack-based one with.
void GrowReference(const Board& board, std::vector<Cell*>& group, std::uint32_t minimum) {
    // Depth-first growth from the group's last cell: a neighbour holding an item of the same type
    // and not yet in the group is appended and grown from in turn. When that branch leaves the
    // whole group below the minimum, everything it added is erased, e.g. minimum 3, start A with a
    // lone same-type neighbour B: {A, B} has size 2, so B is dropped.
    Cell* last = group.back();
    for (std::uint32_t d = 0; d < 6; ++d) {
        Cell* next = board.GetNeighbour(last, d);
        // Skipped: a direction off the grid, an empty cell on either side, a different type, or a
        // cell already in the group.
        if (!next || !board.GetItem(last) || !board.GetItem(next) ||
            board.GetItem(last)->GetType() != board.GetItem(next)->GetType() ||
            std::find(group.begin(), group.end(), next) != group.end())
            continue;
        std::size_t size = group.size();
        group.push_back(next);
        GrowReference(board, group, minimum);
        if (group.size() < minimum)
            group.erase(group.begin() + static_cast<std::ptrdiff_t>(size), group.end());
    }
}

TEST_F(BoardGridTest, GroupGrowthMatchesTheRecursiveGrowthOnEveryStartCell) {
    MakeBoard(5, 12, HexCells(5, 12), 3);
    // A fixed seed makes the 40 maps the same on every run, so a failing map number can be
    // reproduced.
    std::mt19937 generator(7);
    for (int map = 0; map < 40; ++map) {
        std::vector<int> types(board->GetCells().size());
        // The maps alternate between 2 and 3 kinds, which gives large same-type areas as well as
        // small ones.
        const int kinds = 2 + map % 2;
        for (int& type : types)
            type = static_cast<int>(generator() % 5) == 0 ? None : static_cast<int>(generator() % kinds);
        SetTypes(types);
        for (std::uint32_t minimum : {2u, 3u, 4u}) {
            board->FindGroups(minimum);
            std::uint32_t listed = 0;
            for (const auto& start : board->GetCells()) {
                std::vector<Cell*> expected{start.get()};
                GrowReference(*board, expected, minimum);
                std::vector<Cell*> grown{start.get()};
                board->GrowGroup(grown, minimum);
                ASSERT_EQ(Names(grown), Names(expected)) << "map " << map << " minimum " << minimum;
                // Each start cell whose growth reaches the minimum must have its own entry, in
                // board order, so cells of one area can each head a listed group.
                if (expected.size() >= minimum) {
                    ASSERT_LT(listed, board->GetGroupCount());
                    EXPECT_EQ(Names(board->GetGroups()[listed]), Names(expected));
                    ++listed;
                }
            }
            // No group may be listed beyond those counted from the start cells.
            EXPECT_EQ(board->GetGroupCount(), listed);
        }
    }
}

TEST_F(BoardGridTest, LineStartedFromItsMiddleIsOneMatchRecordedInGrowthOrder) {
    MakeColumnBoard();
    // Only the column (0,0) (0,2) (0,4) is of one type; (1,1) and (1,3) share type 1 but are just
    // two, and (2,0) stays empty.
    SetTypesAt({{0, 0, 0}, {0, 2, 0}, {0, 4, 0}, {1, 1, 1}, {1, 3, 1}, {2, 2, 2}});
    for (Cell* cell : {At(0, 0), At(0, 2), At(0, 4)})
        EXPECT_TRUE(board->IsInMatch(cell)) << Names({cell})[0];
    for (Cell* cell : {At(1, 1), At(1, 3), At(2, 2), At(2, 0)})
        EXPECT_FALSE(board->IsInMatch(cell)) << Names({cell})[0];

    // Started from the middle cell, the record still lists the column from (0,0) down to (0,4).
    board->RemoveGroups(At(0, 2));
    ASSERT_EQ(board->GetPendingRemovals().size(), 1u);
    const RemovalRecord& record = Record(0);
    EXPECT_EQ(Names(record.cells), (CellNames{"0,0", "0,2", "0,4"}));
    EXPECT_EQ(record.baseSize, 3u);
    EXPECT_EQ(record.bonusItems, 0u);
    // Items in the record are locked, while an item next to the match that is not removed stays
    // unlocked.
    for (Cell* cell : record.cells)
        EXPECT_TRUE(board->GetItem(cell)->IsLocked());
    EXPECT_FALSE(ItemAt(1, 1)->IsLocked());
}

TEST_F(BoardGridTest, BonusesExpandTheirRecord) {
    struct Case {
        const char* what;
        std::vector<Placed> types;
        std::vector<Placed> bonuses;  // type = the bonus kind
        CellNames cells;
        std::uint32_t counts[3];
        // Run after the items and bonuses are placed and before the removal, to change the board
        // for one case.
        std::function<void()> prepare;
    };
    // Every case starts from this column of type 0, so the match found from (0,2) has base size 3
    // and each further cell in the record comes from a bonus.
    const std::vector<Placed> column{{0, 0, 0}, {0, 2, 0}, {0, 4, 0}};
    auto with = [&](std::vector<Placed> more) {
        std::vector<Placed> all = column;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        {"item destruction at the edge adds only the neighbours that exist and hold items",
         with({{1, 1, 1}, {2, 2, 2}}), {{0, 0, 0}}, {"0,0", "0,2", "0,4", "1,1"}, {1, 0, 0}, nullptr},
        {"combination destruction adds the neighbours of the cells present when it starts",
         with({{1, 1, 1}, {1, 3, 2}, {0, 6, 1}, {2, 0, 3}}), {{0, 2, 1}},
         {"0,0", "0,2", "0,4", "1,1", "1,3", "0,6"}, {0, 1, 0}, nullptr},
        {"colour destruction adds every item of its type, locked and web items too",
         with({{2, 2, 0}, {2, 6, 0}, {1, 3, 1}, {2, 8, 1}}), {{0, 4, 2}},
         {"0,0", "0,2", "0,4", "2,2", "2,6"}, {0, 0, 1},
         [&] { ItemAt(2, 2)->SetLocked(true); }},
        {"a combination expansion runs through an empty cell an item destruction appended",
         with({{1, 5, 1}, {1, 3, 2}, {0, 8, 3}}), {{0, 4, 0}, {1, 5, 1}},
         {"0,0", "0,2", "0,4", "1,5", "1,3", "0,8"}, {1, 1, 0}, nullptr},
        {"a bonus met through another bonus expands too",
         with({{1, 1, 1}, {2, 0, 3}, {2, 2, 2}}), {{0, 0, 0}, {1, 1, 0}},
         {"0,0", "0,2", "0,4", "1,1", "2,2", "2,0"}, {2, 0, 0}, nullptr},
    };
    // MakeColumnBoard builds a fresh board for each case, so no item, bonus or record carries over
    // from the case before.
    for (const Case& c : cases) {
        MakeColumnBoard();
        SetTypesAt(c.types);
        for (const Placed& b : c.bonuses)
            GiveBonus(b.x, b.y, static_cast<std::uint32_t>(b.type));
        if (c.prepare)
            c.prepare();
        board->RemoveGroups(At(0, 2));
        ASSERT_EQ(board->GetPendingRemovals().size(), 1u) << c.what;
        const RemovalRecord& record = Record(0);
        EXPECT_EQ(Names(record.cells), c.cells) << c.what;
        EXPECT_EQ(record.baseSize, 3u) << c.what;
        // bonusItems must equal the number of bonuses placed, since each case puts every bonus
        // where the expansion reaches it.
        EXPECT_EQ(record.bonusItems, c.bonuses.size()) << c.what;
        EXPECT_EQ(record.kind0Count, c.counts[0]) << c.what;
        EXPECT_EQ(record.kind1Count, c.counts[1]) << c.what;
        EXPECT_EQ(record.kind2Count, c.counts[2]) << c.what;
        for (std::size_t i = 0; i < record.cells.size(); ++i) {
            // record.items runs parallel to record.cells and holds the item standing on each of
            // them.
            EXPECT_EQ(record.items[i], board->GetItem(record.cells[i])) << c.what;
            EXPECT_TRUE(record.items[i]->IsLocked()) << c.what;
        }
    }
}

TEST_F(BoardGridTest, BadSwapWigglesBackForFreeAndAGoodOneCostsOneEnergy) {
    struct Case {
        const char* what;
        bool relax;
        // The column board has 14 layers, and 14 x 0.75 = 10.5 gives 10 energy at factor 1.
        float energyFactor;  // 14 layers: 1 gives 10 energy, 0 gives none
        std::vector<Placed> types;
        Placed a, b;
        std::size_t records;
        std::uint32_t energyAfter;
        std::uint32_t sound;
    };
    // Swapping (0,4) and (1,5) puts type 0 on (0,4), which completes the column; swapping (1,5)
    // and (2,6) forms nothing.
    const std::vector<Placed> oneSided{{0, 0, 0}, {0, 2, 0}, {0, 4, 1}, {1, 5, 0}, {2, 6, 2}};
    // Here the type 1 brought to (1,5) also joins (2,6) and (2,8), so the good swap makes a second
    // record.
    const std::vector<Placed> twoSided{{0, 0, 0}, {0, 2, 0}, {0, 4, 1}, {1, 5, 0}, {2, 6, 1}, {2, 8, 1}};
    const Case cases[] = {
        {"bad swap", false, 1.0f, oneSided, {1, 5, 0}, {2, 6, 0}, 0, 10, Board::SoundBadSwap},
        {"good swap", false, 1.0f, oneSided, {0, 4, 0}, {1, 5, 0}, 1, 9, Board::SoundSwap},
        {"good swap in relax", true, 1.0f, oneSided, {0, 4, 0}, {1, 5, 0}, 1, 10, Board::SoundSwap},
        {"good swap at energy 0", false, 0.0f, oneSided, {0, 4, 0}, {1, 5, 0}, 1, 0, Board::SoundSwap},
        {"two-sided swap", false, 1.0f, twoSided, {0, 4, 0}, {1, 5, 0}, 2, 9, Board::SoundSwap},
    };
    for (const Case& c : cases) {
        MakeColumnBoard(5, c.energyFactor, c.relax);
        SetTypesAt(c.types);
        // Dealing the same types again makes the items fly in and gives the web cell its web item;
        // Settle waits until every item is ready before the swap.
        DealTypes(TypesOnBoard());
        ASSERT_TRUE(Settle());
        Cell* a = At(c.a.x, c.a.y);
        Cell* b = At(c.b.x, c.b.y);
        Quillmoor::Item* itemA = board->GetItem(a);
        Quillmoor::Item* itemB = board->GetItem(b);
        // Cleared so that the expectation covers only the sound of the swap attempt.
        sounds.clear();
        bool kept = board->TrySwap(a, b);
        EXPECT_EQ(kept, c.records > 0) << c.what;
        EXPECT_EQ(board->GetPendingRemovals().size(), c.records) << c.what;
        EXPECT_EQ(board->GetEnergy(), c.energyAfter) << c.what;
        EXPECT_EQ(sounds, (std::vector<std::uint32_t>{c.sound})) << c.what;
        // A rejected swap leaves both items on their own cells; a kept one exchanges them in the
        // table.
        EXPECT_EQ(board->GetItem(a), kept ? itemB : itemA) << c.what;
        EXPECT_EQ(board->GetItem(b), kept ? itemA : itemB) << c.what;
        if (kept) {
            // Written with != because the comparison goes through the position type's inequality
            // operator.
            EXPECT_FALSE(itemB->GetMoveTarget() != a->GetPosition()) << c.what;
            EXPECT_FALSE(itemA->GetMoveTarget() != b->GetPosition()) << c.what;
        }
    }
}

TEST_F(BoardGridTest, SwapListStopsOnlyBetweenCellsAndComparesNoTypes) {
    MakeColumnBoard();
    SetTypes(std::vector<int>(14, 0));  // every swap exchanges equal items inside one area
    board->FindPossibleSwaps();
    // (0,0) lists 2 and (2,0) 2; (1,1) is reached at 4 and lists all 5 of its
    // neighbours; (0,2) is reached at 9 and the search stops.
    CellNames pairs;
    for (std::uint32_t k = 0; k < board->GetSwapCount(); ++k)
        pairs.push_back(Names({board->GetSwapFirstCell(k)})[0] + "-" + Names({board->GetSwapSecondCell(k)})[0]);
    // Nine pairs are listed, each from its first cell to a neighbour of that cell.
    EXPECT_EQ(pairs, (CellNames{"0,0-0,2", "0,0-1,1", "2,0-2,2", "2,0-1,1", "1,1-1,3", "1,1-2,2", "1,1-2,0",
                            "1,1-0,0", "1,1-0,2"}));
    // Index 9 lies past the nine listed pairs and gives null.
    EXPECT_EQ(board->GetSwapFirstCell(9), nullptr);

    // A match is looked for around P only: (0,4)-(0,6) makes the column
    // 0,0,0 around (0,4) and is listed, but (0,6)-(0,4), whose match lies
    // around Q, is not.
    SetTypesAt({{0, 0, 0}, {0, 2, 0}, {0, 4, 1}, {0, 6, 0}});
    board->FindPossibleSwaps();
    ASSERT_EQ(board->GetSwapCount(), 1u);
    EXPECT_EQ(Names({board->GetSwapFirstCell(0), board->GetSwapSecondCell(0)}), (CellNames{"0,4", "0,6"}));
    // With every cell empty, no pair is listed.
    SetTypes(std::vector<int>(14, None));
    board->FindPossibleSwaps();
    EXPECT_EQ(board->GetSwapCount(), 0u);
}

TEST_F(BoardGridTest, ManaGainAndPraiseFollowTheirTables) {
    struct Gain {
        std::uint32_t hits, removed, gain;
    };
    // Fewer than three removed gets no bonus at all.
    for (const Gain& g : {Gain{3, 3, 3}, Gain{4, 4, 4}, Gain{5, 5, 6}, Gain{6, 6, 8}, Gain{7, 7, 11},
                          Gain{10, 10, 16}, Gain{0, 5, 0}, Gain{1, 1, 1}, Gain{2, 2, 2}, Gain{2, 9, 3}})
        EXPECT_EQ(Board::ComputeManaGain(g.hits, g.removed), g.gain) << g.hits << " of " << g.removed;
    struct Praise {
        std::uint32_t gain, removed;
        std::int32_t level;
    };
    // The cases expect -1 where little is gained from few removed cells, as for 2 of 3, or for
    // nothing at all.
    for (const Praise& p : {Praise{7, 7, 3}, Praise{7, 6, 2}, Praise{5, 3, 2}, Praise{3, 3, 1}, Praise{2, 7, 2},
                            Praise{0, 6, 1}, Praise{0, 4, 0}, Praise{2, 3, -1}, Praise{0, 0, -1}})
        EXPECT_EQ(Board::ChoosePraise(p.gain, p.removed), p.level) << p.gain << ", " << p.removed;
}

TEST_F(BoardGridTest, BoardWithoutCellsBuildsAroundTheOriginAndRunsIdle) {
    MakeBoard(4, 4, {});
    const Brassmoth::BoundingBox& box = board->GetBoundingBox();
    EXPECT_EQ(box.GetWorldMin().x, 0.0f);
    EXPECT_EQ(box.GetWorldMax().z, 0.0f);
    // The ground height is the top of the box plus 0.25; an empty board's box sits at the origin,
    // so 0.25.
    EXPECT_EQ(itemManager->GetShadowManager()->GetGroundHeight(), 0.25f);
    EXPECT_EQ(board->GetManaTarget(), 0u);
    EXPECT_EQ(board->GetInitialEnergy(), 0u);
    // A hundred updates on a board without cells must neither complete nor fail it.
    for (int frame = 0; frame < 100; ++frame)
        board->Update();
    EXPECT_FALSE(board->IsComplete());
    EXPECT_FALSE(board->IsFailed());
    EXPECT_TRUE(board->GetItems().empty());
}

TEST_F(BoardGridTest, BoxOfCellsFarFromTheOriginLeavesTheOriginOut) {
    std::vector<DataWriters::BoardCellRecord> cells = HexCells(3, 4);
    for (auto& cell : cells) {
        // Cells span x 1000 to 1060 and y 2000 to 2060 at z 500, so a box that took in the origin
        // would fail the lower bounds.
        cell.position[0] = 1000.0f + 30.0f * cell.x;
        cell.position[1] = 2000.0f + 20.0f * cell.y;
        cell.position[2] = 500.0f;
    }
    MakeBoard(3, 4, cells);
    const Brassmoth::BoundingBox& box = board->GetBoundingBox();
    EXPECT_GT(box.GetWorldMin().x, 900.0f);
    EXPECT_GT(box.GetWorldMin().y, 1900.0f);
    EXPECT_GT(box.GetWorldMin().z, 400.0f);
    EXPECT_GE(box.GetWorldMax().x, 1060.0f);
    // The shadows' ground height follows the box's top at 500 plus 0.25.
    EXPECT_EQ(itemManager->GetShadowManager()->GetGroundHeight(), box.GetWorldMax().z + 0.25f);
}

TEST_F(BoardGridTest, HintWigglesBothItemsOfAListedSwapOnlyWhenBothStand) {
    MakeColumnBoard();
    DealTypes({0, 1, 2, 0, 3, 1, 2, 0, 3, 1, 4, 2, 3, 1});
    ASSERT_TRUE(Settle());
    board->FindPossibleSwaps();
    ASSERT_GT(board->GetSwapCount(), 0u);
    Cell* first = board->GetSwapFirstCell(0);
    Cell* second = board->GetSwapSecondCell(0);
    // ShowHint is expected to take exactly two draws from the engine's random source.
    const std::uint64_t before = Brassmoth::RandomDrawCount();
    board->ShowHint(0);
    EXPECT_EQ(Brassmoth::RandomDrawCount() - before, 2u);
    EXPECT_EQ(board->GetItem(first)->GetPhase(), Quillmoor::Item::Wiggling);
    EXPECT_EQ(board->GetItem(second)->GetPhase(), Quillmoor::Item::Wiggling);
    ASSERT_TRUE(Settle());
    Quillmoor::Item* standing = board->GetItem(first);
    // With the second cell emptied, the hint must leave the item on the first cell standing.
    board->SetItem(second, nullptr);
    board->ShowHint(0);
    EXPECT_EQ(standing->GetPhase(), Quillmoor::Item::Standing);
    // An index equal to the count lies past the list; no check here may fail on it.
    board->ShowHint(board->GetSwapCount());  // past the list
}

TEST_F(BoardGridTest, FigurePraisesOnlyWhileItsSwitchIsOn) {
    // Every collaborator is null; the calls below only record requests.
    Quillmoor::Character figure(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(figure.praiseEnabled, 1);
    figure.Praise(2);
    figure.praiseEnabled = 0;
    // The switch is off, so this praise must not be recorded.
    figure.Praise(3);
    figure.Leave();
    figure.LevelEnd();
    using Quillmoor::CharacterRequest;
    // Leave and LevelEnd are recorded with 0 as their value.
    EXPECT_EQ(figure.GetRequests(),
              (std::vector<CharacterRequest>{{Quillmoor::CharacterPraise, 2}, {Quillmoor::CharacterLeave, 0},
                                             {Quillmoor::CharacterLevelEnd, 0}}));
}

}  // namespace
