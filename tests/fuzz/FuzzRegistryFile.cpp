// The registry stand-in's hive file, read as the game reads its values. The
// input's first byte chooses what the hive path names; the rest is "key
// path\nvalue name\nhive text". A regular file (also through a link) must
// answer as its text does; a folder, a FIFO without a writer, a link to an
// endless device and a file past the size limit must answer nothing, without
// blocking or reading without end.

#include "platform/Registry.h"
#include "tests/fuzz/FuzzRegistry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Hive { File, LinkToFile, OverLimit, Folder, Fifo, LinkToZero, Kinds };

// One hive path of each kind, made once; an input writes only the text of
// the kinds that hold one.
class Hives {
public:
    Hives() {
        folder.Write("folder.ini/inside.ini", "[K]\nA=1\n");
        if (symlink(folder.File("text.ini").c_str(), Path(Hive::LinkToFile).c_str()) != 0 ||
            mkfifo(Path(Hive::Fifo).c_str(), 0600) != 0 || symlink("/dev/zero", Path(Hive::LinkToZero).c_str()) != 0)
            std::abort();
    }

    std::string Path(Hive kind) const {
        static const char* const names[] = {"file.ini", "link.ini", "over.ini", "folder.ini", "fifo.ini", "zero.ini"};
        return folder.File(names[static_cast<int>(kind)]);
    }

    // Puts text where the kind's path leads (for a file past the limit, at
    // its start, the rest zeros) and gives the path.
    std::string Make(Hive kind, const std::string& text) const {
        switch (kind) {
        case Hive::File:
            folder.Write("file.ini", text);
            break;
        case Hive::LinkToFile:
            folder.Write("text.ini", text);
            break;
        case Hive::OverLimit:
            folder.Write("over.ini", text);
            if (truncate(Path(kind).c_str(), Platform::RegistryHiveLimit + 1 + text.size()) != 0)
                std::abort();
            break;
        default:
            break;
        }
        return Path(kind);
    }

private:
    TestSupport::TempDir folder;
};

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    std::vector<std::string> seeds;
    for (const std::string& lookup : FuzzRegistry::Seeds())
        for (int kind = 0; kind < static_cast<int>(Hive::Kinds); ++kind)
            seeds.push_back(std::string(1, static_cast<char>(kind)) + lookup);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Hives hives;
    FuzzRegistry::Lookup lookup;
    if (size < 1 || !FuzzRegistry::Split(FuzzSupport::AsString(data + 1, size - 1), lookup))
        return 0;
    const Hive kind = static_cast<Hive>(data[0] % static_cast<int>(Hive::Kinds));
    Platform::SetRegistryHivePath(Platform::RegistryRoot::CurrentUser, hives.Make(kind, lookup.hive));

    std::string read = "unchanged";
    const bool found = Platform::ReadRegistryText(Platform::RegistryRoot::CurrentUser, lookup.key, lookup.value, read);
    std::string expected = "unchanged";
    const bool readable = (kind == Hive::File || kind == Hive::LinkToFile) &&
                          lookup.hive.size() <= Platform::RegistryHiveLimit;
    const bool expectedFound =
        readable && Platform::FindRegistryText(lookup.hive, lookup.key, lookup.value, expected);
    if (found != expectedFound || read != expected)
        std::abort();
    return 0;
}
