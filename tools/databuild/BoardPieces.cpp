#include "tools/databuild/BoardPieces.h"

#include "engine/render/Image.h"
#include "tools/databuild/Levels.h"
#include "tools/databuild/Meshes.h"
#include "tools/databuild/Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace DataBuild {

namespace {

using DataWriters::FileVertex;

const float PiFloat = 3.14159265f;
const char* const CellFolder = "data\\game_objects\\cell\\";
const char* const ButterflyFolder = "data\\game_objects\\butterfly\\";
const char* const ShadowFolder = "data\\game_objects\\shadow\\";
// The pointer's picture: its ramps start a quarter across, left of them the
// ink its faces are ringed with, PointerInkWidth wide.
constexpr float PointerRampLeft = 0.25f, PointerInkU = 0.1f, PointerInkWidth = 0.8f;

struct ButterflyLook {
    double red, green, blue;
    int pattern;  // 0 spots, 1 stripes, 2 eyes, 3 edge band, 4 veins
};

// Five butterflies that differ in colour and in wing pattern, so that a
// player who cannot tell the colours apart still can the patterns.
const ButterflyLook Looks[5] = {
    {0.98, 0.80, 0.18, 0}, {0.25, 0.55, 0.95, 1}, {0.88, 0.22, 0.20, 2}, {0.62, 0.36, 0.85, 3}, {0.96, 0.96, 0.92, 4},
};

void HexPath(cairo_t* c, double cx, double cy, double r) {
    for (int i = 0; i < 6; ++i)
        cairo_line_to(c, cx + r * std::cos(PiFloat / 3 * i), cy + r * std::sin(PiFloat / 3 * i));
    cairo_close_path(c);
}

// Moss on a cell top: a green ground with soft tufts; a double cell is
// darker with a ring, a closed one has a wooden lid, a webbed one threads.
void CellPicture(cairo_t* c, bool twoLayers, bool closed, bool webbed) {
    cairo_set_source_rgb(c, 0.30, 0.24, 0.16);
    cairo_paint(c);
    HexPath(c, 64, 64, 63);
    cairo_set_source_rgb(c, twoLayers ? 0.20 : 0.36, twoLayers ? 0.42 : 0.58, twoLayers ? 0.16 : 0.24);
    cairo_fill(c);
    std::uint32_t seed = twoLayers ? 77u : 31u;
    for (int i = 0; i < 90; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double x = 14 + (seed >> 8) % 100, y = 14 + (seed >> 16) % 100;
        cairo_arc(c, x, y, 2 + (seed >> 4) % 4, 0, 2 * PiFloat);
        const double light = ((seed >> 12) % 2) ? 0.12 : -0.08;
        cairo_set_source_rgba(c, 0.45 + light, 0.70 + light, 0.30 + light, 0.6);
        cairo_fill(c);
    }
    if (twoLayers) {
        HexPath(c, 64, 64, 44);
        cairo_set_source_rgba(c, 0.70, 0.85, 0.45, 0.8);
        cairo_set_line_width(c, 4);
        cairo_stroke(c);
    }
    if (closed) {
        HexPath(c, 64, 64, 54);
        cairo_set_source_rgb(c, 0.50, 0.34, 0.18);
        cairo_fill(c);
        cairo_set_source_rgb(c, 0.34, 0.22, 0.11);
        cairo_set_line_width(c, 3);
        for (int i = -2; i <= 2; ++i) {
            cairo_move_to(c, 20, 64 + 18 * i);
            cairo_line_to(c, 108, 64 + 18 * i);
        }
        cairo_stroke(c);
    }
    if (webbed) {
        cairo_set_source_rgba(c, 0.95, 0.95, 0.98, 0.9);
        cairo_set_line_width(c, 1.5);
        for (int i = 0; i < 6; ++i) {
            cairo_move_to(c, 64, 64);
            cairo_line_to(c, 64 + 60 * std::cos(PiFloat / 3 * i + 0.5), 64 + 60 * std::sin(PiFloat / 3 * i + 0.5));
        }
        for (int r = 14; r < 60; r += 12)
            HexPath(c, 64, 64, r);
        cairo_stroke(c);
    }
}

// Bare soil under a cleared cell: brown earth with darker crumbs and a few
// pale pebbles, darker than any moss so that a cleared cell reads as done.
void SoilPicture(cairo_t* c) {
    cairo_set_source_rgb(c, 0.36, 0.26, 0.16);
    cairo_paint(c);
    std::uint32_t seed = 53u;
    for (int i = 0; i < 140; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double x = (seed >> 8) % 128, y = (seed >> 16) % 128;
        const bool pebble = (seed >> 5) % 9 == 0;
        cairo_arc(c, x, y, pebble ? 2.5 : 1.5 + (seed >> 3) % 3, 0, 2 * PiFloat);
        if (pebble)
            cairo_set_source_rgba(c, 0.62, 0.55, 0.45, 0.9);
        else
            cairo_set_source_rgba(c, 0.22, 0.15, 0.09, 0.6);
        cairo_fill(c);
    }
}

void ButterflyPicture(cairo_t* c, const ButterflyLook& look) {
    cairo_scale(c, 4, 4);  // drawn on 32 units
    for (int side : {-1, 1}) {
        cairo_save(c);
        cairo_translate(c, 16, 16);
        cairo_scale(c, side, 1);
        cairo_move_to(c, 0.5, -2);
        cairo_curve_to(c, 6, -16, 16, -15, 15.5, -5);
        cairo_curve_to(c, 14, -1, 6, 0, 0.5, 0);
        cairo_move_to(c, 0.5, 1);
        cairo_curve_to(c, 8, 2, 14, 7, 11, 12);
        cairo_curve_to(c, 7, 15.5, 3, 9, 0.5, 3);
        cairo_set_source_rgb(c, look.red, look.green, look.blue);
        cairo_fill_preserve(c);
        cairo_save(c);
        cairo_clip(c);
        cairo_set_source_rgb(c, 0.15, 0.10, 0.06);
        switch (look.pattern) {
        case 0:
            for (const auto& spot : {std::array<double, 3>{8, -8, 2.2}, std::array<double, 3>{12, -4, 1.6},
                                     std::array<double, 3>{7, 6, 1.8}}) {
                cairo_arc(c, spot[0], spot[1], spot[2], 0, 2 * PiFloat);
                cairo_fill(c);
            }
            break;
        case 1:
            cairo_set_line_width(c, 1.6);
            for (int i = 0; i < 5; ++i) {
                cairo_move_to(c, 2 + 3.2 * i, -16);
                cairo_line_to(c, 2 + 3.2 * i, 16);
            }
            cairo_stroke(c);
            break;
        case 2:
            cairo_arc(c, 9, -7, 3.5, 0, 2 * PiFloat);
            cairo_fill(c);
            cairo_arc(c, 9, -7, 2.0, 0, 2 * PiFloat);
            cairo_set_source_rgb(c, 1.0, 0.95, 0.70);
            cairo_fill(c);
            break;
        case 3:
            cairo_set_line_width(c, 5);
            cairo_move_to(c, 0.5, -2);
            cairo_curve_to(c, 6, -16, 16, -15, 15.5, -5);
            cairo_curve_to(c, 14, -1, 6, 0, 0.5, 0);
            cairo_move_to(c, 0.5, 1);
            cairo_curve_to(c, 8, 2, 14, 7, 11, 12);
            cairo_stroke(c);
            break;
        default:
            cairo_set_line_width(c, 0.8);
            for (int i = 0; i < 4; ++i) {
                cairo_move_to(c, 1, -1);
                cairo_line_to(c, 15 * std::cos(-0.3 - 0.35 * i), 15 * std::sin(-0.3 - 0.35 * i));
                cairo_move_to(c, 1, 2);
                cairo_line_to(c, 11 * std::cos(0.5 + 0.3 * i), 11 * std::sin(0.5 + 0.3 * i));
            }
            cairo_stroke(c);
            for (int i = 0; i < 6; ++i) {
                cairo_arc(c, 4 + 2 * i, -13 + i, 0.9, 0, 2 * PiFloat);
                cairo_fill(c);
            }
            break;
        }
        cairo_restore(c);
        cairo_set_source_rgb(c, 0.15, 0.10, 0.06);
        cairo_set_line_width(c, 0.7);
        cairo_stroke(c);
        cairo_restore(c);
    }
    cairo_move_to(c, 16, 5);
    cairo_line_to(c, 16, 27);
    cairo_set_source_rgb(c, 0.15, 0.10, 0.06);
    cairo_set_line_width(c, 2);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(c);
}

// The wings' opening angle at frame f: beating in flight, slow while it
// stands (frames 25 to 60).
float WingAngle(std::uint32_t f) {
    if (f >= 25 && f < 60)
        return 0.35f + 0.25f * std::sin(2 * PiFloat * static_cast<float>(f - 25) / 35.0f);
    return 0.15f + 1.0f * std::fabs(std::sin(PiFloat * static_cast<float>(f) / 6.0f));
}

// Two wings hinged on the body (the y axis), lifted by the angle; the shadow
// is the same wings laid flat on the ground.
Mesh Wings(float angle, bool flat) {
    const float span = 10.0f, half = 10.0f, lift = flat ? 0.3f : 3.0f;
    const float reach = span * std::cos(angle), rise = flat ? 0.0f : span * std::sin(angle);
    Mesh mesh;
    mesh.Quad({0.5f, 0, 0, 0, 1, 0, -half, lift}, {0, 0, 0, 0, 1, -reach, -half, lift + rise},
              {0, 1, 0, 0, 1, -reach, half, lift + rise}, {0.5f, 1, 0, 0, 1, 0, half, lift});
    mesh.Quad({0.5f, 0, 0, 0, 1, 0, -half, lift}, {1, 0, 0, 0, 1, reach, -half, lift + rise},
              {1, 1, 0, 0, 1, reach, half, lift + rise}, {0.5f, 1, 0, 0, 1, 0, half, lift});
    return mesh;
}

void Glow(cairo_t* c, double red, double green, double blue, int shape) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(64, 64, 4, 64, 64, 62);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(glow, 0.4, red, green, blue, 0.8);
    cairo_pattern_add_color_stop_rgba(glow, 1, red, green, blue, 0);
    cairo_set_source(c, glow);
    if (shape == 0) {  // a six-pointed star
        for (int i = 0; i < 12; ++i) {
            const double r = i % 2 ? 26 : 62;
            cairo_line_to(c, 64 + r * std::cos(PiFloat / 6 * i), 64 + r * std::sin(PiFloat / 6 * i));
        }
        cairo_close_path(c);
        cairo_fill(c);
    } else if (shape == 1) {  // a cross of two bars
        cairo_rectangle(c, 4, 50, 120, 28);
        cairo_rectangle(c, 50, 4, 28, 120);
        cairo_fill(c);
    } else {  // rings
        cairo_set_line_width(c, 9);
        for (int r = 18; r <= 58; r += 20) {
            cairo_arc(c, 64, 64, r, 0, 2 * PiFloat);
            cairo_stroke(c);
        }
    }
    cairo_pattern_destroy(glow);
}

