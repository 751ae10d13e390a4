// Pack files too large to be held in memory, so the pack is read from disk:
// the input is the pack's head, and the file goes on past the in-memory limit
// with background bytes. Its total length is set to the file's size, or every
// input would be refused at the header.
//
// The file is written once; each input writes only its head (and puts the
// background back where a longer head was). The background is zeros with
// 0xFF at every 256th byte. Read as names, that is empty names up to the next
// 0xFF, then names of 255 bytes, each empty text: a directory that runs on
// into it ends within some 33 000 names, where zeros alone would be 8 million
// empty ones and cost a third of a second an input. Read as records, it is
// mostly empty entries at offset 0, some with a 0xFF in their offset or size.

#include "engine/FileBinary.h"
#include "engine/MessageManager.h"
#include "tests/fuzz/FuzzPack.h"
#include "tests/support/Bytes.h"
#include "tests/support/PackWriter.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

using TestSupport::MakePack;
using TestSupport::U32;

namespace {

constexpr std::uint32_t PackSize = Brassmoth::FileBinary::MemoryImageLimit + 4096;
constexpr std::size_t BackgroundPeriod = 256;

// The background byte at offset at.
char Background(std::size_t at) {
    return at % BackgroundPeriod == 0 ? '\xFF' : '\0';
}

// The pack file on disk, kept for the process.
class LargePack {
public:
    LargePack() : path(folder.File("large.pak")) {
        folder.Write("large.pak", BackgroundBetween(0, PackSize));
        descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor < 0)
            std::abort();
    }
    ~LargePack() { close(descriptor); }
    LargePack(const LargePack&) = delete;
    LargePack& operator=(const LargePack&) = delete;

    const std::string& Path() const { return path; }

    // Makes the file's first bytes head and the rest background.
    void SetHead(const std::string& head) {
        Put(0, head);
        if (head.size() < written)
            Put(head.size(), BackgroundBetween(head.size(), written));
        written = head.size();
    }

private:
    static std::string BackgroundBetween(std::size_t from, std::size_t to) {
        std::string bytes(to - from, '\0');
        for (std::size_t at = from; at < to; ++at)
            bytes[at - from] = Background(at);
        return bytes;
    }
    void Put(std::size_t at, const std::string& bytes) const {
        if (pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(at)) !=
            static_cast<ssize_t>(bytes.size()))
            std::abort();
    }

    TestSupport::TempDir folder;
    std::string path;
    int descriptor = -1;
    std::size_t written = 0;
};

// The pack with its k-th record's offset moved into the background past the head.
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
    // Names and their records read from the background past the head.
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
    static LargePack file;
    static Brassmoth::MessageManager log("Fuzz", false, false, "", "");
    std::string head = FuzzSupport::AsString(data, std::min<std::size_t>(size, PackSize));
    if (head.size() >= 4)
        head.replace(0, 4, U32(PackSize));
    file.SetHead(head);
    FuzzPack::LoadAndRead(log, file.Path(), head);
    return 0;
}
