// The removal step on small boards with items driven to rest: entries,
// points, mana, sounds, praise, openings, new-bonus requests, chains, the end
// of a level, and the decisions on records that remember their items, chain
// areas recorded once, and no re-deal of a failed board; the deal replayed
// draw by draw.

#include "tests/game/board/BoardFixture.h"

#include "engine/render/Model.h"

#include <algorithm>

namespace {

using namespace BoardFixtures;
using Quillmoor::Board;
using Quillmoor::Cell;
using Quillmoor::CharacterRequest;
using Quillmoor::Item;

using Sounds = std::vector<std::uint32_t>;
using Requests = std::vector<CharacterRequest>;

// The 3 x 9 board's cells: (0,0) (2,0) (1,1) (0,2) (2,2) (1,3) (0,4) (2,4)
// (1,5) (0,6) (2,6) (1,7) (0,8) (2,8). This map holds one three, the column
// (0,0) (0,2) (0,4) of type 0, and no other pair of one type side by side.
const std::vector<int> ColumnThree{0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 4, 2, 3, 1};

// The seeds of the replayed removal step: one for the barren steps before it,
// one for the step itself (chosen so that the rescue type is dealt).
constexpr std::uint32_t RescueSetUpSeed = 11;
constexpr std::uint32_t RescueSeed = 3;

class BoardRemovalTest : public BoardFixture {
protected:
    void MakeColumnBoard(std::vector<DataWriters::BoardCellRecord> cells, std::uint32_t kinds = 5,
                         float energyFactor = 1.0f) {
        MakeBoard(3, 9, cells, kinds, energyFactor, false);
    }

    std::size_t Index(std::uint32_t x, std::uint32_t y) const { return At(x, y)->GetIndex(); }

    // Every bonus on an item of the board, with its cell.
    std::vector<std::pair<Cell*, std::uint32_t>> BoardBonuses() const {
        std::vector<std::pair<Cell*, std::uint32_t>> found;
        for (const auto& cell : board->GetCells())
            if (Item* item = board->GetItem(cell.get()); item && item->GetBonus())
                found.push_back({cell.get(), item->GetBonus()->GetKind()});
        return found;
    }

    // The board cells' layers in board order.
    std::vector<std::uint32_t> Layers() const {
        std::vector<std::uint32_t> layers;
        for (const auto& cell : board->GetCells())
            layers.push_back(cell->GetLayers());
        return layers;
    }
};

TEST_F(BoardRemovalTest, ThreeOnDoubleCellsHitsScoresPraisesAndRefills) {
    MakeColumnBoard(HexCells(3, 9, 2));
    DealTypes(ColumnThree);
    ASSERT_TRUE(Settle());
    board->RemoveGroups(At(0, 2));
    sounds.clear();
    character->ClearRequests();
    board->ProcessRemovals();

    EXPECT_EQ(board->GetRemovedThisFrame(), 3u);
    for (Cell* cell : {At(0, 0), At(0, 2), At(0, 4)}) {
        EXPECT_EQ(cell->GetLayers(), 1u);
        ASSERT_NE(board->GetItem(cell), nullptr) << "refilled";
        EXPECT_FALSE(board->IsInMatch(cell));
    }
    EXPECT_EQ(board->GetMana(), 3u);
    EXPECT_EQ(board->GetRemovalsWithoutProgress(), 0u);
    EXPECT_TRUE(board->IsDescendingOrder()) << "three refilled cells alternate from false";
    EXPECT_TRUE(board->GetPendingRemovals().empty());
    EXPECT_GT(board->GetSwapCount(), 0u);
    EXPECT_EQ(scoreKeeper.GetScore(), 330u);
    const auto& texts = textManager->GetRequests();
    ASSERT_EQ(texts.size(), 3u);
    ASSERT_EQ(board->GetManaEffects().size(), 3u);
    const Cell* removed[3] = {At(0, 0), At(0, 2), At(0, 4)};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[i].points, 110u);
        Brassmoth::Vector2 screen = board->GetScreenPosition(removed[i]);
        EXPECT_FLOAT_EQ(texts[i].centre.x, screen.x);
        EXPECT_FLOAT_EQ(texts[i].centre.y, screen.y);
        EXPECT_FLOAT_EQ(board->GetManaEffects()[i].x, screen.x);
    }
    EXPECT_EQ(sounds, (Sounds{Board::SoundCombination0}));
    EXPECT_EQ(character->GetRequests(), (Requests{{Quillmoor::CharacterPraise, 1}}));
    EXPECT_FALSE(board->IsComplete());
    EXPECT_FALSE(board->IsFailed());
}

