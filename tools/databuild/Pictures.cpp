/*
 * Draws pictures with cairo, turns them into engine images and saves them into the game folder.
 * DrawPicture runs a drawing callback on an ARGB32 surface, then copies the result with alpha
 * undone from the colours and the rows turned bottom-up. SavePicture writes the colour picture
 * and, when asked, an 8-bit alpha picture beside it. Shared shape helpers draw the splash screens,
 * logos, cursor and window icon, each designed in its own small unit space and scaled to the
 * picture's size. WriteScreenPictures and WriteWindowPictures then draw and save fixed sets of
 * pictures, the first matching ScreenPictureNames.
 */
#include "tools/databuild/Pictures.h"

#include "engine/render/Image.h"
#include "tools/databuild/Meshes.h"

#include <cairo.h>

#include <cstring>
#include <functional>
#include <stdexcept>

namespace DataBuild {

void DrawPicture(Brassmoth::Image& image, Brassmoth::MessageManager* log, int width, int height,
          const std::function<void(cairo_t*)>& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    // The context is destroyed straight after the callback, so the callback may leave any
    // transform, source or path behind.
    paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    // Only the surface's status is checked; on failure the surface is freed before the throw, and
    // the image is left untouched.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error("Cairo failed to draw a picture");
    }
    image.Create(log, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 32);
    const unsigned char* source = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint8_t* pixels = image.GetData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t argb;
            // cairo keeps each ARGB32 pixel as a native 32-bit word with alpha in the top byte;
            // memcpy reads it without alignment or aliasing concerns.
            std::memcpy(&argb, source + y * stride + 4 * x, 4);
            const std::uint32_t alpha = argb >> 24;
            // cairo's row 0 is the top, and it is written to the last row, so the image starts at
            // the bottom row, matching v = 0 at a picture's bottom. The output bytes are red,
            // green, blue, alpha.
            std::uint8_t* out = pixels + 4 * ((height - 1 - y) * width + x);
            for (int channel = 0; channel < 3; ++channel) {
                const std::uint32_t premultiplied = (argb >> (16 - 8 * channel)) & 0xFF;
                // Undoes premultiplication with rounding: alpha 128 and stored 64 give (64 × 255 +
                // 64) / 128 = 128. Fully clear pixels get black.
                out[channel] = static_cast<std::uint8_t>(alpha == 0 ? 0 : (premultiplied * 255 + alpha / 2) / alpha);
            }
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    cairo_surface_destroy(surface);
}

void SavePicture(GameFolder& folder, Brassmoth::Image& picture, const std::string& colourName,
                 const std::string& alphaName) {
    folder.SaveImage(colourName, picture);
    if (!alphaName.empty()) {
        Brassmoth::Image alpha;
        // The alpha picture is the same image converted to 8 bits and saved under the second name.
        picture.Convert(8, &alpha);
        folder.SaveImage(alphaName, alpha);
    }
}

void RoundedBox(cairo_t* c, double x0, double y0, double x1, double y1, double r) {
    // A new sub-path keeps the box from joining the current point. The arcs run from the corner at
    // x1, y0 through each corner in turn, clockwise in cairo's y-down space.
    cairo_new_sub_path(c);
    cairo_arc(c, x1 - r, y0 + r, r, -Pi / 2, 0);
    cairo_arc(c, x1 - r, y1 - r, r, 0, Pi / 2);
    cairo_arc(c, x0 + r, y1 - r, r, Pi / 2, Pi);
    cairo_arc(c, x0 + r, y0 + r, r, Pi, 1.5 * Pi);
    cairo_close_path(c);
}

void LeafLantern(cairo_t* c, double x, double y, double size) {
    // The design is 120 units across a leaf, so size is the leaf length: size 120 gives k = 1, and
    // the centre disc has radius 28 × k.
    const double k = size / 120.0;
    for (int leaf = 0; leaf < 6; ++leaf) {
        // Each leaf is drawn in a turned space, 60 degrees apart; restore undoes the turn before
        // the next leaf and the disc.
        cairo_save(c);
        cairo_translate(c, x, y);
        cairo_rotate(c, 6.2832 * leaf / 6);
        cairo_move_to(c, 0, 0);
        cairo_curve_to(c, 30 * k, -40 * k, 30 * k, -90 * k, 0, -120 * k);
        cairo_curve_to(c, -30 * k, -90 * k, -30 * k, -40 * k, 0, 0);
        cairo_set_source_rgba(c, 0.55, 0.80, 0.35, 0.9);
        cairo_fill(c);
        cairo_restore(c);
    }
    cairo_arc(c, x, y, 28 * k, 0, 6.2832);
    cairo_set_source_rgb(c, 1.0, 0.85, 0.40);
    cairo_fill(c);
}

