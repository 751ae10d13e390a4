/*
 * Holds a picture as a tightly packed byte block of 8, 24 or 32 bits per pixel and offers
 * whole-picture operations on it. Most editing methods take an optional destination: they copy the
 * picture there, or work in place when none is given, and then change the copy. Resize and Convert
 * build the result in a temporary Image and move it over with TakeFrom, so a destination that is
 * the picture itself works. Load and Save pick a format from the file name's extension.
 */
#include "engine/render/Image.h"

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Brassmoth {

namespace {

using Pixels = UninitialisedBytes;

// Weights of the luminance used when colour becomes grey.
constexpr float RedWeight = 0.222f;
constexpr float GreenWeight = 0.707f;
constexpr float BlueWeight = 0.071f;

// The negated comparison sends negative values and NaN to 0. An input of 0.5 gives 127.5,
// truncated to 127, and anything from 1.0 up gives 255.
std::uint8_t ChannelToByte(float channel) {
    float value = 255.0f * channel;
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= 255.0f ? 255 : static_cast<std::uint8_t>(value);
}

// Source pixel coordinate of target coordinate `target` out of `targetSize`,
// in units of 1/scale. A target one pixel wide samples the first source pixel.
std::uint64_t ScaledSource(std::uint32_t sourceSize, std::uint32_t target, std::uint32_t targetSize,
                           std::uint64_t scale) {
    if (targetSize < 2) {
        return 0;
    }
    // Maps the first and last target pixels onto the first and last source pixels. For a 4-pixel
    // source, 7 targets and scale 256, target 3 gives 3 * 3 * 256 / 6 = 384: pixel 1 with fraction
    // 128, halfway to pixel 2.
    return static_cast<std::uint64_t>(sourceSize - 1) * target * scale / (targetSize - 1);
}

// The bicubic kernel through b (t = 0) and c (t = 128), in 7-bit fixed point.
std::int64_t Cubic(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d, std::int64_t t) {
    // At t = 0 the sum is b * 2^21, and at t = 128 it works out to c * 2^21, so the shift by 21
    // (128 cubed) returns b and c exactly. In between it can leave the input range: a = d = 255, b
    // = c = 0 and t = 64 give -64, hence the clamp in Resize.
    std::int64_t sum = (((c - a) * 16384 + (t * (d - c + b - a) + (c - d + 2 * (a - b)) * 128) * t) * t) +
                       b * 2097152;
    return sum >> 21;
}

class PixelReader {
public:
    PixelReader(const std::uint8_t* data, std::uint32_t width, std::uint32_t height,
                std::uint32_t bytesPerPixel)
        : data(data), width(width), height(height), bytesPerPixel(bytesPerPixel) {}

    // Channel of the pixel at (x, y), coordinates clamped to the picture's edges.
    std::int64_t At(std::int64_t x, std::int64_t y, std::uint32_t channel) const {
        // Clamping lets the bilinear and bicubic kernels read one or two pixels past any edge;
        // those reads repeat the edge pixel.
        x = std::clamp<std::int64_t>(x, 0, width - 1);
        y = std::clamp<std::int64_t>(y, 0, height - 1);
        return data[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * bytesPerPixel +
                    channel];
    }

private:
    const std::uint8_t* data;
    std::int64_t width;
    std::int64_t height;
    std::uint32_t bytesPerPixel;
};

// Converts source's pixels to another depth into out (which may not be source).
void ConvertPixels(const Image& source, std::uint32_t bitsPerPixel, Image& out) {
    // Create zeroes the block, so pixels of a depth pair that cannot be converted stay 0.
    out.Create(source.GetLog(), source.GetWidth(), source.GetHeight(), bitsPerPixel);
    std::size_t count = static_cast<std::size_t>(source.GetWidth()) * source.GetHeight();
    const std::uint8_t* from = source.GetData();
    std::uint8_t* to = out.GetData();
    std::uint32_t fromBits = source.GetBitsPerPixel();
    if (from == nullptr || to == nullptr) {
        return;
    }
    std::uint32_t fromStep = fromBits / 8;
    std::uint32_t toStep = bitsPerPixel / 8;
    for (std::size_t i = 0; i < count; ++i, from += fromStep, to += toStep) {
        if (fromBits == 24 && bitsPerPixel == 8) {
            // The weights add to 1.000, and the result is truncated; (100, 200, 50) gives 22.2 +
            // 141.4 + 3.55 = 167.15, stored as 167.
            double grey = static_cast<double>(RedWeight) * from[0] +
                          static_cast<double>(GreenWeight) * from[1] +
                          static_cast<double>(BlueWeight) * from[2];
            to[0] = static_cast<std::uint8_t>(grey);
        } else if (fromBits == 32 && bitsPerPixel == 8) {
            // Going from 32 to 8 bits keeps only byte 3, the byte the other branches set to 255,
            // rather than a grey.
            to[0] = from[3];
        } else if (fromBits >= 24 && bitsPerPixel >= 24) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            if (bitsPerPixel == 32) {
                to[3] = 255;
            }
        } else if (fromBits == 8 && bitsPerPixel >= 24) {
            to[0] = to[1] = to[2] = from[0];
            if (bitsPerPixel == 32) {
                to[3] = 255;
            }
        } else {
            return;  // a depth pair with no meaning: the zeroed block stays
        }
    }
}

}  // namespace

