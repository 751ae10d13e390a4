// The cut cascade's dissolve of the matches its refill left standing.
//
// The search splits the cells into groups that can share no area of three
// (no two cells of two groups lie within two steps of each other), so that
// a conflict in one group is never searched again for every assignment of
// another. In each group it first finds any way out, always going on with
// the cell that has the fewest types left that fit, which meets a conflict
// next to the cells that cause it; without a node bound, so that no group
// that has a way is left without one. Then it searches the group in the
// fixed order of the tie rule for the cheapest way, by branch and bound: a
// branch is dropped when its cost, with one change still owed by each
// standing area no change has touched, reaches the best found.

#include "game/board/Board.h"

#include "game/board/Cell.h"
#include "game/board/Item.h"
#include "game/board/ItemManager.h"

#include <algorithm>
#include <bitset>
#include <vector>

namespace Quillmoor {

namespace {

// How often the cells around the searched cells join the search when no
// assignment of these cells leaves every area below three.
constexpr std::uint32_t DissolveWidening = 3;

constexpr std::uint32_t NoCost = 0xFFFFFFFFu;

// The type a cell tries at its choice: its own first, then the others in
// ascending order.
std::int32_t TypeOfChoice(std::int32_t own, std::int32_t choice) {
    return choice == 0 ? own : (choice <= own ? choice - 1 : choice);
}

// Calls visit with each cell within two steps of the cell, by the board's
// table of six neighbours a cell: each cell beside it and each beside those
// (the cell itself among them, and some cells more than once). Only cells
// within two steps of each other can share an area of three.
template <class Visit>
void VisitWithinTwoSteps(const std::vector<std::int32_t>& neighbours, std::size_t cell, Visit visit) {
    for (std::uint32_t d = 0; d < 6; ++d) {
        const std::int32_t next = neighbours[cell * 6 + d];
        if (next < 0)
            continue;
        visit(static_cast<std::size_t>(next));
        for (std::uint32_t e = 0; e < 6; ++e) {
            const std::int32_t further = neighbours[static_cast<std::size_t>(next) * 6 + e];
            if (further >= 0)
                visit(static_cast<std::size_t>(further));
        }
    }
}

}  // namespace

void Board::DissolveScratch::Resize(std::size_t cellCount) {
    types.assign(cellCount, -1);
    place.assign(cellCount, -1);
    areaOf.assign(cellCount, -1);
    order.assign(cellCount, 0);
    best.assign(cellCount, -1);
    group.assign(cellCount, -1);
    area.assign(cellCount, -1);
    fitting.assign(cellCount, 0);
    sequence.assign(cellCount, 0);
    groupStart.assign(cellCount + 1, 0);
    areaStart.assign(cellCount + 1, 0);
    areaLast.assign(cellCount, -1);
    areaLastFresh.assign(cellCount, -1);
    areaChanged.assign(cellCount, 0);
    stack.assign(cellCount + 1, 0);
    choice.assign(cellCount + 1, -1);
    cost.assign(cellCount + 1, 0);
}

void Board::DissolveMatches(const std::vector<Cell*>& refilled) {
    // The cells that may be dealt again: this step's refill, not seen yet,
    // and older items standing free on no web; none a pending record holds.
    DissolveReport& report = lastDissolve;
    ++report.calls;
    report.passes = 0;
    report.firstWayNodes = 0;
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

    std::vector<std::uint32_t>& order = dissolve.order;
    std::size_t count = 0;
    for (std::uint32_t i = 0; i < cells.size(); ++i) {
        if (dealable(i) && LiesInAreaOfThree(i, typeBefore)) {
            report.joined[i] = 0;
            order[count++] = i;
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
                    const std::int32_t next = neighbourTable[static_cast<std::size_t>(order[k]) * 6 + d];
                    if (next < 0)
                        continue;
                    const std::uint32_t around = static_cast<std::uint32_t>(next);
                    if (report.joined[around] != DissolveReport::Unsearched || !dealable(around))
                        continue;
                    report.joined[around] = static_cast<std::uint8_t>(pass);
                    order[count++] = around;
                }
            if (count == ring)
                break;
        }
        report.passes = pass + 1;
        report.found = SearchDissolve(count);
        if (report.found)
            break;
    }
    if (!report.found)
        return;

