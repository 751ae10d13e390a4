#include "engine/render/Image.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/render/ImageBytes.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Brassmoth {

namespace {

constexpr std::uint32_t TgaHeaderSize = 18;
constexpr std::uint8_t TgaRunLength = 8;     // image type bit
constexpr std::uint8_t TgaTopOrigin = 0x20;  // descriptor bit
constexpr std::uint32_t TgaRunMax = 128;     // pixels in one packet

// Unpacks pixelCount file pixels of pixelBytes each from the run-length coded
// data. Throws formatText when the data runs out before every pixel is made.
void DecodeRuns(const UninitialisedBytes& packed, std::uint32_t pixelBytes, std::uint64_t pixelCount,
                UninitialisedBytes& pixels, const std::string& path, const std::string& formatText) {
    BinaryReader in(packed.data(), packed.size(), path);
    in.SetShortReadText(formatText);
    std::uint8_t* out = pixels.data();
    std::uint64_t produced = 0;
    while (produced < pixelCount) {
        const std::uint8_t packet = in.ReadU8();
        const std::uint64_t count = std::min<std::uint64_t>((packet & 127u) + 1u, pixelCount - produced);
        if (packet & 128u) {
            in.ReadBytes(out, pixelBytes);
            for (std::uint64_t k = 1; k < count; ++k)
                std::memcpy(out + k * pixelBytes, out, pixelBytes);
        } else {
            in.ReadBytes(out, static_cast<std::uint32_t>(count * pixelBytes));
        }
        out += count * pixelBytes;
        produced += count;
    }
}

}  // namespace

bool Image::LoadTga(MessageManager* newLog, FileManager* files, const std::string& name) {
    try {
        std::unique_ptr<FileBinary> file(files->Open(name, false, false));
        BinaryReader in(*file);
        const std::string formatText = "Incorrect \"" + name + "\" file format";
        // The header is one field: a file shorter than it reports its size.
        std::uint8_t header[TgaHeaderSize];
        in.ReadBytes(header, TgaHeaderSize);
        BinaryReader fields(header, TgaHeaderSize, in.GetPath());
        const std::uint8_t identificationLength = fields.ReadU8();
        fields.Skip(1);  // colour-map type
        const std::uint8_t imageType = fields.ReadU8();
        fields.Skip(2);  // first colour-map entry
        const std::uint16_t colorMapLength = fields.ReadU16();
        const std::uint8_t colorMapEntryBits = fields.ReadU8();
        fields.Skip(4);  // origin
        const std::uint32_t pixelsWide = fields.ReadU16();
        const std::uint32_t rows = fields.ReadU16();
        const std::uint8_t fileBits = fields.ReadU8();
        const std::uint8_t descriptor = fields.ReadU8();

        // The colour map is skipped, never used; a 15-bit entry takes two bytes.
        const std::uint64_t skipped =
            identificationLength + static_cast<std::uint64_t>(colorMapLength) * ((colorMapEntryBits + 7u) / 8u);
        const std::uint64_t available = in.GetLeft();
        if (pixelsWide == 0 || rows == 0 || pixelsWide > MaxDimension || rows > MaxDimension ||
            skipped >= available) {
            throw FileError(formatText);
        }
        if (fileBits != 8 && fileBits != 16 && fileBits != 24 && fileBits != 32) {
            throw FileError("Unsupported \"" + name + "\" file format");
        }
        const std::uint32_t filePixelBytes = fileBits / 8u;
        const std::uint64_t pixelCount = static_cast<std::uint64_t>(pixelsWide) * rows;
        const std::uint64_t dataBytes = available - skipped;
        // The least data that can make every pixel: raw data needs them all,
        // run-length data at least one full packet per 128 pixels.
        const std::uint64_t leastBytes = (imageType & TgaRunLength)
                                             ? (pixelCount + TgaRunMax - 1) / TgaRunMax * (1u + filePixelBytes)
                                             : pixelCount * filePixelBytes;
        if (dataBytes < leastBytes) {
            throw FileError(formatText);
        }

        in.Skip(static_cast<std::uint32_t>(skipped));
        const std::size_t fileRowBytes = static_cast<std::size_t>(pixelsWide) * filePixelBytes;
        // Run-length data is unpacked whole first; raw rows are read one at a
        // time straight from the file into a row's buffer.
        UninitialisedBytes filePixels;
        UninitialisedBytes fileRow;
        if (imageType & TgaRunLength) {
            UninitialisedBytes packed(static_cast<std::size_t>(dataBytes));
            in.ReadBytes(packed.data(), static_cast<std::uint32_t>(dataBytes));
            filePixels.resize(static_cast<std::size_t>(pixelCount * filePixelBytes));
            DecodeRuns(packed, filePixelBytes, pixelCount, filePixels, in.GetPath(), formatText);
        } else {
            fileRow.resize(fileRowBytes);
        }
        const auto nextFileRow = [&](std::uint32_t r) -> const std::uint8_t* {
            if (!filePixels.empty())
                return filePixels.data() + static_cast<std::size_t>(r) * fileRowBytes;
            in.ReadBytes(fileRow.data(), static_cast<std::uint32_t>(fileRowBytes));
            return fileRow.data();
        };

        const std::uint32_t imageBits = fileBits == 16 ? 32 : fileBits;
        const std::uint32_t imagePixelBytes = imageBits / 8u;
        // The data holds every file pixel (checked above), and every image
        // byte is written below.
        UninitialisedBytes pixels(static_cast<std::size_t>(pixelCount * imagePixelBytes));
        const std::size_t imageRowBytes = static_cast<std::size_t>(pixelsWide) * imagePixelBytes;
        // File rows run from the top for a top-left origin, else from the
        // bottom; image row 0 is always the picture's bottom.
        const bool topOrigin = (descriptor & TgaTopOrigin) != 0;
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint32_t imageRow = topOrigin ? rows - 1 - r : r;
            const std::uint8_t* from = nextFileRow(r);
            std::uint8_t* out = pixels.data() + static_cast<std::size_t>(imageRow) * imageRowBytes;
            switch (fileBits) {
            case 8:
                std::memcpy(out, from, imageRowBytes);
                break;
            case 16:
                for (std::uint32_t x = 0; x < pixelsWide; ++x, from += 2, out += 4) {
                    const std::uint32_t p = static_cast<std::uint32_t>(from[0]) | (static_cast<std::uint32_t>(from[1]) << 8);
                    out[0] = static_cast<std::uint8_t>(((p >> 10) & 31u) * 8u);
                    out[1] = static_cast<std::uint8_t>(((p >> 5) & 31u) * 8u);
                    out[2] = static_cast<std::uint8_t>((p & 31u) * 8u);
                    out[3] = p > 32767 ? 255 : 0;
                }
                break;
            case 24:
                for (std::uint32_t x = 0; x < pixelsWide; ++x, from += 3, out += 3) {
                    out[0] = from[2];
                    out[1] = from[1];
                    out[2] = from[0];
                }
                break;
            default:
                for (std::uint32_t x = 0; x < pixelsWide; ++x, from += 4, out += 4) {
                    out[0] = from[2];
                    out[1] = from[1];
                    out[2] = from[0];
                    out[3] = from[3];
                }
                break;
            }
        }
        Adopt(newLog, pixelsWide, rows, imageBits, std::move(pixels));
    } catch (const FileError& error) {
        LogLoadError(newLog, error.GetMessage());
        return false;
    }
    return true;
}