namespace {

// A butterfly seen from above: two pairs of wings around a dark body.
void Butterfly(cairo_t* c, double size, double red, double green, double blue) {
    cairo_save(c);
    // The butterfly is designed in a 32-unit square with its body at x = 16.
    cairo_scale(c, size / 32.0, size / 32.0);
    for (int side : {-1, 1}) {
        cairo_save(c);
        cairo_translate(c, 16, 16);
        // A scale of -1 mirrors the space, so one pair of wing paths draws both sides.
        cairo_scale(c, side, 1);
        cairo_move_to(c, 1, -2);
        cairo_curve_to(c, 6, -15, 16, -14, 14, -5);
        cairo_curve_to(c, 13, -1, 6, 0, 1, 0);
        cairo_move_to(c, 1, 1);
        cairo_curve_to(c, 8, 2, 13, 6, 10, 11);
        cairo_curve_to(c, 7, 14, 3, 9, 1, 3);
        cairo_set_source_rgb(c, red, green, blue);
        // fill_preserve keeps the wing path so the same outline can be stroked in dark brown.
        cairo_fill_preserve(c);
        cairo_set_source_rgb(c, 0.20, 0.14, 0.08);
        cairo_set_line_width(c, 1.2);
        cairo_stroke(c);
        // The stroke cleared the path, so each wing's pale spot is a fresh circle.
        cairo_arc(c, 9, -7, 2.2, 0, 6.2832);
        cairo_set_source_rgb(c, 1.0, 0.95, 0.75);
        cairo_fill(c);
        cairo_restore(c);
    }
    cairo_move_to(c, 16, 6);
    cairo_line_to(c, 16, 27);
    cairo_set_source_rgb(c, 0.20, 0.14, 0.08);
    cairo_set_line_width(c, 2.2);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(c);
    cairo_restore(c);
}

// The pointer: its point in the top-left corner, a bark-brown arrow with a
// light rim and a small green gem on its shaft, where the cursor's sparkle
// trail leaves it (12 right and 18 down of the point on a 40-unit cursor).
void Pointer(cairo_t* c, double size) {
    cairo_save(c);
    // The arrow is designed in 32 units, with its point at 1, 1 near the top-left corner.
    cairo_scale(c, size / 32.0, size / 32.0);
    cairo_move_to(c, 1, 1);
    cairo_line_to(c, 1, 24);
    cairo_line_to(c, 7, 18);
    cairo_line_to(c, 12, 28);
    cairo_line_to(c, 16, 26);
    cairo_line_to(c, 11, 16);
    cairo_line_to(c, 19, 16);
    cairo_close_path(c);
    cairo_set_source_rgb(c, 0.42, 0.27, 0.13);
    cairo_fill_preserve(c);
    cairo_set_source_rgb(c, 0.96, 0.92, 0.78);
    cairo_set_line_width(c, 1.5);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(c);
    cairo_arc(c, 9.6, 14.4, 2.6, 0, 6.2832);
    cairo_set_source_rgb(c, 0.55, 0.95, 0.45);
    cairo_fill(c);
    cairo_restore(c);
}

// Moss, leaves and butterflies over a full 800 x 600 screen, drawn into a
// power-of-two picture that the screen stretches back.
void Splash(cairo_t* c, bool title) {
    // The 800 x 600 design space is stretched onto the 1024 x 512 picture: x by 1.28, y by about
    // 0.853.
    cairo_scale(c, 1024.0 / 800.0, 512.0 / 600.0);
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, 0, 600);
    cairo_pattern_add_color_stop_rgb(ground, 0, title ? 0.20 : 0.10, title ? 0.34 : 0.12, title ? 0.16 : 0.09);
    cairo_pattern_add_color_stop_rgb(ground, 1, title ? 0.10 : 0.03, title ? 0.20 : 0.04, title ? 0.08 : 0.03);
    cairo_set_source(c, ground);
    cairo_paint(c);
    cairo_pattern_destroy(ground);
    // A fixed-seed linear congruential sequence gives each splash the same 140 moss blobs on every
    // build. The blobs have x from 0 to 799, y from 380 to 599 (the lower screen, since y runs
    // down) and radius from 6 to 27.
    std::uint32_t seed = title ? 5u : 9u;
    for (int i = 0; i < 140; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double x = (seed >> 8) % 800, y = 380 + (seed >> 16) % 220;
        cairo_arc(c, x, y, 6 + (seed >> 4) % 22, 0, 6.2832);
        cairo_set_source_rgba(c, 0.30 + 0.002 * ((seed >> 3) % 60), 0.52, 0.22, 0.55);
        cairo_fill(c);
    }
    if (title) {
        const double colours[5][3] = {{0.98, 0.80, 0.18}, {0.25, 0.55, 0.95}, {0.88, 0.22, 0.20},
                                      {0.62, 0.36, 0.85}, {0.96, 0.96, 0.92}};
        for (int b = 0; b < 5; ++b) {
            cairo_save(c);
            // Butterflies sit 130 apart from x = 140. Their heights, from 60 × ((3b) mod 4), are
            // 170, 350, 290, 230 and 170, each turned a further 0.15 radians.
            cairo_translate(c, 140 + 130 * b, 170 + 60 * ((b * 3) % 4));
            cairo_rotate(c, -0.3 + 0.15 * b);
            Butterfly(c, 90, colours[b][0], colours[b][1], colours[b][2]);
            cairo_restore(c);
        }
    } else {
        // The studio's mark.
        LeafLantern(c, 400, 280, 120);
    }
}