void Image::Create(MessageManager* newLog, std::uint32_t newWidth, std::uint32_t newHeight,
                   std::uint32_t newBitsPerPixel) {
    // Cleared to zero, unlike CreateUncleared, which leaves the bytes as allocated.
    Pixels pixels(static_cast<std::size_t>(newWidth) * newHeight * (newBitsPerPixel / 8), 0);
    Adopt(newLog, newWidth, newHeight, newBitsPerPixel, std::move(pixels));
}

void Image::CreateUncleared(MessageManager* newLog, std::uint32_t newWidth, std::uint32_t newHeight,
                            std::uint32_t newBitsPerPixel) {
    Pixels pixels(static_cast<std::size_t>(newWidth) * newHeight * (newBitsPerPixel / 8));
    Adopt(newLog, newWidth, newHeight, newBitsPerPixel, std::move(pixels));
}

void Image::Adopt(MessageManager* newLog, std::uint32_t newWidth, std::uint32_t newHeight,
                  std::uint32_t newBitsPerPixel, UninitialisedBytes&& pixels) {
    log = newLog;
    width = newWidth;
    height = newHeight;
    bitsPerPixel = newBitsPerPixel;
    data = std::move(pixels);
    // Marks the picture as non-empty even for a zero-sized block.
    empty = false;
}

void Image::TakeFrom(Image& other) {
    if (&other == this) {
        return;
    }
    Adopt(other.log, other.width, other.height, other.bitsPerPixel, std::move(other.data));
    // The other picture ends up freed and empty, but keeps its log.
    other.Free();
}

void Image::Free() {
    data.clear();
    // shrink_to_fit asks the block to give back its memory, not just its size.
    data.shrink_to_fit();
    empty = true;
}

void Image::SetEmpty(bool isEmpty) {
    if (isEmpty) {
        Free();
    } else if (!data.empty()) {
        empty = false;
    }
}

void Image::CopyFrom(const Image& other) {
    if (&other == this) {
        return;
    }
    // An empty source empties this picture but still passes on its log.
    if (other.empty) {
        log = other.log;
        Free();
        return;
    }
    Pixels pixels(other.data);
    Adopt(other.log, other.width, other.height, other.bitsPerPixel, std::move(pixels));
}

void Image::LogError(const std::string& text) const {
    if (log != nullptr) {
        log->Error(text);
    }
}

void Image::LogLoadError(MessageManager* loadLog, const std::string& text) {
    if (loadLog != nullptr) {
        loadLog->Error(text);
    }
}

