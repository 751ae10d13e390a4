#include "tools/databuild/LevelMap.h"

#include "engine/render/Image.h"
#include "tools/databuild/Background.h"
#include "tools/databuild/Levels.h"
#include "tools/databuild/Meshes.h"
#include "tools/databuild/Pictures.h"
#include "tools/writers/LevelMapWriter.h"

#include <algorithm>
#include <cmath>

namespace DataBuild {

namespace {

const char* const MapFolder = "data\\ui\\menus\\map\\models\\";
const char* const Markers[] = {"start", "finish", "check_point", "path", "path_check_point"};

// The outline of a marker kind in a 32 x 32 cell, as one path.
void MarkerShape(cairo_t* c, int kind) {
    switch (kind) {
    case 0:  // start: a sprouting seed
        cairo_arc(c, 16, 19, 9, 0, 2 * Pi);
        cairo_new_sub_path(c);
        cairo_move_to(c, 15, 10);
        cairo_curve_to(c, 15, 3, 24, 1, 28, 4);
        cairo_curve_to(c, 26, 9, 21, 11, 17, 10);
        cairo_close_path(c);
        break;
    case 1:  // finish: a five-petal flower
        for (int p = 0; p < 5; ++p) {
            cairo_new_sub_path(c);
            cairo_arc(c, 16 + 7.5 * std::cos(2 * Pi * p / 5), 16 + 7.5 * std::sin(2 * Pi * p / 5), 6.5, 0, 2 * Pi);
        }
        break;
    case 2:  // check point: a ring stone
        cairo_arc(c, 16, 16, 13, 0, 2 * Pi);
        cairo_new_sub_path(c);
        cairo_arc_negative(c, 16, 16, 5, 2 * Pi, 0);
        break;
    default:  // path and path check point: a pebble
        cairo_arc(c, 16, 16, kind == 3 ? 11 : 12, 0, 2 * Pi);
        break;
    }
}

// One look of a marker in a 32 x 32 cell: the shape of its kind in the
// colour of its state, with a dark rim that holds on light and dark maps.
// Looks: reachable (orange), passed (leaf green), hovered (pale gold with a
// white halo), selected (gold with a white halo), locked (grey), shadow.
void MarkerLook(cairo_t* c, int kind, int look) {
    const double colours[6][3] = {{1.0, 0.55, 0.15}, {0.45, 0.80, 0.30}, {1.0, 0.95, 0.55},
                                  {1.0, 0.78, 0.10}, {0.58, 0.58, 0.60}, {0.0, 0.0, 0.0}};
    const double* colour = colours[look];
    if (look == 2 || look == 3) {
        cairo_arc(c, 16, 16, 14.5, 0, 2 * Pi);
        cairo_set_source_rgb(c, 1.0, 1.0, 0.95);
        cairo_set_line_width(c, 3);
        cairo_stroke(c);
    }
    MarkerShape(c, kind);
    if (look == 5) {
        cairo_set_source_rgba(c, 0, 0, 0, 0.45);
        cairo_fill(c);
        return;
    }
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgb(c, colour[0], colour[1], colour[2]);
    cairo_fill_preserve(c);
    cairo_set_source_rgb(c, 0.15, 0.09, 0.04);
    cairo_set_line_width(c, 2.5);
    cairo_stroke(c);
    if (kind == 1) {
        cairo_arc(c, 16, 16, 4, 0, 2 * Pi);
        cairo_set_source_rgb(c, 0.5, 0.3, 0.1);
        cairo_fill(c);
    }
}

constexpr int MapPictureSide = 1024;

// A GUI point in the map picture's drawing units: the frame's GUI units
// from its top-left corner, y down.
struct PicturePoint {
    double x, y;
};

PicturePoint OnPicture(double x, double y) {
    return {x - MapFrame.x0, MapFrame.y1 - y};
}

void SetColour(cairo_t* c, const Colour& colour) {
    cairo_set_source_rgb(c, colour.red, colour.green, colour.blue);
}

Colour Mix(const Colour& a, const Colour& b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

// From 0 to 1, the same row for every build.
double NextRandom(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
}

const Colour Grass{0.34, 0.47, 0.24};
const Colour Foliage{0.22, 0.35, 0.16};
const Colour FoliageEdge{0.17, 0.28, 0.12};
const Colour Leaf{0.30, 0.47, 0.21};
const Colour Gravel{0.70, 0.64, 0.50};

// The catalogue's spots of each stage, as ranges of MapSpots.
struct StageSpots {
    std::size_t first, end;
};

std::vector<StageSpots> SpotsByStage() {
    std::vector<StageSpots> ranges;
    std::size_t first = 0;
    for (const auto& stage : LevelDesigns()) {
        ranges.push_back({first, first + stage.size()});
        first += stage.size();
    }
    return ranges;
}

// A short blade of grass a shade lighter or darker than the lawn.
void GrassBlades(cairo_t* c, double width, double height) {
    std::uint32_t seed = 11;
    cairo_set_line_width(c, 1.2);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 700; ++i) {
        const double x = NextRandom(seed) * width, y = NextRandom(seed) * height;
        const double lean = NextRandom(seed) * 4 - 2, length = 4 + NextRandom(seed) * 5;
        const double shade = NextRandom(seed) * 0.10 - 0.05;
        cairo_move_to(c, x, y);
        cairo_line_to(c, x + lean, y - length);
        SetColour(c, {Grass.red + shade, Grass.green + shade, Grass.blue + shade / 2});
        cairo_stroke(c);
    }
}

// A bed of low foliage beside the way, planted with the stage's flower.
void FlowerBed(cairo_t* c, double x0, double y0, double x1, double y1, const Colour& bloom, std::uint32_t seed) {
    RoundedBox(c, x0, y0, x1, y1, 9);
    SetColour(c, Foliage);
    cairo_fill_preserve(c);
    SetColour(c, FoliageEdge);
    cairo_set_line_width(c, 2);
    cairo_stroke(c);
    const int leaves = static_cast<int>((y1 - y0) / 9);
    for (int i = 0; i < leaves; ++i) {
        const double x = x0 + 5 + NextRandom(seed) * (x1 - x0 - 10), y = y0 + 5 + NextRandom(seed) * (y1 - y0 - 10);
        cairo_save(c);
        cairo_translate(c, x, y);
        cairo_rotate(c, NextRandom(seed) * Pi);
        cairo_scale(c, 4, 2);
        cairo_arc(c, 0, 0, 1, 0, 2 * Pi);
        cairo_restore(c);
        SetColour(c, Leaf);
        cairo_fill(c);
    }
    for (double y = y0 + 12; y <= y1 - 10; y += 22) {
        const double x = (x0 + x1) / 2 + NextRandom(seed) * 10 - 5;
        for (int petal = 0; petal < 5; ++petal) {
            const double a = 2 * Pi * petal / 5;
            cairo_arc(c, x + 3.6 * std::cos(a), y + 3.6 * std::sin(a), 3.2, 0, 2 * Pi);
            cairo_new_sub_path(c);
        }
        SetColour(c, bloom);
        cairo_fill(c);
        cairo_arc(c, x, y, 2, 0, 2 * Pi);
        SetColour(c, {0.98, 0.88, 0.45});
        cairo_fill(c);
    }
}

// A round shrub, where two stages' columns end without a way between them.
void Shrub(cairo_t* c, double x, double y) {
    const double lumps[5][3] = {{0, 0, 13}, {-10, 4, 9}, {10, 3, 9}, {-5, -8, 8}, {6, -8, 8}};
    for (const auto& lump : lumps) {
        cairo_arc(c, x + lump[0], y + lump[1], lump[2], 0, 2 * Pi);
        cairo_new_sub_path(c);
    }
    SetColour(c, {0.18, 0.31, 0.13});
    cairo_fill(c);
    for (const auto& lump : lumps) {
        cairo_arc(c, x + lump[0] - 2, y + lump[1] - 2, lump[2] * 0.45, 0, 2 * Pi);
        cairo_new_sub_path(c);
    }
    SetColour(c, {0.28, 0.45, 0.20});
    cairo_fill(c);
}

void TraceWay(cairo_t* c, const std::vector<MapSpot>& spots, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        const PicturePoint p = OnPicture(spots[i].x, spots[i].y);
        if (i == first)
            cairo_move_to(c, p.x, p.y);
        else
            cairo_line_to(c, p.x, p.y);
    }
}

// The garden under the level map, in the frame's GUI units: a lawn inside
// the menus' bark rim, the way from spot to spot in level order with a
// clearing at each end, each stage's stretch edged in a tint of its flower
// and flanked by beds of it, and shrubs where the way does not pass between
// two columns. Calm,
// middling colours: the markers' bright bodies and dark rims stand out on
// the way and on the lawn alike.
void PaintMapPicture(cairo_t* c) {
    const double width = MapFrame.x1 - MapFrame.x0, height = MapFrame.y1 - MapFrame.y0;
    cairo_scale(c, MapPictureSide / width, MapPictureSide / height);
    auto outline = [&]() { RoundedBox(c, 9, 9, width - 9, height - 9, 40); };
    cairo_save(c);
    outline();
    cairo_clip(c);
    SetColour(c, Grass);
    cairo_paint(c);
    GrassBlades(c, width, height);

    const std::vector<MapSpot> spots = MapSpots();
    const std::vector<StageSpots> stages = SpotsByStage();
    for (std::size_t s = 0; s < stages.size(); ++s) {
        const MapSpot& head = spots[stages[s].first];
        const MapSpot& tail = spots[stages[s].end - 1];
        const double top = OnPicture(head.x, std::max(head.y, tail.y)).y + 28;
        const double bottom = OnPicture(head.x, std::min(head.y, tail.y)).y - 28;
        const double x = OnPicture(head.x, 0).x;
        if (bottom - top > 24)
            for (const double side : {-1.0, 1.0})
                FlowerBed(c, x + (side < 0 ? -53 : 27), top, x + (side < 0 ? -27 : 53), bottom, StageBloomColour(s),
                          static_cast<std::uint32_t>(97 + 13 * s + (side > 0 ? 7 : 0)));
        if (s + 1 < stages.size()) {
            const MapSpot& next = spots[stages[s + 1].first];
            const PicturePoint gap = OnPicture((head.x + next.x) / 2, head.y);
            Shrub(c, gap.x, gap.y);
        }
    }

    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t s = 0; s < stages.size(); ++s) {
        TraceWay(c, spots, s > 0 ? stages[s].first - 1 : stages[s].first, stages[s].end);
        SetColour(c, Mix(StageBloomColour(s), Gravel, 0.55));
        cairo_set_line_width(c, 2 * (MapWayHalfWidth + 4));
        cairo_stroke(c);
    }
    // A round clearing where the way begins and where it ends.
    const MapSpot ends[2] = {spots.front(), spots.back()};
    for (int end = 0; end < 2; ++end) {
        const PicturePoint p = OnPicture(ends[end].x, ends[end].y);
        cairo_arc(c, p.x, p.y, MapWayHalfWidth + 10, 0, 2 * Pi);
        SetColour(c, Mix(StageBloomColour(end == 0 ? 0 : stages.size() - 1), Gravel, 0.55));
        cairo_fill(c);
    }
    TraceWay(c, spots, 0, spots.size());
    SetColour(c, MapWayColour);
    cairo_set_line_width(c, 2 * MapWayHalfWidth);
    cairo_stroke(c);
    for (const MapSpot& end : ends) {
        const PicturePoint p = OnPicture(end.x, end.y);
        cairo_arc(c, p.x, p.y, MapWayHalfWidth + 6, 0, 2 * Pi);
        SetColour(c, MapWayColour);
        cairo_fill(c);
    }
    cairo_restore(c);

