// The data builder's output folder: a run removes only what the builder
// wrote, stops before touching anything where its names are taken or a link
// would lead it outside, and waits for another run over the folder. The
// folder's rules run here over a few names of their own; the builder itself
// runs over its manifest where it stops before writing, which takes no time,
// and once whole, as the build that waits.

#include "tools/databuild/GameFolder.h"

#include "tests/scripts/ScriptRun.h"
#include "tests/support/TempDir.h"
#include "tools/databuild/Build.h"
#include "tools/databuild/Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using TestSupport::TempDir;

// What one run writes: a file in data\, one in a folder of data\, one under ui\.
const std::vector<std::string> Names = {"data\\one.bin", "data\\a\\two.bin", "ui\\texts\\three.ini"};

// A root-relative name as a path relative to the root, as the builder maps it.
std::string OnDisk(const std::string& name) {
    return DataBuild::DiskPath("", name).substr(1);
}

// A run of the builder over the names, each written as "<bytes> <name>";
// returns what it kept, relative to the root.
std::set<std::string> RunOver(const TempDir& root, const std::vector<std::string>& names, const std::string& bytes) {
    const std::vector<std::string> kept =
        DataBuild::RewriteGameFolder(root.Path(), names, [&](DataBuild::GameFolder& folder) {
            for (const std::string& name : names)
                folder.WriteBinary(name, bytes + " " + name);
        });
    std::set<std::string> relative;
    for (const std::string& path : kept)
        relative.insert(fs::relative(path, root.Path()).generic_string());
    return relative;
}

// Everything under the folder, by relative path: a file's bytes, a folder,
// or a link's target.
std::map<std::string, std::string> Tree(const TempDir& root) {
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.Path())) {
        const std::string relative = fs::relative(entry.path(), root.Path()).generic_string();
        if (entry.is_symlink())
            tree[relative] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            tree[relative] = "folder";
        else
            tree[relative] = "file: " + root.Read(relative);
    }
    return tree;
}

std::vector<std::string> ListedNames(const TempDir& root) {
    std::vector<std::string> names;
    std::string text = root.Read(DataBuild::WrittenListName);
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        names.push_back(text.substr(at, end - at));
    return names;
}

// A path the run writes itself: one of its names or its list.
bool IsWritten(const std::string& path) {
    return path.rfind(DataBuild::WrittenListName, 0) == 0 ||
           std::any_of(Names.begin(), Names.end(), [&path](const std::string& name) { return OnDisk(name) == path; });
}

