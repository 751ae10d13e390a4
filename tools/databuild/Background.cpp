#include "tools/databuild/Background.h"

#include "engine/render/Image.h"
#include "tools/databuild/Fonts.h"
#include "tools/databuild/Meshes.h"
#include "tools/databuild/Pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include <cairo.h>

namespace DataBuild {

namespace {

const std::string Opening = "data\\ui\\menus\\models\\background\\";
const std::string Scenery = "data\\ui\\menus\\background\\models\\";

// A rectangle cut into columns; shape moves each column edge (0 to 1 across)
// by dx and its top by dy.
Mesh Strip(float x0, float y0, float x1, float y1, int columns,
           const std::function<void(float, float&, float&)>& shape) {
    Mesh mesh;
    for (int i = 0; i < columns; ++i) {
        const float a = static_cast<float>(i) / columns, b = static_cast<float>(i + 1) / columns;
        float dxa = 0, dya = 0, dxb = 0, dyb = 0;
        shape(a, dxa, dya);
        shape(b, dxb, dyb);
        const float xa = x0 + (x1 - x0) * a, xb = x0 + (x1 - x0) * b;
        DataWriters::FileVertex p{a, 0, 0, 0, 1, xa + dxa, y0, 0}, q{b, 0, 0, 0, 1, xb + dxb, y0, 0};
        DataWriters::FileVertex r{b, 1, 0, 0, 1, xb + dxb, y1 + dyb, 0}, s{a, 1, 0, 0, 1, xa + dxa, y1 + dya, 0};
        mesh.Quad(p, q, r, s);
    }
    return mesh;
}

// A rectangle scaled by s about its centre, moved by (dx, dy).
Mesh Scaled(float x0, float y0, float x1, float y1, float s, float dx = 0, float dy = 0) {
    const float cx = (x0 + x1) / 2 + dx, cy = (y0 + y1) / 2 + dy, hx = (x1 - x0) / 2 * s, hy = (y1 - y0) / 2 * s;
    return Plane(cx - hx, cy - hy, cx + hx, cy + hy, 0);
}

// A picture laid once over its quads: clamped at its edges, so that the
// filter never blends one edge's texels into the opposite edge (the garden's
// opaque bottom row would show as a seam along the top of its hills).
DataWriters::MaterialRecord PictureMaterial(const std::string& picture) {
    DataWriters::MaterialRecord material = TextureMaterial(picture + ".jpg", picture + "_alpha.jpg");
    for (DataWriters::StageRecord& stage : material.stages)
        stage.addressU = stage.addressV = 0;
    return material;
}

void WriteAnimated(GameFolder& folder, const std::string& name, std::uint32_t frames, float rate,
                   const std::function<Mesh(float)>& frameAt, const std::string& picture) {
    std::vector<Mesh> meshes;
    for (std::uint32_t f = 0; f < frames; ++f)
        meshes.push_back(frameAt(static_cast<float>(f) / static_cast<float>(frames - 1)));
    WriteModel(folder, name, AnimatedModel(meshes, rate, GuiFlags), PictureMaterial(picture));
}

void Picture(GameFolder& folder, const std::string& name, int width, int height,
             const std::function<void(cairo_t*)>& paint) {
    Brassmoth::Image image;
    DrawPicture(image, &folder.Log(), width, height, paint);
    SavePicture(folder, image, name + ".jpg", name + "_alpha.jpg");
}

void PaintFrame(cairo_t* c) {
    // A bark rim around the screen with moss on it; the middle stays clear.
    cairo_rectangle(c, 0, 0, 512, 512);
    cairo_rectangle(c, 28, 28, 456, 456);
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(c, 0.38, 0.25, 0.12);
    cairo_fill(c);
    std::uint32_t seed = 41;
    for (int i = 0; i < 90; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double along = (seed >> 8) % 512, side = (seed >> 20) % 4;
        const double x = side < 2 ? along : (side == 2 ? 14 : 498), y = side < 2 ? (side == 0 ? 14 : 498) : along;
        cairo_arc(c, x, y, 5 + (seed >> 4) % 9, 0, 2 * Pi);
        cairo_set_source_rgb(c, 0.30 + 0.002 * ((seed >> 3) % 50), 0.50, 0.20);
        cairo_fill(c);
    }
}

void PaintLantern(cairo_t* c) {
    LeafLantern(c, 128, 128, 110);
}

void PaintPlaque(cairo_t* c) {
    cairo_new_sub_path(c);
    cairo_arc(c, 480, 32, 28, -Pi / 2, Pi / 2);
    cairo_arc(c, 32, 32, 28, Pi / 2, 1.5 * Pi);
    cairo_close_path(c);
    // Dark wood: the messages are printed on it in white.
    cairo_set_source_rgb(c, 0.30, 0.20, 0.10);
    cairo_fill_preserve(c);
    cairo_set_source_rgb(c, 0.55, 0.38, 0.19);
    cairo_set_line_width(c, 4);
    cairo_stroke(c);
    for (int grain = 0; grain < 5; ++grain) {
        cairo_move_to(c, 40, 14 + 9 * grain);
        cairo_curve_to(c, 180, 10 + 9 * grain, 330, 18 + 9 * grain, 472, 14 + 9 * grain);
        cairo_set_source_rgba(c, 0.22, 0.14, 0.07, 0.6);
        cairo_set_line_width(c, 1.5);
        cairo_stroke(c);
    }
}

void PaintTitle(cairo_t* c) {
    // Measured once, then drawn again stretched over the whole picture.
    TextPath(c, "DejaVuSerif-Bold.ttf", "Mossgarden", 100, 0, 0);
    double x0, y0, x1, y1;
    cairo_path_extents(c, &x0, &y0, &x1, &y1);
    cairo_new_path(c);
    cairo_translate(c, 8, 4);
    cairo_scale(c, 496 / (x1 - x0), 56 / (y1 - y0));
    cairo_translate(c, -x0, -y0);
    TextPath(c, "DejaVuSerif-Bold.ttf", "Mossgarden", 100, 0, 0);
    cairo_identity_matrix(c);
    cairo_set_source_rgb(c, 0.98, 0.93, 0.70);
    cairo_fill_preserve(c);
    cairo_set_source_rgb(c, 0.20, 0.36, 0.14);
    cairo_set_line_width(c, 2.5);
    cairo_stroke(c);
}

void PaintGarden(cairo_t* c) {
    for (int layer = 0; layer < 3; ++layer) {
        cairo_move_to(c, 0, 256);
        for (int x = 0; x <= 512; x += 8)
            cairo_line_to(c, x, 90 + 45 * layer - 30 * std::sin(x / 512.0 * 2 * Pi * (layer + 1) + layer));
        cairo_line_to(c, 512, 256);
        cairo_close_path(c);
        cairo_set_source_rgb(c, 0.22 + 0.07 * layer, 0.40 + 0.08 * layer, 0.15 + 0.03 * layer);
        cairo_fill(c);
    }
    std::uint32_t seed = 3;
    for (int i = 0; i < 60; ++i) {
        seed = seed * 1664525u + 1013904223u;
        cairo_move_to(c, (seed >> 8) % 512, 250);
        cairo_line_to(c, (seed >> 8) % 512 + 3.0, 150 + (seed >> 18) % 60);
        cairo_set_source_rgb(c, 0.45, 0.70, 0.30);
        cairo_set_line_width(c, 2);
        cairo_stroke(c);
    }
}

void PaintMist(cairo_t* c) {
    for (int i = 0; i < 7; ++i) {
        cairo_pattern_t* puff = cairo_pattern_create_radial(20 + 36 * i, 32, 0, 20 + 36 * i, 32, 30);
        cairo_pattern_add_color_stop_rgba(puff, 0, 0.92, 0.96, 0.90, 0.16);
        cairo_pattern_add_color_stop_rgba(puff, 1, 0.92, 0.96, 0.90, 0.0);
        cairo_set_source(c, puff);
        cairo_paint(c);
        cairo_pattern_destroy(puff);
    }
}

// A bloom's picture is BloomPictureWidth pixels wide and as tall as the
// bloom's shape asks: its head at the top, filling the width, and its stem
// from the head down to the bottom edge, where the stem's foot meets the
// ground.
constexpr int BloomPictureWidth = 128;

void PaintBloom(cairo_t* c, std::uint32_t stage, int height) {
    const Colour colour = StageBloomColour(stage - 1);
    const double head = 64, stem = height - head;
    cairo_move_to(c, 64, height);
    cairo_curve_to(c, 58, height - 0.35 * stem, 70, height - 0.7 * stem, 64, head);
    cairo_set_source_rgb(c, 0.25, 0.50, 0.20);
    cairo_set_line_width(c, 8);
    cairo_stroke(c);
    const int petals = 4 + static_cast<int>(stage);
    for (int p = 0; p < petals; ++p) {
        const double a = 2 * Pi * p / petals;
        cairo_arc(c, 64 + 36 * std::cos(a), head + 36 * std::sin(a), 25, 0, 2 * Pi);
        cairo_set_source_rgb(c, colour.red, colour.green, colour.blue);
        cairo_fill(c);
    }
    cairo_arc(c, 64, head, 18, 0, 2 * Pi);
    cairo_set_source_rgb(c, 0.55, 0.35, 0.12);
    cairo_fill(c);
}

// Where each bloom grows, in stage order: the stem's foot (x, y) and the
// bloom's height from it, in bloom widths (2 or 4, so that its picture's
// sides stay powers of two). The hills stand highest left of the main menu's
// column: the first four stand there side by side, the fifth right of the
// corner logo, and three more for a longer game on stems twice as long, each
// rising between two of the first four, its head above theirs. Each foot
// lies at least 8 units below the hills' crest over it, however the garden
// and the bloom sway (the bloom by up to a twentieth of its size about its
// middle), and above the figure in the menus' lower-left corner and its
// tallest bubble (GUI y 114 at most), which the upgrade's line grows along
// the screen's bottom while the stage's new bloom comes out.
struct BloomPlace {
    float x, foot;
    float widths;
};
constexpr float BloomWidth = 46;
constexpr BloomPlace BloomPlaces[MostBloomStages] = {{70, 148, 2},     {128, 156, 2}, {186, 160, 2}, {244, 158, 2},
                                                     {730.5f, 119, 2}, {99, 150, 4},  {157, 156, 4}, {215, 158, 4}};

float Sway(float t, float phase) {
    return static_cast<float>(std::sin(2 * Pi * t + phase));
}

}  // namespace

GuiRect BloomRect(std::uint32_t stage) {
    if (stage == 0 || stage > MostBloomStages)
        throw std::runtime_error("no bloom for stage " + std::to_string(stage));
    const BloomPlace& place = BloomPlaces[stage - 1];
    const float half = BloomWidth / 2;
    return {place.x - half, place.foot, place.x + half, place.foot + place.widths * BloomWidth};
}

Colour StageBloomColour(std::uint32_t stage) {
    const Colour colours[8] = {{0.98, 0.80, 0.20}, {0.30, 0.58, 0.95}, {0.90, 0.25, 0.25}, {0.65, 0.38, 0.88},
                               {0.97, 0.97, 0.92}, {0.98, 0.55, 0.20}, {0.95, 0.45, 0.70}, {0.40, 0.85, 0.85}};
    return colours[stage % 8];
}

std::vector<SceneryEntry> SceneryEntries(std::uint32_t stageCount) {
    std::vector<SceneryEntry> entries{{"garden", 1, 0}, {"mist", 0, 0}};
    for (std::uint32_t k = 1; k <= stageCount; ++k)
        entries.push_back({"bloom" + std::to_string(k), 0, k});
    return entries;
}

std::vector<std::string> BackgroundModels(std::uint32_t stageCount) {
    std::vector<std::string> names;
    for (const char* name : {"frame", "logo_harrowlight", "mount_title", "mount_text", "text_appear", "text"})
        names.push_back(Opening + name);
    for (std::uint32_t i = 0; i < TitlePieceCount; ++i)
        names.push_back(Opening + "title_en_" + std::to_string(i));
    for (const SceneryEntry& entry : SceneryEntries(stageCount))
        names.push_back(Scenery + entry.name);
    return names;
}

std::vector<std::string> BackgroundTextures(std::uint32_t stageCount) {
    std::vector<std::string> names;
    for (const char* picture : {"frame", "logo_harrowlight", "plaque", "title_en"}) {
        names.push_back(Opening + picture + ".jpg");
        names.push_back(Opening + picture + "_alpha.jpg");
    }
    for (const SceneryEntry& entry : SceneryEntries(stageCount)) {
        names.push_back(Scenery + entry.name + ".jpg");
        names.push_back(Scenery + entry.name + "_alpha.jpg");
    }
    return names;
}

void WriteBackground(GameFolder& folder, std::uint32_t stageCount) {
    Picture(folder, Opening + "frame", 512, 512, PaintFrame);
    Picture(folder, Opening + "logo_harrowlight", 256, 256, PaintLantern);
    Picture(folder, Opening + "plaque", 512, 64, PaintPlaque);
    Picture(folder, Opening + "title_en", 512, 64, PaintTitle);

    // The opening: each plays once and stops on its last frame.
    WriteAnimated(
        folder, Opening + "frame", 24, 24, [](float t) { return Scaled(0, 0, 800, 600, 1.3f - 0.3f * t); }, "frame");
    WriteAnimated(
        folder, Opening + "logo_harrowlight", 24, 24,
        [](float t) { return Scaled(LogoRect.x0, LogoRect.y0, LogoRect.x1, LogoRect.y1, 0.1f + 0.9f * t); },
        "logo_harrowlight");
    WriteAnimated(
        folder, Opening + "mount_title", 20, 24,
        [](float t) {
            return Scaled(MountTitleRect.x0, MountTitleRect.y0, MountTitleRect.x1, MountTitleRect.y1, 1, 0,
                          80 * (1 - t));
        },
        "plaque");
    WriteAnimated(
        folder, Opening + "mount_text", 20, 24,
        [](float t) { return Scaled(PlankRect.x0, PlankRect.y0, PlankRect.x1, PlankRect.y1, 1, 0, -60 * (1 - t)); },
        "plaque");
    WriteAnimated(
        folder, Opening + "text_appear", 16, 24,
        [](float t) {
            Mesh m = Scaled(PlankRect.x0, PlankRect.y0, PlankRect.x1, PlankRect.y1, 1);
            for (auto& v : m.vertices)
                v.px = 400 + (v.px - 400) * (0.05f + 0.95f * t);
            return m;
        },
        "plaque");
    // The zoom: the board swells and settles as a menu window opens.
    WriteAnimated(
        folder, Opening + "text", 20, 24,
        [](float t) {
            return Scaled(PlankRect.x0, PlankRect.y0, PlankRect.x1, PlankRect.y1, 1 + (PlankZoom - 1) * Sway(t / 2, 0));
        },
        "plaque");

    // The title in pieces over its mount, each a slice of one picture.
    for (std::uint32_t i = 0; i < TitlePieceCount; ++i) {
        const float a = static_cast<float>(i) / TitlePieceCount, b = static_cast<float>(i + 1) / TitlePieceCount;
        Mesh piece = Plane(200 + 400 * a, 558, 200 + 400 * b, 596, 0);
        for (auto& v : piece.vertices)
            v.u = a + (b - a) * v.u;
        WriteModel(folder, Opening + "title_en_" + std::to_string(i),
                   StaticModel(piece, GuiFlags | DataWriters::ModelStatic), PictureMaterial("title_en"));
    }
    folder.WriteLines(TitleCountList, {std::to_string(TitlePieceCount)});

    // The scenery, looping.
    std::vector<std::string> list{std::to_string(SceneryEntries(stageCount).size())};
    for (const SceneryEntry& entry : SceneryEntries(stageCount)) {
        list.push_back(entry.name + " " + std::to_string(entry.flag) + " " + std::to_string(entry.value));
        const std::string name = Scenery + entry.name;
        if (entry.name == "garden") {
            Picture(folder, name, 512, 256, PaintGarden);
            WriteAnimated(
                folder, name, 32, 12,
                [](float t) {
                    return Strip(0, 0, 800, 230, 16, [t](float x, float& dx, float& dy) {
                        dx = 0;
                        dy = 6 * Sway(t + x, 0);
                    });
                },
                entry.name);
        } else if (entry.name == "mist") {
            Picture(folder, name, 256, 64, PaintMist);
            WriteAnimated(
                folder, name, 32, 8,
                [](float t) {
                    // A faint ground mist over the foot of the hills, not a band
                    // across the night sky.
                    return Strip(-40, 20, 840, 110, 8, [t](float x, float& dx, float& dy) {
                        dx = 30 * Sway(t, static_cast<float>(Pi) * x);
                        dy = 0;
                    });
                },
                entry.name);
        } else {
            const std::uint32_t stage = entry.value;
            const GuiRect place = BloomRect(stage);
            const int height =
                static_cast<int>(std::lround(BloomPictureWidth * (place.y1 - place.y0) / (place.x1 - place.x0)));
            Picture(folder, name, BloomPictureWidth, height,
                    [stage, height](cairo_t* c) { PaintBloom(c, stage, height); });
            WriteAnimated(
                folder, name, 24, 12,
                [place, stage](float t) {
                    return Scaled(place.x0, place.y0, place.x1, place.y1,
                                  1 + 0.05f * Sway(t, static_cast<float>(stage)));
                },
                entry.name);
        }
    }
    folder.WriteLines(BackgroundList, list);
}

}  // namespace DataBuild
