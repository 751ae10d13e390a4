#pragma once

// The playing field of one level: hexagonal cells on a grid in doubled-row
// coordinates, the table of which item stands on which cell, and the level's
// counters (mana, energy, score ceiling). The game logic builds it from the
// level's cell records and updates it once per frame: the removal step, the
// cursor's pick and the player's input, and the cells' highlights.
//
// Neighbours of (x, y) by direction: 0 (x, y + 2); 1 (x + 1, y + 1);
// 2 (x + 1, y - 1); 3 (x, y - 2); 4 (x - 1, y - 1); 5 (x - 1, y + 1); none
// outside the grid or on a hole. Two cells are adjacent when |dx| = 0 and
// |dy| = 2, or |dx| = 1 and |dy| = 1.
//
// Randomness: every draw comes from the engine's one generator, in a fixed
// order within each call (the deal, the refill's type weights, the new-bonus
// requests, the items' and bonuses' animations), so a seed set just before a
// call of Fill or ProcessRemovals decides its outcome exactly.
//
// Records remember their items: a pending removal takes, on each of its
// cells, only the item that stood there when it was made; once that item is
// gone from the cell (taken by another record, or swapped out after it
// landed) the cell no longer counts for the record. A chain area already
// held by pending records is not recorded again. A step that removes fewer
// than three items earns no mana bonus. A failed board is not dealt again.
//
// A refill keeps its last type even when that type makes a match, so with
// few kinds a cascade can re-form the same area without end and the level
// never ends. A cascade that has made CascadeBarrenLimit removal steps in a
// row that cleared no layer since the player's last kept swap is cut: no
// chain is recorded, and that step's refill leaves no match standing
// (DissolveMatches). Of the cells in matched areas that may be dealt again,
// it changes the types of the fewest older (shown) items, then of the fewest
// cells, that leave none of them in an area of three; the cells around join
// only when the areas' own cells cannot do it. Of equal ways it takes the
// first in the search's order: the areas' cells in board order, then each
// ring's cells as they joined, each cell's own type before the others in
// ascending order (so a seed decides the deal). One call's search visits at
// most DissolveReport::NodeLimit nodes (a type tried on a cell), for its
// first ways and its cheaper ways together: within them it finds a way
// wherever the areas' cells or their rings hold one, and proves that none
// exists where none does; at the bound it keeps the cheapest way it found.
// Should the bound come before any way, it deals the deepest assignment of
// the cells it had reached that left none of them in an area of three, and
// gives every other cell, in the search's order, the first type in the
// tie rule's order that puts it in no area of three with the types given
// so far, or its own where none does (the report counts the fallback and
// the cells it leaves in an area of three). A new item not seen yet is
// dealt again before it shows, an older one flies away and another flies
// in, as in a re-deal. So the cascade ends with the board at rest and no
// area to match. A cascade that clears layers is never cut short.
//
// Barren removal steps (steps that clear no layer, so earn no mana) are
// counted once, in CountRemovalStep, for both rules that read them: the
// rescue bonus looks at the steps in a row before the step it refills, the
// cascade stop at the steps of the running cascade including its own.
//
// The board validates nothing of its input (the level data has been read and
// checked). Items belong to the item manager; the board only points at them.
// Main thread only.

#include "engine/Vector2.h"
#include "engine/render/BoundingBox.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Brassmoth {
class CameraManager;
class Controls;
class Engine;
class GUIManager;
class RenderSystem;
}  // namespace Brassmoth

namespace GameFramework {
class GameSoundPlayer;
class ScoreKeeper;
}  // namespace GameFramework

