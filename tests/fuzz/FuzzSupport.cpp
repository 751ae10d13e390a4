/*
 * Builds the shared fuzz helpers: an input turned into an in-memory file, the data folder that is
 * made once per process and rewritten per input, and an initializer. When an environment variable
 * names a folder, the initializer writes the target's seeds there and exits instead of fuzzing.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace FuzzSupport {

std::unique_ptr<Brassmoth::FileBinary> MemoryFile(const std::string& path, const std::uint8_t* data,
                                                  std::size_t size) {
    // No log is passed, and the input's size is narrowed to 32 bits for the file.
    return std::make_unique<Brassmoth::FileBinary>(nullptr, path, false, true, true,
                                                   static_cast<std::uint32_t>(size), data);
}

void DataFolder::Write(const std::string& relative, const std::uint8_t* data, std::size_t size) {
    folder.Write(relative, AsString(data, size));
    log.ClearMessages();
}

DataFolder& TheDataFolder() {
    // A function-local static is built on first use and then shared by every input the process
    // runs.
    static DataFolder folder;
    return folder;
}

}  // namespace FuzzSupport

// Called by libFuzzer once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("MOSSGARDEN_FUZZ_SEEDS");
    // Without the variable, the function returns 0 and libFuzzer goes on to fuzz as usual.
    if (!folder)
        return 0;
    std::vector<std::string> seeds = FuzzSupport::Seeds();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        // Names are zero-padded to three digits, so seed 12 becomes "/seed-012".
        std::snprintf(name, sizeof name, "/seed-%03zu", i);
        std::ofstream out(std::string(folder) + name, std::ios::binary | std::ios::trunc);
        out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
        // A seed that cannot be opened or written ends the run with exit status 1.
        if (!out) {
            std::fprintf(stderr, "cannot write the seed %s%s\n", folder, name);
            std::exit(1);
        }
    }
    // The process ends once all seeds are written, so this run never fuzzes.
    std::exit(0);
}