bool Image::SaveTga(FileManager* files, const std::string& name) {
    if (!CanBeSaved(name, 65535)) {  // the header holds 16-bit sizes
        return false;
    }
    const bool grey = bitsPerPixel == 8;
    const std::uint32_t pixelBytes = GetBytesPerPixel();
    std::vector<std::uint8_t> out;
    out.reserve(TgaHeaderSize + 768 + data.size());
    ImageBytes::AppendU8(out, 0);             // identification length
    ImageBytes::AppendU8(out, grey ? 1 : 0);  // colour-map type
    ImageBytes::AppendU8(out, grey ? 1 : 2);  // colour-mapped or true-colour, uncompressed
    ImageBytes::AppendU16(out, 0);
    ImageBytes::AppendU16(out, grey ? 256 : 0);
    ImageBytes::AppendU8(out, grey ? 24 : 0);
    ImageBytes::AppendU16(out, 0);
    ImageBytes::AppendU16(out, 0);
    ImageBytes::AppendU16(out, static_cast<std::uint16_t>(width));
    ImageBytes::AppendU16(out, static_cast<std::uint16_t>(height));
    ImageBytes::AppendU8(out, static_cast<std::uint8_t>(bitsPerPixel));
    ImageBytes::AppendU8(out, TgaTopOrigin);
    if (grey) {
        for (std::uint32_t k = 0; k < 256; ++k) {
            out.insert(out.end(), 3, static_cast<std::uint8_t>(k));
        }
    }
    for (std::uint32_t r = height; r-- > 0;) {
        ImageBytes::AppendFileRow(out, data.data() + static_cast<std::size_t>(r) * RowBytes(), width, pixelBytes);
    }
    return WriteFile(files, name, out);
}

}  // namespace Brassmoth