TEST_F(BoardRemovalTest, OpeningWebAndColourBombEntriesScoreTheirPoints) {
    std::vector<DataWriters::BoardCellRecord> cells = HexCells(3, 9, 1);
    cells[1].closed = true;   // (2,0): its open neighbours are (1,1) and (2,2)
    cells[2].layers = 0;      // (1,1)
    cells[7].layers = 2;      // (2,4)
    cells[10].blocked = true;  // (2,6)
    MakeColumnBoard(cells);
    // The column (2,2) (2,4) (2,6) of type 0, the web at its end.
    DealTypes({1, None, 2, 3, 0, 1, 2, 0, 3, 1, 0, 2, 3, 4});
    ASSERT_TRUE(Settle());
    GiveBonus(2, 4, Board::ColorDestruction);
    board->RemoveGroups(At(2, 2));
    ASSERT_EQ(Names(board->GetPendingRemovals()[0]->cells), (std::vector<std::string>{"2,2", "2,4", "2,6"}));
    sounds.clear();
    board->ProcessRemovals();

    std::vector<std::uint32_t> points;
    for (const auto& text : textManager->GetRequests())
        points.push_back(text.points);
    // A plain hit, a colour bomb on a double cell, a web cleared, an opening.
    EXPECT_EQ(points, (std::vector<std::uint32_t>{110, 1110, 160, 210}));
    EXPECT_EQ(scoreKeeper.GetScore(), 1590u);
    EXPECT_EQ(board->GetManaEffects().size(), 2u);
    EXPECT_EQ(board->GetMana(), 2u) << "two hits of three removed";
    EXPECT_FALSE(At(2, 0)->IsClosed());
    EXPECT_NE(board->GetItem(At(2, 0)), nullptr) << "an opened cell is refilled in the same step";
    EXPECT_FALSE(At(2, 6)->IsBlocked());
    EXPECT_EQ(At(2, 6)->GetLayers(), 1u) << "clearing a web takes no layer";
    EXPECT_EQ(At(2, 4)->GetLayers(), 1u);
    EXPECT_EQ(sounds, (Sounds{Board::SoundCombination0, Board::SoundBonusColor}));
    EXPECT_TRUE(character->GetRequests().empty()) << "gain 2 of 3 removed earns no praise";
}

TEST_F(BoardRemovalTest, ClosedCellsOpenOnlyOnceEveryOpenNeighbourIsClear) {
    std::vector<DataWriters::BoardCellRecord> cells = HexCells(3, 9, 1);
    cells[0].closed = true;  // (0,0): neighbours (0,2) and (1,1), both cleared by the step
    cells[0].layers = 0;
    cells[12].closed = true;  // (0,8): (0,6) keeps its layer
    cells[13].closed = true;  // (2,8): its only neighbours (2,6) and (1,7) are closed too
    cells[10].closed = true;
    cells[11].closed = true;
    MakeColumnBoard(cells);
    // The three (1,1) (0,2) (1,3) of type 0; (0,4) keeps its layer.
    DealTypes({None, 1, 0, 0, 2, 0, 3, 1, 4, 2, None, None, None, None});
    ASSERT_TRUE(Settle());
    board->RemoveGroups(At(0, 2));
    board->ProcessRemovals();
    EXPECT_FALSE(At(0, 0)->IsClosed());
    EXPECT_TRUE(At(0, 8)->IsClosed()) << "(0,6) still has a layer";
    EXPECT_TRUE(At(2, 8)->IsClosed()) << "only closed neighbours";
    EXPECT_TRUE(At(2, 6)->IsClosed());
    const auto& texts = textManager->GetRequests();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts.back().points, 210u);
}

TEST_F(BoardRemovalTest, NewBonusRequestFollowsBaseSizeAndBonusesMet) {
    struct Case {
        std::uint32_t length;  // of the type-0 line from (0,0) down the first column; 6 adds (1,1)
        std::vector<std::pair<std::uint32_t, std::uint32_t>> bonuses;  // (row y on x = 0, kind)
        int request;  // the kind of the one bonus dealt, or None
    };
    const Case cases[] = {
        {3, {}, None},
        {4, {}, 0},
        {5, {}, 1},
        {6, {}, None},
        {4, {{0, 0}}, 0},
        {3, {{0, 0}, {2, 0}}, 2},
        {4, {{0, 0}, {2, 2}}, 0},
        {3, {{0, 0}, {2, 2}}, None},
    };
    for (const Case& c : cases) {
        MakeColumnBoard(HexCells(3, 9, 1));
        std::vector<int> types = ColumnThree;
        types[Index(0, 6)] = c.length >= 4 ? 0 : 1;
        types[Index(0, 8)] = c.length >= 5 ? 0 : 3;
        if (c.length >= 6)
            types[Index(1, 1)] = 0;
        DealTypes(types);
        ASSERT_TRUE(Settle());
        for (const auto& bonus : c.bonuses)
            GiveBonus(0, bonus.first, bonus.second);
        board->RemoveGroups(At(0, 2));
        const std::vector<Cell*> recordCells = board->GetPendingRemovals()[0]->cells;
        ASSERT_EQ(board->GetPendingRemovals()[0]->baseSize, c.length);
        board->ProcessRemovals();
        auto bonuses = BoardBonuses();
        if (c.request == None) {
            EXPECT_TRUE(bonuses.empty()) << c.length << " with " << c.bonuses.size();
            continue;
        }
        ASSERT_EQ(bonuses.size(), 1u) << c.length << " with " << c.bonuses.size();
        EXPECT_EQ(bonuses[0].second, static_cast<std::uint32_t>(c.request)) << c.length;
        EXPECT_NE(std::find(recordCells.begin(), recordCells.end(), bonuses[0].first), recordCells.end());
    }
}

