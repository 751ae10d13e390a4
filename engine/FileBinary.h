#pragma once

// One open file: read from a memory image or from disk, or written to disk.
//
// Made by FileManager::Open (or directly) and owned by the caller, who deletes
// it. A file of up to 8 MiB, or any file opened with preload, is read whole
// into memory at opening, so the many small reads of the binary readers are
// copies; larger files are read from disk piece by piece (small reads through
// a read-ahead window, as the file is never written while read). Every failure is a
// FileError whose text names the path given to the constructor. A file belongs
// to one thread at a time.
//
// Strings in the system's binary files: a u8 count (length + 1), then the
// characters and one terminating zero (bytes for narrow strings, UTF-16
// little-endian units for wide strings); at most 254 characters.

#include "engine/UninitialisedBytes.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {

class MessageManager;

class FileBinary {
public:
    // Seek origins.
    static constexpr std::uint32_t SeekFromStart = 0;
    static constexpr std::uint32_t SeekBackFromEnd = 1;
    static constexpr std::uint32_t SeekFromCurrent = 2;

    // Files up to this size are held in memory even without preload.
    static constexpr std::uint32_t MemoryImageLimit = 8 * 1024 * 1024;

    // The disk path is the path itself when it is absolute (it begins with '/'
    // or with two backslashes), else the executable's folder + "\\" + path
    // (FileManager::GetAbsolutePath).
    // fromPack (reading only): the contents are a copy of packSize packBytes and
    // the disk is not touched. Throws FileError "Failed to open "<path>" file".
    FileBinary(MessageManager* log, const std::string& path, bool forWrite, bool preload,
               bool fromPack = false, std::uint32_t packSize = 0, const std::uint8_t* packBytes = nullptr);
    virtual ~FileBinary();
    FileBinary(const FileBinary&) = delete;
    FileBinary& operator=(const FileBinary&) = delete;

    // Copies up to count bytes from the position and advances past them. With
    // bytesRead the count copied is reported and nothing is thrown; without it a
    // short read throws "Failed to read <count> bytes from "<path>" file" after
    // copying what there was.
    void Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead = nullptr);
    // Writes at the position (files opened for writing only) and advances; the
    // size becomes the largest position reached. Without bytesWritten a short
    // write throws "Failed to write <count> bytes from "<path>" file".
    void Write(const void* source, std::uint32_t count, std::uint32_t* bytesWritten = nullptr);

    // Origin 0: offset from the start; 1: offset back from the end; 2: offset from
    // the current position. The position is clamped to the file: before the start
    // it becomes 0, past the last byte of a non-empty file it becomes the last
    // byte (so a seek to exactly the end lands on the last byte); the result is
    // false when a limit was hit.
    bool Seek(std::uint32_t origin, std::int32_t offset);

    void ReadU32(std::uint32_t& value);  // little-endian, throwing
    void WriteU8(std::uint8_t value);    // throwing

    // Strings as described above; the text is what comes before the first zero.
    void ReadString(std::string& text);
    void ReadWString(std::u16string& text);
    // Refuses, with a FileError naming the file, a text longer than 254 units:
    // its count would not fit the count byte.
    void WriteWString(const std::u16string& text);

    // A write fell short or was refused since the file was opened, whether it
    // threw or reported its count; a writer of whole files then keeps the old one.
    bool HasWriteFailed() const { return writeFailed; }
    // Forces the bytes written so far to disk through this file's own
    // descriptor (files opened for writing only), as a crash-safe save does
    // before its rename. False when they could not be; nothing is thrown, the
    // caller names what failed.
    bool Sync();

    std::uint32_t GetSize() const { return size; }
    std::uint32_t GetPosition() const { return position; }
    const std::string& GetPath() const { return path; }

private:
    // Reads below this size are served from a window read ahead from disk, so
    // that walking many small fields (a pack's names) costs one system call a
    // window, not one a field. The window starts at a page and doubles with
    // each refill up to this size: a file read only at its head (a pack's
    // header and a short directory) costs a page, not the whole window.
    static constexpr std::uint32_t ReadAheadSize = 64 * 1024;
    static constexpr std::uint32_t FirstReadAheadSize = 4 * 1024;

    // Up to count bytes at the position from disk (count is within the size).
    std::uint32_t ReadFromDisk(void* destination, std::uint32_t count);
    [[noreturn]] void ThrowReadError(std::uint32_t count) const;
    [[noreturn]] void ThrowWriteError(std::uint32_t count) const;

    [[maybe_unused]] MessageManager* log;
    std::string path;
    Platform::File diskFile;  // open while reading from disk or writing
    bool forWrite;
    std::uint32_t size = 0;
    std::uint32_t position = 0;
    UninitialisedBytes memoryImage;
    std::vector<std::uint8_t> readAhead;  // disk bytes from readAheadStart on
    std::uint32_t readAheadStart = 0;
    std::uint32_t readAheadWindow = FirstReadAheadSize;  // the next refill's size
    bool inMemory = false;
    bool writeFailed = false;
};

}  // namespace Brassmoth
