/*
 * Carries the device-independent texture state and the 2 x 2 box filter that makes each smaller
 * mip level from the one before; the device texture calls Downsample once per level for each of
 * its images.
 */
#include "engine/render/Texture2D.h"

#include "engine/Config.h"
#include "engine/render/Image.h"

namespace Brassmoth {

// configuration is kept as a pointer and read again by ShowMipMaps, so it must outlive the
// texture.
Texture2D::Texture2D(MessageManager* log, Config* configuration, TextureManager* manager, const std::string& name,
                     bool mipMappingRequested)
    : log(log),
      configuration(configuration),
      manager(manager),
      name(name),
      mipMapping(mipMappingRequested && configuration->useMipMapping != 0) {}

Texture2D::~Texture2D() = default;

bool Texture2D::ShowMipMaps() const { return configuration->showMipMaps != 0; }

void Texture2D::Downsample(const Image& source, Image& destination, std::uint32_t destinationWidth,
                           std::uint32_t destinationHeight, bool singleChannel) const {
    // The destination is made before any check, so when either side has no pixels it is left as
    // Create made it.
    destination.Create(log, destinationWidth, destinationHeight, singleChannel ? 8 : source.GetBitsPerPixel());
    const std::uint8_t* from = source.GetData();
    std::uint8_t* to = destination.GetData();
    if (from == nullptr || to == nullptr) {
        return;
    }
    const std::uint32_t sourceWidth = source.GetWidth();
    const std::uint32_t sourceHeight = source.GetHeight();
    const std::size_t bytes = source.GetBytesPerPixel();
    // A side of 1 gives a step of 0, so the filter reads the same row or column twice instead of
    // running past the picture.
    const std::size_t dx = sourceWidth >= 2 ? bytes : 0;
    const std::size_t dy = sourceHeight >= 2 ? sourceWidth * bytes : 0;
    const std::size_t channels = singleChannel ? 1 : bytes;
    // For 32-bit pixels a single-channel result takes byte 3 (alpha); for any other depth it takes
    // byte 0.
    const std::size_t firstChannel = singleChannel && bytes == 4 ? 3 : 0;
    // Every level is half the one before; a destination larger than that
    // leaves the pixels it has no source for at zero.
    for (std::uint32_t y = 0; y < destinationHeight && 2 * std::size_t(y) + (dy ? 1 : 0) < sourceHeight; ++y) {
        for (std::uint32_t x = 0; x < destinationWidth && 2 * std::size_t(x) + (dx ? 1 : 0) < sourceWidth; ++x) {
            const std::uint8_t* p = from + (2 * std::size_t(y) * sourceWidth + 2 * std::size_t(x)) * bytes;
            std::uint8_t* out = to + (std::size_t(y) * destinationWidth + x) * channels;
            for (std::size_t c = 0; c < channels; ++c) {
                const std::size_t k = firstChannel + c;
                // Adding 2 before the shift rounds the mean of four to nearest: 10, 11, 12 and 13
                // sum to 46, and 48 >> 2 gives 12.
                out[c] = static_cast<std::uint8_t>((p[k] + p[dx + k] + p[dy + k] + p[dx + dy + k] + 2) >> 2);
            }
        }
    }
}

}  // namespace Brassmoth