TEST_F(BoardRemovalTest, WinningClearsTheBoardAndAPendingChainHoldsItBack) {
    for (bool chainPending : {false, true}) {
        std::vector<DataWriters::BoardCellRecord> cells = HexCells(3, 9, 0);
        for (std::size_t i : {0, 3, 6})
            cells[i].layers = 1;  // the column (0,0) (0,2) (0,4): the target is 3
        cells[1].closed = true;
        cells[10].blocked = true;
        cells[13].closed = true;
        MakeColumnBoard(cells, 5, 0.5f);  // 3 x 0.76 x 0.5: one energy
        ASSERT_EQ(board->GetEnergy(), 1u);
        // (0,4) and (1,5) swapped make the column of type 0.
        DealTypes({0, None, 2, 0, 3, 1, 3, 2, 0, 1, 4, 2, 3, None});
        ASSERT_TRUE(Settle());
        ASSERT_TRUE(board->TrySwap(At(0, 4), At(1, 5)));
        EXPECT_EQ(board->GetEnergy(), 0u);
        ASSERT_TRUE(Settle());
        if (chainPending) {
            // (2,2) (2,4) (1,3) and the web's item at (2,6), a type-4 area
            // flying in and recorded.
            for (Cell* cell : {At(2, 2), At(2, 4), At(1, 3)})
                Redeal(cell, 4);
            board->RemoveGroups(At(2, 2));
        }
        sounds.clear();
        character->ClearRequests();
        board->ProcessRemovals();
        ASSERT_EQ(board->GetRemovedThisFrame(), 3u) << chainPending;
        EXPECT_EQ(board->GetMana(), 3u);
        if (chainPending) {
            EXPECT_FALSE(board->IsComplete()) << "a chain record is still pending";
            EXPECT_FALSE(board->IsFailed());
            continue;
        }
        EXPECT_TRUE(board->IsComplete());
        EXPECT_TRUE(board->IsFailed()) << "the last energy was spent too; completion wins";
        EXPECT_EQ(character->GetRequests(), (Requests{{Quillmoor::CharacterLevelEnd, 0}}));
        EXPECT_EQ(sounds, (Sounds{Board::SoundLevelEnd, Board::SoundCombination0}));
        for (const auto& cell : board->GetCells()) {
            EXPECT_EQ(cell->GetLayers(), 0u);
            EXPECT_FALSE(cell->IsClosed());
            EXPECT_FALSE(cell->IsBlocked());
            EXPECT_EQ(board->GetItem(cell.get()), nullptr);
        }
        EXPECT_TRUE(board->GetPendingRemovals().empty());
    }
}

TEST_F(BoardRemovalTest, FailingStepLeavesThenPraisesAndIsNeverDealtAgain) {
    // Three double cells in a column: no swap can ever match.
    MakeBoard(1, 5, {TestSupport::BoardCell(0, 0, 2), TestSupport::BoardCell(0, 2, 2), TestSupport::BoardCell(0, 4, 2)},
              3, 0.0f);
    ASSERT_EQ(board->GetEnergy(), 0u);
    DealTypes({0, 0, 0});
    ASSERT_TRUE(Settle());
    board->RemoveGroups(CellAt(0));
    sounds.clear();
    character->ClearRequests();
    board->ProcessRemovals();
    EXPECT_TRUE(board->IsFailed());
    EXPECT_FALSE(board->IsComplete());
    EXPECT_EQ(board->GetSwapCount(), 0u);
    EXPECT_EQ(character->GetRequests(),
              (Requests{{Quillmoor::CharacterLeave, 0}, {Quillmoor::CharacterPraise, 1}}));
    EXPECT_EQ(sounds, (Sounds{Board::SoundLevelFailed, Board::SoundCombination0}));
    // The fly-aways end and nothing is dealt again, so the item manager
    // falls idle and the level can end.
    for (int frame = 0; frame < 300; ++frame) {
        board->Update();
        Frame();
    }
    for (Item* item : board->GetItems())
        EXPECT_EQ(item, nullptr);
    EXPECT_FALSE(itemManager->IsBusy());
}

TEST_F(BoardRemovalTest, RecordsTakeOnlyTheItemsTheyWereMadeWith) {
    // A two-sided swap: the first record's combination bonus reaches (1,5),
    // the second record's swapped-in cell. Whichever record goes first,
    // every cell is hit once: the later record takes neither the refilled
    // items nor their layers.
    MakeColumnBoard(HexCells(3, 9, 2));
    DealTypes({0, 2, 3, 0, 4, 2, 1, 3, 0, 4, 1, 3, 2, 1});
    ASSERT_TRUE(Settle());
    GiveBonus(0, 2, Board::CombinationDestruction);
    ASSERT_TRUE(board->TrySwap(At(0, 4), At(1, 5)));
    ASSERT_EQ(board->GetPendingRemovals().size(), 2u);
    const auto& first = board->GetPendingRemovals()[0]->cells;
    ASSERT_NE(std::find(first.begin(), first.end(), At(1, 5)), first.end());
    ASSERT_TRUE(PlayOut());
    std::vector<std::uint32_t> expected(14, 2);
    for (Cell* cell : {At(0, 0), At(0, 2), At(0, 4), At(1, 1), At(1, 3), At(0, 6), At(1, 5), At(2, 6), At(2, 8)})
        expected[cell->GetIndex()] = 1;
    EXPECT_EQ(Layers(), expected);
}

