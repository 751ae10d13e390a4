#include "tools/databuild/Character.h"

#include "engine/render/Image.h"
#include "tools/databuild/Meshes.h"
#include "tools/databuild/Pictures.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

namespace DataBuild {

namespace {

const std::string CharacterFolder = "data\\ui\\menus\\character\\";
const std::string Sheet = "ui\\menus\\textures\\character_color.jpg";
const std::string SheetAlpha = "ui\\menus\\textures\\character_alpha.jpg";

// Where the figure stands: the screen's lower-left corner, the bubbles to its right.
constexpr float FigureX0 = FigureRect.x0, FigureX1 = FigureRect.x1, FigureY0 = FigureRect.y0, FigureY1 = FigureRect.y1;

// The face a sheet frame shows, by the ranges the figure's code plays.
struct CharacterFace {
    double eyes;   // 1 open, 0 closed
    double mouth;  // 0 closed, 1 wide open
    double smile;  // curve of the mouth
    double arms;   // 0 down, 1 raised
    double hop;    // lift of the body, pixels
};

CharacterFace FaceOf(std::uint32_t frame) {
    const double f = frame;
    CharacterFace face{1, 0, 0.3, 0, 0};
    if (frame < 27) {
        // Idle, blinking now and then.
        face.eyes = (frame == 8 || frame == 9 || frame == 21 || frame == 22) ? 0 : 1;
    } else if (frame < 49) {
        face.smile = 0.3 + 0.7 * std::sin(Pi * (f - 27) / 22);
    } else if (frame < 64) {
        face.mouth = 0.5 + 0.5 * std::sin(Pi * (f - 49) / 3.5);
    } else if (frame < 79) {
        face.smile = 0.6;
        face.eyes = frame < 71 ? 1 : 0.4;
    } else if (frame < 115) {
        // Delight: a happy hop.
        face.smile = 1;
        face.hop = 6 * std::fabs(std::sin(Pi * (f - 79) / 12));
    } else if (frame < 218) {
        // Cheering: arms up and a wide smile.
        face.smile = 1;
        face.mouth = 0.6;
        face.arms = 0.5 + 0.5 * std::fabs(std::sin(Pi * (f - 115) / 18));
        face.hop = 3 * std::fabs(std::sin(Pi * (f - 115) / 9));
    } else {
        // Talking.
        face.mouth = 0.5 + 0.5 * std::sin(Pi * (f - 218) / 3);
        face.smile = 0.4;
    }
    return face;
}

// One 64 x 64 cell: a round moss body with a leaf on top.
void PaintFigure(cairo_t* c, const CharacterFace& face) {
    cairo_translate(c, 32, 36 - face.hop);
    for (int side : {-1, 1}) {
        cairo_move_to(c, 16.0 * side, 4);
        cairo_line_to(c, 26.0 * side, 10 - 22 * face.arms);
        cairo_set_source_rgb(c, 0.30, 0.45, 0.18);
        cairo_set_line_width(c, 4);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(c);
    }
    cairo_arc(c, 0, 4, 19, 0, 2 * Pi);
    cairo_set_source_rgb(c, 0.42, 0.66, 0.28);
    cairo_fill(c);
    cairo_move_to(c, 0, -14);
    cairo_curve_to(c, 6, -26, 16, -28, 20, -26);
    cairo_curve_to(c, 14, -18, 8, -15, 0, -14);
    cairo_set_source_rgb(c, 0.30, 0.58, 0.20);
    cairo_fill(c);
    for (int side : {-1, 1}) {
        if (face.eyes > 0.5) {
            cairo_arc(c, 7.0 * side, -1, 3.2, 0, 2 * Pi);
            cairo_set_source_rgb(c, 0.12, 0.10, 0.06);
            cairo_fill(c);
        } else {
            cairo_move_to(c, 7.0 * side - 3, -1);
            cairo_line_to(c, 7.0 * side + 3, -1);
            cairo_set_source_rgb(c, 0.12, 0.10, 0.06);
            cairo_set_line_width(c, 1.5);
            cairo_stroke(c);
        }
    }
    cairo_move_to(c, -7, 8);
    cairo_curve_to(c, -3, 8 + 6 * face.smile, 3, 8 + 6 * face.smile, 7, 8);
    if (face.mouth > 0.1) {
        cairo_curve_to(c, 3, 8 + 6 * face.smile + 6 * face.mouth, -3, 8 + 6 * face.smile + 6 * face.mouth, -7, 8);
        cairo_set_source_rgb(c, 0.45, 0.12, 0.10);
        cairo_fill(c);
    } else {
        cairo_set_source_rgb(c, 0.12, 0.10, 0.06);
        cairo_set_line_width(c, 1.8);
        cairo_stroke(c);
    }
}

// The body's motion over the ranges the figure plays.
Mesh BodyFrame(std::uint32_t frame) {
    const float f = static_cast<float>(frame);
    float rise = 1, turn = 1;
    if (frame <= 47)
        rise = f / 47;  // appear
    else if (frame >= 49 && frame <= 96)
        rise = 1 - (f - 49) / 47;  // leave
    else if (frame >= 97 && frame <= 144)
        rise = (f - 97) / 47;  // appear in menus
    else if (frame >= 146 && frame <= 192)
        rise = 1 - (f - 146) / 46;  // leave in menus
    else if (frame >= 194)
        turn = std::cos(static_cast<float>(Pi) * (f - 194) / 58);  // the level-end turn
    const float eased = rise * rise * (3 - 2 * rise);
    const float dy = -(FigureY1 - FigureY0) * (1 - eased);
    const float cx = (FigureX0 + FigureX1) / 2, half = (FigureX1 - FigureX0) / 2 * std::max(0.05f, std::fabs(turn));
    Mesh body = Plane(cx - half, FigureY0 + dy, cx + half, FigureY1 + dy, 0);
    if (turn < 0)
        for (auto& v : body.vertices)
            v.u = 1 - v.u;
    return body;
}

// A bubble of the given height, width w from its left edge: a rounded left
// cap, a stretched middle and a right cap, each a slice of the bubble picture.
Mesh Bubble(float height, float width) {
    const float cap = std::min(24.0f, width / 2), y0 = BubbleBottom, y1 = BubbleBottom + height;
    const float edges[4] = {BubbleLeft, BubbleLeft + cap, BubbleLeft + width - cap, BubbleLeft + width};
    const float us[4] = {0, 0.1875f, 0.8125f, 1};
    Mesh mesh;
    for (int i = 0; i < 3; ++i) {
        Mesh slice = Plane(edges[i], y0, edges[i + 1], y1, 0);
        for (auto& v : slice.vertices)
            v.u = us[i] + (us[i + 1] - us[i]) * v.u;
        mesh.Add(slice);
    }
    return mesh;
}

void PaintBubble(cairo_t* c) {
    cairo_new_sub_path(c);
    cairo_arc(c, 104, 20, 18, -Pi / 2, 0);
    cairo_arc(c, 104, 108, 18, 0, Pi / 2);
    cairo_arc(c, 24, 108, 18, Pi / 2, Pi);
    cairo_line_to(c, 2, 126);
    cairo_line_to(c, 6, 100);
    cairo_arc(c, 24, 20, 18, Pi, 1.5 * Pi);
    cairo_close_path(c);
    // Dark, under the white lines the figure speaks.
    cairo_set_source_rgba(c, 0.18, 0.13, 0.08, 0.94);
    cairo_fill_preserve(c);
    cairo_set_source_rgb(c, 0.42, 0.28, 0.14);
    cairo_set_line_width(c, 3);
    cairo_stroke(c);
}

}  // namespace

std::vector<std::string> CharacterModels() {
    std::vector<std::string> names{CharacterFolder + "character"};
    for (int lines = 1; lines <= 4; ++lines)
        names.push_back(CharacterFolder + "text_size" + std::to_string(lines));
    return names;
}

std::vector<std::string> CharacterTextures() {
    return {"data\\" + Sheet, "data\\" + SheetAlpha, CharacterFolder + "bubble.jpg",
            CharacterFolder + "bubble_alpha.jpg"};
}

void WriteCharacter(GameFolder& folder) {
    // Frame n in column n % 16, row n / 16 from the top.
    Brassmoth::Image sheet;
    DrawPicture(sheet, &folder.Log(), 1024, 1024, [](cairo_t* c) {
        for (std::uint32_t frame = 0; frame < 256; ++frame) {
            cairo_save(c);
            cairo_translate(c, 64.0 * (frame % 16), 64.0 * (frame / 16));
            PaintFigure(c, FaceOf(frame));
            cairo_restore(c);
        }
    });
    SavePicture(folder, sheet, "data\\" + Sheet, "data\\" + SheetAlpha);

    std::vector<Mesh> body;
    for (std::uint32_t frame = 0; frame < FigureFrames; ++frame)
        body.push_back(BodyFrame(frame));
    WriteModel(folder, CharacterFolder + "character", AnimatedModel(body, 24, GuiFlags),
               TextureMaterial(Sheet, SheetAlpha));

    Brassmoth::Image bubble;
    DrawPicture(bubble, &folder.Log(), 128, 128, PaintBubble);
    SavePicture(folder, bubble, CharacterFolder + "bubble.jpg", CharacterFolder + "bubble_alpha.jpg");
    // Heights hold the line windows (32; 36, 63; 38, 63, 88; 35 to 89) and a line of font 2 above the top one.
    const float heights[4] = {52, 80, 104, BubbleTallest};
    for (int lines = 1; lines <= 4; ++lines) {
        std::vector<Mesh> frames;
        for (std::uint32_t f = 0; f < BubbleFrames; ++f) {
            const float t = static_cast<float>(f) / (BubbleFrames - 1);
            frames.push_back(Bubble(heights[lines - 1], 40 + (BubbleWidth - 40) * t));
        }
        WriteModel(folder, CharacterFolder + "text_size" + std::to_string(lines), AnimatedModel(frames, 25, GuiFlags),
                   TextureMaterial("bubble.jpg", "bubble_alpha.jpg"));
    }
}

}  // namespace DataBuild
