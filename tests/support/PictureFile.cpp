/*
 * Saves captured frames as PNG files through cairo, and rates how far two colours stand apart.
 * WritePng turns the bottom-first rows upright and repacks each pixel's blue, green and red bytes
 * into cairo's RGB24 words. Linear feeds RelativeLuminance, whose results ContrastRatio compares.
 */
#include "tests/support/PictureFile.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace TestSupport {

bool WritePng(const std::string& path, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
              std::uint32_t bytesPerPixel) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    unsigned char* data = cairo_image_surface_get_data(surface);
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    for (std::uint32_t y = 0; y < height; ++y) {
        // Output row y reads source row height-1-y, so the first stored row becomes the image's
        // last.
        const std::uint8_t* row = pixels + static_cast<std::size_t>(height - 1 - y) * width * bytesPerPixel;
        // Each cairo row starts at y*stride, which may exceed width*4.
        auto* out = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * bytesPerPixel;
            // Only the first three bytes of a pixel are read, so any fourth byte is dropped.
            out[x] = (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        }
    }
    // Tells cairo its pixel data was written directly, before the surface is encoded.
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

std::string ShotFolder() {
    const char* folder = std::getenv("MOSSGARDEN_SHOT_DIR");
    if (!folder || !*folder)
        return std::string();
    std::filesystem::create_directories(folder);
    return folder;
}

namespace {

double Linear(double channel) {
    const double c = channel / 255.0;
    // A channel of 255 gives 1.0, and values up to 0.03928 scale linearly.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(double red, double green, double blue) {
    return 0.2126 * Linear(red) + 0.7152 * Linear(green) + 0.0722 * Linear(blue);
}

double ContrastRatio(double luminanceA, double luminanceB) {
    const double lighter = std::max(luminanceA, luminanceB);
    const double darker = std::min(luminanceA, luminanceB);
    // Black against white gives (1+0.05)/(0+0.05) = 21, and equal luminances give 1.
    return (lighter + 0.05) / (darker + 0.05);
}

}  // namespace TestSupport
