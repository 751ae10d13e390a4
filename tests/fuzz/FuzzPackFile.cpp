// Pack files: the directory read when a pack is loaded, then every entry it
// names checked and read as the file manager opens a file that lies only in
// a pack, and the directory listed. (The manager itself is not built per
// input: its disk search costs a hundred times the pack's reading.)

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/PackWriter.h"
#include "tests/support/TempDir.h"

using TestSupport::MakePack;

namespace {

// The names of the input's directory, as far as it holds them; the fuzzer
// keeps the file manager's own reading honest, this only finds names to ask for.
std::vector<std::string> DirectoryNames(const std::string& pack) {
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

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    std::string wrongTotal = MakePack({{"a.txt", "abc"}});
    wrongTotal[0] = '\x7f';
    return {
        MakePack({}),
        MakePack({{"data\\a.txt", "pack a"}, {"Data\\Models\\Box.MLF", "box"}, {"empty.bin", ""}}),
        MakePack({{"x.txt", "first"}, {"X.TXT", "second record"}, {"sounds\\\\click.wav", "RIFF"}}),
        MakePack({{"a.txt", "abc"}}, 101),
        wrongTotal,
        MakePack({{"profiles\\bert.prf", std::string(300, 'p')}, {std::string(253, 'n'), "long name"}}),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TestSupport::TempDir folder;
    static Brassmoth::MessageManager log("Fuzz", false, false, "", "");
    std::string pack = FuzzSupport::AsString(data, size);
    folder.Write("fuzz.pak", pack);
    log.ClearMessages();

    std::unique_ptr<Brassmoth::PackFile> packFile;
    try {
        packFile = std::make_unique<Brassmoth::PackFile>(&log, folder.File("fuzz.pak"));
    } catch (const Brassmoth::Error&) {
        return 0;  // refused and logged
    }
    for (const std::string& name : DirectoryNames(pack)) {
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
    return 0;
}
