// The cut cascade's dissolve of the matches its refill left standing.
//
// The search splits the cells into groups that cannot change what fits
// each other's cells: two cells belong together when they are beside each
// other with a type both may take, or beside one fixed item of a type both
// may take (only cells within two steps of each other share an area of
// three, and only through a type that fits both). A conflict in one group
// is then never searched again for every assignment of another. In each
// group it first finds any way out, always going on with the cell that has
// the fewest types left that fit; a type that puts the cell in an area of
// three is blamed on the cells of that area, and when no type is left the
// search goes back straight to the latest cell blamed (conflict-directed
// backjumping), so a conflict is proved once, not once for every
// combination of the cells searched after the ones it depends on. Then it
// betters each group's way around each cell it changes (the cells within
// two steps searched again, the others kept), and searches the group in
// the fixed order of the tie rule for the cheapest way, by branch and bound: a branch is dropped when its cost, with what
// the cells without a type still owe, reaches the best found; each cell
// whose own type no longer fits owes its change, and each standing area no
// change has touched (and no such cell lies in) owes one change. The call's
// nodes are bounded (DissolveReport::NodeLimit): the first ways take what
// they need, the groups share what is left for cheaper ways, each an equal
// part of what the groups before it left, and a group cut at its part goes
// on with what the others left over.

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

}  // namespace

void Board::DissolveScratch::Resize(const std::vector<std::int32_t>& neighbours) {
    const std::size_t cellCount = neighbours.size() / 6;
    nearby.assign(cellCount * Nearby, -1);
    for (std::size_t cell = 0; cell < cellCount; ++cell) {
        std::int32_t* list = &nearby[cell * Nearby];
        std::size_t size = 0;
        auto add = [&](std::int32_t next) {
            if (next < 0 || static_cast<std::size_t>(next) == cell || std::find(list, list + size, next) != list + size)
                return;
            list[size++] = next;
        };
        for (std::uint32_t d = 0; d < 6; ++d) {
            const std::int32_t next = neighbours[cell * 6 + d];
            add(next);
            if (next >= 0)
                for (std::uint32_t e = 0; e < 6; ++e)
                    add(neighbours[static_cast<std::size_t>(next) * 6 + e]);
        }
    }
    types.assign(cellCount, -1);
    place.assign(cellCount, -1);
    areaOf.assign(cellCount, -1);
    order.assign(cellCount, 0);
    best.assign(cellCount, -1);
    group.assign(cellCount, -1);
    area.assign(cellCount, -1);
    fitting.assign(cellCount, 0);
    depthOf.assign(cellCount, -1);
    sequence.assign(cellCount, 0);
    groupStart.assign(cellCount + 1, 0);
    areaStart.assign(cellCount + 1, 0);
    areaLast.assign(cellCount, -1);
    areaLastFresh.assign(cellCount, -1);
    areaChanged.assign(cellCount, 0);
    areaForced.assign(cellCount, 0);
    stack.assign(cellCount + 1, 0);
    choice.assign(cellCount + 1, -1);
    cost.assign(cellCount + 1, 0);
    words = cellCount / 64 + 1;
    conflicts.assign((cellCount + 1) * words, 0);
    near.assign(cellCount, 0);
    dealt.assign(1, 0);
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
    report.fallback = false;
    report.standing = 0;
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

    SearchEnd end = SearchEnd::NoWay;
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
        end = SearchDissolve(count);
        if (end != SearchEnd::NoWay)
            break;
    }
    if (end == SearchEnd::NoWay)
        return;
    report.found = end == SearchEnd::Found;
    if (end == SearchEnd::Bound) {
        report.fallback = true;
        ++report.fallbacks;
        DealFallback(count);
    }

    // Only the cells whose type changes are dealt again.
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
        dissolve.dealt[0] = static_cast<std::uint32_t>(best);
        DealItem(cell, dissolve.dealt)->SetBonus(bonus);
        report.after[index] = best;
    }
}

