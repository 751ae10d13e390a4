#include "tools/databuild/Pictures.h"

#include "engine/render/Image.h"

#include <cairo.h>

#include <cstring>
#include <functional>
#include <stdexcept>

namespace DataBuild {

void DrawPicture(Brassmoth::Image& image, Brassmoth::MessageManager* log, int width, int height,
          const std::function<void(cairo_t*)>& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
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
            std::memcpy(&argb, source + y * stride + 4 * x, 4);
            const std::uint32_t alpha = argb >> 24;
            std::uint8_t* out = pixels + 4 * ((height - 1 - y) * width + x);
            for (int channel = 0; channel < 3; ++channel) {
                const std::uint32_t premultiplied = (argb >> (16 - 8 * channel)) & 0xFF;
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
        picture.Convert(8, &alpha);
        folder.SaveImage(alphaName, alpha);
    }
}

namespace {

// A butterfly seen from above: two pairs of wings around a dark body.
void Butterfly(cairo_t* c, double size, double red, double green, double blue) {
    cairo_save(c);
    cairo_scale(c, size / 32.0, size / 32.0);
    for (int side : {-1, 1}) {
        cairo_save(c);
        cairo_translate(c, 16, 16);
        cairo_scale(c, side, 1);
        cairo_move_to(c, 1, -2);
        cairo_curve_to(c, 6, -15, 16, -14, 14, -5);
        cairo_curve_to(c, 13, -1, 6, 0, 1, 0);
        cairo_move_to(c, 1, 1);
        cairo_curve_to(c, 8, 2, 13, 6, 10, 11);
        cairo_curve_to(c, 7, 14, 3, 9, 1, 3);
        cairo_set_source_rgb(c, red, green, blue);
        cairo_fill_preserve(c);
        cairo_set_source_rgb(c, 0.20, 0.14, 0.08);
        cairo_set_line_width(c, 1.2);
        cairo_stroke(c);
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
// light rim and a small green gem on its shaft.
void Pointer(cairo_t* c, double size) {
    cairo_save(c);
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
    cairo_arc(c, 6.5, 10.5, 2.3, 0, 6.2832);
    cairo_set_source_rgb(c, 0.55, 0.95, 0.45);
    cairo_fill(c);
    cairo_restore(c);
}

}  // namespace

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