    // The menus' bark rim, with moss in its corners.
    outline();
    cairo_set_source_rgb(c, 0.55, 0.38, 0.19);
    cairo_set_line_width(c, 16);
    cairo_stroke(c);
    for (const PicturePoint& tuft : {PicturePoint{46, 40}, PicturePoint{width - 46, 40}, PicturePoint{46, height - 40},
                                     PicturePoint{width - 46, height - 40}}) {
        cairo_arc(c, tuft.x, tuft.y, 24, 0, 2 * Pi);
        cairo_set_source_rgb(c, 0.35, 0.55, 0.22);
        cairo_fill(c);
    }
}

}  // namespace

std::vector<std::string> MapMarkerModels() {
    std::vector<std::string> names;
    for (const char* marker : Markers)
        names.push_back(std::string(MapFolder) + marker);
    return names;
}

std::vector<std::string> LevelMapTextures() {
    std::vector<std::string> names;
    for (const char* marker : Markers) {
        names.push_back(std::string(MapFolder) + marker + ".jpg");
        names.push_back(std::string(MapFolder) + marker + "_alpha.jpg");
    }
    names.push_back(std::string("data\\") + MapPicture);
    names.push_back(std::string("data\\") + MapPictureAlpha);
    return names;
}

std::vector<MapSpot> MapSpots() {
    // A trail that winds over the start-game window's map, one column per
    // stage from left to right, each column the other way: the stage's
    // levels spread evenly down or up it, the way turning at the column's
    // end to the next stage. Columns lie farther apart than the levels in a
    // column, so that the way never seems to jump.
    const auto& stages = LevelDesigns();
    std::vector<MapSpot> spots;
    const float columns = static_cast<float>(std::max<std::size_t>(1, stages.size() - 1));
    for (std::size_t s = 0; s < stages.size(); ++s) {
        const float x = MapArea.x0 + (MapArea.x1 - MapArea.x0) * static_cast<float>(s) / columns;
        const std::size_t count = stages[s].size();
        for (std::size_t l = 0; l < count; ++l) {
            const float along = count > 1 ? static_cast<float>(l) / static_cast<float>(count - 1) : 0.5f;
            const float t = s % 2 == 0 ? 1.0f - along : along;
            spots.push_back({x, MapArea.y0 + (MapArea.y1 - MapArea.y0) * t});
        }
    }
    return spots;
}

