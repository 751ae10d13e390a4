#include "tools/databuild/MenuModels.h"

#include "engine/render/Image.h"
#include "tools/databuild/LevelMap.h"
#include "tools/databuild/Meshes.h"
#include "tools/databuild/Pictures.h"

#include <cairo.h>

#include <algorithm>
#include <stdexcept>

namespace DataBuild {

namespace {

const std::string Models = "data\\ui\\menus\\models\\";
const std::string LooksSheet = "ui\\menus\\models\\controls\\menu_looks.jpg";
const std::string LooksAlpha = "ui\\menus\\models\\controls\\menu_looks_alpha.jpg";
const std::string GardenSheet = "ui\\menus\\models\\controls\\stage_gardens.jpg";
// Opaque over every garden, but it makes the material blended: the stage
// picture cross-fades by its vertices' alpha.
const std::string GardenAlpha = "ui\\menus\\models\\controls\\stage_gardens_alpha.jpg";
constexpr double SheetSize = 512;

// A rectangle of a sheet in Cairo's pixels (y down).
struct SheetCell {
    double x0, y0, x1, y1;
};

// Where each look lies on the sheet of looks; Garden on the sheet of
// gardens, Map the whole of the level map's picture.
enum class Look { Clear, Parchment, HudPanel, Button, Arrow, Check, SmallButton, Minimize, Close, Maximize, ManaFill,
                  EnergyFill, BarBack, Thumb, Track, TrackV, PanelLight, Garden, Map };

SheetCell LookCell(Look look, std::uint32_t state) {
    const double k = state;
    switch (look) {
    case Look::Clear: return {392, 392, 504, 504};
    case Look::Parchment: return {0, 0, 256, 256};
    case Look::HudPanel: return {0, 256, 256, 512};
    case Look::Button: return {256, 32 * k, 384, 32 * k + 32};
    case Look::Arrow: return {384 + 32 * k, 0, 416 + 32 * k, 32};
    case Look::Check: {
        const double column = state % 4, row = state / 4;
        return {384 + 32 * column, 32 + 32 * row, 416 + 32 * column, 64 + 32 * row};
    }
    case Look::SmallButton: return {384 + 32 * k, 96, 416 + 32 * k, 128};
    case Look::Minimize: return {256 + 32 * k, 256, 288 + 32 * k, 288};
    case Look::Close: return {256 + 32 * k, 288, 288 + 32 * k, 320};
    case Look::Maximize: {
        const double column = state % 4, row = state / 4;
        return {256 + 32 * column, 320 + 32 * row, 288 + 32 * column, 352 + 32 * row};
    }
    case Look::ManaFill: return {256, 128, 288, 256};
    case Look::EnergyFill: return {288, 128, 320, 256};
    case Look::BarBack: return {320, 128, 352, 256};
    case Look::Thumb: return {352, 128, 384, 160};
    case Look::Track: return {352, 160, 512, 176};
    case Look::TrackV: return {352, 176, 368, 256};
    case Look::PanelLight: return {400, 176, 512, 256};
    case Look::Garden: return {128.0 * (state % 4), 128.0 * (state / 4), 128.0 * (state % 4) + 128, 128.0 * (state / 4) + 128};
    case Look::Map: return {0, 0, SheetSize, SheetSize};
    }
    return {0, 0, 1, 1};
}

// How a look is turned on its quad: arrows are drawn pointing right.
enum class Turn { None, Left, Up, Down };

struct Entry {
    const char* folder;
    const char* name;
    MenuModelRole role;
    Look look;
    float x0, y0, x1, y1;
    Turn turn = Turn::None;
};

using R = MenuModelRole;
using L = Look;

// The layout of every menu. The big window's text area starts at (80, 110),
// the small window's at (110, 160): the screens print their lines at fixed
// places inside them, and the controls below sit clear of those lines.
const Entry Table[] = {
    {"background", "text_area", R::Area, L::Clear, 120, 506, 680, 548},

    {"small_window", "window", R::Frame, L::Parchment, 90, 110, 710, 490},
    {"small_window", "window_area", R::Area, L::Clear, 110, 160, 690, 470},
    {"small_window", "edit", R::Picture, L::PanelLight, 200, 250, 600, 286},
    {"small_window", "button_0", R::Opening, L::Button, 200, 120, 340, 156},
    {"small_window", "button_1", R::Opening, L::Button, 460, 120, 600, 156},

    {"big_window", "window", R::Frame, L::Parchment, 60, 40, 740, 560},
    {"big_window", "window_area", R::Area, L::Clear, 80, 110, 720, 500},
    {"big_window", "button_0", R::Opening, L::Button, 310, 55, 490, 95},
    {"big_window", "button_1", R::Opening, L::Button, 90, 55, 270, 95},
    {"big_window", "button_2", R::Opening, L::Button, 530, 55, 710, 95},

    {"main_menu", "window", R::Frame, L::Parchment, 270, 40, 530, 500},
    {"main_menu", "window_area", R::Area, L::Clear, 290, 60, 510, 480},
    {"main_menu", "button_0", R::Opening, L::Button, 290, 410, 510, 450},
    {"main_menu", "button_1", R::Opening, L::Button, 290, 355, 510, 395},
    {"main_menu", "button_2", R::Opening, L::Button, 290, 300, 510, 340},
    {"main_menu", "button_3", R::Opening, L::Button, 290, 245, 510, 285},
    {"main_menu", "button_4", R::Opening, L::Button, 290, 190, 510, 230},
    {"main_menu", "button_5", R::Opening, L::Button, 290, 135, 510, 175},
    {"main_menu", "button_6", R::Opening, L::Button, 290, 80, 510, 120},

    {"start_game", "window", R::Frame, L::Map, MapFrame.x0, MapFrame.y0, MapFrame.x1, MapFrame.y1},
    {"start_game", "window_area", R::Area, L::Clear, 80, 110, 720, 500},
    {"start_game", "button_0", R::Opening, L::Button, 100, 60, 240, 96},
    {"start_game", "button_1", R::Opening, L::Button, 560, 60, 700, 96},

    {"options", "fullscreen_check_box", R::Opening, L::Check, 130, 193, 160, 223},
    {"options", "resolution_button_left", R::Opening, L::Arrow, 250, 216, 274, 246, Turn::Left},
    {"options", "resolution_button_right", R::Opening, L::Arrow, 546, 216, 570, 246},
    {"options", "resolution_text", R::Picture, L::PanelLight, 280, 216, 540, 246},
    {"options", "resolution_text_area", R::Area, L::Clear, 284, 219, 536, 243},
    {"options", "slider_music", R::Opening, L::Track, 250, 325, 570, 345},
    {"options", "slider_sound", R::Opening, L::Track, 250, 274, 570, 294},

    {"profiles", "button_0", R::Opening, L::Button, 520, 300, 660, 336},
    {"profiles", "button_1", R::Opening, L::Button, 520, 258, 660, 294},
    {"profiles", "button_2", R::Opening, L::Button, 520, 216, 660, 252},
    {"profiles", "button_3", R::Opening, L::Button, 520, 174, 660, 210},
    {"profiles", "scroll", R::Opening, L::TrackV, 345, 178, 365, 336},
    {"profiles", "text", R::Picture, L::PanelLight, 140, 178, 340, 336},

    {"game_logic_menu", "relax_check_box", R::Opening, L::Check, 130, 167, 160, 197},
    {"game_logic_menu", "fullscreen_check_box", R::Opening, L::Check, 130, 203, 160, 233},
    {"game_logic_menu", "slider_music", R::Opening, L::Track, 250, 316, 570, 336},
    {"game_logic_menu", "slider_sound", R::Opening, L::Track, 250, 254, 570, 274},

    // Content models: the screens move them onto their animated models.
    {"controls", "button_arrow_up", R::Looks4, L::Arrow, 0, 0, 20, 24, Turn::Up},
    {"controls", "button_arrow_down", R::Looks4, L::Arrow, 0, 0, 20, 24, Turn::Down},
    {"controls", "button_arrow_left", R::Looks4, L::Arrow, 0, 0, 24, 20, Turn::Left},
    {"controls", "button_arrow_right", R::Looks4, L::Arrow, 0, 0, 24, 20},
    {"controls", "button_main_menu", R::Looks4, L::Button, 290, 410, 510, 450},
    {"controls", "button_main_menu_selection_area", R::Area, L::Clear, 290, 410, 510, 450},
    {"controls", "button_main_menu_text_area", R::Area, L::Clear, 300, 418, 500, 442},
    {"controls", "button_big", R::Looks4, L::Button, 310, 55, 490, 95},
    {"controls", "button_big_selection_area", R::Area, L::Clear, 310, 55, 490, 95},
    {"controls", "button_big_text_area", R::Area, L::Clear, 320, 63, 480, 87},
    {"controls", "button_small", R::Looks4, L::Button, 200, 120, 340, 156},
    {"controls", "button_small_selection_area", R::Area, L::Clear, 200, 120, 340, 156},
    {"controls", "button_small_text_area", R::Area, L::Clear, 206, 126, 334, 150},
    {"controls", "check_box", R::Looks8, L::Check, 130, 193, 160, 223},
    {"controls", "scroll_h", R::Picture, L::Track, 0, 0, 320, 20},
    {"controls", "scroll_h_toddler", R::Picture, L::Thumb, 0, 0, 20, 20},
    {"controls", "scroll_h_toddler_min", R::Area, L::Clear, 0, 0, 2, 20},
    {"controls", "scroll_h_toddler_max", R::Area, L::Clear, 318, 0, 320, 20},
    {"controls", "scroll_h_button_increase", R::Area, L::Clear, 322, 0, 346, 20},
    {"controls", "scroll_h_button_decrease", R::Area, L::Clear, -26, 0, -2, 20},
    {"controls", "scroll_v", R::Picture, L::TrackV, 0, 0, 20, 158},
    {"controls", "scroll_v_toddler", R::Picture, L::Thumb, 0, 0, 20, 20},
    {"controls", "scroll_v_toddler_min", R::Area, L::Clear, 0, 0, 20, 2},
    {"controls", "scroll_v_toddler_max", R::Area, L::Clear, 0, 156, 20, 158},
    {"controls", "scroll_v_button_increase", R::Area, L::Clear, 0, 160, 20, 184},
    {"controls", "scroll_v_button_decrease", R::Area, L::Clear, 0, -26, 20, -2},
    {"controls", "button_game_logic_mode", R::Looks4, L::SmallButton, 10, 4, 70, 32},
    {"controls", "button_game_logic_mode_selection_area", R::Area, L::Clear, 10, 4, 70, 32},
    {"controls", "button_game_logic_mode_text_area", R::Area, L::Clear, 14, 8, 66, 28},
    // The HUD's window buttons show what they do: a bar (minimise), a box
    // with its title bar (to full screen) or two boxes (back to a window),
    // a cross (close).
    {"controls", "button_game_logic_minimize", R::Looks4, L::Minimize, 78, 6, 102, 30},
    {"controls", "button_game_logic_minimize_selection_area", R::Area, L::Clear, 78, 6, 102, 30},
    {"controls", "button_game_logic_minimize_text_area", R::Area, L::Clear, 80, 8, 100, 28},
    // The maximise buttons are two-state: they carry the check box's eight looks.
    {"controls", "button_game_logic_maximize", R::Looks8, L::Maximize, 104, 6, 128, 30},
    {"controls", "button_game_logic_maximize_selection_area", R::Area, L::Clear, 104, 6, 128, 30},
    {"controls", "button_game_logic_maximize_text_area", R::Area, L::Clear, 106, 8, 126, 28},
    {"controls", "button_game_logic_close", R::Looks4, L::Close, 130, 6, 154, 30},
    {"controls", "button_game_logic_close_selection_area", R::Area, L::Clear, 130, 6, 154, 30},
    {"controls", "button_game_logic_close_text_area", R::Area, L::Clear, 132, 8, 152, 28},
    {"controls", "upgrade", R::Stages, L::Garden, 272, 290, 528, 482},

    // The HUD along the screen's left edge, below the statistics lines.
    {"game_logic", "background", R::Picture, L::HudPanel, 0, 0, 160, 470},
    {"game_logic", "menu_button", R::Opening, L::Button, 10, 40, 150, 76},
    {"game_logic", "level_name_text_area", R::Area, L::Clear, 14, 413, 146, 435},
    {"game_logic", "level_name", R::Picture, L::PanelLight, 10, 410, 150, 438},
    {"game_logic", "level_name_title_text_area", R::Area, L::Clear, 10, 440, 150, 460},
    {"game_logic", "score_text_area", R::Area, L::Clear, 14, 353, 146, 375},
    {"game_logic", "score", R::Picture, L::PanelLight, 10, 350, 150, 378},
    {"game_logic", "score_title_text_area", R::Area, L::Clear, 10, 380, 150, 400},
    {"game_logic", "mode_button", R::Opening, L::SmallButton, 10, 4, 70, 32},
    {"game_logic", "minimize_button", R::Opening, L::Minimize, 78, 6, 102, 30},
    {"game_logic", "maximize_window_button", R::Opening, L::Maximize, 104, 6, 128, 30},
    {"game_logic", "maximize_fullscreen_button", R::Opening, L::Maximize, 104, 6, 128, 30},
    {"game_logic", "close_button", R::Opening, L::Close, 130, 6, 154, 30},
    {"game_logic", "mana_background", R::Picture, L::BarBack, 25, 110, 65, 330},
    {"game_logic", "mana", R::Fill, L::ManaFill, 29, 114, 61, 326},
    {"game_logic", "mana_text_area", R::Area, L::Clear, 3, 110, 23, 330},
    {"game_logic", "energy_background", R::Picture, L::BarBack, 95, 110, 135, 330},
    {"game_logic", "energy", R::Fill, L::EnergyFill, 99, 114, 131, 326},
    {"game_logic", "energy_text_area", R::Area, L::Clear, 70, 110, 90, 330},

    // Level complete opens at a level's end beside the HUD (x 0 to 160): its
    // own window, narrower than the big one, that the game moves 80 units
    // right, so that it lies whole between the HUD and the screen's right
    // edge (x 180 to 780). It keeps the big window's button; its panel holds
    // the stage picture, the bonus line and the mana bar with its label.
    {"level_complete", "window", R::Frame, L::Parchment, 100, 40, 700, 560},
    {"level_complete", "window_area", R::Area, L::Clear, 120, 110, 680, 500},
    {"level_complete", "frame", R::Picture, L::PanelLight, 130, 120, 670, 500},
    // Only the stage picture's place: a model of more than one frame would be
    // taken for the picture's opening animation and the picture could not fade.
    {"level_complete", "upgrade", R::Area, L::Clear, 272, 290, 528, 482},
    {"level_complete", "mana_background", R::Picture, L::BarBack, 150, 200, 650, 226},
    {"level_complete", "mana", R::Fill, L::ManaFill, 154, 204, 646, 222},
    {"level_complete", "mana_text_area", R::Area, L::Clear, 150, 228, 650, 250},
};

std::string ModelName(const Entry& entry) {
    return Models + entry.folder + "\\" + entry.name;
}

// One quad over the entry's rectangle showing the sheet's cell, turned. Its
// texture coordinates stay half a texel inside the cell: a filtered sample
// on the cell's edge would mix in the next cell of the sheet (or, on the
// sheet's edge, the opposite one) and draw a thin line round the look.
Mesh LookQuad(float x0, float y0, float x1, float y1, const SheetCell& cell, Turn turn) {
    auto inset = [](double low, double high) { return high - low > 1 ? 0.5 : 0.0; };
    const double insetX = inset(cell.x0, cell.x1), insetY = inset(cell.y0, cell.y1);
    const float u0 = static_cast<float>((cell.x0 + insetX) / SheetSize);
    const float u1 = static_cast<float>((cell.x1 - insetX) / SheetSize);
    const float v0 = static_cast<float>(1 - (cell.y1 - insetY) / SheetSize);
    const float v1 = static_cast<float>(1 - (cell.y0 + insetY) / SheetSize);
    auto corner = [&](float a, float b) {
        // (a, b) the corner across and up the quad; (s, t) where it samples the cell.
        float s = a, t = b;
        switch (turn) {
        case Turn::None: break;
        case Turn::Left: s = 1 - a; break;
        case Turn::Up: s = b; t = 1 - a; break;
        case Turn::Down: s = 1 - b; t = a; break;
        }
        DataWriters::FileVertex vertex;
        vertex.u = u0 + (u1 - u0) * s;
        vertex.v = v0 + (v1 - v0) * t;
        vertex.px = x0 + (x1 - x0) * a;
        vertex.py = y0 + (y1 - y0) * b;
        return vertex;
    };
    Mesh mesh;
    mesh.Quad(corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1));
    return mesh;
}

DataWriters::ModelFile BuildModel(const Entry& e, std::uint32_t stageCount) {
    const std::uint32_t guiFlags = DataWriters::ModelTriangleList | DataWriters::ModelVisible;
    std::vector<Mesh> frames;
    float rate = 0;
    switch (e.role) {
    case R::Area:
    case R::Picture:
        return StaticModel(LookQuad(e.x0, e.y0, e.x1, e.y1, LookCell(e.look, 0), e.turn),
                           guiFlags | DataWriters::ModelStatic);
    case R::Frame:
        // Unrolls from the top edge down, showing more of the parchment.
        for (std::uint32_t f = 0; f < FrameFrames; ++f) {
            const float t = std::max(0.04f, static_cast<float>(f) / (FrameFrames - 1));
            SheetCell cell = LookCell(e.look, 0);
            cell.y1 = cell.y0 + (cell.y1 - cell.y0) * t;
            frames.push_back(LookQuad(e.x0, e.y1 - (e.y1 - e.y0) * t, e.x1, e.y1, cell, e.turn));
        }
        rate = 32;
        break;
    case R::Opening:
        // Grows out of its centre.
        for (std::uint32_t f = 0; f < OpeningFrames; ++f) {
            const float s = 0.3f + 0.7f * static_cast<float>(f) / (OpeningFrames - 1);
            const float cx = (e.x0 + e.x1) / 2, cy = (e.y0 + e.y1) / 2;
            const float hx = (e.x1 - e.x0) / 2 * s, hy = (e.y1 - e.y0) / 2 * s;
            frames.push_back(LookQuad(cx - hx, cy - hy, cx + hx, cy + hy, LookCell(e.look, 0), e.turn));
        }
        rate = 32;
        break;
    case R::Looks4:
    case R::Looks8:
        for (std::uint32_t look = 0; look < (e.role == R::Looks4 ? 4u : 8u); ++look)
            frames.push_back(LookQuad(e.x0, e.y0, e.x1, e.y1, LookCell(e.look, look), e.turn));
        break;
    case R::Fill: {
        // Frame 1 is the empty bar: a tall bar drains to its bottom, a wide one to its left.
        const SheetCell full = LookCell(e.look, 0);
        frames.push_back(LookQuad(e.x0, e.y0, e.x1, e.y1, full, e.turn));
        SheetCell empty = full;
        if (e.y1 - e.y0 > e.x1 - e.x0) {
            empty.y0 = empty.y1;
            frames.push_back(LookQuad(e.x0, e.y0, e.x1, e.y0, empty, e.turn));
        } else {
            empty.x1 = empty.x0;
            frames.push_back(LookQuad(e.x0, e.y0, e.x0, e.y1, empty, e.turn));
        }
        break;
    }
    case R::Stages:
        for (std::uint32_t f = 0; f < 2 * stageCount; ++f)
            frames.push_back(LookQuad(e.x0, e.y0, e.x1, e.y1, LookCell(e.look, f), e.turn));
        break;
    }
    return AnimatedModel(frames, rate, guiFlags);
}

// Normal, hovered, pressed and disabled: dark enough that the white, amber
// and young-leaf labels stand out; the hovered one is darkest (its label
// turns amber), the pressed one bark.
const double StateColours[4][3] = {{0.16, 0.28, 0.10}, {0.08, 0.13, 0.05}, {0.30, 0.16, 0.06}, {0.30, 0.30, 0.28}};
// The rims tell the looks apart: bark, gold when hovered, near black when
// pressed, grey when disabled.
const double RimColours[4][3] = {{0.45, 0.30, 0.15}, {0.95, 0.80, 0.35}, {0.08, 0.05, 0.02}, {0.50, 0.50, 0.46}};

void Fill(cairo_t* c, const SheetCell& cell, double r, double g, double b) {
    cairo_rectangle(c, cell.x0, cell.y0, cell.x1 - cell.x0, cell.y1 - cell.y0);
    cairo_set_source_rgb(c, r, g, b);
    cairo_fill(c);
}

// The small buttons' face in a look's state, the HUD's view button and the
// ground of its window buttons' signs.
void SmallButtonFace(cairo_t* c, const SheetCell& cell, std::uint32_t state) {
    RoundedBox(c, cell.x0 + 2, cell.y0 + 2, cell.x1 - 2, cell.y1 - 2, 6);
    cairo_set_source_rgb(c, StateColours[state][0], StateColours[state][1], StateColours[state][2]);
    cairo_fill_preserve(c);
    cairo_set_source_rgb(c, RimColours[state][0], RimColours[state][1], RimColours[state][2]);
    cairo_set_line_width(c, 2);
    cairo_stroke(c);
}

// The signs on the window buttons take the labels' colours: white, amber
// when hovered, young leaf when pressed, grey when disabled.
void SetSignColour(cairo_t* c, std::uint32_t state) {
    const double colours[4][3] = {{0.96, 0.94, 0.86}, {1.00, 0.80, 0.35}, {0.72, 0.90, 0.45}, {0.62, 0.62, 0.58}};
    cairo_set_source_rgb(c, colours[state][0], colours[state][1], colours[state][2]);
}

void PaintLooks(cairo_t* c) {
    // Dark walnut with a light bark rim and a few moss tufts in the corners:
    // the screens print in white and light colours on it.
    const SheetCell parchment = LookCell(Look::Parchment, 0);
    RoundedBox(c, parchment.x0 + 4, parchment.y0 + 4, parchment.x1 - 4, parchment.y1 - 4, 18);
    cairo_set_source_rgb(c, 0.20, 0.15, 0.09);
    cairo_fill_preserve(c);
    cairo_set_source_rgb(c, 0.55, 0.38, 0.19);
    cairo_set_line_width(c, 8);
    cairo_stroke(c);
    for (const auto& tuft : {std::pair<double, double>{22, 22}, {234, 22}, {22, 234}, {234, 234}}) {
        cairo_arc(c, tuft.first, tuft.second, 12, 0, 2 * Pi);
        cairo_set_source_rgb(c, 0.35, 0.55, 0.22);
        cairo_fill(c);
    }

    // The HUD's panel: dark moss with a bark edge on its right.
    const SheetCell hud = LookCell(Look::HudPanel, 0);
    Fill(c, hud, 0.16, 0.26, 0.12);
    Fill(c, {hud.x1 - 12, hud.y0, hud.x1, hud.y1}, 0.40, 0.27, 0.13);

    for (std::uint32_t state = 0; state < 4; ++state) {
        const double* colour = StateColours[state];
        // The rim's stroke stays inside the cell: half a pixel of it past
        // the cell's edge showed as a grey line down the parchment's last
        // column, the window frames' right edges.
        const SheetCell button = LookCell(Look::Button, state);
        RoundedBox(c, button.x0 + 3, button.y0 + 3, button.x1 - 3, button.y1 - 3, 10);
        const double* rim = RimColours[state];
        cairo_set_source_rgb(c, colour[0], colour[1], colour[2]);
        cairo_fill_preserve(c);
        cairo_set_source_rgb(c, rim[0], rim[1], rim[2]);
        cairo_set_line_width(c, 5);
        cairo_stroke(c);

        SmallButtonFace(c, LookCell(Look::SmallButton, state), state);
        const SheetCell minimize = LookCell(Look::Minimize, state);
        SmallButtonFace(c, minimize, state);
        SetSignColour(c, state);
        cairo_rectangle(c, minimize.x0 + 8, minimize.y1 - 12, 16, 4);
        cairo_fill(c);
        const SheetCell close = LookCell(Look::Close, state);
        SmallButtonFace(c, close, state);
        SetSignColour(c, state);
        cairo_set_line_width(c, 3.5);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(c, close.x0 + 10, close.y0 + 10);
        cairo_line_to(c, close.x1 - 10, close.y1 - 10);
        cairo_move_to(c, close.x1 - 10, close.y0 + 10);
        cairo_line_to(c, close.x0 + 10, close.y1 - 10);
        cairo_stroke(c);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);

        // An arrow pointing right.
        const SheetCell arrow = LookCell(Look::Arrow, state);
        cairo_move_to(c, arrow.x0 + 6, arrow.y0 + 4);
        cairo_line_to(c, arrow.x1 - 4, (arrow.y0 + arrow.y1) / 2);
        cairo_line_to(c, arrow.x0 + 6, arrow.y1 - 4);
        cairo_close_path(c);
        cairo_set_source_rgb(c, colour[0], colour[1], colour[2]);
        cairo_fill_preserve(c);
        cairo_set_source_rgb(c, rim[0], rim[1], rim[2]);
        cairo_set_line_width(c, 2);
        cairo_stroke(c);
    }
    // Check box: 0-2 unchecked, 3-5 checked, 6 and 7 disabled.
    for (std::uint32_t state = 0; state < 8; ++state) {
        const SheetCell box = LookCell(Look::Check, state);
        const double* colour = StateColours[state >= 6 ? 3 : state % 3];
        const double* rim = RimColours[state >= 6 ? 3 : state % 3];
        RoundedBox(c, box.x0 + 3, box.y0 + 3, box.x1 - 3, box.y1 - 3, 5);
        cairo_set_source_rgb(c, 0.95, 0.90, 0.74);
        cairo_fill_preserve(c);
        cairo_set_source_rgb(c, rim[0], rim[1], rim[2]);
        cairo_set_line_width(c, 5);
        cairo_stroke(c);
        if ((state >= 3 && state <= 5) || state == 7) {
            // A leaf for the tick.
            cairo_move_to(c, box.x0 + 8, box.y1 - 8);
            cairo_curve_to(c, box.x0 + 10, box.y0 + 10, box.x1 - 10, box.y0 + 8, box.x1 - 7, box.y0 + 7);
            cairo_curve_to(c, box.x1 - 8, box.y1 - 10, box.x0 + 14, box.y1 - 7, box.x0 + 8, box.y1 - 8);
            cairo_set_source_rgb(c, colour[0] * 0.8, colour[1] * 0.9, colour[2] * 0.8);
            cairo_fill(c);
        }
    }
    // The maximise box, a two-state button: checked while the game runs in a
    // window (a box with its title bar: to full screen), unchecked in full
    // screen (two boxes: back to a window).
    for (std::uint32_t state = 0; state < 8; ++state) {
        const SheetCell box = LookCell(Look::Maximize, state);
        const std::uint32_t look = state >= 6 ? 3 : state % 3;
        const bool checked = (state >= 3 && state <= 5) || state == 7;
        SmallButtonFace(c, box, look);
        SetSignColour(c, look);
        cairo_set_line_width(c, 2);
        if (checked) {
            cairo_rectangle(c, box.x0 + 8, box.y0 + 8, 16, 16);
            cairo_stroke(c);
            cairo_rectangle(c, box.x0 + 8, box.y0 + 8, 16, 4);
            cairo_fill(c);
        } else {
            cairo_rectangle(c, box.x0 + 12, box.y0 + 8, 12, 11);
            cairo_stroke(c);
            cairo_rectangle(c, box.x0 + 8, box.y0 + 13, 12, 11);
            cairo_set_source_rgb(c, StateColours[look][0], StateColours[look][1], StateColours[look][2]);
            cairo_fill_preserve(c);
            SetSignColour(c, look);
            cairo_stroke(c);
            cairo_rectangle(c, box.x0 + 8, box.y0 + 13, 12, 3);
            cairo_fill(c);
        }
    }
    const SheetCell mana = LookCell(Look::ManaFill, 0);
    cairo_pattern_t* glow = cairo_pattern_create_linear(mana.x0, 0, mana.x1, 0);
    cairo_pattern_add_color_stop_rgb(glow, 0, 0.30, 0.70, 0.55);
    cairo_pattern_add_color_stop_rgb(glow, 0.5, 0.60, 0.95, 0.80);
    cairo_pattern_add_color_stop_rgb(glow, 1, 0.30, 0.70, 0.55);
    cairo_rectangle(c, mana.x0, mana.y0, mana.x1 - mana.x0, mana.y1 - mana.y0);
    cairo_set_source(c, glow);
    cairo_fill(c);
    cairo_pattern_destroy(glow);
    Fill(c, LookCell(Look::EnergyFill, 0), 0.92, 0.66, 0.20);
    Fill(c, LookCell(Look::BarBack, 0), 0.34, 0.22, 0.11);
    const SheetCell thumb = LookCell(Look::Thumb, 0);
    cairo_arc(c, (thumb.x0 + thumb.x1) / 2, (thumb.y0 + thumb.y1) / 2, 14, 0, 2 * Pi);
    cairo_set_source_rgb(c, 0.86, 0.72, 0.30);
    cairo_fill(c);
    Fill(c, LookCell(Look::Track, 0), 0.45, 0.30, 0.15);
    Fill(c, LookCell(Look::TrackV, 0), 0.45, 0.30, 0.15);
    // Fields of values (the HUD's level and score, the name box, rows):
    // bark, under white print.
    Fill(c, LookCell(Look::PanelLight, 0), 0.30, 0.20, 0.10);
}

