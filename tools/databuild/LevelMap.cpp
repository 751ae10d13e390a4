#include "tools/databuild/LevelMap.h"

#include "engine/render/Image.h"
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

}  // namespace

std::vector<std::string> MapMarkerModels() {
    std::vector<std::string> names;
    for (const char* marker : Markers)
        names.push_back(std::string(MapFolder) + marker);
    return names;
}

std::vector<std::string> MapMarkerTextures() {
    std::vector<std::string> names;
    for (const char* marker : Markers) {
        names.push_back(std::string(MapFolder) + marker + ".jpg");
        names.push_back(std::string(MapFolder) + marker + "_alpha.jpg");
    }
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

    DataWriters::LevelMapFile map;
    const std::vector<std::uint32_t> types = MapElementTypes();
    const std::vector<MapSpot> spots = MapSpots();
    for (std::size_t i = 0; i < types.size(); ++i)
        map.elements.push_back(DataWriters::MapElementAt(types[i], spots[i].x, spots[i].y));
    folder.WriteBinary(LevelMapName, map.Bytes());
}

}  // namespace DataBuild
