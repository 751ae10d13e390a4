// The file manager's look-ups over a pack: the input is a few look-up lines,
// a form feed, then the pack, which the manager loads from its pack folder.
// Each line is a name to test, open and read (Exists, Open), or "folder<TAB>
// mask" to list (ListFiles). A name the manager finds must open (or fail with
// the file layer's error) and read to its end; a listing holds no name twice,
// case aside. Names outside the root (absolute, or with a ".." component) are
// left out: they reach the disk, not the packs.

#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "platform/FileSystem.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/PackWriter.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <memory>
#include <set>

using TestSupport::MakePack;

namespace {

constexpr std::size_t MostLookups = 16;

bool InsideRoot(const std::string& name) {
    if (Platform::IsAbsolutePath(name) || name.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

void LookUp(Brassmoth::FileManager& files, const std::string& name) {
    if (!files.Exists(name))
        return;
    FuzzSupport::Tolerate([&] {
        std::unique_ptr<Brassmoth::FileBinary> file(files.Open(name, false, false));
        std::vector<std::uint8_t> bytes(file->GetSize());
        file->Read(bytes.data(), file->GetSize());
    });
}

void List(Brassmoth::FileManager& files, const std::string& folder, const std::string& mask) {
    std::vector<std::string> list;
    files.ListFiles(folder, mask, list);
    std::set<std::string> seen;
    for (const std::string& entry : list)
        if (entry.empty() || !seen.insert(Brassmoth::ToLowerCopy(entry)).second)
            std::abort();
    // The disk-only listing names files in the folder itself, never a pack entry.
    list.clear();
    files.ListFiles(folder, mask, list, Brassmoth::FileManager::ListScope::DiskFilesOnly);
    const std::string prefix = files.PathOf(folder) + "\\";
    for (const std::string& entry : list)
        if (entry.compare(0, prefix.size(), prefix) != 0)
            std::abort();
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    const std::string pack = MakePack({{"data\\a.txt", "pack a"},
                                       {"Data\\Models\\Box.MLF", "box"},
                                       {"profiles\\bert.prf", "b"},
                                       {"Profiles\\Bert.PRF", "second"},
                                       {"empty.bin", ""}});
    return {
        "data\\a.txt\nDATA\\\\MODELS\\\\BOX.MLF\nmissing.txt\nprofiles\t*.prf\n\t*\f" + pack,
        "empty.bin\ndata\tm\ndata\\models\t*.mlf\nprofiles\\\t?ert*\f" + pack,
        "x.txt\f" + MakePack({{"x.txt", "first"}, {"X.TXT", "second record"}}),
        "data\\fuzz.pak\nprofiles\t*\f" + MakePack({{"a.txt", "abc"}}, 101),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TestSupport::TempDir root;
    static Brassmoth::MessageManager log("Fuzz", false, false, "", "");
    const std::string input = FuzzSupport::AsString(data, size);
    const std::size_t split = input.find('\f');
    if (split == std::string::npos)
        return 0;
    root.Write("data/fuzz.pak", input.substr(split + 1));
    log.ClearMessages();
    Brassmoth::FileManager files(&log, root.Path(), "data");

    std::size_t start = 0, lookups = 0;
    while (start < split && lookups++ < MostLookups) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos || end > split)
            end = split;
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            if (InsideRoot(line))
                LookUp(files, line);
        } else if (InsideRoot(line.substr(0, tab))) {
            List(files, line.substr(0, tab), line.substr(tab + 1));
        }
    }
    return 0;
}