// A garden seen from above: after its stage green and in flower, before bare earth.
void PaintGardens(cairo_t* c, std::uint32_t stageCount) {
    for (std::uint32_t f = 0; f < 2 * stageCount; ++f) {
        const SheetCell cell = LookCell(Look::Garden, f);
        const bool after = f % 2 == 0;
        const std::uint32_t stage = f / 2;
        Fill(c, cell, after ? 0.30 : 0.42, after ? 0.52 : 0.33, after ? 0.22 : 0.22);
        std::uint32_t seed = 77u + 31u * stage;
        for (int i = 0; i < 18; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double x = cell.x0 + 10 + (seed >> 8) % 108, y = cell.y0 + 10 + (seed >> 16) % 108;
            cairo_arc(c, x, y, after ? 6 : 4, 0, 2 * Pi);
            if (after)
                cairo_set_source_rgb(c, 0.95 - 0.12 * stage, 0.55 + 0.08 * stage, 0.30 + 0.12 * stage);
            else
                cairo_set_source_rgb(c, 0.30, 0.24, 0.16);
            cairo_fill(c);
        }
    }
}

}  // namespace

std::vector<MenuModel> MenuModels() {
    std::vector<MenuModel> models;
    for (const Entry& e : Table)
        models.push_back({ModelName(e), e.role, e.x0, e.y0, e.x1, e.y1});
    return models;
}