Board::SearchEnd Board::SearchDissolve(std::size_t count) {
    // A cell is given a type only when that type puts it in no area of
    // three with the types given so far (cells not given one match
    // nothing), so a full depth is a way out. The cost ranks older items
    // changed first, then cells changed: an older item changed outweighs
    // every new one.
    DissolveReport& report = lastDissolve;
    DissolveScratch& s = dissolve;
    SplitIntoGroups(count);
    for (std::size_t g = 0; g < s.groupCount; ++g) {
        const SearchEnd end = FindFirstWay(g);
        if (end == SearchEnd::Bound)
            for (std::size_t i = s.groupStart[g + 1]; i < count; ++i)
                s.best[s.sequence[i]] = -1;
        if (end != SearchEnd::Found)
            return end;
    }
    // The groups share the nodes left: each an equal part of what the groups
    // before it left; then the groups cut at their part, in turn, what all
    // the others left over.
    s.olderCost = static_cast<std::uint32_t>(count) + 1;
    std::size_t cut = 0;
    for (std::size_t g = 0; g < s.groupCount; ++g) {
        const std::uint32_t share = (dissolveNodeLimit - report.nodes) / static_cast<std::uint32_t>(s.groupCount - g);
        if (!FindCheaperWay(g, s.olderCost, report.nodes + share))
            s.stack[cut++] = static_cast<std::uint32_t>(g);
    }
    for (std::size_t c = 0; c < cut; ++c) {
        const std::uint32_t share = (dissolveNodeLimit - report.nodes) / static_cast<std::uint32_t>(cut - c);
        report.boundReached = !FindCheaperWay(s.stack[c], s.olderCost, report.nodes + share) || report.boundReached;
    }
    return SearchEnd::Found;
}