namespace Quillmoor {

class BonusManager;
class Cell;
class CellSelectionManager;
class Character;
class GameData;
class GameLogicData;
class GUIGameLogicTextManager;
class Item;
class ItemManager;

// One pending removal: a matched area, expanded by the bonuses met in it.
struct RemovalRecord {
    std::uint32_t baseSize = 0;  // cells of the matched area before expansion
    std::uint32_t bonusItems = 0;
    std::uint32_t kind0Count = 0;
    std::uint32_t kind1Count = 0;
    std::uint32_t kind2Count = 0;
    std::vector<Cell*> cells;  // the area first, then the cells bonuses added
    // The item on each cell when the record was made, and whether the cell
    // still counts for the record (it stops for good once that item is gone).
    std::vector<Item*> items;
    std::vector<std::uint8_t> counting;
};

// One processed cell of a removal step.
struct RemovalEntry {
    Cell* cell = nullptr;
    bool hit = false;
    bool opened = false;
    bool webCleared = false;
    bool bonus[3] = {false, false, false};
};

// What the last dissolve of a cut cascade did, for tests and benches (see
// DissolveMatches for the search and its bound).
struct DissolveReport {
    // The nodes (one type tried on one cell) one call may visit, for its
    // first ways and its cheaper ways together.
    static constexpr std::uint32_t NodeLimit = 8000;
    static constexpr std::uint8_t Unsearched = 0xFF;
    std::uint32_t calls = 0;      // dissolves on this board, each cut step one
    std::uint32_t fallbacks = 0;  // of them, those that reached the bound before any way
    // Of the last call, by cell index: the type before it and after it (-1
    // for no item), whether that step's refill dealt the item, and the pass
    // in which the cell joined the search (0: a matched area's cell; 1, 2,
    // 3: a ring of cells around; Unsearched).
    std::vector<std::int32_t> before;
    std::vector<std::int32_t> after;
    std::vector<std::uint8_t> fresh;
    std::vector<std::uint8_t> joined;
    std::uint32_t passes = 0;         // passes searched (0 when no area stood)
    std::uint32_t firstWayNodes = 0;  // of the searches for a first way, over all passes
    std::uint32_t nodes = 0;          // of the whole call, at most NodeLimit
    bool boundReached = false;
    bool found = false;     // a way out was found and dealt
    bool fallback = false;  // the bound came before any way: the fallback was dealt
    std::uint32_t standing = 0;  // searched cells the fallback left in an area of three
};

class Board {
public:
    // Game sound ids.
    static constexpr std::uint32_t SoundBonusColor = 16;
    static constexpr std::uint32_t SoundBonusCombination = 17;
    static constexpr std::uint32_t SoundBonusItem = 18;
    static constexpr std::uint32_t SoundCombination0 = 19;  // 19..23 by items removed
    static constexpr std::uint32_t SoundBadSwap = 15;
    static constexpr std::uint32_t SoundDeselect = 24;
    static constexpr std::uint32_t SoundLevelBegin = 25;
    static constexpr std::uint32_t SoundLevelEnd = 26;
    static constexpr std::uint32_t SoundLevelFailed = 27;
    static constexpr std::uint32_t SoundSelect = 28;
    static constexpr std::uint32_t SoundSwap = 29;
    // Bonus kinds.
    static constexpr std::uint32_t ItemDestruction = 0;
    static constexpr std::uint32_t CombinationDestruction = 1;
    static constexpr std::uint32_t ColorDestruction = 2;
    // Removal steps in a row without a cleared layer before a rescue bonus.
    static constexpr std::uint32_t RescueAfter = 9;
    // Removal steps in a row that clear no layer after a kept swap at which
    // the cascade is cut.
    static constexpr std::uint32_t CascadeBarrenLimit = 10;
    // The possible-swap search stops at the first cell reached with this many.
    static constexpr std::uint32_t SwapListLimit = 5;

    // Builds the cells, the grid and the counters, deals the first items and
    // plays the level's first sound. None of the pointers is owned.
    Board(Brassmoth::Engine* engine, GameFramework::GameSoundPlayer* soundPlayer, GameData* gameData,
          const GameLogicData* levelData, Character* character, GameFramework::ScoreKeeper* scoreKeeper,
          BonusManager* bonusManager, ItemManager* itemManager, GUIGameLogicTextManager* textManager, bool relax,
          float energyFactor);
    // Deletes the selection manager, the cells and the pending records; the
    // items stay with the item manager.
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // The frame: removed := 0, the mana effects emptied, a re-deal when
    // nothing is pending, no swap is listed and the level is still running;
    // the removal step; picking and input; highlights.
    void Update();

