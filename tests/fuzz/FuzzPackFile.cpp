// Pack files: the directory read when a pack is loaded, then every entry it
// names checked and read as the file manager opens a file that lies only in
// a pack, and the directory listed. (The manager itself is not built per
// input: its disk search costs a hundred times the pack's reading.)

#include "engine/MessageManager.h"
#include "tests/fuzz/FuzzPack.h"
#include "tests/support/PackWriter.h"
#include "tests/support/TempDir.h"

using TestSupport::MakePack;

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
    const std::string pack = FuzzSupport::AsString(data, size);
    folder.Write("fuzz.pak", pack);
    FuzzPack::LoadAndRead(log, folder.File("fuzz.pak"), pack);
    return 0;
}