    // Only the cells whose type changes are dealt again.
    std::vector<std::uint32_t> type(1);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t index = order[k];
        const std::int32_t best = dissolve.best[k];
        if (best == report.before[index])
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
        type[0] = static_cast<std::uint32_t>(best);
        DealItem(cell, type)->SetBonus(bonus);
        report.after[index] = best;
    }
}

bool Board::SearchDissolve(std::size_t count) {
    // A cell is given a type only when that type puts it in no area of
    // three with the types given so far (cells not given one match
    // nothing), so a full depth is a way out. The cost ranks older items
    // changed first, then cells changed: an older item changed outweighs
    // every new one.
    DissolveReport& report = lastDissolve;
    DissolveScratch& s = dissolve;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        s.types[i] = report.before[i];
        s.place[i] = -1;
        s.areaOf[i] = -1;
    }
    for (std::size_t k = 0; k < count; ++k) {
        s.types[s.order[k]] = -1;
        s.place[s.order[k]] = static_cast<std::int32_t>(k);
        s.group[k] = -1;
        s.area[k] = -1;
    }

    // Groups: the searched cells reached in steps of at most two cells
    // (any cell between), each group's cells in search order.
    s.groupCount = 0;
    std::size_t filled = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (s.group[k] >= 0)
            continue;
        const std::int32_t group = static_cast<std::int32_t>(s.groupCount);
        const std::size_t start = filled;
        s.group[k] = group;
        s.sequence[filled++] = static_cast<std::uint32_t>(k);
        for (std::size_t i = start; i < filled; ++i)
            VisitWithinTwoSteps(neighbourTable, s.order[s.sequence[i]], [&](std::size_t cell) {
                const std::int32_t place = s.place[cell];
                if (place < 0 || s.group[static_cast<std::size_t>(place)] >= 0)
                    return;
                s.group[static_cast<std::size_t>(place)] = group;
                s.sequence[filled++] = static_cast<std::uint32_t>(place);
            });
        std::sort(s.sequence.begin() + static_cast<std::ptrdiff_t>(start),
                  s.sequence.begin() + static_cast<std::ptrdiff_t>(filled));
        s.groupStart[s.groupCount++] = static_cast<std::uint32_t>(start);
    }
    s.groupStart[s.groupCount] = static_cast<std::uint32_t>(count);

    // The standing areas (in the types before), numbered group by group:
    // each needs one change of its own searched cells at least. A ring's
    // cells stand in none. The flood fill runs on the stack's scratch.
    std::uint32_t areaCount = 0;
    for (std::size_t g = 0; g < s.groupCount; ++g) {
        s.areaStart[g] = areaCount;
        for (std::size_t i = s.groupStart[g]; i < s.groupStart[g + 1]; ++i) {
            const std::uint32_t k = s.sequence[i];
            const std::uint32_t cell = s.order[k];
            if (report.joined[cell] != 0)
                continue;
            if (s.areaOf[cell] < 0) {
                const std::int32_t type = report.before[cell];
                s.areaOf[cell] = static_cast<std::int32_t>(areaCount);
                s.stack[0] = cell;
                for (std::size_t size = 1; size > 0;) {
                    const std::size_t at = s.stack[--size];
                    for (std::uint32_t d = 0; d < 6; ++d) {
                        const std::int32_t next = neighbourTable[at * 6 + d];
                        if (next < 0 || report.before[static_cast<std::size_t>(next)] != type ||
                            s.areaOf[static_cast<std::size_t>(next)] >= 0)
                            continue;
                        s.areaOf[static_cast<std::size_t>(next)] = static_cast<std::int32_t>(areaCount);
                        s.stack[size++] = static_cast<std::uint32_t>(next);
                    }
                }
                s.areaLastFresh[areaCount] = -1;
                ++areaCount;
            }
            const std::int32_t area = s.areaOf[cell];
            s.area[k] = area;
            s.areaLast[static_cast<std::size_t>(area)] = static_cast<std::int32_t>(i);
            if (report.fresh[cell])
                s.areaLastFresh[static_cast<std::size_t>(area)] = static_cast<std::int32_t>(i);
        }
    }
    s.areaStart[s.groupCount] = areaCount;

    for (std::size_t g = 0; g < s.groupCount; ++g)
        if (!FindFirstWay(s.groupStart[g], s.groupStart[g + 1]))
            return false;
    const std::uint32_t olderCost = static_cast<std::uint32_t>(count) + 1;
    for (std::size_t g = 0; g < s.groupCount; ++g)
        if (!FindCheaperWay(g, olderCost))
            break;
    return true;
}

