// The cut cascade's dissolve of the matches its refill left standing.

#include "game/board/Board.h"

#include "game/board/Cell.h"
#include "game/board/Item.h"
#include "game/board/ItemManager.h"

namespace Quillmoor {

namespace {

// How often the cells around the searched cells join the search when no
// assignment of these cells leaves every area below three.
constexpr std::uint32_t DissolveWidening = 3;

}  // namespace

void Board::DissolveMatches(const std::vector<Cell*>& refilled) {
    // The cells that may be dealt again: this step's refill, not seen yet,
    // and older items standing free on no web; none a pending record holds.
    DissolveReport& report = lastDissolve;
    ++report.calls;
    report.passes = 0;
    report.nodes = 0;
    report.boundReached = false;
    report.found = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        report.before[i] = items[i] ? static_cast<std::int32_t>(items[i]->GetType()) : -1;
        report.fresh[i] = 0;
        report.joined[i] = DissolveReport::Unsearched;
    }
    for (const Cell* cell : refilled)
        report.fresh[cell->GetIndex()] = 1;
    auto dealable = [&](std::uint32_t index) {
        const Cell* cell = cells[index].get();
        if (!items[index] || IsHeldByRecord(cell))
            return false;
        return report.fresh[index] || (!cell->IsBlocked() && !items[index]->IsLocked());
    };
    auto typeBefore = [&](std::uint32_t index) { return report.before[index]; };

    std::size_t count = 0;
    for (std::uint32_t i = 0; i < cells.size(); ++i) {
        if (dealable(i) && LiesInAreaOfThree(i, typeBefore)) {
            report.joined[i] = 0;
            dissolveOrder[count++] = i;
        }
    }
    report.after = report.before;
    if (count == 0)
        return;

    for (std::uint32_t pass = 0; pass <= DissolveWidening; ++pass) {
        if (pass > 0) {
            // No way found: the free cells around join the search.
            const std::size_t ring = count;
            for (std::size_t k = 0; k < ring; ++k)
                for (std::uint32_t d = 0; d < 6; ++d) {
                    const std::int32_t next = neighbourTable[static_cast<std::size_t>(dissolveOrder[k]) * 6 + d];
                    if (next < 0)
                        continue;
                    const std::uint32_t around = static_cast<std::uint32_t>(next);
                    if (report.joined[around] != DissolveReport::Unsearched || !dealable(around))
                        continue;
                    report.joined[around] = static_cast<std::uint8_t>(pass);
                    dissolveOrder[count++] = around;
                }
            if (count == ring)
                break;
        }
        report.passes = pass + 1;
        report.found = SearchDissolve(count);
        if (report.found || report.boundReached)
            break;
    }
    if (!report.found)
        return;

    // Only the cells whose type changes are dealt again.
    std::vector<std::uint32_t> type(1);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t index = dissolveOrder[k];
        if (dissolveBest[k] == report.before[index])
            continue;
        Cell* cell = cells[index].get();
        Item* old = items[index];
        Bonus* bonus = old->GetBonus();
        old->SetBonus(nullptr);
        if (report.fresh[index])
            itemManager->WithdrawItem(old);
        else
            itemManager->ReleaseItem(old);
        items[index] = nullptr;
        type[0] = static_cast<std::uint32_t>(dissolveBest[k]);
        DealItem(cell, type)->SetBonus(bonus);
        report.after[index] = dissolveBest[k];
    }
}

bool Board::SearchDissolve(std::size_t count) {
    // Branch and bound, depth first without recursion: each depth is a cell
    // of dissolveOrder; it tries its own type first, then the others in
    // order. A cell is given a type only when that type puts it in no area
    // of three with the types given so far (cells not yet given one match
    // nothing), so a full depth is a way out. The cost ranks older items
    // changed first, then cells changed: an older item changed outweighs
    // every new one. A branch that cannot cost less than the best so far is
    // not entered.
    DissolveReport& report = lastDissolve;
    const std::int32_t typeCount = static_cast<std::int32_t>(itemManager->GetTypeCount());
    const std::uint32_t olderCost = static_cast<std::uint32_t>(count) + 1;
    auto typeTried = [&](std::uint32_t index) { return dissolveTypes[index]; };

    for (std::size_t i = 0; i < cells.size(); ++i)
        dissolveTypes[i] = report.before[i];
    for (std::size_t k = 0; k < count; ++k)
        dissolveTypes[dissolveOrder[k]] = -1;
    std::uint32_t bestCost = 0xFFFFFFFFu;
    std::size_t depth = 0;
    dissolveChoice[0] = -1;
    dissolveCost[0] = 0;
    while (true) {
        if (depth == count) {
            if (dissolveCost[depth] < bestCost) {
                bestCost = dissolveCost[depth];
                for (std::size_t k = 0; k < count; ++k)
                    dissolveBest[k] = dissolveTypes[dissolveOrder[k]];
            }
            --depth;
            continue;
        }
        const std::uint32_t index = dissolveOrder[depth];
        const std::int32_t own = report.before[index];
        std::int32_t& choice = dissolveChoice[depth];
        ++choice;
        // Every type but the own one costs the same, so once one is too
        // dear the cell has nothing left to try.
        const std::uint32_t change = report.fresh[index] ? 1 : olderCost;
        if (choice > 0 && dissolveCost[depth] + change >= bestCost)
            choice = typeCount;
        if (choice >= typeCount) {
            dissolveTypes[index] = -1;
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        if (report.nodes == DissolveReport::NodeLimit) {
            report.boundReached = true;
            break;
        }
        ++report.nodes;
        const std::int32_t type = choice == 0 ? own : (choice <= own ? choice - 1 : choice);
        dissolveTypes[index] = type;
        if (LiesInAreaOfThree(index, typeTried))
            continue;
        dissolveCost[depth + 1] = dissolveCost[depth] + (type == own ? 0 : change);
        ++depth;
        dissolveChoice[depth] = -1;
    }
    return bestCost != 0xFFFFFFFFu;
}

}  // namespace Quillmoor
