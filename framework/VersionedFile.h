#pragma once

#include "engine/Error.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Brassmoth {
class FileBinary;
class FileManager;
class MessageManager;
}

// The 13-byte header of the system's own binary files, and safe saving.
//
// Header: u32 total length of the file (header included), five magic
// characters, u32 format version; all little-endian, the body follows at
// offset 13. Reading accepts only the object's magic, a length equal to the
// file's size and (unless asked otherwise) exactly the current version.
//
// Writing never touches the named file until the end: Open creates
// "<name>.tmp" beside it, the body goes there through GetFile, and Close
// fills in the length, forces the bytes to disk through the descriptor that
// wrote them and renames the temporary file over the old one
// (FileManager::ReplaceFile); where the bytes cannot be forced to disk the
// save fails and the old file stays. A write that fell short on the lent
// file, or an exception that unwinds past this object before Close, marks the
// write failed: the next Close (explicit, from Open or from the destructor)
// then removes the temporary file and the old file stays as it was. Errors are
// FileErrors; nothing here logs or catches, except the destructor, which
// cannot throw.
//
// Single-threaded: one object belongs to one thread.
namespace GameFramework {

class VersionedFile {
public:
    static constexpr std::uint32_t HeaderSize = 13;
    static constexpr std::uint32_t ModeRead = 0;
    static constexpr std::uint32_t ModeWrite = 1;

    // magic: its first five characters are the file kind's magic.
    VersionedFile(Brassmoth::FileManager* files, const std::string& magic, std::uint32_t version);
    ~VersionedFile();
    VersionedFile(const VersionedFile&) = delete;
    VersionedFile& operator=(const VersionedFile&) = delete;

    // Closes what is open, then opens name (as the FileManager names files)
    // for reading (mode 0) or writing (any other mode) and reads or writes the
    // header. allowOtherVersion skips the version test and stores the file's
    // version into versionOut when one is given.
    void Open(const std::string& name, std::uint32_t mode, bool allowOtherVersion = false,
              std::uint32_t* versionOut = nullptr);
    // The open file for the body; null when closed.
    Brassmoth::FileBinary* GetFile() const { return file; }
    // Finishes the open file: a write is completed and put in place of the
    // old file, or discarded when it failed. Harmless when nothing is open.
    void Close();
    // Closes without finishing: a write in progress is dropped (the old file
    // stays), a read simply ends. Never throws.
    void Discard();

    // Open, body, Close in one step. An exception from any of them (the body's
    // own included) drops the write or ends the read before it passes on, so
    // an object that outlives a caught failure never finishes a partial file.
    void ReadWhole(const std::string& name, const std::function<void(Brassmoth::FileBinary&)>& readBody);
    void WriteWhole(const std::string& name, const std::function<void(Brassmoth::FileBinary&)>& writeBody);
    // WriteWhole for player data, whose saves must never stop the game: a
    // FileError is logged as an error naming the file and the old file stays.
    // False when the save failed.
    bool Save(Brassmoth::MessageManager* log, const std::string& name,
              const std::function<void(Brassmoth::FileBinary&)>& writeBody);

    // The error of a file whose header or body does not hold together:
    // "Incorrect + "<name>" file format".
    static Brassmoth::FileError FormatError(const std::string& name);
    // Throws FormatError (naming the file's path) when count records of at
    // least bytesEach bytes cannot fit in what is left of the file, so a
    // reader never allocates or loops for records that are not there.
    static void CheckCount(Brassmoth::FileBinary& file, std::uint32_t count, std::uint32_t bytesEach);

private:
    void MakeHeader(std::uint8_t header[HeaderSize], std::uint32_t totalLength) const;
    void OpenForWriting(const std::string& name);
    void OpenForReading(const std::string& name, bool allowOtherVersion, std::uint32_t* versionOut);
    void FinishWriting();
    void Whole(const std::string& name, std::uint32_t wholeMode,
               const std::function<void(Brassmoth::FileBinary&)>& body);
    // Closes the file and removes the temporary one.
    void DiscardWriting();

    Brassmoth::FileManager* files;
    char magic[5] = {};
    std::uint32_t version;
    Brassmoth::FileBinary* file = nullptr;
    std::uint32_t mode = ModeRead;
    // While writing: the name to replace and the exceptions in flight at Open.
    std::string targetName;
    int exceptionsAtOpen = 0;
};

}  // namespace GameFramework
