/*
 * A random-access binary file that serves reads from a memory image or from an open disk file, and
 * writes straight to disk. In read mode, pack bytes are copied into the image. A small or
 * preloaded disk file is read whole and closed, while a larger one stays open and is read through
 * a read-ahead window. Reads, writes and seeks share one 32-bit position, and writes grow the
 * size. Read and Write throw FileError on a short transfer unless the caller passes a count
 * pointer. The writeFailed flag keeps a record of any failed write.
 */
#include "engine/FileBinary.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace Brassmoth {

namespace {

// The count byte of a stored string holds the length plus its terminator, so 254 characters is the
// most that fits in 255.
constexpr std::uint32_t MaxStringLength = 254;

}  // namespace

FileBinary::FileBinary(MessageManager* log, const std::string& path, bool forWrite, bool preload,
                       bool fromPack, std::uint32_t packSize, const std::uint8_t* packBytes)
    : log(log), path(path), forWrite(forWrite) {
    const std::string openError = "Failed to open \"" + path + "\" file";
    if (forWrite) {
        // A file opened for writing starts empty and is written straight to disk; it never has a
        // memory image.
        if (!diskFile.OpenForWriting(FileManager::GetAbsolutePath(path)))
            throw FileError(openError);
        return;
    }
    if (fromPack) {
        // The pack bytes are copied into the file's own buffer. A size of 0 never reads packBytes.
        size = packSize;
        if (packSize > 0)
            memoryImage.assign(packBytes, packBytes + packSize);
        inMemory = true;
        return;
    }
    // A folder, a device or a file too large for a 32-bit size cannot be opened.
    if (!diskFile.OpenForReading(FileManager::GetAbsolutePath(path)) || diskFile.GetSize() > UINT32_MAX)
        throw FileError(openError);
    size = static_cast<std::uint32_t>(diskFile.GetSize());
    // A small or preloaded file is read whole and its disk file closed. A larger one stays open
    // and is read through ReadFromDisk.
    if (preload || size <= MemoryImageLimit) {
        memoryImage.resize(size);
        // Fewer bytes than the reported size make the construction fail.
        if (diskFile.ReadAt(0, memoryImage.data(), size) != size)
            ThrowReadError(size);
        diskFile.Close();
        inMemory = true;
    }
}

FileBinary::~FileBinary() = default;

void FileBinary::Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead) {
    if (count == 0) {
        if (bytesRead)
            *bytesRead = 0;
        return;
    }
    // The position may lie past the end (a seek in an empty file): nothing is left then.
    std::uint32_t left = position < size ? size - position : 0;
    // Example: with size 10, position 8 and count 4, 2 bytes are copied and the position becomes
    // 10. With no bytesRead, the call then throws for 4 bytes after the position has already
    // moved.
    std::uint32_t available = std::min(count, left);
    std::uint32_t copied = available;
    // A file opened for writing yields nothing to read.
    if (forWrite) {
        copied = 0;
    } else if (inMemory) {
        if (available > 0)
            std::memcpy(destination, memoryImage.data() + position, available);
    } else {
        copied = ReadFromDisk(destination, available);
    }
    position += copied;
    if (bytesRead)
        *bytesRead = copied;
    else if (copied < count)
        ThrowReadError(count);
}

void FileBinary::Write(const void* source, std::uint32_t count, std::uint32_t* bytesWritten) {
    if (count == 0) {
        if (bytesWritten)
            *bytesWritten = 0;
        return;
    }
    // A file opened for reading writes 0 bytes. Example: at position UINT32_MAX - 2, a 4-byte
    // write writes nothing, sets writeFailed and, with no bytesWritten, throws.
    std::uint32_t written = 0;
    // A write that would carry the position past 4 GiB is refused whole.
    if (forWrite && count <= UINT32_MAX - position)
        written = static_cast<std::uint32_t>(diskFile.WriteAt(position, source, count));
    position += written;
    size = std::max(size, position);
    if (written != count)
        writeFailed = true;
    if (bytesWritten)
        *bytesWritten = written;
    else if (written != count)
        ThrowWriteError(count);
}

bool FileBinary::Sync() {
    // A file opened for reading always returns false.
    return forWrite && diskFile.Sync();
}