TEST_F(BoardRemovalTest, ItemSwappedOutOfAWaitingRecordIsNotTakenNorIsTheOneSwappedIn) {
    MakeColumnBoard(HexCells(3, 9, 2));
    DealTypes(ColumnThree);
    ASSERT_TRUE(Settle());
    // (0,4)'s item is dealt again and still flies in when its record is made.
    Item* late = Redeal(At(0, 4), 0);
    board->RemoveGroups(At(0, 2));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(late->IsLocked()) << "landing clears the record's lock";
    Item* other = board->GetItem(At(1, 5));
    board->SwapItems(At(0, 4), At(1, 5));
    board->ProcessRemovals();
    EXPECT_EQ(board->GetRemovedThisFrame(), 2u);
    EXPECT_EQ(board->GetItem(At(0, 4)), other);
    EXPECT_EQ(board->GetItem(At(1, 5)), late);
    EXPECT_EQ(At(0, 4)->GetLayers(), 2u);
    EXPECT_EQ(At(1, 5)->GetLayers(), 2u);
}

TEST_F(BoardRemovalTest, DroppedCellDoesNotCountAgainWhenItsPooledItemComesBack) {
    MakeColumnBoard(HexCells(3, 9, 2));
    DealTypes(ColumnThree);
    ASSERT_TRUE(Settle());
    // Two records of the column; the second also waits for (0,6), whose
    // item flies in when it is made.
    board->RemoveGroups(At(0, 2));
    Item* taken = board->GetItem(At(0, 2));
    GiveBonus(0, 4, Board::ItemDestruction);
    Redeal(At(0, 6), 1);
    board->RemoveGroups(At(0, 2));
    board->ProcessRemovals();
    ASSERT_EQ(board->GetPendingRemovals().size(), 1u);
    EXPECT_EQ(board->GetRemovedThisFrame(), 3u);
    // The first record's item comes back from the pool onto its old cell.
    const auto& free = itemManager->GetFreeItems();
    for (int frame = 0; frame < 900 && std::find(free.begin(), free.end(), taken) == free.end(); ++frame)
        Frame();
    ASSERT_NE(std::find(free.begin(), free.end(), taken), free.end());
    Item* back = nullptr;
    for (int i = 0; i < 100 && back != taken; ++i)
        back = itemManager->TakeItem(0);
    ASSERT_EQ(back, taken);
    board->SetItem(At(0, 2), taken);
    taken->SetHome(At(0, 2)->GetPosition());
    taken->StartAppearance();
    ASSERT_TRUE(Settle());
    board->ProcessRemovals();
    EXPECT_TRUE(board->GetPendingRemovals().empty());
    EXPECT_EQ(board->GetItem(At(0, 2)), taken) << "not taken again";
    EXPECT_EQ(At(0, 2)->GetLayers(), 1u);
}