TEST(GameFolderTest, ARunRemovesWhatTheBuilderWroteAndKeepsEverythingElse) {
    const struct {
        const char* folder;
        std::function<void(const TempDir&)> make;
        std::set<std::string> kept;  // named for the log
        std::set<std::string> gone;  // of what was there before the run
    } rows[] = {
        {"foreign files in data and ui, none listed",
         [](const TempDir& root) {
             root.Write("data/notes.txt", "notes");
             root.Write("ui/draft.txt", "draft");
             root.Write("data/a/mine.txt", "mine");
         },
         {"data/notes.txt", "ui/draft.txt", "data/a/mine.txt"},
         {}},
        {"written by the builder before it listed its files",
         [](const TempDir& root) {
             for (const std::string& name : Names)
                 root.Write(OnDisk(name), "old");
             root.Write("data/dropped.bin", "a name the manifest has since dropped");
         },
         {"data/dropped.bin"},
         {}},
        {"written by the listing builder, then files dropped from its names",
         [](const TempDir& root) {
             std::vector<std::string> earlier = Names;
             earlier.insert(earlier.end(), {"data\\a\\dropped.bin", "ui\\dropped\\four.ini"});
             RunOver(root, earlier, "old");
             root.Write("data/notes.txt", "notes");
         },
         {},
         {"data/a/dropped.bin", "ui/dropped/four.ini", "ui/dropped"}},
        {"a list edited to name files outside data and ui",
         [](const TempDir& root) {
             RunOver(root, Names, "old");
             root.Write("notes.txt", "notes");
             root.Write(DataBuild::WrittenListName,
                        root.Read(DataBuild::WrittenListName) + "notes.txt\r\ndata\\..\\notes.txt\r\n");
         },
         {},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        TempDir root;
        row.make(root);
        const std::map<std::string, std::string> before = Tree(root);

        EXPECT_EQ(RunOver(root, Names, "new"), row.kept);

        for (const std::string& name : Names)
            EXPECT_EQ(root.Read(OnDisk(name)), "new " + name);
        EXPECT_EQ(ListedNames(root), Names);
        const std::map<std::string, std::string> after = Tree(root);
        for (const auto& [path, what] : before) {
            const auto found = after.find(path);
            if (row.gone.count(path)) {
                EXPECT_EQ(found, after.end()) << path << " is still there";
            } else if (what != "folder" && !IsWritten(path)) {
                EXPECT_TRUE(found != after.end() && found->second == what) << path << " was not kept as it was";
            }
        }
    }
}

// The rows where a run must stop; the last path each names. A row may lay
// files in a folder outside the root (the run must leave it as it was).
struct Stop {
    const char* folder;
    std::function<void(const TempDir& root, const TempDir& outside)> make;
    std::string named;
};

// A link in the root to the folder outside, which holds files of the names
// the builder would write through it ("<folder>/..." of names, relative).
void LinkOutside(const TempDir& root, const std::string& link, const TempDir& outside,
                 const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (OnDisk(name).rfind(link + "/", 0) == 0)
            outside.Write(OnDisk(name).substr(link.size() + 1), "outside, not the builder's");
    fs::create_directories(fs::path(root.File(link)).parent_path());
    fs::create_symlink(outside.Path(), root.File(link));
}

// A line added to the list of the last run, as an edit by hand would.
void AddListLine(const TempDir& root, const std::string& line) {
    root.Write(DataBuild::WrittenListName, root.Read(DataBuild::WrittenListName) + line + "\r\n");
}

// Over names, of which fileName lies in a folder of a folder of data.
std::vector<Stop> StopRows(const std::string& fileName, const std::vector<std::string>& names) {
    const std::string file = OnDisk(fileName);
    const std::string parent = file.substr(0, file.rfind('/'));
    return {
        {"holding Data", [](const TempDir& root, const TempDir&) { root.Write("Data/old.bin", "old"); }, "Data"},
        {"a folder where a file must go",
         [file](const TempDir& root, const TempDir&) { fs::create_directories(root.File(file)); }, file},
        {"data is a regular file", [](const TempDir& root, const TempDir&) { root.Write("data", "a file"); }, "data"},
        {"ui is a regular file", [](const TempDir& root, const TempDir&) { root.Write("ui", "a file"); }, "ui"},
        {"a file where a folder must go",
         [parent](const TempDir& root, const TempDir&) { root.Write(parent, "a file"); }, parent},
        {"a link where a file must go",
         [file](const TempDir& root, const TempDir& outside) {
             outside.Write("elsewhere.bin", "not the builder's");
             fs::create_directories(fs::path(root.File(file)).parent_path());
             fs::create_symlink(outside.File("elsewhere.bin"), root.File(file));
         },
         file},
        {"a folder of another case on the way",
         [parent](const TempDir& root, const TempDir&) {
             std::string other = parent;
             other[other.rfind('/') + 1] = static_cast<char>(std::toupper(other[other.rfind('/') + 1]));
             fs::create_directories(root.File(other));
         },
         parent},
        {"data is a link to a folder outside",
         [names](const TempDir& root, const TempDir& outside) { LinkOutside(root, "data", outside, names); }, "data"},
        {"ui is a link to a folder outside",
         [names](const TempDir& root, const TempDir& outside) { LinkOutside(root, "ui", outside, names); }, "ui"},
        {"a folder on the way is a link to a folder outside",
         [names, parent](const TempDir& root, const TempDir& outside) { LinkOutside(root, parent, outside, names); },
         parent},
        {"the list names a file through a link to a folder outside",
         [](const TempDir& root, const TempDir& outside) {
             outside.Write("victim.txt", "outside, not the builder's");
             fs::create_symlink(outside.Path(), root.File("data/link"));
             AddListLine(root, "data\\link\\victim.txt");
         },
         "data/link"},
        {"a line of the list holds a zero byte",
         [](const TempDir& root, const TempDir&) { AddListLine(root, std::string("data\\notes.txt\0junk", 19)); },
         DataBuild::WrittenListName},
    };
}

// Each stop, over a folder an earlier run listed and a file of the folder's
// own: nothing removed, nothing written, the list as it was, and nothing
// changed in the folder outside.
TEST(GameFolderTest, ARunStopsBeforeTouchingAnythingWhereANameIsTaken) {
    for (const Stop& stop : StopRows(Names[1], Names)) {
        SCOPED_TRACE(stop.folder);
        TempDir root, outside;
        RunOver(root, {stop.named == "data" ? "ui\\earlier.ini" : "data\\earlier.bin"}, "old");
        root.Write(stop.named == "data" ? "ui/notes.txt" : "data/notes.txt", "notes");
        stop.make(root, outside);
        const std::map<std::string, std::string> before = Tree(root), outsideBefore = Tree(outside);
        std::string message;
        try {
            RunOver(root, Names, "new");
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        EXPECT_NE(message.find(root.File(stop.named)), std::string::npos)
            << (message.empty() ? "the run did not stop" : message);
        EXPECT_TRUE(Tree(root) == before);
        EXPECT_TRUE(Tree(outside) == outsideBefore);
    }
}

// The same stops with the builder's own manifest: the program exits 1 naming
// the path and leaves the folder, and the folder outside, as they were.
TEST(GameFolderTest, TheBuilderStopsBeforeWritingWhereAManifestNameIsTaken) {
    std::vector<std::string> names;
    for (const DataBuild::ManifestEntry& entry : DataBuild::GameManifest())
        names.push_back(entry.name);
    const auto deep = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        return std::count(name.begin(), name.end(), '\\') >= 2;
    });
    ASSERT_NE(deep, names.end());
    for (const Stop& stop : StopRows(*deep, names)) {
        SCOPED_TRACE(stop.folder);
        TempDir root, outside;
        root.Write(stop.named == "data" ? "ui/notes.txt" : "data/notes.txt", "notes");
        stop.make(root, outside);
        const std::map<std::string, std::string> before = Tree(root), outsideBefore = Tree(outside);
        const TestSupport::ScriptRun run =
            TestSupport::RunScript(std::string(MOSSGARDEN_DATABUILD) + " '" + root.Path() + "'");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(root.File(stop.named)), std::string::npos) << run.output;
        EXPECT_TRUE(Tree(root) == before);
        EXPECT_TRUE(Tree(outside) == outsideBefore);
    }
}