// The tutorial's pointer, lifted by lift: a gloved hand whose index finger
// points down at the cell, its tip (its lowest point) PointerTipHeight above
// the cell's middle,
// the back of the hand leaning back and up from it, so that it reads as a
// hand pointing both from straight above and from the side. It is built of
// boxes (the finger, the fist, three curled fingers, the thumb and the
// cuff), each face ringed by a band of ink, so that its outline stands out
// from the moss and the butterflies under it. It is drawn unlit, so each
// face's shade is painted: u picks it from the picture's ramp by how much
// the face looks up and toward one side, v the glove's or the cuff's ramp.
Mesh PointerMesh(float lift) {
    // Up the finger from its tip: 60 degrees from the vertical toward -x and
    // -y, halfway between two of the board's quarter turns.
    const float lean = 1.05f, side = 0.70710678f;
    const float ax = -side * std::sin(lean), ay = -side * std::sin(lean), az = std::cos(lean);
    // Across the hand (level), and out of its back (up, away from the lean).
    const float lx = -side, ly = side, lz = 0.0f;
    const float bx = ly * az - lz * ay, by = lz * ax - lx * az, bz = lx * ay - ly * ax;
    const float tipZ = PointerTipHeight + lift;
    using Point = std::array<float, 3>;
    const auto at = [&](float s, float w, float h) {
        return Point{s * ax + w * lx + h * bx, s * ay + w * ly + h * by, tipZ + s * az + w * lz + h * bz};
    };
    const auto shade = [](float nx, float ny, float nz) {
        return std::clamp(0.5f + 0.3f * nx + 0.2f * ny + 0.45f * nz, 0.05f, 0.95f);
    };
    Mesh mesh;
    // A rectangle of four corners in order, ringed with ink PointerInkWidth
    // wide; its normal points away from the middle of the box it bounds.
    const auto face = [&](const std::array<Point, 4>& corner, const Point& middle, float glove) {
        const Point e1{corner[1][0] - corner[0][0], corner[1][1] - corner[0][1], corner[1][2] - corner[0][2]};
        const Point e2{corner[3][0] - corner[0][0], corner[3][1] - corner[0][1], corner[3][2] - corner[0][2]};
        Point n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        float out = 0.0f;
        for (int k = 0; k < 3; ++k)
            out += n[k] * ((corner[0][k] + corner[2][k]) / 2 - middle[k]);
        const float length = std::hypot(n[0], n[1], n[2]) * (out < 0.0f ? -1.0f : 1.0f);
        for (float& c : n)
            c /= length;
        const float u = PointerRampLeft + (1.0f - PointerRampLeft) * shade(n[0], n[1], n[2]);
        std::array<Point, 4> inner{};
        for (int i = 0; i < 4; ++i) {
            const auto& here = corner[i];
            const auto& next = corner[(i + 1) % 4];
            const auto& previous = corner[(i + 3) % 4];
            const float toNext = std::hypot(next[0] - here[0], next[1] - here[1], next[2] - here[2]);
            const float toPrevious = std::hypot(previous[0] - here[0], previous[1] - here[1], previous[2] - here[2]);
            const float ink = std::min({PointerInkWidth, 0.3f * toNext, 0.3f * toPrevious});
            for (int k = 0; k < 3; ++k)
                inner[i][k] = here[k] + ink * (next[k] - here[k]) / toNext + ink * (previous[k] - here[k]) / toPrevious;
        }
        const auto vertex = [&](const Point& p, float vu) {
            return FileVertex{vu, glove, n[0], n[1], n[2], p[0], p[1], p[2]};
        };
        mesh.Quad(vertex(inner[0], u), vertex(inner[1], u), vertex(inner[2], u), vertex(inner[3], u));
        for (int i = 0; i < 4; ++i) {
            const int k = (i + 1) % 4;
            mesh.Quad(vertex(corner[i], PointerInkU), vertex(corner[k], PointerInkU), vertex(inner[k], PointerInkU),
                      vertex(inner[i], PointerInkU));
        }
    };
    // A box from s0 to s1 along the finger (0 at the tip, toward the wrist),
    // w0 to w1 across the hand and h0 to h1 out of its back.
    const auto box = [&](float s0, float s1, float w0, float w1, float h0, float h1, float glove) {
        const auto p = [&](int i) { return at(i & 1 ? s1 : s0, i & 2 ? w1 : w0, i & 4 ? h1 : h0); };
        const Point middle = at((s0 + s1) / 2, (w0 + w1) / 2, (h0 + h1) / 2);
        face({p(0), p(2), p(6), p(4)}, middle, glove);  // the end toward the tip
        face({p(1), p(5), p(7), p(3)}, middle, glove);  // the end toward the wrist
        face({p(0), p(4), p(5), p(1)}, middle, glove);  // the thumb's side
        face({p(2), p(3), p(7), p(6)}, middle, glove);  // the little finger's side
        face({p(4), p(6), p(7), p(5)}, middle, glove);  // the back
        face({p(0), p(1), p(3), p(2)}, middle, glove);  // the palm
    };
    // The tip is the middle of the finger's lower front edge, the model's
    // lowest point (the tutorial takes the lowest point for the tip).
    const float glove = 0.25f, cuff = 0.75f;
    box(0.0f, 15.0f, -2.3f, 2.3f, 0.0f, 4.2f, glove);    // the index finger
    box(13.0f, 25.0f, -3.0f, 9.0f, -2.0f, 4.6f, glove);  // the fist
    const float curled[3][3] = {{10.5f, 2.5f, 4.6f}, {11.0f, 4.8f, 6.8f}, {11.8f, 7.0f, 9.0f}};
    for (const auto& finger : curled)
        box(finger[0], 13.5f, finger[1], finger[2], -2.0f, 2.0f, glove);
    box(12.0f, 20.0f, -5.6f, -2.6f, -1.6f, 2.4f, glove);  // the thumb
    box(25.0f, 29.0f, -4.0f, 10.0f, -3.0f, 5.6f, cuff);   // the cuff
    return mesh;
}

}  // namespace

