#pragma once

// The one reader of the system's binary files: a cursor over bytes in memory
// or over an open FileBinary, from where the cursor was made to the end.
//
// Fields are little-endian: fixed-width integers, IEEE-754 floats, strings of
// the engine's forms (a u8 count, length + 1, then the characters and one
// terminating zero; bytes for narrow strings, UTF-16 units for wide ones) and
// the 13-byte versioned header (u32 total length, five magic characters, u32
// version). Every failure is a FileError. A read past the end throws the file
// layer's own text, "Failed to read <n> bytes from "<path>" file", with n the
// size of the field being read, unless the caller named another text with
// SetShortReadText; every other check throws the text its caller gives, so
// each format keeps its own messages. A reader checks a count with CheckCount
// (or reads it with ReadCount) before it allocates or loops for the records.
//
// The cursor borrows the bytes or the file, which must outlive it; over a
// file it reads at the file's own position, so several cursors over one file
// (a base class's reader and a derived one's) stay in step. One thread at a
// time.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Brassmoth {

class FileBinary;

class BinaryReader {
public:
    static constexpr std::uint32_t VersionedHeaderSize = 13;
    static constexpr std::uint32_t MagicSize = 5;

    // The file layer's short-read text, for count bytes of the file at path.
    static std::string ShortReadText(std::uint64_t count, const std::string& path);

    // path names the bytes in the short-read text.
    BinaryReader(const std::uint8_t* bytes, std::size_t size, const std::string& path);
    // Begins at the file's position; the path is the file's.
    explicit BinaryReader(FileBinary& file);

    const std::string& GetPath() const { return path; }
    // Bytes from where the cursor began to the end, how far it has come, and
    // what is left.
    std::uint64_t GetSize() const { return size; }
    std::uint64_t GetPosition() const;
    std::uint64_t GetLeft() const;

    // From now on a read past the end throws text instead of the file layer's.
    void SetShortReadText(const std::string& text);

    void ReadBytes(void* destination, std::uint32_t count);
    void Skip(std::uint32_t count);
    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::int32_t ReadI32();
    float ReadF32();
    // The text is what comes before the first zero.
    std::string ReadString();
    std::u16string ReadWString();

    // Throws the short-read text of a count-byte field unless count bytes are
    // left; for a reader that allocates for a field before reading it.
    void CheckLeft(std::uint32_t count) const;
    // Whether count records of recordSize bytes fit in what is left; for
    // readers whose error text costs something to compose.
    bool CountFits(std::uint64_t count, std::uint64_t recordSize) const;
    // Throws FileError(errorText) unless count records of recordSize bytes
    // fit in what is left. Counts are taken in 64 bits, so no product wraps.
    void CheckCount(std::uint64_t count, std::uint64_t recordSize, const std::string& errorText) const;
    // A u32 count checked as above.
    std::uint32_t ReadCount(std::uint64_t recordSize, const std::string& errorText);

    // Reads the versioned header at the cursor as one 13-byte field. Throws
    // FileError(formatText) unless the magic is the five characters given and
    // the total length equals GetSize(). The version is the caller's to judge.
    std::uint32_t ReadVersionedHeader(const char* magic, const std::string& formatText);

private:
    [[noreturn]] void ThrowShortRead(std::uint32_t count) const;

    const std::uint8_t* bytes = nullptr;  // null when reading a file
    FileBinary* file = nullptr;
    std::string path;
    std::string shortReadText;
    std::uint64_t size = 0;
    std::uint64_t start = 0;     // the file's position when the cursor was made
    std::uint64_t position = 0;  // in bytes only
};

}  // namespace Brassmoth