// A four left standing is recorded as a chain by a removal step while its
// items still fly in; they land, lose the record's lock and are all moved
// off its cells. The next call takes nothing: the chain record adds no entry
// and is deleted, still drawing its new-bonus request (lost: no cell is
// refilled), and the call ends the step the record held open: the swap list
// is made again, and a target reached or energy spent in that step is
// decided now. No deal follows in the frames after it.
TEST_F(BoardRemovalTest, ChainRecordLeftWithoutItemsIsDeletedAndStillEndsTheStep) {
    enum class End { None, Failed, Complete };
    struct Case {
        End end;
        float energyFactor;
        bool onlyColumnLayers;  // the column's three layers are the whole target
    };
    for (const Case& c : {Case{End::None, 1.0f, false}, Case{End::Failed, 0.0f, false},
                          Case{End::Complete, 1.0f, true}}) {
        SCOPED_TRACE(static_cast<int>(c.end));
        std::vector<DataWriters::BoardCellRecord> cells = HexCells(3, 9, c.onlyColumnLayers ? 0 : 1);
        for (std::size_t i : {0, 3, 6})
            cells[i].layers = 1;
        MakeColumnBoard(cells, 5, c.energyFactor);
        // The column three of type 0 and the four (2,2) (2,4) (2,6) (1,7) of
        // type 4, whose items are dealt again and still fly in at the step.
        std::vector<int> types = ColumnThree;
        for (Cell* cell : {At(2, 2), At(2, 4), At(1, 7)})
            types[cell->GetIndex()] = 4;
        DealTypes(types);
        ASSERT_TRUE(Settle());
        const std::vector<Cell*> four{At(2, 2), At(2, 4), At(2, 6), At(1, 7)};
        for (Cell* cell : four)
            Redeal(cell, 4);
        board->RemoveGroups(At(0, 2));
        Brassmoth::SetRandomSeed(5);
        board->ProcessRemovals();
        ASSERT_EQ(board->GetRemovedThisFrame(), 3u) << "the column goes, the four waits";
        ASSERT_EQ(board->GetPendingRemovals().size(), 1u) << "the four is recorded as a chain";
        ASSERT_EQ(board->GetPendingRemovals()[0]->baseSize, 4u);
        ASSERT_EQ(board->GetSwapCount(), 0u) << "emptied, and not made again while a record waits";
        ASSERT_FALSE(board->IsComplete());
        ASSERT_FALSE(board->IsFailed());
        const std::uint32_t mana = board->GetMana();
        ASSERT_EQ(mana, 3u);
        const std::uint32_t barren = board->GetRemovalsWithoutProgress();
        const std::uint32_t score = scoreKeeper.GetScore();
        const std::size_t texts = textManager->GetRequests().size();
        ASSERT_TRUE(Settle());
        ::testing::Message dealt;  // the types after the step, for a failure's message
        for (int type : TypesOnBoard())
            dealt << type << " ";
        SCOPED_TRACE(dealt);
        // Landed, the chain's items are free again and all move off its cells.
        // (In play the frame's removal step runs before its input, so the
        // last of them leaves while another is still unready, say wiggling
        // after a refused swap; the call below sees the same board.)
        for (Cell* cell : four)
            ASSERT_FALSE(board->GetItem(cell)->IsLocked());
        for (std::pair<Cell*, Cell*> swap : {std::make_pair(At(2, 2), At(1, 1)), std::make_pair(At(2, 4), At(1, 5)),
                                             std::make_pair(At(2, 6), At(2, 8)), std::make_pair(At(1, 7), At(0, 8))})
            board->SwapItems(swap.first, swap.second);
        for (const auto& cell : board->GetCells())
            ASSERT_FALSE(board->IsInMatch(cell.get())) << "no area stands after the moves: " << Names({cell.get()})[0];
        std::uint64_t shown = 0;
        for (Item* item : board->GetItems())
            if (item && item->GetModel() && item->GetModel()->HasFlags(Brassmoth::ModelFlag::Visible))
                ++shown;
        sounds.clear();
        character->ClearRequests();
        Brassmoth::SetRandomSeed(7);
        const std::uint64_t before = Brassmoth::RandomDrawCount();
        board->Update();  // a frame: its count of removed items starts from 0

        EXPECT_EQ(board->GetRemovedThisFrame(), 0u) << "nothing removed";
        EXPECT_TRUE(board->GetPendingRemovals().empty());
        EXPECT_EQ(textManager->GetRequests().size(), texts) << "no entry";
        EXPECT_EQ(scoreKeeper.GetScore(), score);
        EXPECT_EQ(board->GetMana(), mana);
        EXPECT_EQ(board->GetRemovalsWithoutProgress(), barren);
        EXPECT_TRUE(BoardBonuses().empty()) << "the request falls on a cell that is not refilled";
        // The request's draw, then 4 for each item flying away at the end.
        const std::uint64_t released = c.end == End::None ? 0 : shown;
        EXPECT_EQ(Brassmoth::RandomDrawCount() - before, 1 + 4 * released);
        switch (c.end) {
        case End::None:
            EXPECT_FALSE(board->IsFailed());
            EXPECT_FALSE(board->IsComplete());
            EXPECT_GT(board->GetSwapCount(), 0u) << "the board's swaps are listed again";
            EXPECT_TRUE(sounds.empty());
            EXPECT_TRUE(character->GetRequests().empty());
            for (Cell* cell : four)
                EXPECT_NE(board->GetItem(cell), nullptr) << "the items moved in stay";
            break;
        case End::Failed:
            EXPECT_TRUE(board->IsFailed());
            EXPECT_FALSE(board->IsComplete());
            EXPECT_EQ(character->GetRequests(), (Requests{{Quillmoor::CharacterLeave, 0}}));
            EXPECT_EQ(sounds, (Sounds{Board::SoundLevelFailed}));
            break;
        case End::Complete:
            EXPECT_TRUE(board->IsComplete());
            EXPECT_FALSE(board->IsFailed());
            EXPECT_EQ(character->GetRequests(), (Requests{{Quillmoor::CharacterLevelEnd, 0}}));
            EXPECT_EQ(sounds, (Sounds{Board::SoundLevelEnd}));
            for (const auto& cell : board->GetCells()) {
                EXPECT_EQ(cell->GetLayers(), 0u);
                EXPECT_FALSE(cell->IsClosed());
            }
            break;
        }
        if (c.end != End::None) {
            for (Item* item : board->GetItems())
                EXPECT_EQ(item, nullptr);
        }
        // No deal in the frames after it.
        const std::vector<Item*> items = board->GetItems();
        for (int frame = 0; frame < 10; ++frame) {
            board->Update();
            Frame();
        }
        EXPECT_EQ(board->GetItems(), items);
    }
}

TEST_F(BoardRemovalTest, WaitingAreaListedAgainIsRecordedOnceWithOneRequest) {
    MakeColumnBoard(HexCells(3, 9, 1));
    // A four of type 0 down the first column, a three of type 1 at (2,2) (2,4) (2,6).
    DealTypes({0, 2, 3, 0, 1, 2, 0, 1, 3, 0, 1, 2, 3, 4});
    ASSERT_TRUE(Settle());
    for (Cell* cell : {At(0, 0), At(0, 2), At(0, 4), At(0, 6)})
        Redeal(cell, 0);
    board->RemoveGroups(At(0, 0));
    board->RemoveGroups(At(2, 2));
    for (int frame = 0; frame < 900 && !board->GetItem(At(2, 2))->IsReady(); ++frame)
        Frame();
    ASSERT_FALSE(board->GetItem(At(0, 0))->IsReady());
    board->ProcessRemovals();
    ASSERT_EQ(board->GetRemovedThisFrame(), 3u);
    ASSERT_EQ(board->GetPendingRemovals().size(), 1u) << "the waiting four is listed again but held";
    ASSERT_TRUE(PlayOut());
    auto bonuses = BoardBonuses();
    ASSERT_EQ(bonuses.size(), 1u);
    EXPECT_EQ(bonuses[0].second, Board::ItemDestruction);
}