std::vector<std::string> BoardPieceModels() {
    std::vector<std::string> names;
    for (const char* cell : {"cell_empty", "cell_single", "cell_double", "cell_select", "cell_block", "cell_tip"})
        names.push_back(std::string(CellFolder) + cell);
    for (int d = 0; d < 6; ++d)
        names.push_back("data\\game_objects\\board_border\\border_" + std::to_string(d));
    names.push_back(std::string(ButterflyFolder) + "butterfly");
    names.push_back(std::string(ShadowFolder) + "shadow");
    for (const char* bonus : {"item_destruction", "combination_destruction", "color_destruction"})
        names.push_back(std::string("data\\game_objects\\bonuses\\") + bonus);
    return names;
}

std::vector<std::string> BoardPieceTextures() {
    std::vector<std::string> names;
    for (const char* cell :
         {"cell_0", "cell_1", "cell_1_closed", "cell_1_blocked", "cell_2", "cell_2_closed", "cell_2_blocked"})
        names.push_back(std::string(CellFolder) + "textures\\" + cell + ".jpg");
    for (const char* piece : {"select", "select_alpha", "web", "web_alpha", "tip", "tip_alpha"})
        names.push_back(std::string(CellFolder) + piece + ".jpg");
    names.push_back("data\\game_objects\\board_border\\bark.jpg");
    for (int i = 0; i < 5; ++i) {
        names.push_back(std::string(ButterflyFolder) + "textures\\butterfly_" + std::to_string(i) + ".jpg");
        names.push_back(std::string(ButterflyFolder) + "textures\\butterfly_" + std::to_string(i) + "_alpha.jpg");
        names.push_back(std::string(ShadowFolder) + "textures\\butterfly_shadow_" + std::to_string(i) + "_alpha.jpg");
    }
    names.push_back(std::string(ShadowFolder) + "textures\\butterfly_shadow.jpg");
    for (const char* bonus : {"item_destruction", "combination_destruction", "color_destruction"}) {
        names.push_back(std::string("data\\game_objects\\bonuses\\") + bonus + ".jpg");
        names.push_back(std::string("data\\game_objects\\bonuses\\") + bonus + "_alpha.jpg");
    }
    return names;
}

