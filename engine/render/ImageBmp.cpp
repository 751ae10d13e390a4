#include "engine/render/Image.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/render/ImageBytes.h"

#include <cstdint>
#include <memory>

namespace Brassmoth {

namespace {

constexpr std::uint16_t BmpType = 0x4D42;  // "BM"
constexpr std::uint32_t BmpFileHeaderSize = 14;
constexpr std::uint32_t BmpHeaderSize = 54;
constexpr std::uint32_t BmpInfoSize = 40;
constexpr std::uint32_t BmpPaletteEntries = 256;
constexpr std::uint32_t BmpPaletteSize = BmpPaletteEntries * 4;
constexpr std::uint32_t BmpPixelsPerMetre = 2835;  // 72 dots per inch
constexpr std::uint32_t BmpPlain = 0;
constexpr std::uint32_t BmpBitFields = 3;
// The one bit-field layout read: the plain B, G, R(, A) bytes of a 32-bit pixel.
constexpr std::uint32_t BmpMasks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
// An info header of this size or more holds the alpha mask as well.
constexpr std::uint32_t BmpInfoSizeWithAlphaMask = 56;

std::uint32_t PaddedRow(std::uint32_t rowBytes) {
    return (rowBytes + 3u) & ~3u;
}

// Moves to an offset from the file's start that the header gave, where
// something is read next: an offset at or past the file's end is a format fault.
void SeekTo(FileBinary& file, std::uint64_t offset, const std::string& formatText) {
    if (offset >= file.GetSize() || offset > INT32_MAX)
        throw FileError(formatText);
    file.Seek(FileBinary::SeekFromStart, static_cast<std::int32_t>(offset));
}

}  // namespace

// The palette starts right after the info header, whatever its size, and the
// pixels at the file header's pixel offset: the 108- and 124-byte info headers
// that image editors write put both further on than a 40-byte one.
bool Image::LoadBmp(MessageManager* newLog, FileManager* files, const std::string& name) {
    try {
        std::unique_ptr<FileBinary> file(files->Open(name, false, false));
        const std::string formatText = "Incorrect \"" + name + "\" file format";
        const std::string unsupportedText = "Unsupported \"" + name + "\" file format";
        // The two headers are one field: a file shorter than both reports 54 bytes.
        BinaryReader in(*file);
        std::uint8_t header[BmpHeaderSize];
        in.ReadBytes(header, BmpHeaderSize);
        BinaryReader fields(header, BmpHeaderSize, in.GetPath());
        if (fields.ReadU16() != BmpType) {
            throw FileError(formatText);
        }
        fields.Skip(8);  // file size, two reserved words
        const std::uint32_t pixelOffset = fields.ReadU32();
        const std::uint32_t infoSize = fields.ReadU32();
        const std::int32_t fileWidth = fields.ReadI32();
        const std::int32_t fileHeight = fields.ReadI32();
        fields.Skip(2);  // planes
        const std::uint16_t fileBits = fields.ReadU16();
        const std::uint32_t compression = fields.ReadU32();
        fields.Skip(12);  // image size, resolution
        const std::uint32_t colorsUsed = fields.ReadU32();

        // Older, shorter info headers, top-down rows, depths other than 8, 24
        // and 32 bits and packed pixels are not read, rather than read as noise.
        const bool bitFields = compression == BmpBitFields && fileBits == 32;
        if (infoSize < BmpInfoSize || fileHeight < 0 || (fileBits != 8 && fileBits != 24 && fileBits != 32) ||
            (compression != BmpPlain && !bitFields)) {
            throw FileError(unsupportedText);
        }
        const std::uint64_t paletteStart = static_cast<std::uint64_t>(BmpFileHeaderSize) + infoSize;
        if (fileWidth <= 0 || fileHeight == 0 || static_cast<std::uint32_t>(fileWidth) > MaxDimension ||
            static_cast<std::uint32_t>(fileHeight) > MaxDimension || paletteStart > file->GetSize() ||
            (fileBits == 8 && colorsUsed > BmpPaletteEntries)) {
            throw FileError(formatText);
        }
        if (bitFields) {
            // The masks follow the 40 bytes every info header has: inside a
            // larger header, or right after a 40-byte one (then without alpha).
            const std::uint32_t maskCount = infoSize >= BmpInfoSizeWithAlphaMask ? 4 : 3;
            std::uint8_t masks[16];
            SeekTo(*file, BmpHeaderSize, formatText);
            in.ReadBytes(masks, maskCount * 4);
            BinaryReader maskFields(masks, maskCount * 4, in.GetPath());
            for (std::uint32_t k = 0; k < maskCount; ++k) {
                if (maskFields.ReadU32() != BmpMasks[k]) {
                    throw FileError(unsupportedText);
                }
            }
        }
        // Indices past the colours used stay black.
        std::uint8_t palette[BmpPaletteSize] = {};
        if (fileBits == 8) {
            const std::uint32_t entries = colorsUsed == 0 ? BmpPaletteEntries : colorsUsed;
            SeekTo(*file, paletteStart, formatText);
            in.ReadBytes(palette, entries * 4);
        }
        SeekTo(*file, pixelOffset, formatText);

        const std::uint32_t imageBits = fileBits == 32 ? 32 : 24;
        const std::uint32_t filePixelBytes = fileBits / 8;
        const std::uint32_t imagePixelBytes = imageBits / 8;
        const std::uint32_t pixelsWide = static_cast<std::uint32_t>(fileWidth);
        const std::uint32_t rows = static_cast<std::uint32_t>(fileHeight);
        // Rows the file cannot hold are refused before the picture is made:
        // a few header bytes must not demand a large block.
        const std::uint64_t rowSpan = PaddedRow(pixelsWide * filePixelBytes);
        const std::uint64_t pixelBytes = rowSpan * (rows - 1) + pixelsWide * filePixelBytes;
        if (pixelBytes > file->GetSize() - pixelOffset) {
            throw FileError(formatText);
        }
        Create(newLog, pixelsWide, rows, imageBits);

        const std::uint32_t rowBytes = pixelsWide * filePixelBytes;
        const std::uint32_t padding = PaddedRow(rowBytes) - rowBytes;
        std::vector<std::uint8_t> row(rowBytes);
        for (std::uint32_t r = 0; r < rows; ++r) {
            in.ReadBytes(row.data(), rowBytes);
            std::uint8_t* out = data.data() + static_cast<std::size_t>(r) * pixelsWide * imagePixelBytes;
            for (std::uint32_t x = 0; x < pixelsWide; ++x, out += imagePixelBytes) {
                const std::uint8_t* in = row.data() + static_cast<std::size_t>(x) * filePixelBytes;
                const std::uint8_t* bgr = fileBits == 8 ? palette + 4u * in[0] : in;
                out[0] = bgr[2];
                out[1] = bgr[1];
                out[2] = bgr[0];
                if (imagePixelBytes == 4) {
                    out[3] = in[3];
                }
            }
            // The last row's filler is not needed.
            if (padding != 0 && r + 1 < rows) {
                in.Skip(padding);
            }
        }
    } catch (const FileError& error) {
        LogLoadError(newLog, error.GetMessage());
        return false;
    }
    return true;
}

bool Image::SaveBmp(FileManager* files, const std::string& name) {
    // 16384 x 16384 x 4 bytes keeps every size field within 32 bits.
    if (!CanBeSaved(name, MaxDimension)) {
        return false;
    }
    const std::uint32_t pixelBytes = GetBytesPerPixel();
    const std::uint32_t rowBytes = width * pixelBytes;
    const std::uint32_t paddedRow = PaddedRow(rowBytes);
    const std::uint32_t paletteBytes = bitsPerPixel == 8 ? BmpPaletteSize : 0;
    const std::uint32_t imageBytes = paddedRow * height;

    std::vector<std::uint8_t> out;
    out.reserve(BmpHeaderSize + paletteBytes + static_cast<std::size_t>(imageBytes));
    ImageBytes::AppendU16(out, BmpType);
    ImageBytes::AppendU32(out, BmpHeaderSize + paletteBytes + imageBytes);
    ImageBytes::AppendU16(out, 0);
    ImageBytes::AppendU16(out, 0);
    ImageBytes::AppendU32(out, BmpHeaderSize + paletteBytes);
    ImageBytes::AppendU32(out, BmpInfoSize);
    ImageBytes::AppendU32(out, width);
    ImageBytes::AppendU32(out, height);
    ImageBytes::AppendU16(out, 1);
    ImageBytes::AppendU16(out, static_cast<std::uint16_t>(bitsPerPixel));
    ImageBytes::AppendU32(out, BmpPlain);
    ImageBytes::AppendU32(out, imageBytes);
    ImageBytes::AppendU32(out, BmpPixelsPerMetre);
    ImageBytes::AppendU32(out, BmpPixelsPerMetre);
    ImageBytes::AppendU32(out, 0);
    ImageBytes::AppendU32(out, 0);
    if (bitsPerPixel == 8) {
        for (std::uint32_t k = 0; k < 256; ++k) {
            ImageBytes::AppendU32(out, k * 0x01010101u);
        }
    }
    for (std::uint32_t r = 0; r < height; ++r) {
        ImageBytes::AppendFileRow(out, data.data() + static_cast<std::size_t>(r) * rowBytes, width, pixelBytes);
        out.insert(out.end(), paddedRow - rowBytes, 0);
    }
    return WriteFile(files, name, out);
}

bool Image::WriteFile(FileManager* files, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    try {
        std::unique_ptr<FileBinary> file(files->Open(name, true, false));
        file->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    } catch (const FileError& error) {
        LogError(error.GetMessage());
        return false;
    }
    return true;
}

}  // namespace Brassmoth
