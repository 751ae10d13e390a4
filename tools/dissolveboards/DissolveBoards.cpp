/*
 * Builds test boards on a hexagonal grid and fills them with item deals. Cells use doubled
 * coordinates with x + y even, and a cell's six neighbours sit at the Steps offsets. NeighboursOf
 * turns a design's cells into index lists in cell order, and Plant and InArea work on those
 * indices, so a Deal's types, fresh and locked vectors run parallel to design.cells. PlantedTables
 * lists seeded board sizes that DesignOf turns into designs, while CombDesign and CombDeal build a
 * fixed chain-and-triangle board and its deal.
 */
#include "tools/dissolveboards/DissolveBoards.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace DissolveBoards {

namespace {

// The board's neighbour directions: (x, y + 2), (x + 1, y + 1), (x + 1,
// y - 1), (x, y - 2), (x - 1, y - 1), (x - 1, y + 1).
const int Steps[6][2] = {{0, 2}, {1, 1}, {1, -1}, {0, -2}, {-1, -1}, {-1, 1}};

// The locked items around the comb's triangle, by kinds: x as an offset from
// the chain's end (2F), y as it is.
struct Placed {
    int dx, y, type;
};
// Only 3 and 4 kinds have a ring; any other count throws, and both CombDesign and CombDeal call
// this.
const std::vector<Placed>& TriangleRing(std::uint32_t kinds) {
    static const std::vector<Placed> three = {{0, 6, 0}, {0, 8, 1}, {1, 3, 0}, {1, 9, 0},
                                              {2, 4, 2}, {2, 8, 0}, {3, 7, 1}};
    static const std::vector<Placed> four = {{1, 5, 1}, {1, 7, 2}, {1, 9, 3}, {2, 4, 3}, {3, 5, 0}, {3, 9, 1},
                                             {4, 6, 3}, {4, 8, 1}, {0, 8, 3}, {1, 3, 1}, {3, 3, 3}, {4, 4, 3}};
    if (kinds == 3)
        return three;
    if (kinds == 4)
        return four;
    throw std::invalid_argument("the comb has 3 or 4 kinds, not " + std::to_string(kinds));
}

// The triangle's cells, as the ring's: with three kinds it stands where the
// chain would go on, (2F + 1, 5), (2F + 2, 6), (2F + 1, 7), within two steps
// of the chain's last refilled cell; with four, one place further on.
std::vector<std::pair<int, int>> Triangle(std::uint32_t kinds) {
    if (kinds == 3)
        return {{1, 5}, {2, 6}, {1, 7}};
    return {{2, 6}, {3, 7}, {2, 8}};
}

}  // namespace

Neighbours NeighboursOf(const DataBuild::LevelDesign& design) {
    // Maps coordinates to cell index; if two cells share coordinates, neighbours find the later
    // index.
    std::map<std::pair<int, int>, std::size_t> index;
    for (std::size_t i = 0; i < design.cells.size(); ++i)
        index[{design.cells[i].x, design.cells[i].y}] = i;
    Neighbours neighbours(design.cells.size());
    for (std::size_t i = 0; i < design.cells.size(); ++i)
        for (const auto& step : Steps) {
            auto it = index.find({design.cells[i].x + step[0], design.cells[i].y + step[1]});
            // Coordinates with no cell are skipped, so border cells get fewer than six neighbours,
            // listed in Steps order.
            if (it != index.end())
                neighbours[i].push_back(it->second);
        }
    return neighbours;
}

bool InArea(const Neighbours& neighbours, const std::vector<int>& types, std::size_t cell) {
    // A type below 0 marks an empty cell, which never belongs to a group.
    if (types[cell] < 0)
        return false;
    std::vector<std::size_t> area{cell};
    // Grows the same-type group outward and stops expanding once it holds three cells, since only
    // reaching three matters; unset neighbours (-1) never match a real type.
    for (std::size_t i = 0; i < area.size() && area.size() < 3; ++i)
        for (std::size_t next : neighbours[area[i]])
            if (types[next] == types[cell] && std::find(area.begin(), area.end(), next) == area.end())
                area.push_back(next);
    return area.size() >= 3;
}

DataBuild::LevelDesign DesignOf(const PlantedTable& table) {
    // A non-empty level name copies that level's design from the real level list; otherwise a
    // width x height rectangle is built.
    if (*table.level) {
        for (const auto& stage : DataBuild::LevelDesigns())
            for (const DataBuild::LevelDesign& design : stage)
                if (design.board == table.level)
                    return design;
        throw std::invalid_argument(std::string("no level ") + table.level);
    }
    DataBuild::LevelDesign design;
    design.board = table.name;
    design.itemKinds = table.kinds;
    design.environment = "mossbank";
    // Only cells with x + y even exist, so 10 x 12 gives 60 cells and 5 x 5 gives 13.
    for (std::uint32_t y = 0; y < table.height; ++y)
        for (std::uint32_t x = 0; x < table.width; ++x)
            if ((x + y) % 2 == 0)
                design.cells.push_back({static_cast<int>(x), static_cast<int>(y)});
    return design;
}

