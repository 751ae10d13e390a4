// The registry stand-in's hive file, read as the game reads its values. The
// input's first byte chooses what the hive path names; the rest is "key
// path\nvalue name\nhive text". A regular file (also through a link) must
// answer as its text does; a folder, a FIFO without a writer, a link to an
// endless device and a file past the size limit must answer nothing, without
// blocking or reading without end.

#include "platform/Registry.h"
#include "tests/fuzz/FuzzRegistry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Hive { File, LinkToFile, OverLimit, Folder, Fifo, LinkToZero, Kinds };

// Makes the hive path name the chosen kind of thing, the text inside where it
// can hold one.
void MakeHive(Hive kind, const std::string& path, const std::string& text, const TestSupport::TempDir& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    const std::string file = folder.File("hive-text.ini");
    switch (kind) {
    case Hive::File:
    case Hive::OverLimit:
        folder.Write("hive.ini", text);
        if (kind == Hive::OverLimit && truncate(path.c_str(), Platform::RegistryHiveLimit + 1 + text.size()) != 0)
            std::abort();
        break;
    case Hive::LinkToFile:
        folder.Write("hive-text.ini", text);
        if (symlink(file.c_str(), path.c_str()) != 0)
            std::abort();
        break;
    case Hive::Folder:
        folder.Write("hive.ini/inside.ini", text);
        break;
    case Hive::Fifo:
        if (mkfifo(path.c_str(), 0600) != 0)
            std::abort();
        break;
    case Hive::LinkToZero:
        if (symlink("/dev/zero", path.c_str()) != 0)
            std::abort();
        break;
    case Hive::Kinds:
        break;
    }
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    std::vector<std::string> seeds;
    for (const std::string& lookup : FuzzRegistry::Seeds())
        for (int kind = 0; kind < static_cast<int>(Hive::Kinds); ++kind)
            seeds.push_back(std::string(1, static_cast<char>(kind)) + lookup);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TestSupport::TempDir folder;
    FuzzRegistry::Lookup lookup;
    if (size < 1 || !FuzzRegistry::Split(FuzzSupport::AsString(data + 1, size - 1), lookup))
        return 0;
    const Hive kind = static_cast<Hive>(data[0] % static_cast<int>(Hive::Kinds));
    const std::string path = folder.File("hive.ini");
    MakeHive(kind, path, lookup.hive, folder);
    Platform::SetRegistryHivePath(Platform::RegistryRoot::CurrentUser, path);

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