SheetRect MenuModelLook(const std::string& name, std::uint32_t look) {
    for (const Entry& e : Table) {
        if (ModelName(e) != name)
            continue;
        const std::uint32_t looks = e.role == R::Looks4 ? 4u : e.role == R::Looks8 ? 8u : 0u;
        if (look >= looks)
            break;
        const SheetCell cell = LookCell(e.look, look);
        return {cell.x0, cell.y0, cell.x1, cell.y1};
    }
    throw std::runtime_error("no look " + std::to_string(look) + " of " + name);
}

std::vector<std::string> MenuModelTextures() {
    return {"data\\" + LooksSheet, "data\\" + LooksAlpha, "data\\" + GardenSheet, "data\\" + GardenAlpha};
}

void WriteMenuModels(GameFolder& folder, std::uint32_t stageCount) {
    if (stageCount == 0 || 2 * stageCount > 16)
        throw std::runtime_error("the stage pictures hold 1 to 8 stages");
    Brassmoth::Image looks;
    DrawPicture(looks, &folder.Log(), 512, 512, PaintLooks);
    SavePicture(folder, looks, "data\\" + LooksSheet, "data\\" + LooksAlpha);
    Brassmoth::Image gardens;
    DrawPicture(gardens, &folder.Log(), 512, 512, [stageCount](cairo_t* c) { PaintGardens(c, stageCount); });
    SavePicture(folder, gardens, "data\\" + GardenSheet, "data\\" + GardenAlpha);

    for (const Entry& e : Table) {
        DataWriters::MaterialRecord material = TextureMaterial(LooksSheet, LooksAlpha);
        if (e.look == Look::Garden)
            material = TextureMaterial(GardenSheet, GardenAlpha);
        else if (e.look == Look::Map)
            material = TextureMaterial(MapPicture, MapPictureAlpha);
        WriteModel(folder, ModelName(e), BuildModel(e, stageCount), material);
    }
}

}  // namespace DataBuild
