/*
 * Reads little-endian values either from a memory block, tracked by position, or from a
 * FileBinary, measured from the file position at construction. Every read that runs short throws
 * FileError, using shortReadText when it is set. The count checks reject record counts that the
 * remaining bytes cannot hold before any memory is reserved for them.
 */
#include "engine/BinaryReader.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"

#include <algorithm>
#include <cstring>

namespace Brassmoth {

BinaryReader::BinaryReader(const std::uint8_t* bytes, std::size_t size, const std::string& path)
    : bytes(bytes), path(path), size(size) {}

BinaryReader::BinaryReader(FileBinary& file) : file(&file), path(file.GetPath()), start(file.GetPosition()) {
    // The position lies past the end only after a seek in an empty file.
    size = file.GetSize() > start ? file.GetSize() - start : 0;
}

std::uint64_t BinaryReader::GetPosition() const {
    if (!file)
        return position;
    // The position stays relative to start, and is clamped to 0 if the file was moved back before
    // it.
    return file->GetPosition() > start ? file->GetPosition() - start : 0;
}

std::uint64_t BinaryReader::GetLeft() const {
    const std::uint64_t at = GetPosition();
    return at < size ? size - at : 0;
}

void BinaryReader::SetShortReadText(const std::string& text) {
    shortReadText = text;
}

void BinaryReader::ReadBytes(void* destination, std::uint32_t count) {
    if (count == 0)
        return;
    if (file) {
        std::uint32_t got = 0;
        file->Read(destination, count, &got);
        // In file mode the bytes the file actually delivered decide a short read, not size.
        if (got < count)
            ThrowShortRead(count);
        return;
    }
    CheckLeft(count);
    std::memcpy(destination, bytes + position, count);
    position += count;
}

void BinaryReader::Skip(std::uint32_t count) {
    // The check comes first, so a skip that is too long throws before consuming anything.
    CheckLeft(count);
    if (!file) {
        position += count;
        return;
    }
    // The file's seek stops on the last byte rather than at the end, so the
    // skipped bytes are read instead.
    std::uint8_t scratch[4096];
    while (count > 0) {
        const std::uint32_t piece = std::min<std::uint32_t>(count, sizeof scratch);
        ReadBytes(scratch, piece);
        count -= piece;
    }
}

std::uint8_t BinaryReader::ReadU8() {
    std::uint8_t value = 0;
    ReadBytes(&value, 1);
    return value;
}

std::uint16_t BinaryReader::ReadU16() {
    std::uint8_t b[2];
    ReadBytes(b, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t BinaryReader::ReadU32() {
    std::uint8_t b[4];
    ReadBytes(b, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::int32_t BinaryReader::ReadI32() {
    // Keeps the bit pattern: 0xFFFFFFFF reads as -1.
    return static_cast<std::int32_t>(ReadU32());
}

float BinaryReader::ReadF32() {
    const std::uint32_t bits = ReadU32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string BinaryReader::ReadString() {
    const std::uint8_t count = ReadU8();
    char characters[256];
    ReadBytes(characters, count);
    // A length byte then that many bytes; the text ends at the first NUL.
    return std::string(characters, strnlen(characters, count));
}

std::u16string BinaryReader::ReadWString() {
    const std::uint8_t count = ReadU8();
    std::uint8_t units[512];
    ReadBytes(units, count * 2u);
    std::u16string text;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char16_t unit = static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}

void BinaryReader::CheckLeft(std::uint32_t count) const {
    if (count > GetLeft())
        ThrowShortRead(count);
}

bool BinaryReader::CountFits(std::uint64_t count, std::uint64_t recordSize) const {
    // Dividing avoids overflow in count x recordSize: with 100 bytes left and 12-byte records, 8
    // fit and 9 fail. A recordSize of 0 always fits.
    return recordSize == 0 || count <= GetLeft() / recordSize;
}

void BinaryReader::CheckCount(std::uint64_t count, std::uint64_t recordSize, const std::string& errorText) const {
    if (!CountFits(count, recordSize))
        throw FileError(errorText);
}

std::uint32_t BinaryReader::ReadCount(std::uint64_t recordSize, const std::string& errorText) {
    const std::uint32_t count = ReadU32();
    CheckCount(count, recordSize, errorText);
    return count;
}

std::uint32_t BinaryReader::ReadVersionedHeader(const char* magic, const std::string& formatText) {
    std::uint8_t header[VersionedHeaderSize];
    ReadBytes(header, VersionedHeaderSize);
    // The header fields are parsed from a copy in memory: the total length, which must equal size,
    // then the magic, then the returned version.
    BinaryReader fields(header, sizeof header, path);
    const std::uint32_t totalLength = fields.ReadU32();
    char fileMagic[MagicSize];
    fields.ReadBytes(fileMagic, MagicSize);
    if (std::memcmp(fileMagic, magic, MagicSize) != 0 || totalLength != size)
        throw FileError(formatText);
    return fields.ReadU32();
}

void BinaryReader::ThrowShortRead(std::uint32_t count) const {
    if (!shortReadText.empty())
        throw FileError(shortReadText);
    throw FileError(ShortReadText(count, path));
}

std::string BinaryReader::ShortReadText(std::uint64_t count, const std::string& path) {
    return "Failed to read " + std::to_string(count) + " bytes from \"" + path + "\" file";
}

}  // namespace Brassmoth