std::uint32_t Board::FittingTypes(std::uint32_t cell) {
    DissolveScratch& s = dissolve;
    const std::int32_t typeCount = static_cast<std::int32_t>(itemManager->GetTypeCount());
    auto typeTried = [&](std::uint32_t index) { return s.types[index]; };
    std::uint32_t fitting = 0;
    for (std::int32_t type = 0; type < typeCount; ++type) {
        s.types[cell] = type;
        if (!LiesInAreaOfThree(cell, typeTried))
            fitting |= 1u << type;
    }
    s.types[cell] = -1;
    return fitting;
}

void Board::RefitAround(std::uint32_t cell) {
    // What fits a cell depends on the types within two steps of it.
    DissolveScratch& s = dissolve;
    VisitWithinTwoSteps(neighbourTable, cell, [&](std::size_t next) {
        const std::int32_t place = s.place[next];
        if (place >= 0 && s.types[next] < 0)
            s.fitting[static_cast<std::size_t>(place)] = FittingTypes(static_cast<std::uint32_t>(next));
    });
}

bool Board::FindFirstWay(std::size_t begin, std::size_t end) {
    // Depth first without recursion; each depth takes the cell with the
    // fewest types that fit with those given (the first in search order of
    // equals) and tries its own type first, then the others in order.
    DissolveReport& report = lastDissolve;
    DissolveScratch& s = dissolve;
    const std::int32_t typeCount = static_cast<std::int32_t>(itemManager->GetTypeCount());
    auto typeTried = [&](std::uint32_t index) { return s.types[index]; };
    auto mostConstrained = [&]() {
        std::uint32_t chosen = s.sequence[begin];
        std::size_t fewest = 33;
        for (std::size_t i = begin; i < end; ++i) {
            const std::uint32_t k = s.sequence[i];
            const std::size_t fitting = std::bitset<32>(s.fitting[k]).count();
            if (s.types[s.order[k]] < 0 && fitting < fewest) {
                fewest = fitting;
                chosen = k;
            }
        }
        return chosen;
    };

    for (std::size_t i = begin; i < end; ++i)
        s.fitting[s.sequence[i]] = FittingTypes(s.order[s.sequence[i]]);
    const std::size_t size = end - begin;
    std::size_t depth = 0;
    s.stack[0] = mostConstrained();
    s.choice[0] = -1;
    while (depth < size) {
        const std::uint32_t cell = s.order[s.stack[depth]];
        std::int32_t& choice = s.choice[depth];
        if (++choice >= typeCount) {
            s.types[cell] = -1;
            RefitAround(cell);
            if (depth == 0)
                return false;
            --depth;
            continue;
        }
        ++report.firstWayNodes;
        s.types[cell] = TypeOfChoice(report.before[cell], choice);
        if (LiesInAreaOfThree(cell, typeTried))
            continue;
        RefitAround(cell);
        if (++depth < size) {
            s.stack[depth] = mostConstrained();
            s.choice[depth] = -1;
        }
    }
    for (std::size_t i = begin; i < end; ++i)
        s.best[s.sequence[i]] = s.types[s.order[s.sequence[i]]];
    return true;
}

