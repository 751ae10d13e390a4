#pragma once

// Shared by the fuzz targets. A target defines LLVMFuzzerTestOneInput, which
// feeds one input to its reader through the path the engine itself uses, and
// FuzzSupport::Seeds, the inputs its corpus starts from.
//
// Seeds are written by code, never kept as files: run a target with
// MOSSGARDEN_FUZZ_SEEDS=<folder> in its environment and it writes them there
// (seed-000, seed-001, ...) and exits.

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/support/TempDir.h"
#include "tools/writers/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace FuzzSupport {

// Defined by each target.
std::vector<std::string> Seeds();

inline std::string AsString(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Text as UTF-16 with its byte-order mark, and the versioned file header:
// the data builder's writers.
using DataWriters::Utf16;
using DataWriters::Versioned;

// The input as a file read from memory, as a file inside a pack is.
std::unique_ptr<Brassmoth::FileBinary> MemoryFile(const std::string& path, const std::uint8_t* data,
                                                  std::size_t size);

// A root folder in the temporary folder with the log and the file manager
// over it, made once per process: readers that open files by name through
// the manager read the inputs written here.
struct DataFolder {
    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Fuzz", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};

    // "root/user": the user data folder of the player data targets.
    std::string UserDirectory() const { return folder.File("user"); }
    // Writes the input as root/relative ('/' separators) and drops the log's
    // kept lines, which would otherwise grow with every input.
    void Write(const std::string& relative, const std::uint8_t* data, std::size_t size);
};
DataFolder& TheDataFolder();

// Runs read. The reader's own errors are its normal answer to a damaged
// file; anything else (a crash, another exception, a sanitizer report, a
// hang, a runaway allocation) is a finding. False when the reader refused.
// A FatalError ends the program, so it is a finding too, unless fatalAllowed
// (called with it) says that the reader ends the program on this input by
// design; then it counts as a refusal.
template <class Read, class FatalAllowed>
bool Tolerate(Read&& read, FatalAllowed&& fatalAllowed) {
    try {
        read();
        return true;
    } catch (const Brassmoth::FatalError& error) {
        if (!fatalAllowed(error)) {
            std::fprintf(stderr, "FatalError: %s\n", error.GetMessage().c_str());
            std::abort();
        }
        return false;
    } catch (const Brassmoth::Error&) {
        return false;
    }
}

template <class Read>
bool Tolerate(Read&& read) {
    return Tolerate(std::forward<Read>(read), [](const Brassmoth::FatalError&) { return false; });
}

// Reads a sound to its end in pieces, as a stream does, then rewinds and
// reads one piece again. A reader that stops delivering without reporting
// the end spins here until the run's time-out calls it a hang.
template <class SoundReader>
void ReadSound(SoundReader& reader) {
    std::vector<std::uint8_t> piece(4096);
    std::uint32_t got = 0;
    bool end = false;
    while (!end) {
        reader.Read(piece.data(), static_cast<std::uint32_t>(piece.size()), got, end);
        if (got > piece.size())
            std::abort();
    }
    reader.Rewind();
    reader.Read(piece.data(), static_cast<std::uint32_t>(piece.size()), got, end);
}

}  // namespace FuzzSupport
