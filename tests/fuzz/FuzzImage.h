#pragma once

// Shared by the image targets (one per format): seeds made by the engine's
// own savers, and one input loaded by the format's loader through the file
// manager, as the texture manager loads it.

#include "engine/render/Image.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

namespace FuzzImage {

// Small pictures of every depth the format's saver writes, as its file bytes.
inline std::vector<std::string> SavedPictures(const std::string& extension) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    std::vector<std::string> seeds;
    const std::uint32_t sizes[][3] = {{1, 1, 24}, {5, 3, 24}, {7, 4, 32}, {16, 9, 8}, {3, 17, 32}};
    for (const auto& size : sizes) {
        Brassmoth::Image picture;
        picture.Create(&folder.log, size[0], size[1], size[2]);
        std::uint8_t* pixels = picture.GetData();
        for (std::uint32_t i = 0; i < size[0] * size[1] * size[2] / 8; ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
        if (picture.Save(&folder.files, "seed." + extension))
            seeds.push_back(folder.folder.Read("seed." + extension));
    }
    return seeds;
}

// Loads the input; a loader refuses a damaged file by returning false.
inline void Load(const std::string& extension, const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("fuzz." + extension, data, size);
    Brassmoth::Image picture;
    if (!picture.Load(&folder.log, &folder.files, "fuzz." + extension))
        return;
    const std::uint32_t bits = picture.GetBitsPerPixel();
    if (picture.IsEmpty() || picture.GetWidth() == 0 || picture.GetHeight() == 0 ||
        picture.GetWidth() > Brassmoth::Image::MaxDimension || picture.GetHeight() > Brassmoth::Image::MaxDimension ||
        (bits != 8 && bits != 24 && bits != 32))
        std::abort();
    // The whole pixel block must be there: touch its last byte.
    const std::size_t bytes = static_cast<std::size_t>(picture.GetWidth()) * picture.GetHeight() * bits / 8;
    volatile std::uint8_t last = picture.GetData()[bytes - 1];
    (void)last;
}

}  // namespace FuzzImage