// The engine's own message, where a writer fails, names the path on disk as
// the checks do, not the root joined to the game's name with backslashes.
TEST(GameFolderTest, AFileThatCannotBeWrittenIsNamedByItsPathOnDisk) {
    TempDir root;
    std::string message;
    try {
        DataBuild::RewriteGameFolder(root.Path(), Names, [&](DataBuild::GameFolder& folder) {
            fs::create_directories(root.File(OnDisk(Names[1])));
            folder.WriteBinary(Names[1], "new");
        });
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    EXPECT_NE(message.find('"' + root.File(OnDisk(Names[1])) + '"'), std::string::npos) << message;
}

// A second build started while a first writes the folder, the first held
// half way: the second waits, saying so, and runs once the first has ended.
// Both end well, and the folder and its list are the second's, whole.
TEST(GameFolderTest, ASecondBuildIntoTheFolderWaitsForTheFirst) {
    TempDir root;
    RunOver(root, Names, "old");
    std::promise<void> held, release;
    std::shared_future<void> released = release.get_future().share();
    std::string firstError;
    std::thread first([&]() {
        try {
            DataBuild::RewriteGameFolder(root.Path(), Names, [&](DataBuild::GameFolder& folder) {
                folder.WriteBinary(Names[0], "first");
                held.set_value();
                released.wait();
                for (std::size_t i = 1; i < Names.size(); ++i)
                    folder.WriteBinary(Names[i], "first");
            });
        } catch (const std::exception& error) {
            firstError = error.what();
        }
    });
    held.get_future().wait();

    const std::string waiting = "databuild: waiting for another build writing " + root.Path() + " to end\n";
    FILE* second = popen((std::string(MOSSGARDEN_DATABUILD) + " '" + root.Path() + "' 2>&1").c_str(), "r");
    ASSERT_NE(second, nullptr);
    std::string output;
    char buffer[512];
    // Until the second says it waits, or ends without waiting.
    while (output.find(waiting) == std::string::npos && std::fgets(buffer, sizeof buffer, second))
        output += buffer;
    release.set_value();
    first.join();
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, second))
        output.append(buffer, got);
    const int status = pclose(second);

    EXPECT_EQ(firstError, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_EQ(output, waiting);
    EXPECT_NO_THROW(DataBuild::CheckGameFolder(root.Path(), false));
    std::string list;
    for (const DataBuild::ManifestEntry& entry : DataBuild::GameManifest())
        list += entry.name + "\r\n";
    EXPECT_TRUE(root.Read(DataBuild::WrittenListName) == list) << "the list is not the second build's, whole";
    EXPECT_FALSE(root.Exists(std::string(DataBuild::WrittenListName) + ".new"));
    for (const std::string& name : Names)
        EXPECT_FALSE(root.Exists(OnDisk(name))) << name << ", the first build's, is still there";
}

}  // namespace