std::vector<PlantedTable> PlantedTables(std::uint32_t draw) {
    // Two fixed seed bases; each table's seed is the base plus the table's position in the list.
    const std::uint32_t seed = draw == 0 ? 61 : 6100;
    return {{"small", "", 5, 5, 3, 200, 0, seed},
            {"mossbank2", "mossbank2", 0, 0, 3, 200, 0, seed + 1},
            {"mossbank2Locked", "mossbank2", 0, 0, 3, 200, 30, seed + 2},
            {"sixty", "", 10, 12, 3, 100, 0, seed + 3},
            {"sixtyLocked", "", 10, 12, 3, 100, 30, seed + 4},
            {"wide", "", 20, 20, 5, 200, 0, seed + 5}};
}

Deal Plant(const Neighbours& neighbours, std::uint32_t kinds, std::uint32_t lockedPercent, std::mt19937& random) {
    const std::size_t count = neighbours.size();
    Deal deal;
    deal.types.assign(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        // Kinds are tried in rotation from a random start; for example, first 2 of 3 tries 2, 0,
        // 1. It keeps the first kind that makes no group of three with cells already set, since
        // cells after i are still -1 and do not count. If every kind makes a group, the last one
        // tried stays.
        const int first = static_cast<int>(random() % kinds);
        for (std::uint32_t t = 0; t < kinds; ++t) {
            deal.types[i] = (first + static_cast<int>(t)) % static_cast<int>(kinds);
            if (!InArea(neighbours, deal.types, i))
                break;
        }
    }
    deal.fresh.assign(count, false);
    // Between 2 and 8 groups of three same-type cells are planted on purpose; they overwrite the
    // matchless fill and may overwrite each other.
    const std::uint32_t areas = 2 + random() % 7;
    for (std::uint32_t a = 0; a < areas; ++a) {
        std::vector<std::size_t> planted{random() % count};
        // Grows by picking a neighbour of a random planted cell. Each starting cell needs at least
        // one neighbour and a connected group of three or more cells, or this loop cannot finish.
        while (planted.size() < 3) {
            const std::vector<std::size_t>& around = neighbours[planted[random() % planted.size()]];
            const std::size_t next = around[random() % around.size()];
            if (std::find(planted.begin(), planted.end(), next) == planted.end())
                planted.push_back(next);
        }
        const int type = static_cast<int>(random() % kinds);
        for (std::size_t cell : planted) {
            deal.types[cell] = type;
            // Each planted cell is fresh with a chance of two in three.
            deal.fresh[cell] = random() % 3 != 0;
        }
    }
    deal.locked.assign(count, false);
    if (lockedPercent > 0)
        for (std::size_t i = 0; i < count; ++i)
            deal.locked[i] = !deal.fresh[i] && random() % 100 < lockedPercent;
    return deal;
}

DataBuild::LevelDesign CombDesign(std::uint32_t teeth, std::uint32_t kinds) {
    // end is the chain's last x. The chain zigzags over rows 4 and 5 from x = 0 to end, and the
    // triangle and ring sit to its right, up to end + 4.
    const int end = 2 * static_cast<int>(teeth);
    std::map<std::pair<int, int>, bool> open;  // by (y, x): row order
    for (int x = 0; x <= end; ++x)
        open[{4 + x % 2, x}] = true;
    for (const auto& [dx, y] : Triangle(kinds))
        open[{y, end + dx}] = true;
    for (const Placed& p : TriangleRing(kinds))
        open[{p.y, end + p.dx}] = true;
    DataBuild::LevelDesign design;
    design.board = "comb";
    design.itemKinds = kinds;
    design.environment = "mossbank";
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x <= end + 4; ++x)
            if ((x + y) % 2 == 0) {
                DataBuild::CellDesign cell;
                cell.x = x;
                cell.y = y;
                // Every grid cell not opened above is closed; teeth = 3 gives 55 cells, of which
                // the 7 chain cells, the triangle and the ring are open.
                cell.closed = open.count({y, x}) == 0;
                design.cells.push_back(cell);
            }
    return design;
}

Deal CombDeal(const DataBuild::LevelDesign& design, std::uint32_t teeth, std::uint32_t kinds) {
    const int end = 2 * static_cast<int>(teeth);
    std::map<std::pair<int, int>, int> ring;
    for (const Placed& p : TriangleRing(kinds))
        ring[{end + p.dx, p.y}] = p.type;
    std::map<std::pair<int, int>, bool> triangle;
    for (const auto& [dx, y] : Triangle(kinds))
        triangle[{end + dx, y}] = true;
    Deal deal;
    for (const DataBuild::CellDesign& cell : design.cells) {
        int type = -1;
        bool fresh = false;
        if (cell.closed) {
        } else if (cell.x <= end && cell.y == 4 + cell.x % 2) {
            type = 0;
            fresh = cell.x % 2 == 1;
        } else if (triangle.count({cell.x, cell.y})) {
            type = 0;
            fresh = true;
        } else {
            // Every other open cell must be a ring cell, or at throws std::out_of_range; this deal
            // fits only a design from CombDesign with the same teeth and kinds.
            type = ring.at({cell.x, cell.y});
        }
        deal.types.push_back(type);
        deal.fresh.push_back(fresh);
        // A cell is locked when it holds an item that is not fresh, which covers the chain's row-4
        // cells and the whole ring.
        deal.locked.push_back(type >= 0 && !fresh);
    }
    return deal;
}

}  // namespace DissolveBoards
