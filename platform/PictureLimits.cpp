/*
 * Checks a BMP file's header before a reader allocates for it: the file header and a 40-byte info
 * header are read from the start, the file is measured by seeking to its end, and the stream is
 * put back at the start. The claimed sides are compared with LargestPictureSide. For uncompressed
 * rows, the bytes they need are compared with what follows the pixel offset. Any fault comes back
 * as readable text for the caller's message.
 */
#include "platform/PictureLimits.h"

#include <cstdlib>

namespace Platform {

namespace {

constexpr std::uint32_t BmpFileHeaderSize = 14;
constexpr std::uint32_t BmpCoreInfoSize = 12;  // 16-bit sides
constexpr std::uint32_t BmpPlain = 0;
constexpr std::uint32_t BmpBitFields = 3;
constexpr std::uint32_t BmpAlphaBitFields = 6;

// Little-endian, as every BMP field is stored.
std::uint32_t U16(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8);
}
std::uint32_t U32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

std::string BmpHeaderFault(std::FILE* file) {
    // Zero-filled, so bytes a short file does not supply read as zero.
    unsigned char header[BmpFileHeaderSize + 40] = {};
    const bool started = std::fseek(file, 0, SEEK_SET) == 0;
    const std::size_t got = started ? std::fread(header, 1, sizeof(header), file) : 0;
    if (!started || std::fseek(file, 0, SEEK_END) != 0)
        return "cannot be measured";
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return "cannot be measured";
    // Fewer than 18 bytes leaves the info header's size unread, so the file is passed on unjudged.
    if (got < BmpFileHeaderSize + 4 || header[0] != 'B' || header[1] != 'M')
        return std::string();  // not a BMP the reader would take further
    const std::uint64_t fileSize = static_cast<std::uint64_t>(size);
    const std::uint32_t pixelOffset = U32(header + 10);
    const std::uint32_t infoSize = U32(header + 14);
    std::uint64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = BmpPlain;
    if (infoSize == BmpCoreInfoSize) {
        if (got < BmpFileHeaderSize + BmpCoreInfoSize)
            return "header cut short";
        width = U16(header + 18);
        height = U16(header + 20);
        bits = U16(header + 24);
    } else {
        if (got < sizeof(header))
            return "header cut short";
        const std::int32_t signedWidth = static_cast<std::int32_t>(U32(header + 18));
        const std::int32_t signedHeight = static_cast<std::int32_t>(U32(header + 22));
        // The int32 is widened to long long first, so a height of INT32_MIN becomes 2147483648
        // instead of overflowing; either way it is refused by the side check.
        width = static_cast<std::uint64_t>(std::llabs(signedWidth));
        height = static_cast<std::uint64_t>(std::llabs(signedHeight));  // negative: rows from the top
        bits = U16(header + 28);
        compression = U32(header + 30);
    }
    // Both sides are at most 4096 past this point and bits at most 65535, so width * bits below
    // cannot overflow 64 bits.
    if (width > LargestPictureSide || height > LargestPictureSide)
        return std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
               std::to_string(LargestPictureSide) + " x " + std::to_string(LargestPictureSide);
    // Run-length rows have no fixed size; plain rows are padded to 4 bytes.
    if (compression == BmpPlain || compression == BmpBitFields || compression == BmpAlphaBitFields) {
        // The last row needs no filler.
        const std::uint64_t rowSpan = (width * bits + 31) / 32 * 4;
        // For example, width 3 at 24 bits is 72 bits, giving a span of (72 + 31) / 32 * 4 = 12
        // bytes. The last row needs only (72 + 7) / 8 = 9 bytes, so 4 rows need 12 * 3 + 9 = 45
        // bytes.
        const std::uint64_t rowsBytes = height == 0 ? 0 : rowSpan * (height - 1) + (width * bits + 7) / 8;
        // The offset is tested first so that fileSize - pixelOffset cannot wrap below zero.
        if (pixelOffset > fileSize || rowsBytes > fileSize - pixelOffset)
            return std::to_string(width) + " x " + std::to_string(height) + " pixels whose rows the file (" +
                   std::to_string(fileSize) + " bytes) cannot hold";
    }
    return std::string();
}

}  // namespace Platform