void Board::SplitIntoGroups(std::size_t count) {
    DissolveReport& report = lastDissolve;
    DissolveScratch& s = dissolve;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        s.types[i] = report.before[i];
        s.place[i] = -1;
        s.areaOf[i] = -1;
    }
    s.counted = -1;
    for (std::size_t k = 0; k < count; ++k) {
        s.types[s.order[k]] = -1;
        s.place[s.order[k]] = static_cast<std::int32_t>(k);
        s.group[k] = -1;
        s.area[k] = -1;
        s.depthOf[k] = -1;
    }
    // What fits each cell with none of the searched cells given a type:
    // what fits it later is part of it.
    for (std::size_t k = 0; k < count; ++k)
        s.fitting[k] = FittingTypes(s.order[k]);

    // Groups: the searched cells reached by steps between two cells beside
    // each other that share a fitting type, or beside one fixed item whose
    // type fits both; each group's cells in search order.
    s.groupCount = 0;
    std::size_t filled = 0;
    auto join = [&](std::size_t cell, std::uint32_t types, std::int32_t group) {
        const std::int32_t place = s.place[cell];
        if (place < 0 || s.group[static_cast<std::size_t>(place)] >= 0 ||
            (s.fitting[static_cast<std::size_t>(place)] & types) == 0)
            return;
        s.group[static_cast<std::size_t>(place)] = group;
        s.sequence[filled++] = static_cast<std::uint32_t>(place);
    };
    for (std::size_t k = 0; k < count; ++k) {
        if (s.group[k] >= 0)
            continue;
        const std::int32_t group = static_cast<std::int32_t>(s.groupCount);
        const std::size_t start = filled;
        s.group[k] = group;
        s.sequence[filled++] = static_cast<std::uint32_t>(k);
        for (std::size_t i = start; i < filled; ++i) {
            const std::uint32_t place = s.sequence[i];
            const std::size_t cell = s.order[place];
            for (std::uint32_t d = 0; d < 6; ++d) {
                const std::int32_t next = neighbourTable[cell * 6 + d];
                if (next < 0)
                    continue;
                const std::size_t beside = static_cast<std::size_t>(next);
                join(beside, s.fitting[place], group);
                const std::int32_t fixed = s.place[beside] < 0 ? s.types[beside] : -1;
                if (fixed < 0 || (s.fitting[place] >> fixed & 1u) == 0)
                    continue;
                for (std::uint32_t e = 0; e < 6; ++e) {
                    const std::int32_t further = neighbourTable[beside * 6 + e];
                    if (further >= 0)
                        join(static_cast<std::size_t>(further), 1u << fixed, group);
                }
            }
        }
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
                s.areaChanged[areaCount] = 0;
                s.areaForced[areaCount] = 0;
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

void Board::CountUntyped(std::uint32_t place, bool in) {
    // The counts hold for the cells without a type of the group counted.
    DissolveScratch& s = dissolve;
    if (s.group[place] != s.counted)
        return;
    const std::uint32_t cell = s.order[place];
    const std::uint32_t fitting = s.fitting[place];
    const bool forced = (fitting >> lastDissolve.before[cell] & 1u) == 0;
    const std::uint32_t change = forced ? (lastDissolve.fresh[cell] ? 1 : s.olderCost) : 0;
    const std::uint32_t empty = fitting == 0 ? 1 : 0;
    const std::int32_t area = s.area[place];
    if (in) {
        s.emptyCount += empty;
        s.forcedCost += change;
    } else {
        s.emptyCount -= empty;
        s.forcedCost -= change;
    }
    if (area >= 0 && forced)
        s.areaForced[static_cast<std::size_t>(area)] += in ? 1 : static_cast<std::uint32_t>(-1);
}

void Board::SetFitting(std::uint32_t place, std::uint32_t fitting) {
    DissolveScratch& s = dissolve;
    CountUntyped(place, false);
    s.fitting[place] = fitting;
    CountUntyped(place, true);
}

void Board::SetSearchedType(std::uint32_t place, std::int32_t type) {
    DissolveScratch& s = dissolve;
    const std::uint32_t cell = s.order[place];
    const std::int32_t own = lastDissolve.before[cell];
    const std::int32_t was = s.types[cell];
    if (const std::int32_t area = s.area[place]; area >= 0) {
        std::uint32_t& changed = s.areaChanged[static_cast<std::size_t>(area)];
        changed -= was >= 0 && was != own ? 1 : 0;
        changed += type >= 0 && type != own ? 1 : 0;
    }
    if (was < 0 && type >= 0)
        CountUntyped(place, false);
    if (was >= 0) {
        s.types[cell] = -1;
        RefitAround(cell, was, false);
    }
    s.types[cell] = type;
    if (type >= 0) {
        RefitAround(cell, type, true);
    } else if (was >= 0) {
        s.fitting[place] = FittingTypes(cell);
        CountUntyped(place, true);
    }
}

void Board::RefitAround(std::uint32_t cell, std::int32_t type, bool typed) {
    // A type given can only take that type from the cells around; a type
    // taken away can only give it back.
    DissolveScratch& s = dissolve;
    auto typeTried = [&](std::uint32_t index) { return s.types[index]; };
    const std::uint32_t bit = 1u << type;
    const std::int32_t* list = &s.nearby[static_cast<std::size_t>(cell) * DissolveScratch::Nearby];
    for (std::size_t i = 0; i < DissolveScratch::Nearby && list[i] >= 0; ++i) {
        const std::uint32_t next = static_cast<std::uint32_t>(list[i]);
        const std::int32_t place = s.place[next];
        if (place < 0 || s.types[next] >= 0)
            continue;
        const std::uint32_t fitting = s.fitting[static_cast<std::size_t>(place)];
        if (typed != ((fitting & bit) != 0))
            continue;
        s.types[next] = type;
        const bool inArea = LiesInAreaOfThree(next, typeTried);
        s.types[next] = -1;
        if (typed && inArea)
            SetFitting(static_cast<std::uint32_t>(place), fitting & ~bit);
        else if (!typed && !inArea)
            SetFitting(static_cast<std::uint32_t>(place), fitting | bit);
    }
}

Board::SearchEnd Board::FindFirstWay(std::size_t group) {
    // Depth first without recursion; each depth takes the cell with the
    // fewest types that fit with those given (the first in search order of
    // equals) and tries its own type first, then the others in order. A
    // type that does not fit blames the cells of the area of three it would
    // make; a cell with no type left passes the blame it gathered to the
    // latest cell blamed and goes back straight to it. The deepest
    // assignment reached stays in the best, for the fallback.
    DissolveReport& report = lastDissolve;
    DissolveScratch& s = dissolve;
    const std::int32_t typeCount = static_cast<std::int32_t>(itemManager->GetTypeCount());
    auto typeTried = [&](std::uint32_t index) { return s.types[index]; };
    const std::size_t begin = s.groupStart[group];
    const std::size_t end = s.groupStart[group + 1];
    const std::size_t size = end - begin;
    const std::size_t words = size / 64 + 1;
    auto blame = [&](std::size_t depth) { return &s.conflicts[depth * s.words]; };
    auto enter = [&](std::size_t depth) {
        std::uint32_t chosen = 0;
        std::size_t fewest = 33;
        for (std::size_t i = begin; i < end; ++i) {
            const std::uint32_t k = s.sequence[i];
            const std::size_t fitting = std::bitset<32>(s.fitting[k]).count();
            if (s.depthOf[k] < 0 && fitting < fewest) {
                fewest = fitting;
                chosen = k;
            }
        }
        s.stack[depth] = chosen;
        s.choice[depth] = -1;
        s.depthOf[chosen] = static_cast<std::int32_t>(depth);
        std::fill(blame(depth), blame(depth) + words, 0);
    };
    auto leave = [&](std::size_t depth) {
        const std::uint32_t k = s.stack[depth];
        if (s.types[s.order[k]] >= 0)
            SetSearchedType(k, -1);
        s.depthOf[k] = -1;
    };

    std::size_t depth = 0;
    std::size_t deepest = 0;
    for (std::size_t i = begin; i < end; ++i)
        s.best[s.sequence[i]] = -1;
    enter(0);
    while (true) {
        const std::uint32_t k = s.stack[depth];
        const std::uint32_t cell = s.order[k];
        std::int32_t& choice = s.choice[depth];
        if (s.types[cell] >= 0)
            SetSearchedType(k, -1);
        if (++choice >= typeCount) {
            const std::uint64_t* blamed = blame(depth);
            std::size_t to = size;
            for (std::size_t w = words; w-- > 0;)
                if (blamed[w] != 0) {
                    to = w * 64 + 63 - static_cast<std::size_t>(__builtin_clzll(blamed[w]));
                    break;
                }
            if (to == size) {
                // Blamed on no cell: no way, whatever the others take.
                for (std::size_t d = depth + 1; d-- > 0;)
                    leave(d);
                return SearchEnd::NoWay;
            }
            std::uint64_t* into = blame(to);
            for (std::size_t w = 0; w < words; ++w)
                into[w] |= blamed[w];
            into[to / 64] &= ~(std::uint64_t{1} << (to % 64));
            for (std::size_t d = depth + 1; d-- > to + 1;)
                leave(d);
            depth = to;
            continue;
        }
        if (report.nodes == dissolveNodeLimit) {
            report.boundReached = true;
            for (std::size_t d = depth + 1; d-- > 0;)
                leave(d);
            return SearchEnd::Bound;
        }
        ++report.nodes;
        ++report.firstWayNodes;
        const std::int32_t type = TypeOfChoice(report.before[cell], choice);
        if ((s.fitting[k] >> type & 1u) == 0) {
            std::uint32_t others[2];
            s.types[cell] = type;
            if (LiesInAreaOfThree(cell, typeTried, others))
                for (const std::uint32_t other : others) {
                    const std::int32_t place = s.place[other];
                    const std::int32_t at = place >= 0 ? s.depthOf[static_cast<std::size_t>(place)] : -1;
                    if (at >= 0 && static_cast<std::size_t>(at) < depth)
                        blame(depth)[static_cast<std::size_t>(at) / 64] |= std::uint64_t{1} << (at % 64);
                }
            s.types[cell] = -1;
            continue;
        }
        SetSearchedType(k, type);
        if (++depth > deepest) {
            deepest = depth;
            for (std::size_t i = begin; i < end; ++i)
                s.best[s.sequence[i]] = s.types[s.order[s.sequence[i]]];
        }
        if (depth == size)
            break;
        enter(depth);
    }
    for (std::size_t i = begin; i < end; ++i)
        s.depthOf[s.sequence[i]] = -1;
    return SearchEnd::Found;
}

bool Board::FindCheaperWay(std::size_t group, std::uint32_t olderCost, std::uint32_t limit) {
    // First the way is bettered around each cell it changes, the cells
    // within two steps of it searched again with the others kept (half of
    // the nodes given at most); then the whole group is searched in the
    // order of the tie rule for a way that costs no more than the best: of
    // equal ways the first in that order is kept. The other groups keep
    // their ways meanwhile.
    DissolveReport& report = lastDissolve;
    DissolveScratch& s = dissolve;
    const std::size_t begin = s.groupStart[group];
    const std::size_t size = s.groupStart[group + 1] - begin;
    auto changeOf = [&](std::uint32_t k) {
        const std::uint32_t cell = s.order[k];
        return s.best[k] == report.before[cell] ? 0 : (report.fresh[cell] ? 1 : olderCost);
    };
    s.counted = static_cast<std::int32_t>(group);
    s.emptyCount = 0;
    s.forcedCost = 0;
    for (std::uint32_t a = s.areaStart[group]; a < s.areaStart[group + 1]; ++a)
        s.areaForced[a] = 0;
    auto retype = [&](const std::uint32_t* places, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            if (s.types[s.order[places[i]]] != s.best[places[i]])
                SetSearchedType(places[i], s.best[places[i]]);
    };

    // Each cell changed gets an equal part of the nodes left for bettering,
    // so that a search that cannot better one leaves some for the others.
    const std::uint32_t improveLimit = report.nodes + (limit - report.nodes) / 2;
    for (bool improved = true; improved && report.nodes < improveLimit;) {
        improved = false;
        std::uint32_t changedLeft = 0;
        for (std::size_t i = begin; i < begin + size; ++i)
            changedLeft += changeOf(s.sequence[i]) > 0 ? 1 : 0;
        for (std::size_t i = begin; i < begin + size && report.nodes < improveLimit; ++i) {
            const std::uint32_t k = s.sequence[i];
            if (changeOf(k) == 0)
                continue;
            const std::uint32_t centreLimit = report.nodes + (improveLimit - report.nodes) / std::max(changedLeft, 1u);
            changedLeft -= changedLeft > 0 ? 1 : 0;
            std::size_t nearCount = 0;
            s.near[nearCount++] = k;
            const std::int32_t* list = &s.nearby[static_cast<std::size_t>(s.order[k]) * DissolveScratch::Nearby];
            for (std::size_t n = 0; n < DissolveScratch::Nearby && list[n] >= 0; ++n) {
                const std::int32_t place = s.place[static_cast<std::size_t>(list[n])];
                if (place >= 0 && s.group[static_cast<std::size_t>(place)] == static_cast<std::int32_t>(group))
                    s.near[nearCount++] = static_cast<std::uint32_t>(place);
            }
            std::uint32_t nearCost = 0;
            for (std::size_t n = 0; n < nearCount; ++n)
                nearCost += changeOf(s.near[n]);
            std::sort(s.near.begin(), s.near.begin() + static_cast<std::ptrdiff_t>(nearCount));
            for (std::size_t n = 0; n < nearCount; ++n)
                SetSearchedType(s.near[n], -1);
            bool cut = false;
            improved = SearchBelow(s.near.data(), nearCount, -1, nearCost, centreLimit, cut) < nearCost || improved;
            retype(s.near.data(), nearCount);
        }
    }

    std::uint32_t bestCost = 1;
    for (std::size_t i = begin; i < begin + size; ++i)
        bestCost += changeOf(s.sequence[i]);
    for (std::size_t i = begin; i < begin + size; ++i)
        SetSearchedType(s.sequence[i], -1);
    bool bounded = false;
    SearchBelow(&s.sequence[begin], size, static_cast<std::int32_t>(group), bestCost, limit, bounded);
    s.counted = -1;
    retype(&s.sequence[begin], size);
    return !bounded;
}

std::uint32_t Board::SearchBelow(const std::uint32_t* places, std::size_t size, std::int32_t group,
                                 std::uint32_t ceiling, std::uint32_t limit, bool& bounded) {
    // Depth first without recursion over the places in order, each trying
    // its own type first, then the others in order. A branch that cannot
    // cost less than the ceiling (the best found, once found) is not
    // entered, nor one that leaves a cell without a type no type fits.
    DissolveReport& report = lastDissolve;
    DissolveScratch& s = dissolve;
    const std::int32_t typeCount = static_cast<std::int32_t>(itemManager->GetTypeCount());
    const std::uint32_t olderCost = s.olderCost;
    auto changeOf = [&](std::uint32_t cell) { return report.fresh[cell] ? 1 : olderCost; };
    const std::size_t begin = group >= 0 ? s.groupStart[static_cast<std::size_t>(group)] : 0;
    const std::uint32_t firstArea = group >= 0 ? s.areaStart[static_cast<std::size_t>(group)] : 0;
    const std::uint32_t lastArea = group >= 0 ? s.areaStart[static_cast<std::size_t>(group) + 1] : 0;
    // What the cells without a type still owe once the places up to depth
    // have their types: each one whose own type no longer fits its change;
    // over a whole group, each standing area no change has touched and no
    // such cell lies in one change of its own, of a refilled cell where one
    // is left, else of an older one (NoCost where none is left).
    auto owed = [&](std::size_t depth) {
        std::uint32_t owed = s.forcedCost;
        const std::int32_t at = static_cast<std::int32_t>(begin + depth);
        for (std::uint32_t a = firstArea; a < lastArea; ++a) {
            if (s.areaChanged[a] > 0 || s.areaForced[a] > 0)
                continue;
            if (s.areaLastFresh[a] > at)
                owed += 1;
            else if (s.areaLast[a] > at)
                owed += olderCost;
            else
                return NoCost;
        }
        return owed;
    };

    std::size_t depth = 0;
    s.choice[0] = -1;
    s.cost[0] = 0;
    while (true) {
        if (depth == size) {
            ceiling = s.cost[depth];
            for (std::size_t i = 0; i < size; ++i)
                s.best[places[i]] = s.types[s.order[places[i]]];
            if (size == 0)
                break;
            --depth;
            continue;
        }
        const std::uint32_t k = places[depth];
        const std::uint32_t cell = s.order[k];
        const std::int32_t own = report.before[cell];
        if (s.types[cell] >= 0)
            SetSearchedType(k, -1);
        std::int32_t& choice = s.choice[depth];
        if (++choice >= typeCount) {
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        const std::int32_t type = TypeOfChoice(own, choice);
        const std::uint32_t cost = s.cost[depth] + (type == own ? 0 : changeOf(cell));
        if (cost >= ceiling) {
            // Every type but the own one costs the same.
            if (type != own)
                choice = typeCount;
            continue;
        }
        if ((s.fitting[k] >> type & 1u) == 0)
            continue;
        if (report.nodes >= limit) {
            bounded = true;
            break;
        }
        ++report.nodes;
        SetSearchedType(k, type);
        if (s.emptyCount > 0 || owed(depth) >= ceiling - cost)
            continue;
        s.cost[depth + 1] = cost;
        ++depth;
        s.choice[depth] = -1;
    }
    return ceiling;
}

void Board::DealFallback(std::size_t count) {
    // The best holds the ways of the groups searched to the end, the
    // deepest assignment of the group cut (-1 for the cells it had not
    // reached) and -1 for the groups after it.
    DissolveReport& report = lastDissolve;
    DissolveScratch& s = dissolve;
    const std::int32_t typeCount = static_cast<std::int32_t>(itemManager->GetTypeCount());
    auto typeTried = [&](std::uint32_t index) { return s.types[index]; };
    for (std::size_t k = 0; k < count; ++k)
        s.types[s.order[k]] = s.best[k];
    for (std::size_t k = 0; k < count; ++k) {
        if (s.best[k] >= 0)
            continue;
        const std::uint32_t cell = s.order[k];
        const std::int32_t own = report.before[cell];
        s.types[cell] = own;
        for (std::int32_t choice = 0; choice < typeCount; ++choice) {
            s.types[cell] = TypeOfChoice(own, choice);
            if (!LiesInAreaOfThree(cell, typeTried))
                break;
            s.types[cell] = own;
        }
        s.best[k] = s.types[cell];
    }
    for (std::size_t k = 0; k < count; ++k)
        report.standing += LiesInAreaOfThree(s.order[k], typeTried) ? 1 : 0;
}

}  // namespace Quillmoor