    // Grid access; none outside the grid or on a hole.
    Cell* GetCell(std::uint32_t x, std::uint32_t y) const;
    // Direction 0..5; none for another direction.
    Cell* GetNeighbour(const Cell* cell, std::uint32_t direction) const;
    static bool AreAdjacent(const Cell* a, const Cell* b);
    // The item on the cell; none for none.
    Item* GetItem(const Cell* cell) const;
    // Stores the item on the cell; a cell that is not on this board is ignored.
    void SetItem(const Cell* cell, Item* item);
    // Exchanges the two cells' entries; the items themselves do not move.
    void SwapItems(const Cell* a, const Cell* b);
    // The cell's centre projected through the default camera, in GUI units
    // (origin bottom-left, as the GUI counts).
    Brassmoth::Vector2 GetScreenPosition(const Cell* cell) const;

    // Listed possible swap k (none past the list).
    Cell* GetSwapFirstCell(std::uint32_t k) const;
    Cell* GetSwapSecondCell(std::uint32_t k) const;
    std::uint32_t GetSwapCount() const { return static_cast<std::uint32_t>(possibleSwaps.size() / 2); }
    // Wiggles both items of listed swap k when both cells hold one.
    void ShowHint(std::uint32_t k);

    // The swap the input makes between two adjacent cells with items: kept
    // (true) when it matches on either side, else shown and undone.
    bool TrySwap(Cell* a, Cell* b);

    // Grows the group from its last cell, depth first in direction order,
    // undoing branches that leave it below minimum (without recursion).
    void GrowGroup(std::vector<Cell*>& group, std::uint32_t minimum);
    // One group per start cell that reached minimum, in the pre-made lists.
    void FindGroups(std::uint32_t minimum);
    // The cell's item lies in a same-type area of three or more.
    bool IsInMatch(const Cell* cell) const;
    // The area rule of IsInMatch and of the dissolve's search: whether the
    // cell with the index lies in a connected same-type area of three or
    // more, each cell's type read as typeAt(index) (a negative type is no
    // item, and matches nothing); with `others`, the two other cells of the
    // area of three found there. Allocates nothing.
    template <class TypeAt>
    bool LiesInAreaOfThree(std::uint32_t index, TypeAt typeAt, std::uint32_t* others = nullptr) const;
    // Appends the record of the cell's area, expanded by its bonuses, and
    // locks its items.
    void RemoveGroups(Cell* cell);
    // Carries out ready records and everything a removal step entails.
    void ProcessRemovals();
    // Re-deals every open cell; layers, closed cells and webs stay.
    void Fill();
    // The item types for a new item on the cell, by weight.
    void ChooseItemType(const Cell* cell, std::vector<std::uint32_t>& types, bool descending);
    // Lists up to 10 swaps that would make a match.
    void FindPossibleSwaps();
    // The cut cascade's refill: new types for the cells of every matched
    // area that no record holds (and, where those cannot do it, the cells
    // around them) so that no area of three stands; bonuses kept. Of the
    // refilled cells (this step's refill) changed items are taken back
    // unseen, other changed items fly away.
    void DissolveMatches(const std::vector<Cell*>& refilled);
    const DissolveReport& GetLastDissolve() const { return lastDissolve; }
    // Lowers the nodes a dissolve may visit below DissolveReport::NodeLimit,
    // so that tests can reach the fallback on a board of a few cells.
    void SetDissolveNodeLimitForTests(std::uint32_t limit) { dissolveNodeLimit = limit; }