bool Image::CanBeSaved(const std::string& name, std::uint32_t maxSide) const {
    // Only 8, 24 and 32-bit pictures with both sides from 1 up to maxSide pass. Anything else logs
    // one failure message through this picture's log.
    if (empty || (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || height == 0 ||
        width > maxSide || height > maxSide) {
        LogError("Failed to save \"" + name + "\"");
        return false;
    }
    return true;
}

void Image::Resize(std::uint32_t newWidth, std::uint32_t newHeight, std::uint32_t mode,
                   Image& destination) const {
    if (empty) {
        destination.Free();
        return;
    }
    // Equal size means no resampling: the destination gets an exact copy.
    if (newWidth == width && newHeight == height) {
        destination.CopyFrom(*this);
        return;
    }
    // Built apart from the destination so the destination may be this picture: all source bytes
    // are read before TakeFrom replaces them.
    Image result;
    result.Create(log, newWidth, newHeight, bitsPerPixel);
    const std::uint32_t channels = GetBytesPerPixel();
    PixelReader source(data.data(), width, height, channels);
    std::uint8_t* out = result.data.data();

    for (std::uint32_t y = 0; y < newHeight; ++y) {
        for (std::uint32_t x = 0; x < newWidth; ++x, out += channels) {
            if (mode == Nearest) {
                // Scale 1 truncates. A 7-pixel-wide source sampled by 4 targets reads pixels 6 * x
                // / 3 = 0, 2, 4 and 6.
                std::int64_t sx = ScaledSource(width, x, newWidth, 1);
                std::int64_t sy = ScaledSource(height, y, newHeight, 1);
                for (std::uint32_t channel = 0; channel < channels; ++channel) {
                    out[channel] = static_cast<std::uint8_t>(source.At(sx, sy, channel));
                }
            } else if (mode == Bilinear) {
                std::int64_t sy = ScaledSource(height, y, newHeight, 256);
                // The last row samples just short of the last source row, so
                // the row before it still takes part with weight 1/256.
                if (y + 1 == newHeight && sy > 0) {
                    --sy;
                }
                std::int64_t sx = ScaledSource(width, x, newWidth, 256);
                std::int64_t ix = sx / 256, fx = sx % 256;
                std::int64_t iy = sy / 256, fy = sy % 256;
                for (std::uint32_t channel = 0; channel < channels; ++channel) {
                    // The four weights add to 65536, so the division gives a weighted mean. For
                    // example, fx = 128 and fy = 0 give (A + B) / 2 of the two pixels on the row.
                    std::int64_t value = (256 - fx) * (256 - fy) * source.At(ix, iy, channel) +
                                         (256 - fx) * fy * source.At(ix, iy + 1, channel) +
                                         fx * (256 - fy) * source.At(ix + 1, iy, channel) +
                                         fx * fy * source.At(ix + 1, iy + 1, channel);
                    out[channel] = static_cast<std::uint8_t>(value / 65536);
                }
            } else if (mode == Bicubic) {
                std::int64_t sy = ScaledSource(height, y, newHeight, 128);
                std::int64_t sx = ScaledSource(width, x, newWidth, 128);
                std::int64_t ix = sx / 128, fx = sx % 128;
                std::int64_t iy = sy / 128, fy = sy % 128;
                for (std::uint32_t channel = 0; channel < channels; ++channel) {
                    std::int64_t rows[4];
                    for (int r = 0; r < 4; ++r) {
                        std::int64_t row = iy - 1 + r;
                        // Interpolates each of the four rows around the sample along x, then the
                        // four row results along y.
                        rows[r] = Cubic(source.At(ix - 1, row, channel), source.At(ix, row, channel),
                                        source.At(ix + 1, row, channel), source.At(ix + 2, row, channel),
                                        fx);
                    }
                    std::int64_t value = Cubic(rows[0], rows[1], rows[2], rows[3], fy);
                    out[channel] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
                }
            }
        }
    }
    destination.TakeFrom(result);
}

void Image::ResizeInPlace(std::uint32_t newWidth, std::uint32_t newHeight, std::uint32_t mode) {
    Image result;
    Resize(newWidth, newHeight, mode, result);
    TakeFrom(result);
}

void Image::Convert(std::uint32_t newBitsPerPixel, Image* destination) {
    // For the same depth or an empty picture, this only copies to the destination, and does
    // nothing without one.
    if (newBitsPerPixel == bitsPerPixel || empty) {
        if (destination != nullptr) {
            destination->CopyFrom(*this);
        }
        return;
    }
    Image result;
    // Converted into a temporary so this picture's pixels stay readable until TakeFrom moves the
    // result over.
    ConvertPixels(*this, newBitsPerPixel, result);
    (destination != nullptr ? *destination : *this).TakeFrom(result);
}

void Image::SwapRedBlue(Image* destination) {
    Image& target = destination != nullptr ? *destination : *this;
    // Copying first means the swap works on the target alone; when the target is this picture,
    // CopyFrom returns at once.
    target.CopyFrom(*this);
    if (target.empty || target.bitsPerPixel < 24) {
        return;
    }
    const std::uint32_t step = target.GetBytesPerPixel();
    for (std::size_t i = 0; i + step <= target.data.size(); i += step) {
        // Bytes 0 and 2 of each pixel trade places; an 8-bit picture is left as copied.
        std::swap(target.data[i], target.data[i + 2]);
    }
}

void Image::FlipVertical(Image* destination) {
    Image& target = destination != nullptr ? *destination : *this;
    target.CopyFrom(*this);
    if (target.empty) {
        return;
    }
    const std::size_t rowBytes = target.RowBytes();
    // Rows low and high - 1 swap while they differ. A height of 5 swaps row 0 with row 4 and row 1
    // with row 3, leaving row 2.
    for (std::uint32_t low = 0, high = target.height; low + 1 < high; ++low, --high) {
        std::swap_ranges(target.data.begin() + low * rowBytes, target.data.begin() + (low + 1) * rowBytes,
                         target.data.begin() + (high - 1) * rowBytes);
    }
}

void Image::Paste(std::uint32_t x, std::uint32_t y, const Image& source, Image* destination) {
    Image& target = destination != nullptr ? *destination : *this;
    target.CopyFrom(*this);
    if (target.empty || source.empty) {
        return;
    }
    // A source of another depth, or one that is the target itself, is
    // copied first so the block below never reads what it writes.
    Image copy;
    const Image* from = &source;
    if (source.bitsPerPixel != target.bitsPerPixel) {
        ConvertPixels(source, target.bitsPerPixel, copy);
        from = &copy;
    } else if (&source == &target) {
        copy.CopyFrom(source);
        from = &copy;
    }
    // The target is already a copy of this picture, so an origin outside it leaves that copy
    // unchanged.
    if (x >= target.width || y >= target.height) {
        return;
    }
    // Clipped at the target's right and bottom edges. An 8-pixel source at x = 60 in a 64-pixel
    // target copies 4 columns.
    const std::uint32_t columns = std::min(from->width, target.width - x);
    const std::uint32_t rows = std::min(from->height, target.height - y);
    const std::uint32_t step = target.GetBytesPerPixel();
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::memcpy(target.data.data() + ((static_cast<std::size_t>(y) + r) * target.width + x) * step,
                    from->data.data() + static_cast<std::size_t>(r) * from->RowBytes(),
                    static_cast<std::size_t>(columns) * step);
    }
}