TEST_F(BoardRemovalTest, AreasStandingAtAStepAreEachRecorded) {
    MakeColumnBoard(HexCells(3, 9, 1));
    // Threes of type 0 at (0,0) (0,2) (0,4), of type 1 at (2,2) (2,4) (2,6),
    // of type 2 at (1,7) (0,8) (2,8); only the first is recorded.
    DealTypes({0, 3, 4, 0, 1, 3, 0, 1, 4, 3, 1, 2, 2, 2});
    ASSERT_TRUE(Settle());
    board->RemoveGroups(At(0, 2));
    board->ProcessRemovals();
    ASSERT_EQ(board->GetPendingRemovals().size(), 2u);
    EXPECT_EQ(Names(board->GetPendingRemovals()[0]->cells), (std::vector<std::string>{"2,2", "2,4", "2,6"}));
    EXPECT_EQ(Names(board->GetPendingRemovals()[1]->cells), (std::vector<std::string>{"1,7", "2,8", "0,8"}));
    EXPECT_EQ(board->GetSwapCount(), 0u) << "nothing is listed while records wait";
}

TEST_F(BoardRemovalTest, RescueAfterTenBarrenStepsGoesToTheFirstNewItemOfTheCommonestType) {
    std::vector<DataWriters::BoardCellRecord> cells = HexCells(3, 9, 1);
    for (std::size_t i : {0, 3, 6})
        cells[i].layers = 0;  // the column (0,0) (0,2) (0,4) clears no layer
    MakeColumnBoard(cells);
    // On the cells with layers types 1, 2 and 3 are three each: the rescue
    // type is the lowest of them.
    std::vector<int> types = ColumnThree;
    types[Index(2, 8)] = 4;
    DealTypes(types);
    ASSERT_TRUE(Settle());
    bool rescued = false;
    for (std::uint32_t step = 1; step <= 40 && !rescued; ++step) {
        for (Cell* cell : {At(0, 0), At(0, 2), At(0, 4)})
            Redeal(cell, 0);
        ASSERT_TRUE(Settle());
        board->RemoveGroups(At(0, 2));
        board->Update();  // a frame: its count of removed items starts from 0
        ASSERT_EQ(board->GetRemovedThisFrame(), 3u) << "step " << step;
        EXPECT_EQ(board->GetRemovalsWithoutProgress(), step);
        EXPECT_EQ(board->IsDescendingOrder(), step % 2 == 1) << "three cells alternate it, and it carries over";
        auto bonuses = BoardBonuses();
        Cell* firstOfType = nullptr;
        for (Cell* cell : {At(0, 0), At(0, 2), At(0, 4)})
            if (!firstOfType && board->GetItem(cell)->GetType() == 1)
                firstOfType = cell;
        if (step <= 10 || !firstOfType) {
            EXPECT_TRUE(bonuses.empty()) << "step " << step;
            continue;
        }
        ASSERT_EQ(bonuses.size(), 1u) << "step " << step;
        EXPECT_EQ(bonuses[0].first, firstOfType);
        EXPECT_EQ(bonuses[0].second, Board::ColorDestruction);
        rescued = true;
    }
    EXPECT_TRUE(rescued);
}

TEST_F(BoardRemovalTest, DeadBonusStillActsUntilItsItemDropsIt) {
    MakeColumnBoard(HexCells(3, 9, 1));
    DealTypes(ColumnThree);
    ASSERT_TRUE(Settle());
    Quillmoor::Bonus* bonus = GiveBonus(0, 0, Board::ItemDestruction);
    // Only the bonuses age: the item manager has not yet dropped the dead one.
    for (int frame = 0; frame < 1000 && bonus->IsAlive(); ++frame) {
        clock->Advance(0.1);
        engine->BeginFrame();
        bonusManager->Update();
        engine->EndFrame(0);
    }
    ASSERT_FALSE(bonus->IsAlive());
    ASSERT_EQ(ItemAt(0, 0)->GetBonus(), bonus);
    board->RemoveGroups(At(0, 2));
    const auto& record = *board->GetPendingRemovals()[0];
    EXPECT_EQ(record.kind0Count, 1u);
    EXPECT_EQ(Names(record.cells), (std::vector<std::string>{"0,0", "0,2", "0,4", "1,1"}));
}