// The corner logo: a leaf emblem on a round plate, brighter when hovered.
void CornerLogo(cairo_t* c, bool hovered) {
    // The plate is centred in the 128 x 128 picture with a radius of 60, leaving its corners
    // clear.
    cairo_arc(c, 64, 64, 60, 0, 6.2832);
    cairo_set_source_rgb(c, hovered ? 0.95 : 0.85, hovered ? 0.88 : 0.78, hovered ? 0.66 : 0.56);
    cairo_fill(c);
    cairo_move_to(c, 64, 112);
    cairo_curve_to(c, 20, 80, 30, 30, 64, 14);
    cairo_curve_to(c, 98, 30, 108, 80, 64, 112);
    cairo_set_source_rgb(c, hovered ? 0.40 : 0.30, hovered ? 0.72 : 0.58, hovered ? 0.30 : 0.22);
    cairo_fill(c);
    cairo_move_to(c, 64, 108);
    cairo_line_to(c, 64, 24);
    cairo_set_source_rgb(c, 0.95, 0.92, 0.78);
    cairo_set_line_width(c, 3);
    cairo_stroke(c);
}

}  // namespace

std::vector<std::string> ScreenPictureNames() {
    return {"data\\splash1.jpg",      "data\\splash2.jpg",         "data\\empty.tga",
            "data\\logo_0.jpg",       "data\\logo_0_alpha.jpg",    "data\\logo_1.jpg",
            "data\\logo_1_alpha.jpg", "data\\ui\\cursors\\cursor.jpg", "data\\ui\\cursors\\cursor_alpha.jpg"};
}

void WriteScreenPictures(GameFolder& folder) {
    Brassmoth::MessageManager* log = &folder.Log();
    // Pass 0 draws the title splash as splash1.jpg, with butterflies; pass 1 draws the darker one
    // with the leaf lantern as splash2.jpg.
    for (int s = 0; s < 2; ++s) {
        Brassmoth::Image splash;
        DrawPicture(splash, log, 1024, 512, [s](cairo_t* c) { Splash(c, s == 0); });
        SavePicture(folder, splash, s == 0 ? "data\\splash1.jpg" : "data\\splash2.jpg");
    }
    Brassmoth::Image white;
    // An 8 x 8 opaque white picture, saved without an alpha picture.
    white.Create(log, 8, 8, 32);
    white.Fill(Brassmoth::Vector4(1, 1, 1, 1));
    folder.SaveImage("data\\empty.tga", white);
    for (int hovered = 0; hovered < 2; ++hovered) {
        Brassmoth::Image logo;
        // Both logos are drawn the same way; hovered 1 only brightens the plate and leaf colours,
        // saving as logo_1.
        DrawPicture(logo, log, 128, 128, [hovered](cairo_t* c) { CornerLogo(c, hovered != 0); });
        const std::string stem = "data\\logo_" + std::to_string(hovered);
        SavePicture(folder, logo, stem + ".jpg", stem + "_alpha.jpg");
    }
    // The drawn cursor: 40 units on screen, its point in the top-left corner.
    Brassmoth::Image cursor;
    // The 64 x 64 cursor is drawn at size 64 so the 32-unit arrow fills the picture.
    DrawPicture(cursor, log, 64, 64, [](cairo_t* c) { Pointer(c, 64); });
    SavePicture(folder, cursor, "data\\ui\\cursors\\cursor.jpg", "data\\ui\\cursors\\cursor_alpha.jpg");
}

// The window's icon and system cursor are 32 x 32 and saved as single 32-bit images, without an
// alpha picture. The icon is a green disc with a butterfly.
void WriteWindowPictures(GameFolder& folder) {
    Brassmoth::Image icon;
    DrawPicture(icon, &folder.Log(), 32, 32, [](cairo_t* c) {
        cairo_arc(c, 16, 16, 15, 0, 6.2832);
        cairo_set_source_rgb(c, 0.33, 0.52, 0.22);
        cairo_fill(c);
        Butterfly(c, 32, 0.98, 0.72, 0.20);
    });
    folder.SaveImage(IconName, icon);

    Brassmoth::Image cursor;
    DrawPicture(cursor, &folder.Log(), 32, 32, [](cairo_t* c) { Pointer(c, 32); });
    folder.SaveImage(SystemCursorName, cursor);
}

}  // namespace DataBuild
