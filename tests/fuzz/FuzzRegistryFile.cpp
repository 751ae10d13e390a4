// The registry stand-in's hive file, read as the game reads its values. The
// input's first byte chooses the root asked and what its hive path names; the
// rest is "key path\nvalue name\nhive text". A regular file (also through a
// link, and one whose size is only known once read, as a /proc file's) must
// answer as its text does; a missing file or folder on the way, a link loop,
// a folder, a FIFO without a writer, a link to an endless device and a file
// past the size limit must answer nothing, without blocking or reading
// without end; so must a root that no file stands in for.

#include "platform/Registry.h"
#include "tests/fuzz/FuzzRegistry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Hive {
    File,
    LinkToFile,
    SizeKnownWhenRead,
    OverLimit,
    Folder,
    Fifo,
    LinkToZero,
    Missing,
    UnderAFile,
    LinkLoop,
    Kinds
};
constexpr int HiveKinds = static_cast<int>(Hive::Kinds);
constexpr int Roots = 5;

// A file of the process's own whose size says 0 though it holds text.
const char* const SizeKnownWhenReadPath = "/proc/self/cmdline";

// One hive path of each kind, made once; an input writes only the text of
// the kinds that hold one.
class Hives {
public:
    Hives() {
        folder.Write("folder.ini/inside.ini", "[K]\nA=1\n");
        folder.Write("plain", "");
        if (symlink(folder.File("text.ini").c_str(), Path(Hive::LinkToFile).c_str()) != 0 ||
            mkfifo(Path(Hive::Fifo).c_str(), 0600) != 0 || symlink("/dev/zero", Path(Hive::LinkToZero).c_str()) != 0 ||
            symlink(Path(Hive::LinkLoop).c_str(), Path(Hive::LinkLoop).c_str()) != 0)
            std::abort();
        std::ifstream text(SizeKnownWhenReadPath, std::ios::binary);
        procText.assign(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
        struct stat info;
        if (procText.empty() || stat(SizeKnownWhenReadPath, &info) != 0 || info.st_size != 0)
            std::abort();
    }

    std::string Path(Hive kind) const {
        static const char* const names[] = {"file.ini", "link.ini",    "",           "over.ini",
                                            "folder.ini", "fifo.ini",  "zero.ini", "missing.ini",
                                            "plain/hive.ini", "loop.ini"};
        return kind == Hive::SizeKnownWhenRead ? SizeKnownWhenReadPath : folder.File(names[static_cast<int>(kind)]);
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

    // The text a reader must find behind the kind's path, or false when it
    // must find none.
    bool Readable(Hive kind, const std::string& inputText, std::string& text) const {
        if (kind == Hive::SizeKnownWhenRead) {
            text = procText;
            return true;
        }
        text = inputText;
        return (kind == Hive::File || kind == Hive::LinkToFile) && inputText.size() <= Platform::RegistryHiveLimit;
    }

private:
    TestSupport::TempDir folder;
    std::string procText;
};

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    const int currentUser = static_cast<int>(Platform::RegistryRoot::CurrentUser);
    std::vector<std::string> seeds;
    for (const std::string& lookup : FuzzRegistry::Seeds())
        for (int kind = 0; kind < HiveKinds; ++kind)
            seeds.push_back(std::string(1, static_cast<char>(kind + HiveKinds * currentUser)) + lookup);
    // The machine's root, and a root without a file.
    const std::string lookup = FuzzRegistry::Seeds().front();
    for (Platform::RegistryRoot root : {Platform::RegistryRoot::LocalMachine, Platform::RegistryRoot::ClassesRoot})
        seeds.push_back(std::string(1, static_cast<char>(HiveKinds * static_cast<int>(root))) + lookup);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Hives hives;
    FuzzRegistry::Lookup lookup;
    if (size < 1 || !FuzzRegistry::Split(FuzzSupport::AsString(data + 1, size - 1), lookup))
        return 0;
    const Hive kind = static_cast<Hive>(data[0] % HiveKinds);
    const auto root = static_cast<Platform::RegistryRoot>(data[0] / HiveKinds % Roots);
    const bool rootHasFile =
        root == Platform::RegistryRoot::CurrentUser || root == Platform::RegistryRoot::LocalMachine;
    Platform::SetRegistryHivePath(root, hives.Make(kind, lookup.hive));

    std::string read = "unchanged";
    const bool found = Platform::ReadRegistryText(root, lookup.key, lookup.value, read);
    std::string expected = "unchanged";
    std::string text;
    const bool expectedFound = rootHasFile && hives.Readable(kind, lookup.hive, text) &&
                               Platform::FindRegistryText(text, lookup.key, lookup.value, expected);
    if (found != expectedFound || read != expected)
        std::abort();
    return 0;
}