void Image::Fill(const Vector4& color, Image* destination) {
    Image& target = destination != nullptr ? *destination : *this;
    // A separate destination takes this picture's size and depth, zero-filled, or is freed when
    // this picture is empty.
    if (destination != nullptr && destination != this) {
        if (empty) {
            destination->Free();
            return;
        }
        destination->Create(log, width, height, bitsPerPixel);
    }
    if (target.empty) {
        return;
    }
    std::uint8_t pixel[4] = {ChannelToByte(color.x), ChannelToByte(color.y), ChannelToByte(color.z),
                             ChannelToByte(color.w)};
    if (target.bitsPerPixel == 8) {
        // An 8-bit target gets the colour's grey in byte 0. Only step bytes of pixel are copied,
        // so a 24-bit target drops the fourth channel.
        pixel[0] = ChannelToByte(RedWeight * color.x + GreenWeight * color.y + BlueWeight * color.z);
    }
    const std::uint32_t step = target.GetBytesPerPixel();
    for (std::size_t i = 0; i + step <= target.data.size(); i += step) {
        std::memcpy(&target.data[i], pixel, step);
    }
}

void Image::MakeCheckerboard(MessageManager* newLog) {
    // Produces a 64 x 64 black picture with yellow 8 x 8 squares in the cells where i + j is even,
    // 32 of the 64. Paste converts the 32-bit square to 24 bits.
    Create(newLog, 64, 64, 24);
    Fill(Vector4(0, 0, 0, 1));
    Image square;
    square.Create(newLog, 8, 8, 32);
    square.Fill(Vector4(1, 1, 0, 1));
    for (std::uint32_t i = 0; i < 8; ++i) {
        for (std::uint32_t j = 0; j < 8; ++j) {
            if ((i + j) % 2 == 0) {
                Paste(8 * i, 8 * j, square);
            }
        }
    }
}

bool Image::Load(MessageManager* newLog, FileManager* files, const std::string& name) {
    // The extension is lowered first, so "BMP" and "bmp" load alike. An unknown extension fails
    // with a message on the given log.
    std::string extension = ToLowerCopy(FileManager::GetExtension(name));
    if (extension == "bmp") {
        return LoadBmp(newLog, files, name);
    }
    if (extension == "tga") {
        return LoadTga(newLog, files, name);
    }
    if (extension == "jpg" || extension == "jpeg") {
        return LoadJpeg(newLog, files, name);
    }
    LogLoadError(newLog, "Unknown \"" + name + "\" image file type");
    return false;
}

bool Image::Save(FileManager* files, const std::string& name) {
    // Dispatches the same way as Load, but reports an unknown type through the picture's own log.
    std::string extension = ToLowerCopy(FileManager::GetExtension(name));
    if (extension == "bmp") {
        return SaveBmp(files, name);
    }
    if (extension == "tga") {
        return SaveTga(files, name);
    }
    if (extension == "jpg" || extension == "jpeg") {
        return SaveJpeg(files, name, 85);
    }
    LogError("Unknown \"" + name + "\" image file type");
    return false;
}

}  // namespace Brassmoth