// A deal keeps the last type tried even when it matches, so a deal can
// leave a three standing. It is recorded once, at the first removal step,
// though the group search lists it from more than one of its cells.
TEST_F(BoardRemovalTest, ThreeLeftStandingByADealIsRecordedOnceAtTheFirstRemovalStep) {
    MakeBoard(7, 11, HexCells(7, 11, 1), 3);
    // The same-type area of a cell on the board as dealt.
    auto areaOf = [&](Cell* start) {
        std::vector<Cell*> area{start};
        for (std::size_t i = 0; i < area.size(); ++i)
            for (std::uint32_t d = 0; d < 6; ++d) {
                Cell* next = board->GetNeighbour(area[i], d);
                if (next && board->GetItem(next)->GetType() == board->GetItem(start)->GetType() &&
                    std::find(area.begin(), area.end(), next) == area.end())
                    area.push_back(next);
            }
        return area;
    };
    auto touches = [&](const std::vector<Cell*>& a, const std::vector<Cell*>& b) {
        for (Cell* x : a)
            for (Cell* y : b)
                if (x == y || Board::AreAdjacent(x, y))
                    return true;
        return false;
    };
    // The first seed whose deal leaves exactly one area of three or more,
    // a three, and a pair apart from it.
    std::vector<Cell*> three, pair;
    std::uint32_t seed = 0;
    for (std::uint32_t s = 1; s <= 50 && pair.empty(); ++s) {
        Brassmoth::SetRandomSeed(s);
        board->Fill();
        std::vector<std::vector<Cell*>> standing;
        std::vector<Cell*> candidate;
        for (const auto& cell : board->GetCells()) {
            std::vector<Cell*> area = areaOf(cell.get());
            if (area.front() != *std::min_element(area.begin(), area.end(), [](Cell* a, Cell* b) {
                    return a->GetIndex() < b->GetIndex();
                }))
                continue;  // each area once, from its first cell
            if (area.size() >= 3)
                standing.push_back(area);
            else if (area.size() == 2 && candidate.empty())
                candidate = area;
        }
        if (standing.size() == 1 && standing[0].size() == 3 && !candidate.empty() &&
            !touches(standing[0], candidate)) {
            three = standing[0];
            pair = candidate;
            seed = s;
        }
    }
    ASSERT_FALSE(pair.empty()) << "no deal left a three standing";
    ASSERT_TRUE(Settle()) << "seed " << seed;
    board->FindGroups(3);
    ASSERT_GE(board->GetGroupCount(), 2u) << "the three is listed from more than one of its cells";

    board->RemoveGroups(pair.front());
    ASSERT_EQ(board->GetPendingRemovals().size(), 1u);
    board->ProcessRemovals();
    ASSERT_EQ(board->GetRemovedThisFrame(), 2u) << "seed " << seed;
    std::size_t holding = 0;
    for (const auto& record : board->GetPendingRemovals()) {
        bool all = true;
        for (Cell* cell : three)
            all = all && std::find(record->cells.begin(), record->cells.end(), cell) != record->cells.end();
        if (all)
            ++holding;
    }
    EXPECT_EQ(holding, 1u) << "seed " << seed;
    EXPECT_EQ(board->GetSwapCount(), 0u) << "a record waits";
}

// The generator's own rule, replayed.
struct Replay {
    std::uint32_t state;
    std::uint32_t Next() {
        state = state * 1103515245u + 12345u;
        return (state / 65536u) % 32768u;
    }
    void Skip(std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i)
            Next();
    }
};

TEST_F(BoardRemovalTest, DealMatchesAReplayOfTheGenerator) {
    std::vector<DataWriters::BoardCellRecord> cells = HexCells(3, 9, 1);
    cells[1].closed = true;
    cells[10].blocked = true;
    const std::uint32_t kinds = 4;
    MakeColumnBoard(cells, kinds);
    for (std::uint32_t seed : {1u, 77u, 20260101u}) {
        std::uint32_t visible = 0;
        for (Item* item : board->GetItems())
            if (item && item->GetModel() && item->GetModel()->HasFlags(0x40000))
                ++visible;
        Replay replay{seed};
        replay.Skip(4 * visible);
        std::vector<int> predicted(board->GetCells().size(), None);
        // The same-type area of the predicted map around a cell reaches three.
        auto matches = [&](const Cell* start) {
            std::vector<const Cell*> area{start};
            for (std::size_t i = 0; i < area.size(); ++i)
                for (std::uint32_t d = 0; d < 6; ++d) {
                    const Cell* next = board->GetNeighbour(area[i], d);
                    if (next && predicted[next->GetIndex()] == predicted[start->GetIndex()] &&
                        std::find(area.begin(), area.end(), next) == area.end())
                        area.push_back(next);
                }
            return area.size() >= 3;
        };
        std::vector<std::uint32_t> order{0, 1, 2, 3};
        std::uint32_t dealt = 0;
        for (const auto& cell : board->GetCells()) {
            if (cell->IsClosed())
                continue;
            for (std::uint32_t i = 1; i < kinds; ++i)
                std::swap(order[i], order[replay.Next() % (i + 1)]);
            for (std::size_t k = 0; k < order.size(); ++k) {
                predicted[cell->GetIndex()] = static_cast<int>(order[k]);
                if (!matches(cell.get()))
                    break;
            }
            replay.Skip(5);
            ++dealt;
        }
        Brassmoth::SetRandomSeed(seed);
        const std::uint64_t before = Brassmoth::RandomDrawCount();
        board->Fill();
        EXPECT_EQ(Brassmoth::RandomDrawCount() - before, 4u * visible + dealt * (kinds - 1 + 5)) << seed;
        std::vector<int> types;
        for (Item* item : board->GetItems())
            types.push_back(item ? static_cast<int>(item->GetType()) : None);
        EXPECT_EQ(types, predicted) << seed;
        EXPECT_TRUE(board->GetItem(At(2, 6))->IsWebItem());
        EXPECT_EQ(board->GetItem(At(2, 0)), nullptr);
        EXPECT_TRUE(At(2, 0)->IsClosed());
        EXPECT_TRUE(At(2, 6)->IsBlocked());
    }
}