bool FileBinary::Seek(std::uint32_t origin, std::int32_t offset) {
    bool result = true;
    std::int64_t target = position;
    if (origin == SeekFromStart) {
        target = offset;
    } else if (origin == SeekBackFromEnd) {
        // Example: with size 100, an offset of 120 from the end sets position 0 and returns false.
        if (offset > static_cast<std::int64_t>(size)) {
            position = 0;
            return false;
        }
        target = static_cast<std::int64_t>(size) - offset;
    } else if (origin == SeekFromCurrent) {
        target = static_cast<std::int64_t>(position) + offset;
    }
    // An unknown origin targets the current position.
    if (target < 0) {
        target = 0;
        result = false;
    }
    // A nonempty file's position is clamped to its last byte. With size 100, SeekFromStart 150
    // gives 99 and false, and so does SeekFromStart 100.
    if (size > 0 && target > static_cast<std::int64_t>(size) - 1) {
        target = static_cast<std::int64_t>(size) - 1;
        result = false;
    }
    // Only an empty file leaves room above 4 GiB - 1 here (origin 2 past the
    // end of a file being written); keep the position representable.
    position = static_cast<std::uint32_t>(std::min<std::int64_t>(target, UINT32_MAX));
    return result;
}

// The field reads are the binary reader's, which reads at this file's position.
void FileBinary::ReadU32(std::uint32_t& value) {
    value = BinaryReader(*this).ReadU32();
}

void FileBinary::WriteU8(std::uint8_t value) {
    // No count pointer is passed, so a failed byte throws a FileError.
    Write(&value, 1);
}

void FileBinary::ReadString(std::string& text) {
    text = BinaryReader(*this).ReadString();
}

void FileBinary::ReadWString(std::u16string& text) {
    text = BinaryReader(*this).ReadWString();
}

void FileBinary::WriteWString(const std::u16string& text) {
    if (text.size() > MaxStringLength) {
        writeFailed = true;
        throw FileError("Failed to write a string of " + IntToText(static_cast<std::int32_t>(text.size())) +
                        " characters to \"" + path + "\" file: at most 254 fit");
    }
    std::uint8_t bytes[1 + 2 * (MaxStringLength + 1)];
    // The count includes the terminator. Example: u"ab" gives count 3 and 7 bytes: the count, then
    // a, b and the zero, each as two bytes with the low byte first.
    std::uint32_t count = static_cast<std::uint32_t>(text.size()) + 1;
    bytes[0] = static_cast<std::uint8_t>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        char16_t unit = i < text.size() ? text[i] : u'\0';
        bytes[1 + 2 * i] = static_cast<std::uint8_t>(unit & 0xFF);
        bytes[2 + 2 * i] = static_cast<std::uint8_t>(unit >> 8);
    }
    Write(bytes, 1 + 2 * count);
}

std::uint32_t FileBinary::ReadFromDisk(void* destination, std::uint32_t count) {
    // A read at least as large as ReadAheadSize goes straight to disk and leaves the window alone.
    if (count >= ReadAheadSize)
        return static_cast<std::uint32_t>(diskFile.ReadAt(position, destination, count));
    const std::uint64_t end = static_cast<std::uint64_t>(position) + count;
    // The window is refilled from the position when the request does not lie inside it. It asks
    // for at least count bytes but no more than the rest of the file, and is cut to what the disk
    // returned. Each refill doubles the next window, up to ReadAheadSize, so steady small reads
    // need fewer disk calls.
    if (position < readAheadStart || end > readAheadStart + static_cast<std::uint64_t>(readAhead.size())) {
        readAhead.resize(std::min<std::uint32_t>(std::max(readAheadWindow, count), size - position));
        readAhead.resize(diskFile.ReadAt(position, readAhead.data(), readAhead.size()));
        readAheadStart = position;
        readAheadWindow = std::min(2 * readAheadWindow, ReadAheadSize);
    }
    // A file that shrank on disk leaves the window short.
    const std::uint32_t offset = position - readAheadStart;
    const std::uint32_t copied = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(readAhead.size()) - offset);
    if (copied > 0)
        std::memcpy(destination, readAhead.data() + offset, copied);
    return copied;
}

void FileBinary::ThrowReadError(std::uint32_t count) const {
    // Uses the binary reader's text, so a short read gives the same message whichever path found
    // it.
    throw FileError(BinaryReader::ShortReadText(count, path));
}

void FileBinary::ThrowWriteError(std::uint32_t count) const {
    throw FileError("Failed to write " + UnsignedToText(count) + " bytes from \"" + path + "\" file");
}

}  // namespace Brassmoth
