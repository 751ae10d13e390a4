/*
 * Gathers every written name ending in .jpg, .tga or .bmp, except those ending in _alpha.jpg, and
 * loads each one through the engine's Image class. Each picture is converted to 32 bits, copied
 * into a Cairo surface and painted, scaled, into a grid ten cells wide over a dark green-grey
 * ground. The grid is then saved as a PNG. A picture that fails to load is skipped but keeps its
 * cell, so every position follows the order of the list.
 */
#include "tools/databuild/ContactSheet.h"

#include "engine/render/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace DataBuild {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void WriteContactSheet(GameFolder& folder, const std::string& path) {
    std::vector<std::string> pictures;
    for (const std::string& name : folder.Written())
        if ((EndsWith(name, ".jpg") || EndsWith(name, ".tga") || EndsWith(name, ".bmp")) && !EndsWith(name, "_alpha.jpg"))
            pictures.push_back(name);
    const int cell = 136, columns = 10;
    const int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    // With no pictures rows is 0, and max keeps the sheet one cell tall.
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns * cell, std::max(1, rows) * cell);
    cairo_t* c = cairo_create(sheet);
    cairo_set_source_rgb(c, 0.16, 0.18, 0.14);
    cairo_paint(c);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Brassmoth::Image image;
        if (!image.Load(&folder.Log(), &folder.Files(), pictures[i]))
            continue;
        image.Convert(32);
        const int width = static_cast<int>(image.GetWidth()), height = static_cast<int>(image.GetHeight());
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_surface_flush(picture);
        unsigned char* out = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        const std::uint8_t* in = image.GetData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Image rows count from the bottom; Cairo's from the top.
                const std::uint8_t* p = in + 4 * ((height - 1 - y) * width + x);
                const std::uint32_t a = p[3];
                // Cairo's ARGB32 holds premultiplied colour in one native 32-bit word, so each
                // channel is scaled by alpha: with a = 128, a red of 255 becomes 255 * 128 / 255 =
                // 128.
                const std::uint32_t argb = a << 24 | (p[0] * a / 255) << 16 | (p[1] * a / 255) << 8 | (p[2] * a / 255);
                std::memcpy(out + y * stride + 4 * x, &argb, 4);
            }
        cairo_surface_mark_dirty(picture);
        // Fits the longer side to 128 units: a 512 x 256 picture gives 0.25, a 128 x 64 thumbnail
        // that leaves a margin in its 136-unit cell.
        const double scale = 128.0 / std::max(width, height);
        cairo_save(c);
        // Picture 23 lands at column 3, row 2, so its corner is at (3 * 136 + 4, 2 * 136 + 4) =
        // (412, 276).
        cairo_translate(c, static_cast<double>(i % columns) * cell + 4, static_cast<double>(i / columns) * cell + 4);
        cairo_scale(c, scale, scale);
        cairo_set_source_surface(c, picture, 0, 0);
        cairo_paint(c);
        cairo_restore(c);
        cairo_surface_destroy(picture);
    }
    cairo_destroy(c);
    // The context is destroyed before the write, and the sheet is freed before any throw, so a
    // failed write leaks no surface.
    const cairo_status_t status = cairo_surface_write_to_png(sheet, path.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write the contact sheet " + path);
}

}  // namespace DataBuild
