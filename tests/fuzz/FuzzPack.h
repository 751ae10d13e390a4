#pragma once

// Shared by the pack targets: the names a pack's directory holds, and one pack
// loaded and read entry by entry as the file manager reads a file that lies
// only in a pack.

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/fuzz/FuzzSupport.h"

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

// Loads the pack file at path, whose first bytes are head, then checks and
// reads each entry its directory names and lists one folder. A pack that is
// refused has logged why.
inline void LoadAndRead(Brassmoth::MessageManager& log, const std::string& path, const std::string& head) {
    log.ClearMessages();
    std::unique_ptr<Brassmoth::PackFile> packFile;
    if (!FuzzSupport::Tolerate([&] { packFile = std::make_unique<Brassmoth::PackFile>(&log, path); }))
        return;
    for (const std::string& name : DirectoryNames(head)) {
        std::uint32_t entrySize = 0;
        if (!packFile->GetFileSize(name, entrySize))
            continue;
        FuzzSupport::Tolerate([&] {
            packFile->CheckEntry(name);  // before anything is allocated for the entry
            std::vector<std::uint8_t> bytes(entrySize);
            packFile->ReadFile(name, bytes.data());
        });
    }
    std::vector<std::string> listed;
    packFile->FindFiles("profiles", "*.prf", listed);
}

}  // namespace FuzzPack