TEST_F(BoardRemovalTest, RemovalStepWithARescueAndARequestMatchesAReplayOfTheGenerator) {
    std::vector<DataWriters::BoardCellRecord> cells = HexCells(3, 9, 1);
    for (std::size_t i : {0, 3, 6, 9})
        cells[i].layers = 0;  // the column (0,0) (0,2) (0,4) (0,6) clears no layer
    const std::uint32_t kinds = 5;
    MakeColumnBoard(cells, kinds);
    std::vector<int> types = ColumnThree;
    types[Index(2, 8)] = 4;
    DealTypes(types);
    ASSERT_TRUE(Settle());
    // Ten barren steps of the three (0,0) (0,2) (0,4): the next step rescues.
    Brassmoth::SetRandomSeed(RescueSetUpSeed);
    for (int step = 0; step < 10; ++step) {
        for (Cell* cell : {At(0, 0), At(0, 2), At(0, 4)})
            Redeal(cell, 0);
        ASSERT_TRUE(Settle());
        board->RemoveGroups(At(0, 2));
        board->ProcessRemovals();
        ASSERT_TRUE(board->GetPendingRemovals().empty()) << "step " << step;
    }
    ASSERT_EQ(board->GetRemovalsWithoutProgress(), 10u);
    const std::vector<Cell*> column{At(0, 0), At(0, 2), At(0, 4), At(0, 6)};
    for (Cell* cell : column)
        Redeal(cell, 0);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(BoardBonuses().empty());
    board->RemoveGroups(At(0, 2));
    ASSERT_EQ(board->GetPendingRemovals().size(), 1u);
    const Quillmoor::RemovalRecord& record = *board->GetPendingRemovals()[0];
    ASSERT_EQ(record.baseSize, 4u);
    ASSERT_EQ(record.cells.size(), 4u);
    const std::vector<Cell*> recordCells = record.cells;

    // The outcome, replayed: the four items fly away (4 draws each), the
    // request picks its cell, and each emptied cell in board order draws its
    // type weights and its appearance, then its bonuses, rescue first.
    Replay replay{RescueSeed};
    replay.Skip(4 * 4);
    Cell* requestCell = recordCells[replay.Next() % 4];
    std::vector<int> predicted = TypesOnBoard();
    std::vector<std::uint32_t> counts(kinds, 0);
    for (const auto& cell : board->GetCells())
        if (cell->GetLayers() >= 1 && predicted[cell->GetIndex()] != None)
            ++counts[static_cast<std::size_t>(predicted[cell->GetIndex()])];
    std::uint32_t rescueType = 0;
    for (std::uint32_t t = 1; t < kinds; ++t)
        if (counts[t] > counts[rescueType])
            rescueType = t;
    for (Cell* cell : column)
        predicted[cell->GetIndex()] = None;
    auto typeAt = [&](const Cell* cell) { return cell ? predicted[cell->GetIndex()] : None; };
    auto matches = [&](const Cell* start) {
        std::vector<const Cell*> area{start};
        for (std::size_t i = 0; i < area.size(); ++i)
            for (std::uint32_t d = 0; d < 6; ++d) {
                const Cell* next = board->GetNeighbour(area[i], d);
                if (next && typeAt(next) == typeAt(start) && std::find(area.begin(), area.end(), next) == area.end())
                    area.push_back(next);
            }
        return area.size() >= 3;
    };
    bool descending = board->IsDescendingOrder();
    bool rescuePending = true;
    std::vector<std::pair<Cell*, std::uint32_t>> predictedBonuses;
    std::uint64_t draws = 4 * 4 + 1;
    for (Cell* cell : column) {
        std::vector<std::pair<std::uint32_t, float>> weights;
        for (std::uint32_t t = 0; t < kinds; ++t)
            weights.push_back({t, 0.0f + static_cast<float>(replay.Next() / 32768.0) * (1.0f - 0.0f)});
        for (std::uint32_t d = 0; d < 6; ++d) {
            const Cell* next = board->GetNeighbour(cell, d);
            if (!next)
                continue;
            if (typeAt(next) != None)
                weights[static_cast<std::size_t>(typeAt(next))].second += 2.5f;
            for (std::uint32_t e = 0; e < 6; ++e)
                if (typeAt(board->GetNeighbour(next, e)) != None)
                    weights[static_cast<std::size_t>(typeAt(board->GetNeighbour(next, e)))].second += 1.0f;
        }
        std::sort(weights.begin(), weights.end(), [&](const auto& a, const auto& b) {
            return descending ? a.second > b.second : a.second < b.second;
        });
        descending = !descending;
        for (std::size_t k = 0; k < weights.size(); ++k) {
            predicted[cell->GetIndex()] = static_cast<int>(weights[k].first);
            if (!matches(cell))
                break;
        }
        replay.Skip(5);
        draws += kinds + 5;
        bool hasBonus = false;
        if (rescuePending && predicted[cell->GetIndex()] == static_cast<int>(rescueType)) {
            predictedBonuses.push_back({cell, Board::ColorDestruction});
            rescuePending = false;
            hasBonus = true;
            replay.Skip(1);
            ++draws;
        }
        if (cell == requestCell && !hasBonus) {
            predictedBonuses.push_back({cell, Board::ItemDestruction});
            replay.Skip(1);
            ++draws;
        }
    }
    ASSERT_FALSE(rescuePending) << "the seed gives the rescue type to one of the four";

    // Without the board's frame the count of removed items runs on.
    const std::uint32_t removedBefore = board->GetRemovedThisFrame();
    Brassmoth::SetRandomSeed(RescueSeed);
    const std::uint64_t before = Brassmoth::RandomDrawCount();
    board->ProcessRemovals();
    EXPECT_EQ(Brassmoth::RandomDrawCount() - before, draws);
    EXPECT_EQ(board->GetRemovedThisFrame() - removedBefore, 4u);
    EXPECT_EQ(TypesOnBoard(), predicted);
    EXPECT_EQ(BoardBonuses(), predictedBonuses);
    EXPECT_EQ(board->IsDescendingOrder(), descending);
    EXPECT_EQ(board->GetRemovalsWithoutProgress(), 11u);
}

}  // namespace