bool Board::FindCheaperWay(std::size_t group, std::uint32_t olderCost) {
    // Depth first without recursion over the group's cells in search order,
    // each trying its own type first, then the others in order. A branch
    // that cannot cost less than the best so far is not entered. The first
    // way's cost is let in once more, so that of equal ways the first in
    // search order is kept.
    DissolveReport& report = lastDissolve;
    DissolveScratch& s = dissolve;
    const std::int32_t typeCount = static_cast<std::int32_t>(itemManager->GetTypeCount());
    auto typeTried = [&](std::uint32_t index) { return s.types[index]; };
    const std::size_t begin = s.groupStart[group];
    const std::size_t size = s.groupStart[group + 1] - begin;
    const std::uint32_t firstArea = s.areaStart[group];
    const std::uint32_t lastArea = s.areaStart[group + 1];
    auto changeOf = [&](std::uint32_t cell) { return report.fresh[cell] ? 1 : olderCost; };
    // Gives the cell a type (-1: none), counting its area's changed cells.
    auto setType = [&](std::uint32_t k, std::int32_t type) {
        const std::uint32_t cell = s.order[k];
        const std::int32_t own = report.before[cell];
        const std::int32_t area = s.area[k];
        if (area >= 0) {
            std::uint32_t& changed = s.areaChanged[static_cast<std::size_t>(area)];
            changed -= s.types[cell] >= 0 && s.types[cell] != own ? 1 : 0;
            changed += type >= 0 && type != own ? 1 : 0;
        }
        s.types[cell] = type;
    };
    // The changes the areas still owe once the cells up to sequence index
    // `at` have their types: each standing area no change has touched owes
    // one of its own, of a refilled cell where one is left, else of an
    // older one (NoCost where none is left).
    auto owed = [&](std::size_t at) {
        std::uint32_t owed = 0;
        for (std::uint32_t a = firstArea; a < lastArea; ++a) {
            if (s.areaChanged[a] > 0)
                continue;
            if (s.areaLastFresh[a] > static_cast<std::int32_t>(at))
                owed += 1;
            else if (s.areaLast[a] > static_cast<std::int32_t>(at))
                owed += olderCost;
            else
                return NoCost;
        }
        return owed;
    };

    std::uint32_t bestCost = 0;
    for (std::size_t i = begin; i < begin + size; ++i) {
        const std::uint32_t k = s.sequence[i];
        const std::uint32_t cell = s.order[k];
        bestCost += s.best[k] != report.before[cell] ? changeOf(cell) : 0;
        s.types[cell] = -1;
    }
    ++bestCost;
    for (std::uint32_t a = firstArea; a < lastArea; ++a)
        s.areaChanged[a] = 0;

    bool bounded = false;
    std::size_t depth = 0;
    s.choice[0] = -1;
    s.cost[0] = 0;
    while (true) {
        if (depth == size) {
            if (s.cost[depth] < bestCost) {
                bestCost = s.cost[depth];
                for (std::size_t i = begin; i < begin + size; ++i)
                    s.best[s.sequence[i]] = s.types[s.order[s.sequence[i]]];
            }
            --depth;
            continue;
        }
        const std::uint32_t k = s.sequence[begin + depth];
        const std::uint32_t cell = s.order[k];
        const std::int32_t own = report.before[cell];
        std::int32_t& choice = s.choice[depth];
        if (++choice >= typeCount) {
            setType(k, -1);
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        const std::int32_t type = TypeOfChoice(own, choice);
        const std::uint32_t cost = s.cost[depth] + (type == own ? 0 : changeOf(cell));
        setType(k, type);
        if (cost >= bestCost || owed(begin + depth) >= bestCost - cost) {
            // Every type but the own one costs and owes the same.
            if (type != own)
                choice = typeCount;
            continue;
        }
        if (report.nodes == DissolveReport::NodeLimit) {
            bounded = true;
            break;
        }
        ++report.nodes;
        if (LiesInAreaOfThree(cell, typeTried))
            continue;
        s.cost[depth + 1] = cost;
        ++depth;
        s.choice[depth] = -1;
    }
    report.boundReached = bounded;
    return !bounded;
}

}  // namespace Quillmoor