void WriteBoardPieces(GameFolder& folder) {
    Brassmoth::MessageManager* log = &folder.Log();
    const std::string cells = CellFolder;

    // Cell tops: one picture per kind and state, in the cells' texture folder.
    const struct {
        const char* name;
        bool two, closed, webbed;
    } tops[] = {{"cell_1", false, false, false}, {"cell_1_closed", false, true, false},
                {"cell_1_blocked", false, false, true}, {"cell_2", true, false, false},
                {"cell_2_closed", true, true, false}, {"cell_2_blocked", true, false, true}};
    for (const auto& top : tops) {
        Brassmoth::Image picture;
        DrawPicture(picture, log, 128, 128, [&](cairo_t* c) { CellPicture(c, top.two, top.closed, top.webbed); });
        SavePicture(folder, picture, cells + "textures\\" + top.name + ".jpg");
    }
    // The single cell's box is every cell's pick box, its top where items
    // land: the double cell is no taller, the empty one lower.
    // A cleared cell shows bare soil; its colour is its picture's, as the
    // drawing reads it (the hover tints it through the model's colour).
    Brassmoth::Image soil;
    DrawPicture(soil, log, 128, 128, SoilPicture);
    SavePicture(folder, soil, cells + "textures\\cell_0.jpg");
    WriteModel(folder, cells + "cell_empty", StaticModel(HexPrism(CellModelRadius, CellFoot, -3)),
               TextureMaterial("game_objects\\cell\\textures\\cell_0.jpg"));
    WriteModel(folder, cells + "cell_single", StaticModel(HexPrism(CellModelRadius, CellFoot, CellTop)),
               TextureMaterial("game_objects\\cell\\textures\\cell_1.jpg"));
    WriteModel(folder, cells + "cell_double", StaticModel(HexPrism(CellModelRadius, CellFoot, CellTop)),
               TextureMaterial("game_objects\\cell\\textures\\cell_2.jpg"));

    // The selection ring: grows in over frames 0-10, pulses 10-40, shrinks 40-50.
    Brassmoth::Image ring;
    DrawPicture(ring, log, 128, 128, [](cairo_t* c) {
        HexPath(c, 64, 64, 58);
        cairo_set_source_rgba(c, 1.0, 0.92, 0.55, 1.0);
        cairo_set_line_width(c, 10);
        cairo_stroke(c);
    });
    SavePicture(folder, ring, cells + "select.jpg", cells + "select_alpha.jpg");
    std::vector<Mesh> selectFrames;
    for (std::uint32_t f = 0; f < CellSelectFrames; ++f) {
        float scale = 1.0f;
        if (f < 10)
            scale = 0.3f + 0.07f * static_cast<float>(f);
        else if (f < 40)
            scale = 1.0f + 0.05f * std::sin(2 * PiFloat * static_cast<float>(f - 10) / 15.0f);
        else
            scale = 1.0f - 0.07f * static_cast<float>(std::min<std::uint32_t>(f, 50) - 40);
        Mesh frame = Plane(-CellModelRadius, -CellModelRadius, CellModelRadius, CellModelRadius, 0.4f);
        frame.Transform(scale, 0, 0, 0, 0.4f - 0.4f * scale);
        selectFrames.push_back(frame);
    }
    WriteModel(folder, cells + "cell_select", AnimatedModel(selectFrames, 25),
               TextureMaterial("select.jpg", "select_alpha.jpg"));

    // The web over a held item.
    Brassmoth::Image threads;
    DrawPicture(threads, log, 128, 128, [](cairo_t* c) {
        cairo_set_source_rgba(c, 0.95, 0.95, 0.98, 1.0);
        cairo_set_line_width(c, 2.5);
        for (int i = 0; i < 6; ++i) {
            cairo_move_to(c, 64, 64);
            cairo_line_to(c, 64 + 62 * std::cos(PiFloat / 3 * i + 0.5), 64 + 62 * std::sin(PiFloat / 3 * i + 0.5));
        }
        for (int r = 12; r < 62; r += 12)
            HexPath(c, 64, 64, r);
        cairo_stroke(c);
    });
    SavePicture(folder, threads, cells + "web.jpg", cells + "web_alpha.jpg");
    WriteModel(folder, cells + "cell_block",
               StaticModel(Plane(-CellModelRadius, -CellModelRadius, CellModelRadius, CellModelRadius, 12.0f)),
               TextureMaterial("web.jpg", "web_alpha.jpg"));

    // The tutorial's pointer: a gloved hand that bobs above the cell. Its
    // picture holds the ink (the left quarter) and two shade ramps, the
    // glove's (bottom half) and the cuff's (see PointerMesh); each band
    // fills whole blocks of the stored picture, so none bleeds into another.
    Brassmoth::Image tip;
    DrawPicture(tip, log, 64, 64, [](cairo_t* c) {
        const double left = 64 * PointerRampLeft;
        for (const bool glove : {true, false}) {
            cairo_pattern_t* ramp = cairo_pattern_create_linear(left, 0, 64, 0);
            if (glove) {
                cairo_pattern_add_color_stop_rgb(ramp, 0, 0.62, 0.30, 0.04);
                cairo_pattern_add_color_stop_rgb(ramp, 0.6, 0.98, 0.72, 0.16);
                cairo_pattern_add_color_stop_rgb(ramp, 1, 1.0, 0.95, 0.60);
            } else {
                cairo_pattern_add_color_stop_rgb(ramp, 0, 0.62, 0.60, 0.56);
                cairo_pattern_add_color_stop_rgb(ramp, 1, 1.0, 1.0, 0.97);
            }
            cairo_set_source(c, ramp);
            cairo_rectangle(c, left, glove ? 32 : 0, 64 - left, 32);  // v grows upward
            cairo_fill(c);
            cairo_pattern_destroy(ramp);
        }
        cairo_set_source_rgb(c, 0.14, 0.09, 0.04);
        cairo_rectangle(c, 0, 0, left, 64);
        cairo_fill(c);
    });
    SavePicture(folder, tip, cells + "tip.jpg", cells + "tip_alpha.jpg");
    std::vector<Mesh> tipFrames;
    for (int f = 0; f < 20; ++f)
        tipFrames.push_back(PointerMesh(PointerBob * std::sin(2 * PiFloat * f / 20.0f)));
    WriteModel(folder, cells + "cell_tip", AnimatedModel(tipFrames, 20), TextureMaterial("tip.jpg", "tip_alpha.jpg"));

    // Border pieces: a low bark rail along the layout hex's side facing
    // direction d (0 is +Y, then clockwise in steps of 60 degrees).
    Brassmoth::Image bark;
    DrawPicture(bark, log, 64, 64, [](cairo_t* c) {
        cairo_set_source_rgb(c, 0.40, 0.26, 0.14);
        cairo_paint(c);
        cairo_set_source_rgb(c, 0.28, 0.17, 0.09);
        cairo_set_line_width(c, 3);
        for (int i = 0; i < 8; ++i) {
            cairo_move_to(c, 0, 4 + 8 * i);
            cairo_curve_to(c, 20, 8 * i, 44, 8 + 8 * i, 64, 4 + 8 * i);
        }
        cairo_stroke(c);
    });
    SavePicture(folder, bark, "data\\game_objects\\board_border\\bark.jpg");
    const float apothem = 0.8660254f * CellRadius;
    for (int d = 0; d < 6; ++d) {
        Mesh rail;
        const float h = 0.5f * CellRadius, z0 = -6, z1 = 3, t = 1.5f;
        rail.Quad({0, 0, 0, 1, 0, -h, apothem + t, z0}, {1, 0, 0, 1, 0, h, apothem + t, z0},
                  {1, 1, 0, 1, 0, h, apothem + t, z1}, {0, 1, 0, 1, 0, -h, apothem + t, z1});
        rail.Quad({0, 0, 0, 0, 1, -h, apothem - t, z1}, {1, 0, 0, 0, 1, h, apothem - t, z1},
                  {1, 1, 0, 0, 1, h, apothem + t, z1}, {0, 1, 0, 0, 1, -h, apothem + t, z1});
        rail.Quad({0, 0, 0, -1, 0, -h, apothem - t, z0}, {1, 0, 0, -1, 0, h, apothem - t, z0},
                  {1, 1, 0, -1, 0, h, apothem - t, z1}, {0, 1, 0, -1, 0, -h, apothem - t, z1});
        rail.Transform(1, -PiFloat / 3 * d, 0, 0, 0);
        WriteModel(folder, "data\\game_objects\\board_border\\border_" + std::to_string(d), StaticModel(rail),
                   TextureMaterial("bark.jpg"));
    }

    // The butterfly and its shadow, frame for frame.
    const std::string butterflyTextures = std::string(ButterflyFolder) + "textures\\";
    for (int i = 0; i < 5; ++i) {
        Brassmoth::Image picture;
        DrawPicture(picture, log, 128, 128, [i](cairo_t* c) { ButterflyPicture(c, Looks[i]); });
        const std::string stem = butterflyTextures + "butterfly_" + std::to_string(i);
        SavePicture(folder, picture, stem + ".jpg", stem + "_alpha.jpg");
        Brassmoth::Image shadowAlpha;
        picture.Convert(8, &shadowAlpha);
        folder.SaveImage(std::string(ShadowFolder) + "textures\\butterfly_shadow_" + std::to_string(i) + "_alpha.jpg",
                         shadowAlpha);
    }
    // One shade under every wing picture: the texture manager pairs a colour
    // picture only with an opacity picture of its own size.
    Brassmoth::Image shade;
    shade.Create(log, 128, 128, 24);
    shade.Fill(Brassmoth::Vector4(0.08f, 0.10f, 0.06f, 1.0f));
    folder.SaveImage(std::string(ShadowFolder) + "textures\\butterfly_shadow.jpg", shade);
    std::vector<Mesh> flying, lying;
    for (std::uint32_t f = 0; f < ButterflyFrames; ++f) {
        flying.push_back(Wings(WingAngle(f), false));
        lying.push_back(Wings(WingAngle(f), true));
    }
    WriteModel(folder, std::string(ButterflyFolder) + "butterfly", AnimatedModel(flying, 25),
               TextureMaterial("game_objects\\butterfly\\textures\\butterfly_0.jpg",
                               "game_objects\\butterfly\\textures\\butterfly_0_alpha.jpg"));
    WriteModel(folder, std::string(ShadowFolder) + "shadow",
               AnimatedModel(lying, 25, SceneFlags & ~DataWriters::ModelLighting),
               TextureMaterial("game_objects\\shadow\\textures\\butterfly_shadow.jpg",
                               "game_objects\\shadow\\textures\\butterfly_shadow_0_alpha.jpg"));

    // Bonus glows: a turning star, a turning cross, pulsing rings.
    const char* const bonuses[] = {"item_destruction", "combination_destruction", "color_destruction"};
    const double tints[3][3] = {{1.0, 0.55, 0.15}, {0.35, 0.85, 1.0}, {0.95, 0.45, 0.95}};
    for (int b = 0; b < 3; ++b) {
        const std::string stem = std::string("data\\game_objects\\bonuses\\") + bonuses[b];
        Brassmoth::Image glow;
        DrawPicture(glow, log, 128, 128, [&](cairo_t* c) { Glow(c, tints[b][0], tints[b][1], tints[b][2], b); });
        SavePicture(folder, glow, stem + ".jpg", stem + "_alpha.jpg");
        std::vector<Mesh> frames;
        for (int f = 0; f < 24; ++f) {
            Mesh frame = Plane(-14, -14, 14, 14, 0);
            const float phase = 2 * PiFloat * static_cast<float>(f) / 24.0f;
            if (b == 2)
                frame.Transform(1.0f + 0.15f * std::sin(phase), 0, 0, 0, 1.0f);
            else
                frame.Transform(1.0f, (b == 0 ? 1.0f : -1.0f) * phase / 3.0f, 0, 0, 1.0f);
            frames.push_back(frame);
        }
        WriteModel(folder, stem, AnimatedModel(frames, 24, SceneFlags & ~DataWriters::ModelLighting),
                   TextureMaterial(std::string(bonuses[b]) + ".jpg", std::string(bonuses[b]) + "_alpha.jpg"));
    }
}

}  // namespace DataBuild
