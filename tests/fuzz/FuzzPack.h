#pragma once

// Shared by the pack targets: the names a pack's directory holds, and one pack
// loaded and read entry by entry as the file manager reads a file that lies
// only in a pack.

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sanitizer/asan_interface.h>

#include <memory>
#include <string>
#include <vector>

namespace FuzzPack {

// The names of the pack's directory, as far as its bytes hold them (at most
// 64); the fuzzer keeps the file manager's own reading honest, this only
// finds names to ask for.
inline std::vector<std::string> DirectoryNames(const std::string& pack) {
    std::vector<std::string> names;
    if (pack.size() < 17)
        return names;
    std::uint32_t count = static_cast<std::uint8_t>(pack[13]) | static_cast<std::uint8_t>(pack[14]) << 8;
    std::size_t at = 17;
    for (std::uint32_t i = 0; i < count && i < 64 && at < pack.size(); ++i) {
        std::size_t length = static_cast<std::uint8_t>(pack[at]);
        std::string name = pack.substr(at + 1, length);
        names.push_back(name.substr(0, name.find('\0')));
        at += 1 + length;
    }
    return names;
}

// Where an entry is read: the last size bytes of one buffer kept for the
// process, the bytes before them poisoned (up to the sanitizer's 8-byte
// granule), so a write outside the entry is still a finding. A fresh buffer
// per entry would cost more than the reading itself for entries of megabytes
// (every page new to the process).
inline std::uint8_t* EntryBuffer(std::uint32_t size) {
    static std::vector<std::uint8_t> buffer;
    ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.size());
    if (buffer.size() < size) {
        buffer.clear();
        buffer.shrink_to_fit();
        buffer.resize(size);
    }
    std::uint8_t* entry = buffer.data() + (buffer.size() - size);
    ASAN_POISON_MEMORY_REGION(buffer.data(), buffer.size() - size);
    return entry;
}

// Loads the pack file at path, whose first bytes are head, then checks and
// reads each entry its directory names and lists one folder. A pack that is
// refused has logged why.
inline void ReadPack(Brassmoth::MessageManager& log, const std::string& path, const std::string& head) {
    std::unique_ptr<Brassmoth::PackFile> packFile;
    if (!FuzzSupport::Tolerate([&] { packFile = std::make_unique<Brassmoth::PackFile>(&log, path); }))
        return;
    for (const std::string& name : DirectoryNames(head)) {
        std::uint32_t entrySize = 0;
        if (!packFile->GetFileSize(name, entrySize))
            continue;
        FuzzSupport::Tolerate([&] {
            packFile->CheckEntry(name);  // before anything is allocated for the entry
            packFile->ReadFile(name, EntryBuffer(entrySize));
        });
    }
    std::vector<std::string> listed;
    packFile->FindFiles("profiles", "*.prf", listed);
}

// The log's lines go with the input that wrote them: an input that leaves more
// allocated than it found is run again by libFuzzer to look for a leak.
inline void LoadAndRead(Brassmoth::MessageManager& log, const std::string& path, const std::string& head) {
    ReadPack(log, path, head);
    log.ClearMessages();
}

}  // namespace FuzzPack
