#pragma once

// Pictures of screens for a person to look at: with MOSSGARDEN_SHOT_DIR set,
// a captured frame is saved there as a PNG (top row first); without it
// nothing is written.

#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace ScreenTest {

// The capture (rows bottom first, blue-green-red) as a PNG file.
inline void SavePng(const Brassmoth::Image& image, const std::string& path) {
    const int width = static_cast<int>(image.GetWidth()), height = static_cast<int>(image.GetHeight());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = image.GetData() + (static_cast<std::size_t>(height - 1 - y) * image.GetWidth() +
                                                       static_cast<std::size_t>(x)) *
                                                          image.GetBytesPerPixel();
            reinterpret_cast<std::uint32_t*>(pixels + y * stride)[x] =
                (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) |
                static_cast<std::uint32_t>(p[0]);
        }
    cairo_surface_mark_dirty(surface);
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(surface);
}

// Saves the capture as <MOSSGARDEN_SHOT_DIR>/<name>.png when the folder is set.
inline void SaveShot(const Brassmoth::Image& image, const std::string& name) {
    const char* folder = std::getenv("MOSSGARDEN_SHOT_DIR");
    if (folder == nullptr || *folder == '\0')
        return;
    std::filesystem::create_directories(folder);
    SavePng(image, std::string(folder) + "/" + name + ".png");
}

}  // namespace ScreenTest
