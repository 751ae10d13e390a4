/*
 * Builds the level boards from hexagon-grid shape recipes, checks each against the play rules, and
 * writes the board, camera, stage-list and environment files into the game folder. Design collects
 * cells in a map keyed by grid place, and its chained Hexagon, Line, Remove and Paint calls apply
 * in order, so a later paint overrides an earlier one on the same cell. Finish then shifts the
 * cells to non-negative coordinates and sorts them by row. LevelDesigns builds the whole set once
 * and shares it with EnvironmentNames and WriteLevels. WriteLevels runs DesignFault on each board
 * before writing that board's files, and writes the environments last, numbered in order of first
 * use.
 */
#include "tools/databuild/Levels.h"

#include "engine/render/Image.h"
#include "tools/databuild/Framing.h"
#include "tools/writers/BoardWriter.h"
#include "tools/writers/MaterialWriter.h"
#include "tools/writers/ModelWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace DataBuild {

namespace {

using Cell = std::pair<int, int>;

// Steps between two cells of the doubled-row grid.
int HexDistance(int x0, int y0, int x1, int y1) {
    // Vertical neighbours are two rows apart, so each step covers one column, or two rows when
    // going straight. For example, (0,0) to (0,4) gives 0 + 2 = 2 steps, and (0,0) to (1,3) gives
    // 1 + 1 = 2 steps.
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    return dx + std::max(0, (dy - dx) / 2);
}

// The six neighbour offsets, going round the cell. Each changes x + y by an even amount, so
// neighbours keep the grid's parity. Entries d and d + 3 point in opposite directions.
const int Directions[6][2] = {{0, 2}, {1, 1}, {1, -1}, {0, -2}, {-1, -1}, {-1, 1}};

// A board drawn as a set of cells and painted with features.
class Design {
public:
    // Every cell within radius of the centre (cx, cy).
    Design& Hexagon(int cx, int cy, int radius) {
        // The y range is twice the radius because rows step by 2. The parity test keeps only
        // places on the centre's grid, and a radius of 2 yields 19 cells. Cells that are already
        // present keep their paint.
        for (int x = cx - radius; x <= cx + radius; ++x)
            for (int y = cy - 2 * radius; y <= cy + 2 * radius; ++y)
                if (((x + y) & 1) == ((cx + cy) & 1) && HexDistance(cx, cy, x, y) <= radius)
                    cells[{x, y}];
        return *this;
    }
    Design& Remove(const std::function<bool(int, int)>& where) {
        // map::erase returns the next iterator, so erasing while walking the map skips nothing.
        for (auto it = cells.begin(); it != cells.end();)
            it = where(it->first.first, it->first.second) ? cells.erase(it) : std::next(it);
        return *this;
    }
    Design& Paint(const std::function<bool(int, int)>& where, const std::function<void(CellDesign&)>& change) {
        // Only cells present now are touched, so painting after Remove cannot bring removed places
        // back.
        for (auto& [place, cell] : cells)
            if (where(place.first, place.second))
                change(cell);
        return *this;
    }
    // A straight run of cells from (x, y) along direction d.
    Design& Line(int x, int y, int direction, int length) {
        // Includes the start cell, so a length of 1 adds just (x, y). Places that already exist
        // keep their paint.
        for (int i = 0; i < length; ++i)
            cells[{x + i * Directions[direction][0], y + i * Directions[direction][1]}];
        return *this;
    }
    LevelDesign Finish(const std::string& board, std::uint32_t kinds, const std::string& environment,
                       float factor) const {
        LevelDesign level{board, kinds, environment, factor, {}};
        // The large start values are replaced by the first cell's coordinates whenever there is
        // any cell.
        int minX = 1 << 20, minY = 1 << 20;
        for (const auto& [place, cell] : cells) {
            minX = std::min(minX, place.first);
            minY = std::min(minY, place.second);
        }
        // An even shift of y keeps the parity of x + y the same for all.
        minY -= (minY - minX) & 1 ? 1 : 0;
        // For example, with minX = -2 and minY = -3 the difference is odd, so minY becomes -4.
        // Columns then start at 0 and rows at 1, and every x + y keeps its parity.
        for (const auto& [place, cell] : cells) {
            CellDesign design = cell;
            design.x = place.first - minX;
            design.y = place.second - minY;
            level.cells.push_back(design);
        }
        // Row-major order, by y and then by x. DesignFault's scans depend on this order, and so
        // does its tie-break for the main region.
        std::sort(level.cells.begin(), level.cells.end(),
                  [](const CellDesign& a, const CellDesign& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        return level;
    }

private:
    // std::map orders places by x and then y, and keeps one design per place.
    std::map<Cell, CellDesign> cells;
};

// These are predicates for Remove and Paint. Within covers a filled disc of cells, while At covers
// only the ring at exactly that distance.
auto Within(int cx, int cy, int radius) {
    return [=](int x, int y) { return HexDistance(cx, cy, x, y) <= radius; };
}
auto At(int cx, int cy, int radius) {
    return [=](int x, int y) { return HexDistance(cx, cy, x, y) == radius; };
}
// These are paint actions. Bare sets a cell's layers to 0 and Double sets them to 2.
auto Double = [](CellDesign& c) { c.layers = 2; };
auto Closed = [](CellDesign& c) { c.closed = true; };
auto Webbed = [](CellDesign& c) { c.blocked = true; };
auto Bare = [](CellDesign& c) { c.layers = 0; };

// The six corners of the ring at radius r around (cx, cy).
auto Corners(int cx, int cy, int r) {
    // For example, Corners(0, 0, 3) matches (0,6), (3,3), (3,-3), (0,-6), (-3,-3) and (-3,3).
    return [=](int x, int y) {
        for (const auto& d : Directions)
            if (x == cx + r * d[0] && y == cy + r * d[1])
                return true;
        return false;
    };
}

// Builds five stages of five boards each. Finish takes the board name, the number of item kinds,
// the environment and the energy factor.
std::vector<std::vector<LevelDesign>> MakeDesigns() {
    std::vector<std::vector<LevelDesign>> stages(5);
    // Stage 1, the moss bank: the features one at a time, in the guide's order.
    stages[0].push_back(Design().Hexagon(0, 0, 2).Finish("mossbank1", 3, "mossbank", 1.3f));
    stages[0].push_back(Design().Hexagon(0, 0, 3).Paint(Within(0, 0, 1), Double)
                            .Finish("mossbank2", 3, "mossbank", 1.2f));
    stages[0].push_back(Design().Hexagon(0, 0, 3).Paint(Corners(0, 0, 3), Closed)
                            .Finish("mossbank3", 4, "mossbank", 1.5f));
    stages[0].push_back(Design().Hexagon(0, 0, 3).Paint(Corners(0, 0, 2), Webbed)
                            .Finish("mossbank4", 4, "mossbank", 1.2f));
    // The centre cell is taken out, and two-cell stubs are added beyond the top and bottom, such
    // as (0,-8) and (0,-6). Their outer tips are closed.
    stages[0].push_back(Design().Hexagon(0, 0, 3).Remove(Within(0, 0, 0)).Line(0, -8, 0, 2).Line(0, 8, 3, 2)
                            .Paint(At(0, 0, 1), Double).Paint(Corners(0, 0, 2), Webbed)
                            .Paint([](int x, int y) { return x == 0 && std::abs(y) == 8; }, Closed)
                            .Finish("mossbank5", 4, "mossbank", 1.3f));

    // Stage 2, the fern hollow: rings, bridges, flowers.
    stages[1].push_back(Design().Hexagon(0, 0, 4).Remove(Within(0, 0, 1)).Paint(At(0, 0, 2), Double)
                            .Finish("fernhollow1", 4, "fernhollow", 1.1f));
    // The five-cell bridge (-2,-2) to (2,2) runs along direction 1 and touches (-3,-3) of the left
    // hexagon and (3,3) of the right one.
    stages[1].push_back(Design().Hexagon(-5, -1, 2).Hexagon(5, 1, 2).Line(-2, -2, 1, 5)
                            .Paint(Within(-5, -1, 1), Double).Paint(Within(5, 1, 1), Double)
                            .Finish("fernhollow2", 4, "fernhollow", 1.1f));
    {
        // Each petal's centre lies three steps out, so its nearest cell, such as (0,4), borders
        // the centre hexagon's (0,2). Corners(0, 0, 3) are exactly the petal centres.
        Design flower;
        flower.Hexagon(0, 0, 1);
        for (const auto& d : Directions)
            flower.Hexagon(3 * d[0], 3 * d[1], 1);
        flower.Paint(Corners(0, 0, 3), Double).Paint(Within(0, 0, 0), Closed);
        stages[1].push_back(flower.Finish("fernhollow3", 4, "fernhollow", 1.2f));
    }
    // Cuts off the two opposite sides where y - x or x - y exceeds 6.
    stages[1].push_back(Design().Hexagon(0, 0, 4).Remove([](int x, int y) { return y - x > 6 || x - y > 6; })
                            .Paint(Within(0, 0, 1), Double).Paint(Corners(0, 0, 3), Webbed)
                            .Finish("fernhollow4", 4, "fernhollow", 1.0f));
    // The distance-2 ring is removed and then its six corner cells are put back, leaving six
    // single-cell bridges between the centre and the outer ring.
    stages[1].push_back(Design().Hexagon(0, 0, 4).Remove(At(0, 0, 2)).Line(0, 4, 0, 1).Line(0, -4, 0, 1)
                            .Line(2, 2, 0, 1).Line(-2, -2, 0, 1).Line(2, -2, 0, 1).Line(-2, 2, 0, 1)
                            .Paint(Within(0, 0, 1), Double).Paint(Corners(0, 0, 4), Closed)
                            .Finish("fernhollow5", 4, "fernhollow", 1.0f));

    // Stage 3, the root cellar: islands joined by closed cells.
    {
        Design islands;
        // The islands end at x = -2 and x = 2. The three added cells, (-1,1), (1,1) and (0,2),
        // bridge the gap between them.
        islands.Hexagon(-4, 0, 2).Hexagon(4, 0, 2).Line(-1, 1, 1, 1).Line(1, 1, 2, 1).Line(0, 2, 0, 1);
        islands.Paint([](int x, int y) { return (x == -1 && y == 1) || (x == 1 && y == 1) || (x == 0 && y == 2); },
                      Closed);
        // Both islands hold 19 cells. In row order the left island is found first and stays the
        // main region on the tie, so the right island's cells beside the closed bridge must start
        // bare.
        islands.Paint([](int x, int y) { return x >= 2 && HexDistance(1, 1, x, y) == 1; }, Bare);
        islands.Paint([](int x, int y) { return x >= 2 && HexDistance(0, 2, x, y) == 1; }, Bare);
        islands.Paint(Within(-4, 0, 1), Double);
        stages[2].push_back(islands.Finish("rootcellar1", 4, "rootcellar", 1.1f));
    }
    stages[2].push_back(Design().Hexagon(0, 0, 5).Remove(Within(0, 0, 2)).Paint(At(0, 0, 3), Double)
                            .Paint(Corners(0, 0, 5), Webbed).Finish("rootcellar2", 4, "rootcellar", 1.0f));
    stages[2].push_back(Design().Hexagon(0, 0, 4).Paint(Corners(0, 0, 2), Closed).Paint(Within(0, 0, 1), Double)
                            .Paint(Corners(0, 0, 4), Webbed).Finish("rootcellar3", 5, "rootcellar", 1.1f));
    stages[2].push_back(Design().Hexagon(-3, -3, 2).Hexagon(3, 3, 2).Hexagon(-3, 3, 2).Hexagon(3, -3, 2).Hexagon(0, 0, 1)
                            .Paint(Within(-3, -3, 1), Double).Paint(Within(3, 3, 1), Double)
                            .Finish("rootcellar4", 5, "rootcellar", 1.0f));
    // Removes the columns x = ±2 and puts back only (±2, 0) as webbed gates. Blocked cells are
    // left out of the main region but still join in the final reachability flood.
    stages[2].push_back(Design().Hexagon(0, 0, 5).Remove([](int x, int) { return std::abs(x) == 2; })
                            .Line(-2, 0, 0, 1).Line(2, 0, 0, 1).Paint(At(0, 0, 3), Double)
                            .Paint([](int x, int y) { return std::abs(x) == 2 && y == 0; }, Webbed)
                            .Finish("rootcellar5", 5, "rootcellar", 1.0f));

    // Stage 4, the stone wall: long shapes.
    stages[3].push_back(Design().Hexagon(-5, -1, 2).Hexagon(0, 0, 2).Hexagon(5, 1, 2)
                            .Paint(Within(0, 0, 1), Double).Finish("stonewall1", 5, "stonewall", 1.0f));
    stages[3].push_back(Design().Hexagon(0, 0, 5).Remove([](int x, int y) { return x + y < -4 || x - y > 6; })
                            .Paint(At(0, 0, 2), Double).Paint(Corners(0, 0, 4), Webbed)
                            .Finish("stonewall2", 5, "stonewall", 1.0f));
    // An outer band at distances 4 to 5 (54 cells) and a 7-cell centre are joined by closed spokes
    // at |y| = 4 and 6. The centre is not the main region, so its cells (0, ±2) next to the spokes
    // are made bare.
    stages[3].push_back(Design().Hexagon(0, 0, 5).Remove(Within(0, 0, 3)).Hexagon(0, 0, 1)
                            .Line(0, 4, 0, 2).Line(0, -4, 3, 2).Paint(Within(0, 0, 1), Double)
                            .Paint([](int x, int y) { return x == 0 && (std::abs(y) == 4 || std::abs(y) == 6); }, Closed)
                            .Paint([](int x, int y) { return x == 0 && std::abs(y) == 2; }, Bare)
                            .Finish("stonewall3", 5, "stonewall", 2.4f));
    stages[3].push_back(Design().Hexagon(0, 0, 4).Hexagon(0, 10, 1).Hexagon(0, -10, 1).Hexagon(6, 4, 1)
                            .Hexagon(-6, -4, 1).Paint(At(0, 0, 3), Double).Paint(Corners(0, 0, 2), Webbed)
                            .Finish("stonewall4", 5, "stonewall", 1.0f));
    // Adding 100 keeps both operands positive. Otherwise integer division rounds toward zero and %
    // can turn negative, which would break the pattern for negative coordinates.
    stages[3].push_back(Design().Hexagon(0, 0, 5).Remove([](int x, int y) { return ((x + 100) / 2 + (y + 100) / 4) % 3 == 0 && HexDistance(0, 0, x, y) == 5; })
                            .Paint(Within(0, 0, 2), Double).Paint(At(0, 0, 4), Webbed)
                            .Finish("stonewall5", 5, "stonewall", 0.95f));

    // Stage 5, the sun pond: the largest gardens.
    stages[4].push_back(Design().Hexagon(0, 0, 5).Remove(Within(0, 0, 1)).Paint(At(0, 0, 3), Double)
                            .Paint(At(0, 0, 2), Closed).Finish("sunpond1", 5, "sunpond", 1.3f));
    {
        Design flower;
        flower.Hexagon(0, 0, 2);
        for (const auto& d : Directions)
            flower.Hexagon(4 * d[0], 4 * d[1], 1);
        flower.Paint(Within(0, 0, 1), Double).Paint(Corners(0, 0, 4), Webbed);
        stages[4].push_back(flower.Finish("sunpond2", 5, "sunpond", 2.5f));
    }
    stages[4].push_back(Design().Hexagon(0, 0, 6).Remove([](int x, int y) { return std::abs(x) > 5 || std::abs(y) > 8; })
                            .Paint(At(0, 0, 4), Double).Paint(Corners(0, 0, 2), Webbed)
                            .Finish("sunpond3", 5, "sunpond", 0.95f));
    stages[4].push_back(Design().Hexagon(-4, 0, 3).Hexagon(3, 1, 3).Paint(Within(-4, 0, 1), Double)
                            .Paint(Within(3, 1, 1), Double).Paint(Corners(3, 1, 3), Webbed)
                            .Finish("sunpond4", 5, "sunpond", 1.0f));
    // The same ring-with-six-bridges plan as fernhollow5, one size larger, with a gap at distance
    // 3.
    stages[4].push_back(Design().Hexagon(0, 0, 6).Remove(At(0, 0, 3)).Line(0, 6, 0, 1).Line(0, -6, 0, 1)
                            .Line(3, 3, 0, 1).Line(-3, -3, 0, 1).Line(3, -3, 0, 1).Line(-3, 3, 0, 1)
                            .Paint(Within(0, 0, 1), Double).Paint(Corners(0, 0, 2), Bare).Paint(Corners(0, 0, 6), Webbed)
                            .Paint(Corners(0, 0, 3), Closed).Finish("sunpond5", 5, "sunpond", 0.95f));
    return stages;
}

std::string LevelNumber(float value) {
    char text[32];
    // Always three decimals, so 0.95f is written as "0.950".
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// Bounding box of the cell centres, before centring.
void Extent(const LevelDesign& level, float& minX, float& minY, float& maxX, float& maxY) {
    // The first cell replaces the sentinels. With no cells, the box stays inverted.
    minX = minY = 1e9f;
    maxX = maxY = -1e9f;
    for (const CellDesign& cell : level.cells) {
        float px, py;
        CellPosition(cell.x, cell.y, px, py);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
}

}  // namespace

const std::vector<std::vector<LevelDesign>>& LevelDesigns() {
    // A function-local static, built on the first call and shared by every later caller.
    static const std::vector<std::vector<LevelDesign>> designs = MakeDesigns();
    return designs;
}

// Keeps names in order of first use. WriteEnvironment takes the resulting index as its tint and
// noise seed.
std::vector<std::string> EnvironmentNames() {
    std::vector<std::string> names;
    for (const auto& stage : LevelDesigns())
        for (const LevelDesign& level : stage)
            if (std::find(names.begin(), names.end(), level.environment) == names.end())
                names.push_back(level.environment);
    return names;
}

void CellPosition(int x, int y, float& px, float& py) {
    // A flat-topped hexagon layout. The neighbour (1,1) lies at (1.5R, 0.866R) and (0,2) lies at
    // (0, 1.732R), so both are √3·R away, as all six neighbours are.
    px = 1.5f * CellRadius * static_cast<float>(x);
    py = 0.8660254f * CellRadius * static_cast<float>(y);
}

std::uint32_t ProgressValue(const LevelDesign& level) {
    // Counts the layers of closed and webbed cells too.
    std::uint32_t sum = 0;
    for (const CellDesign& cell : level.cells)
        sum += cell.layers;
    return sum;
}

std::uint32_t InitialEnergy(const LevelDesign& level) {
    // Truncates toward zero. For example, a board with 19 layers and a factor of 1.3 gets 19 ×
    // 0.76 × 1.3 = 18.772, which becomes 18.
    return static_cast<std::uint32_t>(static_cast<float>(ProgressValue(level)) * 0.76f * level.energyFactor);
}

// Returns the message for the first rule broken, or an empty string when the board passes every
// rule.
std::string DesignFault(const LevelDesign& level) {
    std::map<Cell, const CellDesign*> cells;
    std::uint32_t width = 0, height = 0;
    for (const CellDesign& cell : level.cells) {
        if (cell.x < 0 || cell.y < 0)
            return "a cell off the grid";
        // The map's insert fails on a repeated place, and the map then serves the neighbour
        // lookups.
        if (!cells.insert({{cell.x, cell.y}, &cell}).second)
            return "two cells at one place";
        // Every cell must share the first cell's x + y parity, or the Directions offsets would not
        // reach its neighbours.
        if (((cell.x + cell.y) & 1) != ((level.cells.front().x + level.cells.front().y) & 1))
            return "a cell off the grid's parity";
        if (cell.layers > 2)
            return "more than two layers";
        // The width and height are the largest coordinates plus one, matching the board file's
        // grid.
        width = std::max<std::uint32_t>(width, static_cast<std::uint32_t>(cell.x) + 1);
        height = std::max<std::uint32_t>(height, static_cast<std::uint32_t>(cell.y) + 1);
    }
    // Checked after the loop, so an empty board reaches here without calling front().
    if (cells.empty() || width * height > 4096)
        return "no cells, or a grid larger than 4096 places";
    // Finds the present neighbours of a cell, of any kind.
    auto neighbours = [&cells](const CellDesign& cell) {
        std::vector<const CellDesign*> found;
        for (const auto& d : Directions) {
            auto it = cells.find({cell.x + d[0], cell.y + d[1]});
            if (it != cells.end())
                found.push_back(it->second);
        }
        return found;
    };
    // The main region: the largest connected group of open, unwebbed cells.
    std::set<const CellDesign*> main;
    // Floods outward from each open, unwebbed cell. A later region replaces the current one only
    // when it is strictly larger, so on a tie the region found first in row order wins.
    for (const CellDesign& start : level.cells) {
        if (start.closed || start.blocked)
            continue;
        std::set<const CellDesign*> region = {&start};
        std::vector<const CellDesign*> todo = {&start};
        while (!todo.empty()) {
            const CellDesign* cell = todo.back();
            todo.pop_back();
            for (const CellDesign* next : neighbours(*cell))
                if (!next->closed && !next->blocked && region.insert(next).second)
                    todo.push_back(next);
        }
        if (region.size() > main.size())
            main = region;
    }
    if (main.size() < 12)
        return "a main region of fewer than 12 cells";
    // Webbed cells count as open here, since only closed cells are skipped.
    std::uint32_t open = 0;
    for (const CellDesign& cell : level.cells)
        open += cell.closed ? 0 : 1;
    if (level.itemKinds < 3 || level.itemKinds > 5 || (level.itemKinds == 3 && open > 60))
        return "item kinds out of 3 to 5, or 3 kinds on a large board";
    // The negated test also rejects NaN, because any comparison with NaN is false.
    if (!(level.energyFactor > 0.0f) || !std::isfinite(level.energyFactor) || InitialEnergy(level) < 10)
        return "too little energy";
    // Closed cells reach the main region through closed cells, and every
    // other neighbour they have starts bare.
    for (const CellDesign& cell : level.cells) {
        if (!cell.closed)
            continue;
        std::set<const CellDesign*> seen = {&cell};
        std::vector<const CellDesign*> todo = {&cell};
        bool reaches = false;
        // Searches only through closed cells and stops at the first touch of the main region.
        while (!todo.empty() && !reaches) {
            const CellDesign* at = todo.back();
            todo.pop_back();
            for (const CellDesign* next : neighbours(*at)) {
                if (main.count(next))
                    reaches = true;
                else if (next->closed && seen.insert(next).second)
                    todo.push_back(next);
            }
        }
        if (!reaches)
            return "a closed cell cut off from the main region";
        // When a closed cell opens, any neighbour outside the main region must start with no
        // layers.
        for (const CellDesign* next : neighbours(cell))
            if (!next->closed && !main.count(next) && next->layers != 0)
                return "a closed cell beside a layered cell outside the main region";
    }
    // Every cell joins the main region once the closed cells have opened.
    std::set<const CellDesign*> reached(main.begin(), main.end());
    // This flood crosses closed and webbed cells alike, so it checks the board's shape rather than
    // what is playable at the start.
    std::vector<const CellDesign*> todo(main.begin(), main.end());
    while (!todo.empty()) {
        const CellDesign* cell = todo.back();
        todo.pop_back();
        for (const CellDesign* next : neighbours(*cell))
            if (reached.insert(next).second)
                todo.push_back(next);
    }
    if (reached.size() != level.cells.size())
        return "cells that never join the main region";
    return "";
}

namespace {

// A flat disc of ground under the board, textured with moss, and its picture.
void WriteEnvironment(GameFolder& folder, const std::string& name, std::uint32_t index) {
    const std::string models = "data\\environments\\" + name + "\\models\\";
    DataWriters::ModelFile ground;
    ground.flags = DataWriters::ModelStatic | DataWriters::ModelTriangleList | DataWriters::ModelVisible |
                   DataWriters::ModelZTest | DataWriters::ModelLighting;
    const int sides = 24;
    const float radius = 900.0f, depth = -12.0f;
    // The fan's centre vertex. The first two numbers, 0.5 at the centre and 0.5 ± 4 at the rim,
    // place the picture eight times across the diameter.
    ground.vertices.push_back({0.5f, 0.5f, 0, 0, 1, 0, 0, depth});
    // Running i up to sides gives 25 rim vertices, with the first and last at the same point, so
    // the last triangle closes the disc.
    for (int i = 0; i <= sides; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / sides;
        const float c = std::cos(angle), s = std::sin(angle);
        ground.vertices.push_back({0.5f + 0.5f * c * 8, 0.5f + 0.5f * s * 8, 0, 0, 1, radius * c, radius * s, depth});
    }
    for (int i = 0; i < sides; ++i)
        ground.indices.insert(ground.indices.end(), {0u, static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i + 2)});
    ground.bounds = {-radius, -radius, depth, radius, radius, depth};
    folder.WriteBinary(models + "ground.mlf", ground.Bytes());

    DataWriters::MaterialRecord material;
    material.stages.push_back(DataWriters::SimpleStage("ground.jpg"));
    folder.WriteBinary(models + "ground.srf", material.Bytes());

    // Moss: a soft value noise over the stage's own green.
    const float tints[][3] = {{0.36f, 0.55f, 0.22f}, {0.30f, 0.50f, 0.30f}, {0.42f, 0.40f, 0.24f},
                              {0.45f, 0.48f, 0.40f}, {0.32f, 0.52f, 0.42f}};
    // Environment e takes tint e % 5, and its seed is 12345 + e.
    const float* tint = tints[index % 5];
    Brassmoth::Image picture;
    picture.Create(&folder.Log(), 256, 256, 24);
    std::uint8_t* pixels = picture.GetData();
    // A linear congruential generator, using the well-known Numerical Recipes constants.
    std::uint32_t seed = 12345u + index;
    std::vector<float> coarse(17 * 17);
    for (float& value : coarse) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value in [0, 1).
        value = static_cast<float>(seed >> 8) / 16777216.0f;
    }
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Each coarse value covers a 16-pixel square, and the pixel value is blended
            // bilinearly between its four corners.
            const float fx = x / 16.0f, fy = y / 16.0f;
            const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            const float tx = fx - ix, ty = fy - iy;
            // The % 16 wrap makes x = 255 blend toward column 0, so the picture tiles without a
            // seam.
            auto at = [&](int cx, int cy) { return coarse[(cy % 16) * 17 + (cx % 16)]; };
            const float value = (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                                (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
            // The grain continues the seed left by the coarse grid, so it too depends on the
            // index.
            seed = seed * 1664525u + 1013904223u;
            const float grain = static_cast<float>(seed >> 24) / 255.0f;
            // The light falls between 0.7 and 1.3. For example, a tint of 0.55 at full light gives
            // 255 × 0.55 × 1.3 ≈ 182, clamped at 255.
            const float light = 0.7f + 0.45f * value + 0.15f * grain;
            for (int channel = 0; channel < 3; ++channel)
                pixels[(y * 256 + x) * 3 + channel] =
                    static_cast<std::uint8_t>(std::min(255.0f, 255.0f * tint[channel] * light));
        }
    folder.SaveImage(models + "ground.jpg", picture);

    folder.WriteLines("data\\environments\\" + name + "\\environment.ini", {"1", "ground 1 1 0"});
}

}  // namespace

// Positions are shifted so the board's bounding box is centred on the origin. Grid coordinates
// stay as Finish left them.
DataWriters::BoardFile BoardFileOf(const LevelDesign& level) {
    float minX, minY, maxX, maxY;
    Extent(level, minX, minY, maxX, maxY);
    const float centreX = 0.5f * (minX + maxX), centreY = 0.5f * (minY + maxY);
    DataWriters::BoardFile board;
    for (const CellDesign& cell : level.cells) {
        DataWriters::BoardCellRecord record;
        record.layers = cell.layers;
        record.closed = cell.closed;
        record.blocked = cell.blocked;
        record.x = static_cast<std::uint32_t>(cell.x);
        record.y = static_cast<std::uint32_t>(cell.y);
        CellPosition(cell.x, cell.y, record.position[0], record.position[1]);
        record.position[0] -= centreX;
        record.position[1] -= centreY;
        board.width = std::max(board.width, record.x + 1);
        board.height = std::max(board.height, record.y + 1);
        board.cells.push_back(record);
    }
    return board;
}

void WriteLevels(GameFolder& folder) {
    const auto& stages = LevelDesigns();
    // The stage count goes first, and each stage file starts with its own board count.
    folder.WriteLines("data\\levels\\stages_info.ini", {std::to_string(stages.size())});
    for (std::size_t s = 0; s < stages.size(); ++s) {
        std::vector<std::string> lines = {std::to_string(stages[s].size())};
        for (const LevelDesign& level : stages[s]) {
            // Throws on the first faulty board. Files written for earlier boards stay in the
            // folder.
            const std::string fault = DesignFault(level);
            if (!fault.empty())
                throw std::runtime_error("board " + level.board + ": " + fault);
            lines.push_back(level.board + " " + std::to_string(level.itemKinds) + " " + level.environment + " " +
                            LevelNumber(level.energyFactor));

            folder.WriteBinary("data\\boards\\" + level.board + ".blf", BoardFileOf(level).Bytes());
            // The board's .ini holds its total layer count from ProgressValue.
            folder.WriteLines("data\\boards\\" + level.board + ".ini", {std::to_string(ProgressValue(level))});
            std::string camera;
            for (float value : CameraNumbers(level))
                camera += (camera.empty() ? "" : " ") + LevelNumber(value);
            folder.WriteLines("data\\boards\\" + level.board + "_camera.ini",
                              {"// heightFlat offsetFlat heightTilted offsetTilted distance", camera});
        }
        // Stage files are numbered from 0.
        folder.WriteLines("data\\levels\\stage" + std::to_string(s) + ".ini", lines);
    }
    // Environments come after every board has passed its check, numbered in order of first use.
    const std::vector<std::string> environments = EnvironmentNames();
    for (std::uint32_t e = 0; e < environments.size(); ++e)
        WriteEnvironment(folder, environments[e], e);
}

}  // namespace DataBuild