    // Public state.
    const std::vector<std::unique_ptr<Cell>>& GetCells() const { return cells; }
    std::uint32_t GetWidth() const { return width; }
    std::uint32_t GetHeight() const { return height; }
    const std::vector<Item*>& GetItems() const { return items; }
    const Brassmoth::BoundingBox& GetBoundingBox() const { return boundingBox; }
    Cell* GetSelectedCell() const { return selectedCell; }
    Cell* GetHoveredCell() const { return hoveredCell; }
    std::uint32_t GetRemovedThisFrame() const { return removedThisFrame; }
    std::uint32_t GetGroupCount() const { return groupCount; }
    const std::vector<std::vector<Cell*>>& GetGroups() const { return groups; }
    const std::vector<std::unique_ptr<RemovalRecord>>& GetPendingRemovals() const { return pendingRemovals; }
    bool IsDescendingOrder() const { return descendingOrder; }
    const std::vector<Cell*>& GetPossibleSwaps() const { return possibleSwaps; }
    const std::vector<Brassmoth::Vector2>& GetManaEffects() const { return manaEffects; }
    std::uint32_t GetManaTarget() const { return manaTarget; }
    std::uint32_t GetMana() const { return mana; }
    std::uint32_t GetInitialEnergy() const { return initialEnergy; }
    std::uint32_t GetEnergy() const { return energy; }
    // Scripted runs only: a run that loses on purpose leaves one move; a run
    // that wins a level for the screens after it rather than for its play
    // leaves one layer to clear.
    void SetEnergy(std::uint32_t value) { energy = value; }
    void SetMana(std::uint32_t value) { mana = value; }
    bool IsComplete() const { return complete; }
    bool IsFailed() const { return failed; }
    std::uint32_t GetMaximumScore() const { return maximumScore; }
    bool IsRelax() const { return relax; }
    // Removal steps in a row that cleared no layer (the rescue's count).
    std::uint32_t GetRemovalsWithoutProgress() const { return removalsWithoutProgress; }
    // The part of that run made since the player's last kept swap (the
    // cascade stop's count).
    std::uint32_t GetCascadeBarrenSteps() const { return removalsWithoutProgress - barrenStepsAtKeptSwap; }
    CellSelectionManager* GetSelectionManager() const { return selectionManager.get(); }

    // trunc(mana target x 0.76f x factor) in double, saturating at the
    // largest u32 (and 0 below zero).
    static std::uint32_t ComputeInitialEnergy(std::uint32_t manaTarget, float energyFactor);
    // trunc(hits x (1 + factor)), factor 0.15 per item removed beyond 3,
    // at most 0.6, and 0 for fewer than 3 removed.
    static std::uint32_t ComputeManaGain(std::uint32_t hits, std::uint32_t removed);
    // The praise level for a step, or -1 for none.
    static std::int32_t ChoosePraise(std::uint32_t gain, std::uint32_t removed);

private:
    // The hovered cell that input may act on, or none.
    Cell* PickCell() const;
    void HandleInput(Cell* hovered);
    // Takes items of the types in order onto the cell until one makes no
    // match (or the last type), places it and starts its appearance.
    Item* DealItem(Cell* cell, const std::vector<std::uint32_t>& types);
    // Counts a removal step by its mana gain: the one place where barren
    // steps are counted.
    void CountRemovalStep(std::uint32_t gain);
    // How a search for a way ended.
    enum class SearchEnd : std::uint8_t { Found, NoWay, Bound };
    // The dissolve's search over the first `count` cells of the scratch's
    // order, within what is left of the call's node bound: a way of least
    // cost into the scratch's best, or no way, or the bound reached before
    // any way (the fallback's types then in the best).
    SearchEnd SearchDissolve(std::size_t count);
    // Splits the searched cells into groups that cannot change what fits
    // each other's cells, and numbers the standing areas group by group.
    void SplitIntoGroups(std::size_t count);
    // Parts of the search over one group: any way out (the cell with the
    // fewest types that fit first, going back straight to the latest cell
    // a conflict depends on); a cheaper one in the order of the tie rule,
    // stopping at the node count `limit` (false there).
    SearchEnd FindFirstWay(std::size_t group);
    bool FindCheaperWay(std::size_t group, std::uint32_t olderCost, std::uint32_t limit);
    // The branch and bound of a cheaper way over the places given in order
    // (a group's sequence, its standing areas then owing their changes, or,
    // with group -1, some of its cells), their cells without a type: the
    // first way below the ceiling that costs the least into the best, and
    // its cost (the ceiling when none); bounded set at the node count limit.
    std::uint32_t SearchBelow(const std::uint32_t* places, std::size_t size, std::int32_t group,
                              std::uint32_t ceiling, std::uint32_t limit, bool& bounded);
    // The bound came before any way: the deepest assignment the search
    // reached, the other cells each with the first type in the tie rule's
    // order that fits those given, else its own.
    void DealFallback(std::size_t count);
    // The types (a bit each) that put the searched cell in no area of three
    // with the types given; what fits each searched cell without a type
    // within two steps of the cell, after it was given the type (typed) or
    // it lost it: only that type can leave or come back.
    std::uint32_t FittingTypes(std::uint32_t cell);
    void RefitAround(std::uint32_t cell, std::int32_t type, bool typed);
    // Sets what fits a searched cell without a type, keeping the counts the
    // cheaper way's bound reads for the cells of the group it searches (a
    // cell without a type adds to them, in, or takes back what it added).
    void SetFitting(std::uint32_t place, std::uint32_t fitting);
    void CountUntyped(std::uint32_t place, bool in);
    // Gives a searched cell a type (-1: none), keeping those counts.
    void SetSearchedType(std::uint32_t place, std::int32_t type);
    // Whether a pending record still holds the cell's item.
    bool IsHeldByRecord(const Cell* cell) const;
    // At the end of a step that leaves nothing pending: complete once the
    // mana reaches its target, failed once the energy is spent.
    void DecideLevelEnd();
    // The figure's part: leave on a failure, the level-end speech and every
    // cell cleared on completion.
    void EndLevelIfOver();
    // A level that ended releases every item and drops the pending records.
    void ClearAtLevelEnd();
    void PlaySound(std::uint32_t id);