std::vector<std::uint32_t> MapElementTypes() {
    std::vector<std::uint32_t> types;
    const auto& stages = LevelDesigns();
    for (std::size_t s = 0; s < stages.size(); ++s)
        for (std::size_t l = 0; l < stages[s].size(); ++l)
            types.push_back(l > 0 ? DataWriters::MapPath : s == 0 ? DataWriters::MapStart : DataWriters::MapCheckPoint);
    types.back() = DataWriters::MapFinish;
    return types;
}

void WriteLevelMap(GameFolder& folder) {
    for (int kind = 0; kind < 5; ++kind) {
        // Six looks side by side in one 256 x 32 picture; frame n shows look n.
        Brassmoth::Image sheet;
        DrawPicture(sheet, &folder.Log(), 256, 32, [kind](cairo_t* c) {
            for (int look = 0; look < static_cast<int>(MarkerFrames); ++look) {
                cairo_save(c);
                cairo_translate(c, 32 * look, 0);
                MarkerLook(c, kind, look);
                cairo_restore(c);
            }
        });
        const std::string name = std::string(MapFolder) + Markers[kind];
        SavePicture(folder, sheet, name + ".jpg", name + "_alpha.jpg");
        // Pebbles of the levels along the path about 20 GUI units across,
        // the stage markers about 36.
        const float half = kind == 3 ? 14.0f : 18.0f;
        std::vector<Mesh> frames;
        for (std::uint32_t look = 0; look < MarkerFrames; ++look) {
            Mesh frame = Plane(-half, -half, half, half, 0);
            for (auto& vertex : frame.vertices)
                vertex.u = (static_cast<float>(look) + vertex.u) / 8.0f;
            frames.push_back(frame);
        }
        WriteModel(folder, name, AnimatedModel(frames, 0, DataWriters::ModelTriangleList | DataWriters::ModelVisible),
                   TextureMaterial(std::string(Markers[kind]) + ".jpg", std::string(Markers[kind]) + "_alpha.jpg"));
    }

    Brassmoth::Image picture;
    DrawPicture(picture, &folder.Log(), MapPictureSide, MapPictureSide, PaintMapPicture);
    SavePicture(folder, picture, std::string("data\\") + MapPicture, std::string("data\\") + MapPictureAlpha);

    DataWriters::LevelMapFile map;
    const std::vector<std::uint32_t> types = MapElementTypes();
    const std::vector<MapSpot> spots = MapSpots();
    for (std::size_t i = 0; i < types.size(); ++i)
        map.elements.push_back(DataWriters::MapElementAt(types[i], spots[i].x, spots[i].y));
    folder.WriteBinary(LevelMapName, map.Bytes());
}

}  // namespace DataBuild
