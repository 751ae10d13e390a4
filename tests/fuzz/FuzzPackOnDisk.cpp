// Pack files too large to be held in memory, so the pack is read from disk:
// the input is the pack's head, and the file is extended with zeros (sparse)
// past the in-memory limit. Its total length is set to the extended size, or
// every input would be refused at the header.

#include "engine/FileBinary.h"
#include "engine/MessageManager.h"
#include "tests/fuzz/FuzzPack.h"
#include "tests/support/Bytes.h"
#include "tests/support/PackWriter.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

using TestSupport::MakePack;
using TestSupport::U32;

namespace {

constexpr std::uint32_t PackSize = Brassmoth::FileBinary::MemoryImageLimit + 4096;

// The pack with its k-th record's offset moved into the zeros past the head.
std::string WithFarEntry(std::string pack, const std::vector<TestSupport::PackItem>& items, std::size_t k,
                         std::uint32_t offset) {
    std::size_t records = 17;
    for (const TestSupport::PackItem& item : items)
        records += 2 + item.name.size();
    return pack.replace(records + 8 * k, 4, U32(offset));
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    const std::vector<TestSupport::PackItem> items = {
        {"data\\a.txt", "pack a"}, {"far.bin", "x"}, {"profiles\\anna.prf", "p"}, {"edge.bin", "e"}};
    const std::string pack = MakePack(items);
    // Empty names and their records read from the zeros past the head.
    std::string manyNames = MakePack({{"x.txt", "x"}});
    manyNames.replace(13, 4, U32(5000));
    return {
        pack,
        WithFarEntry(pack, items, 1, Brassmoth::FileBinary::MemoryImageLimit),
        WithFarEntry(pack, items, 3, PackSize - 1),
        MakePack({{std::string(253, 'n'), std::string(1000, 'l')}}),
        manyNames,
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TestSupport::TempDir folder;
    static Brassmoth::MessageManager log("Fuzz", false, false, "", "");
    std::string head = FuzzSupport::AsString(data, std::min<std::size_t>(size, PackSize));
    if (head.size() >= 4)
        head.replace(0, 4, U32(PackSize));
    const std::string path = folder.File("large.pak");
    folder.Write("large.pak", head);
    if (truncate(path.c_str(), PackSize) != 0)
        std::abort();
    FuzzPack::LoadAndRead(log, path, head);
    return 0;
}