    Brassmoth::Engine* engine;
    Brassmoth::RenderSystem* renderSystem;
    Brassmoth::CameraManager* cameraManager;
    Brassmoth::Controls* controls;
    Brassmoth::GUIManager* gui;
    Character* character;
    GameFramework::GameSoundPlayer* soundPlayer;
    GameFramework::ScoreKeeper* scoreKeeper;
    BonusManager* bonusManager;
    ItemManager* itemManager;
    GUIGameLogicTextManager* textManager;
    std::unique_ptr<CellSelectionManager> selectionManager;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::unique_ptr<Cell>> cells;
    std::vector<Cell*> grid;
    std::vector<Item*> items;
    Brassmoth::BoundingBox boundingBox;
    Cell* selectedCell = nullptr;
    Cell* hoveredCell = nullptr;
    std::uint32_t removedThisFrame = 0;
    std::uint32_t groupCount = 0;
    std::vector<std::vector<Cell*>> groups;
    std::vector<std::unique_ptr<RemovalRecord>> pendingRemovals;
    bool descendingOrder = false;
    std::vector<Cell*> possibleSwaps;
    std::vector<Brassmoth::Vector2> manaEffects;
    std::uint32_t manaTarget = 0;
    std::uint32_t mana = 0;
    std::uint32_t initialEnergy = 0;
    std::uint32_t energy = 0;
    bool complete = false;
    bool failed = false;
    std::uint32_t maximumScore = 0;
    bool relax = false;
    // Removal steps in a row that cleared no layer. Reset by a step that
    // clears one (and by a new board).
    std::uint32_t removalsWithoutProgress = 0;
    // removalsWithoutProgress when the player last kept a swap, so that the
    // cascade's own barren steps are the count since then. Set by a kept
    // swap; reset with the count, when a step clears a layer.
    std::uint32_t barrenStepsAtKeptSwap = 0;
    // Scratch of the group growth: membership by cell index.
    std::vector<std::uint8_t> inGroup;
    // The neighbours of each cell by index, six a cell in direction order
    // (-1 for none).
    std::vector<std::int32_t> neighbourTable;
    // The dissolve's report and the scratch of its search, sized with the
    // board so that a call allocates nothing.
    struct DissolveScratch {
        // Sized for the board of the neighbour table (six a cell).
        void Resize(const std::vector<std::int32_t>& neighbours);
        // The cells within two steps of each cell, the cell itself not among
        // them, Nearby a cell (-1 past the last): only cells within two
        // steps of each other share an area of three.
        static constexpr std::size_t Nearby = 18;
        std::vector<std::int32_t> nearby;
        // By cell index: the types tried, the place in order of a searched
        // cell (-1 for others), and the standing area a cell lies in (-1).
        std::vector<std::int32_t> types;
        std::vector<std::int32_t> place;
        std::vector<std::int32_t> areaOf;
        // By place: the cells searched in order, the best assignment, each
        // one's group, area (-1 for a ring's), types that fit (FittingTypes)
        // while it has none, and its depth in the first way's search (-1).
        std::vector<std::uint32_t> order;
        std::vector<std::int32_t> best;
        std::vector<std::int32_t> group;
        std::vector<std::int32_t> area;
        std::vector<std::uint32_t> fitting;
        std::vector<std::int32_t> depthOf;
        // The places group by group, each group in order, and where each
        // group's places and areas start (one entry past the last group).
        std::vector<std::uint32_t> sequence;
        std::vector<std::uint32_t> groupStart;
        std::vector<std::uint32_t> areaStart;
        // By area: the sequence index of its last searched cell and of its
        // last cell dealt by the refill (-1 for none), its cells changed and
        // its cells without a type whose own type no longer fits.
        std::vector<std::int32_t> areaLast;
        std::vector<std::int32_t> areaLastFresh;
        std::vector<std::uint32_t> areaChanged;
        std::vector<std::uint32_t> areaForced;
        // By depth: the place searched, the type choice and the cost so far;
        // also the cells of a flood fill. The conflict sets of the first
        // way's search, words a depth, a bit for each depth it depends on.
        std::vector<std::uint32_t> stack;
        std::vector<std::int32_t> choice;
        std::vector<std::uint32_t> cost;
        std::vector<std::uint64_t> conflicts;
        std::size_t words = 0;
        std::size_t groupCount = 0;
        // Of the group the cheaper way searches (-1 for none), over its
        // cells without a type: how many fit no type, and what the changes
        // of those whose own type no longer fits cost.
        std::int32_t counted = -1;
        std::uint32_t olderCost = 0;
        std::uint32_t emptyCount = 0;
        std::uint32_t forcedCost = 0;
        std::vector<std::uint32_t> near;   // the places within two steps of a cell
        std::vector<std::uint32_t> dealt;  // the one type DealItem is given
    };
    DissolveReport lastDissolve;
    DissolveScratch dissolve;
    std::uint32_t dissolveNodeLimit = DissolveReport::NodeLimit;
};

template <class TypeAt>
bool Board::LiesInAreaOfThree(std::uint32_t index, TypeAt typeAt, std::uint32_t* others) const {
    const std::int32_t type = typeAt(index);
    if (type < 0)
        return false;
    // The area grows breadth first and is done at its third cell.
    std::uint32_t area[2] = {index, 0};
    std::size_t size = 1;
    for (std::size_t i = 0; i < size; ++i)
        for (std::uint32_t d = 0; d < 6; ++d) {
            const std::int32_t next = neighbourTable[static_cast<std::size_t>(area[i]) * 6 + d];
            if (next < 0 || typeAt(static_cast<std::uint32_t>(next)) != type)
                continue;
            const std::uint32_t found = static_cast<std::uint32_t>(next);
            if (found == area[0] || (size == 2 && found == area[1]))
                continue;
            if (size == 2) {
                if (others) {
                    others[0] = area[1];
                    others[1] = found;
                }
                return true;
            }
            area[size++] = found;
        }
    return false;
}

}  // namespace Quillmoor
