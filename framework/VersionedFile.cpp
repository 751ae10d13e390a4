/*
 * Writes and reads files that start with a 13-byte header of length, magic and version, and saves
 * through a temporary file that replaces the named file only when the write completed. Open picks
 * reading or writing, the caller reads or writes the body through the lent file, and Close either
 * finishes the write (real length into the header, then ReplaceFile) or discards it. Whole wraps
 * Open, body and Close so that an exception drops the write, and Save turns a FileError into a log
 * entry and false. The count of exceptions in flight at Open lets Close tell a finished write from
 * an interrupted one, also when the destructor calls it during unwinding.
 */
#include "framework/VersionedFile.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace GameFramework {

using namespace Brassmoth;

namespace {

// Little-endian: byte i holds bits 8i to 8i+7, so 0x0A0B0C0D is stored as 0D 0C 0B 0A.
void PutU32(std::uint8_t* destination, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        destination[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string TemporaryName(const std::string& name) {
    return name + ".tmp";
}

}  // namespace

VersionedFile::VersionedFile(FileManager* files, const std::string& magic, std::uint32_t version)
    : files(files), version(version) {
    // At most five bytes are copied; a shorter magic leaves the rest of the zeroed array as it is,
    // so "ab" gives 'a', 'b', 0, 0, 0.
    std::memcpy(this->magic, magic.data(), std::min<std::size_t>(magic.size(), sizeof(this->magic)));
}

VersionedFile::~VersionedFile() {
    // Close can throw from FinishWriting; the exception has to stop here because a destructor must
    // not throw.
    try {
        Close();
    } catch (const Error&) {
        // The temporary file is gone already; the old file stays in place.
    }
}

// Layout: length at offsets 0 to 3, magic at 4 to 8, version at 9 to 12, so 4 + 5 + 4 = 13 =
// HeaderSize.
void VersionedFile::MakeHeader(std::uint8_t header[HeaderSize], std::uint32_t totalLength) const {
    PutU32(header, totalLength);
    std::memcpy(header + 4, magic, sizeof(magic));
    PutU32(header + 9, version);
}

void VersionedFile::Open(const std::string& name, std::uint32_t mode, bool allowOtherVersion,
                         std::uint32_t* versionOut) {
    // Closing first finishes or drops whatever this object still had open, so reopening never
    // leaves a file handle or a temporary file behind.
    Close();
    this->mode = mode;
    if (mode != ModeRead)
        OpenForWriting(name);
    else
        OpenForReading(name, allowOtherVersion, versionOut);
}

void VersionedFile::OpenForWriting(const std::string& name) {
    file = files->Open(TemporaryName(name), true, false);
    targetName = name;
    // Recorded so that Close counts only exceptions that began unwinding after this Open; one
    // already in flight here does not mark the write failed.
    exceptionsAtOpen = std::uncaught_exceptions();
    // Length 0 until Close: a file that was never finished is refused on reading.
    std::uint8_t header[HeaderSize];
    MakeHeader(header, file->GetPosition());
    try {
        file->Write(header, HeaderSize);
    } catch (...) {
        // The temporary file is removed before rethrowing, so a failed header write leaves nothing
        // on disk and the object closed.
        DiscardWriting();
        throw;
    }
}

void VersionedFile::OpenForReading(const std::string& name, bool allowOtherVersion, std::uint32_t* versionOut) {
    file = files->Open(name, false, false);
    BinaryReader in(*file);
    // The reader gets the magic and the format error text to use, and returns the version stored
    // in the header.
    const std::uint32_t stored = in.ReadVersionedHeader(magic, FormatError(name).GetMessage());
    if (allowOtherVersion) {
        if (versionOut)
            *versionOut = stored;
    } else if (stored != version) {
        throw FileError("Incorrect \"" + name + "\" format version (" + UnsignedToText(stored) + "), current is " +
                        UnsignedToText(version));
    }
}

void VersionedFile::Close() {
    // Example: Open ran with no exception in flight (0); if the destructor then runs while an
    // exception unwinds, the count is 1 > 0 and the write is discarded. A read never counts as
    // complete and always goes to Discard.
    bool complete = file && mode != ModeRead && !file->HasWriteFailed() &&
                    std::uncaught_exceptions() <= exceptionsAtOpen;
    if (complete)
        FinishWriting();
    else
        Discard();
}

void VersionedFile::Discard() {
    if (!file)
        return;
    // A read has no temporary file, so only the handle is freed.
    if (mode == ModeRead) {
        delete file;
        file = nullptr;
        return;
    }
    DiscardWriting();
}

void VersionedFile::Whole(const std::string& name, std::uint32_t wholeMode,
                          const std::function<void(FileBinary&)>& body) {
    try {
        Open(name, wholeMode);
        body(*file);
        Close();
    } catch (...) {
        Discard();
        throw;
    }
}

void VersionedFile::ReadWhole(const std::string& name, const std::function<void(FileBinary&)>& readBody) {
    Whole(name, ModeRead, readBody);
}

void VersionedFile::WriteWhole(const std::string& name, const std::function<void(FileBinary&)>& writeBody) {
    Whole(name, ModeWrite, writeBody);
}

bool VersionedFile::Save(MessageManager* log, const std::string& name,
                         const std::function<void(FileBinary&)>& writeBody) {
    try {
        WriteWhole(name, writeBody);
        return true;
    } catch (const FileError& error) {
        // Only FileError is caught; other exceptions still reach the caller, after Whole has
        // dropped the write.
        if (log)
            log->Error("Failed to save \"" + name + "\" file: " + error.GetMessage());
        return false;
    }
}

FileError VersionedFile::FormatError(const std::string& name) {
    return FileError("Incorrect + \"" + name + "\" file format");
}

void VersionedFile::CheckCount(FileBinary& file, std::uint32_t count, std::uint32_t bytesEach) {
    if (!BinaryReader(file).CountFits(count, bytesEach))
        throw FormatError(file.GetPath());
}

void VersionedFile::FinishWriting() {
    try {
        // The length is every byte written, also when the body seeked back.
        std::uint8_t header[HeaderSize];
        MakeHeader(header, file->GetSize());
        // Seeking back to offset 0 overwrites the placeholder header that OpenForWriting wrote.
        file->Seek(FileBinary::SeekFromStart, 0);
        file->Write(header, HeaderSize);
        // The handle is freed only after the replace succeeded; a throw from here goes to the
        // discard below.
        files->ReplaceFile(*file, targetName);
        delete file;
        file = nullptr;
    } catch (...) {
        // A failure of the header write, the seek or the replace drops the temporary file, and the
        // old file stays.
        DiscardWriting();
        throw;
    }
}

void VersionedFile::DiscardWriting() {
    delete file;
    file = nullptr;
    // The temporary name is rebuilt from targetName, so it matches the one OpenForWriting created.
    files->RemoveFile(TemporaryName(targetName));
}

}  // namespace GameFramework
