/*
 * Tests the Linux file layer on its own temporary folders: backslash names mapped onto native
 * paths, names resolved without regard to case, mask matching, folder search, the app data folder
 * taken from the environment, guarded tree deletion, file replacement, opens that refuse anything
 * but a regular file, and moving a file aside to a free name. ScopedVariable changes an
 * environment variable for one block and restores it afterwards. Names flattens search results
 * into one string that can be compared. FifoRelease watches a FIFO from a second thread, so an
 * open that wrongly blocks on it ends the test with a failure instead of hanging it.
 */
#include "platform/FileSystem.h"

#include "tests/support/TempDir.h"
#include "tests/support/WriteFailures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::TempDir;

namespace {

// Sets an environment variable for the life of the object, then puts it back.
class ScopedVariable {
public:
    // The old value is copied into a std::string before setenv runs, because setenv may overwrite
    // the string that getenv returned; a null value unsets the variable instead of setting it.
    ScopedVariable(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name))
            previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back the value saved at construction, or unsets the variable if it had none then.
    ~ScopedVariable() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name string must outlive this object; every caller here
    // passes a string literal.
    const char* name;
    // Empty when the variable was unset at construction, which keeps an unset variable apart from
    // one set to an empty string.
    std::optional<std::string> previous;
};

// Each name is followed by a space, and folders get a slash first: a file b.pak and a folder
// sub.pak give "b.pak sub.pak/ ".
std::string Names(const std::vector<Platform::FoundFile>& found) {
    std::string text;
    for (const Platform::FoundFile& file : found)
        text += file.name + (file.isFolder ? "/ " : " ");
    return text;
}

}  // namespace

TEST(FileSystem, NamesAreMappedOntoLinuxPaths) {
    struct Case {
        const char* name;
        const char* native;
        bool absolute;
    } cases[] = {
        {"data\\models\\box.mlf", "data/models/box.mlf", false},
        {"data\\\\wood.jpg", "data/wood.jpg", false},
        {"\\data\\x.bmp", "data/x.bmp", false},
        {"\\\\home\\user\\x", "/home/user/x", true},
        {"/opt//game/\\data\\", "/opt/game/data", true},
        {"/", "/", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::ToNativePath(c.name), c.native) << c.name;
        EXPECT_EQ(Platform::IsAbsolutePath(c.name), c.absolute) << c.name;
    }
}

// Both Data and data exist, so each component is matched exactly if it can be, else by its first
// match without regard to case. Parts that don't exist are kept as written after the existing
// prefix: \DATA\New\File.txt becomes /Data/New/File.txt.
TEST(FileSystem, ComponentsResolveWithoutRegardToCaseExactMatchFirst) {
    TempDir dir;
    dir.Write("Data/Models/Box.MLF", "x");
    dir.Write("Data/b.txt", "x");
    dir.Write("data/c.txt", "x");
    struct Case {
        const char* name;
        const char* resolved;
    } cases[] = {
        {"\\DATA\\MODELS\\box.mlf", "/Data/Models/Box.MLF"},  // "Data" sorts before "data"
        {"\\data\\c.txt", "/data/c.txt"},                     // the exact folder wins
        {"\\Data\\B.TXT", "/Data/b.txt"},
        {"\\data\\new\\file.txt", "/data/new/file.txt"},  // missing parts stay as written
        {"\\DATA\\New\\File.txt", "/Data/New/File.txt"},
    };
    // dir.Path() is already native; only the appended part uses backslashes and needs resolving.
    for (const Case& c : cases)
        EXPECT_EQ(Platform::ResolvePath(dir.Path() + c.name), dir.Path() + c.resolved) << c.name;
    // PathExists and IsFolder resolve case the same way ResolvePath does, and IsFolder is false
    // for a file that exists.
    EXPECT_TRUE(Platform::PathExists(dir.Path() + "\\DATA\\MODELS\\BOX.mlf"));
    EXPECT_TRUE(Platform::IsFolder(dir.Path() + "\\DATA\\models"));
    EXPECT_FALSE(Platform::IsFolder(dir.Path() + "\\DATA\\models\\box.mlf"));
}

// '*' matches any run of characters, including none, and '?' matches exactly one. The whole name
// must match, so pack0.pakx fails *.pak. An empty mask matches nothing here.
TEST(FileSystem, MasksMatchWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"pack0.pak", "*.pak", true},
        {"PACK0.PAK", "*.pak", true},
        {"pack0.pakx", "*.pak", false},
        {"a.prf", "?.prf", true},
        {"ab.prf", "?.prf", false},
        {"anything", "*", true},
        {"", "*", true},
        {"abc", "a*c", true},
        {"abcd", "a*c", false},
        {"a.b.c", "*.*.c", true},
        {"x", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::MatchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

TEST(FileSystem, SearchSortsWithoutCaseAndNeverListsLinkedFolders) {
    TempDir outside;
    outside.Write("secret.pak", "x");
    TempDir dir;
    dir.Write("b.pak", "x");
    dir.Write("A.PAK", "x");
    dir.Write("c.txt", "x");
    dir.Write("sub.pak/inner.pak", "x");
    dir.Write("target.bin", "x");
    // A folder link to a folder outside this one; it must never be listed, so a search cannot lead
    // out of the folder.
    std::filesystem::create_directory_symlink(outside.Path(), dir.File("linked.pak"));
    std::filesystem::create_symlink(dir.File("target.bin"), dir.File("file-link.pak"));
    std::filesystem::create_symlink(dir.File("gone.bin"), dir.File("dangling.pak"));
    // A link to itself, so following it fails; it is still listed as a plain name.
    std::filesystem::create_symlink(dir.File("loop.pak"), dir.File("loop.pak"));

    // The order ignores case, so A.PAK comes before b.pak. c.txt fails the mask. sub.pak is a real
    // folder and is marked with a slash, but its inner.pak is not listed, so the search does not
    // go down into folders. The dangling, file and loop links are listed as files, and linked.pak
    // is left out.
    EXPECT_EQ(Names(Platform::FindFiles(dir.Path(), "*.pak")),
              "A.PAK b.pak dangling.pak file-link.pak loop.pak sub.pak/ ");
    // The folder name is resolved without regard to case before it is listed.
    EXPECT_EQ(Names(Platform::FindFiles(dir.Path() + "\\SUB.PAK", "*")), "inner.pak ");
    // A folder that doesn't exist gives an empty result rather than an error.
    EXPECT_TRUE(Platform::FindFiles(dir.File("missing"), "*").empty());
    // The part before a NUL byte is a real folder, yet the name is not.
    EXPECT_TRUE(Platform::FindFiles(dir.Path() + std::string("\\sub.pak\0x", 10), "*").empty());
}

// XDG_DATA_HOME is used only when it is absolute; otherwise the folder is HOME/.local/share.
// Whichever is chosen is created.
TEST(FileSystem, AppDataFolderComesFromAbsoluteXdgDataHomeElseHome) {
    TempDir dir;
    {
        // The value comes from a temporary, which is fine because setenv copies it while the
        // constructor runs.
        ScopedVariable data("XDG_DATA_HOME", dir.File("xdg/share").c_str());
        EXPECT_EQ(Platform::GetAppDataPath(), dir.File("xdg/share"));
        EXPECT_TRUE(std::filesystem::is_directory(dir.File("xdg/share")));
    }
    {
        ScopedVariable data("XDG_DATA_HOME", "relative/share");
        ScopedVariable home("HOME", dir.File("home").c_str());
        EXPECT_EQ(Platform::GetAppDataPath(), dir.File("home/.local/share"));
        EXPECT_TRUE(std::filesystem::is_directory(dir.File("home/.local/share")));
        // The relative XDG value is ignored completely; nothing is created relative to the working
        // folder.
        EXPECT_FALSE(std::filesystem::exists(dir.File("relative")));
    }
    {
        ScopedVariable data("XDG_DATA_HOME", nullptr);
        ScopedVariable home("HOME", nullptr);
        // With both variables unset, there is no folder to give, and the result is an empty
        // string.
        EXPECT_EQ(Platform::GetAppDataPath(), "");
    }
}

TEST(FileSystem, DeleteTreeRefusesDangerousNames) {
    TempDir dir;
    dir.Write("keep/a.txt", "x");
    // Each name is either a root ("\\\\" is two backslashes and maps to "/") or ends in or passes
    // through "." or "..". Each is refused, and keep/a.txt must survive every attempt.
    const std::string refused[] = {
        "", "/", "\\\\", "//", "/.", dir.File("keep/../keep"), dir.Path() + "\\keep\\..", dir.File("keep/."),
    };
    for (const std::string& name : refused)
        EXPECT_FALSE(Platform::DeleteTree(name)) << name;
    EXPECT_TRUE(dir.Exists("keep/a.txt"));
}

// The tree is found through a name in a different case. The link inside it is removed, but the
// folder it points at is kept. A single file is deleted too, and deleting a name that no longer
// exists returns false.
TEST(FileSystem, DeleteTreeRemovesLinksButNotWhatTheyPointAt) {
    TempDir outside;
    outside.Write("precious.txt", "x");
    TempDir dir;
    dir.Write("Profile/data.prf", "x");
    std::filesystem::create_directory_symlink(outside.Path(), dir.File("Profile/link"));

    EXPECT_TRUE(Platform::DeleteTree(dir.Path() + "\\profile"));
    EXPECT_FALSE(dir.Exists("Profile"));
    EXPECT_TRUE(outside.Exists("precious.txt"));

    dir.Write("single.txt", "x");
    EXPECT_TRUE(Platform::DeleteTree(dir.File("single.txt")));
    EXPECT_FALSE(dir.Exists("single.txt"));
    EXPECT_FALSE(Platform::DeleteTree(dir.File("single.txt")));
}

// On success the target holds the source's bytes and the source name is gone. A missing source
// returns false and leaves the target as it was.
TEST(FileSystem, ReplaceFileSwapsInTheNewFileOrKeepsTheOld) {
    TempDir dir;
    dir.Write("game.ini", "old");
    dir.Write("game.ini.tmp", "new");
    EXPECT_TRUE(Platform::ReplaceFile(dir.File("game.ini.tmp"), dir.File("game.ini")));
    EXPECT_EQ(dir.Read("game.ini"), "new");
    EXPECT_FALSE(dir.Exists("game.ini.tmp"));

    EXPECT_FALSE(Platform::ReplaceFile(dir.File("missing.tmp"), dir.File("game.ini")));
    EXPECT_EQ(dir.Read("game.ini"), "new");
}

// Opens the FIFO from the other side when an open has waited on it for a
// second, so that a test of an open that waits fails instead of hanging.
class FifoRelease {
public:
    // The thread starts in the initializer list; it is declared last, so the FIFO name, mutex,
    // condition variable and flags are all built before Watch runs.
    explicit FifoRelease(std::string fifo) : fifo(std::move(fifo)), thread([this] { Watch(); }) {}
    // done is set under the lock so that Watch's predicate sees it. If the object is destroyed
    // within the second, Watch returns without opening the FIFO.
    ~FifoRelease() {
        {
            std::lock_guard<std::mutex> guard(lock);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }
    // Read from the test thread while the watcher may still be writing it, hence the atomic.
    bool Waited() const { return waited; }

private:
    void Watch() {
        std::unique_lock<std::mutex> guard(lock);
        // wait_for with a predicate returns true only when done was set before the timeout,
        // meaning the test finished in time.
        if (wake.wait_for(guard, std::chrono::seconds(1), [this] { return done; }))
            return;
        waited = true;
        // Both ends at once: a reader and a writer waiting are both let go.
        const int both = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        // The descriptor stays open until destruction so that the released opener keeps a peer;
        // then it is closed only if the open succeeded.
        wake.wait(guard, [this] { return done; });
        if (both >= 0)
            close(both);
    }

    std::string fifo;
    std::mutex lock;
    std::condition_variable wake;
    // Guarded by lock; it is both the predicate for the waits and the signal to stop.
    bool done = false;
    std::atomic<bool> waited{false};
    std::thread thread;
};

// A FIFO, a folder or a link to a device at a file's name: every open
// fails at once, naming what is there, and never waits for a FIFO's other
// side; a regular file's descriptor is a blocking one.
TEST(FileSystem, OnlyARegularFileOpensAndNoOpenWaits) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("folder"));
    // A link to a character device, which must be refused just like the FIFO.
    std::filesystem::create_symlink("/dev/zero", dir.File("zero"));
    struct Case {
        const char* name;
        int error;
    };
    // Each kind has its own errno: ENXIO for the FIFO and the device, EISDIR for the folder.
    for (const Case& c : {Case{"fifo", ENXIO}, Case{"folder", EISDIR}, Case{"zero", ENXIO}}) {
        const std::string path = dir.File(c.name);
        for (const char* mode : {"r", "w", "a"}) {
            // A new watch for each mode, so every open gets its own second; it always watches the
            // FIFO, even when another name is being opened.
            FifoRelease release(dir.File("fifo"));
            // Cleared first, so that an errno left over from an earlier call cannot pass the
            // check.
            errno = 0;
            std::FILE* stream = Platform::OpenRegularStream(path, mode);
            EXPECT_EQ(stream, nullptr) << c.name << " " << mode;
            EXPECT_EQ(errno, c.error) << c.name << " " << mode;
            // Closed only if the open wrongly succeeded, so a failing case does not leak a stream.
            if (stream)
                std::fclose(stream);
            Platform::File file;
            // Mode "r" goes through OpenForReading; "w" and "a" both go through OpenForWriting.
            EXPECT_FALSE(mode[0] == 'r' ? file.OpenForReading(path) : file.OpenForWriting(path))
                << c.name << " " << mode;
            EXPECT_FALSE(release.Waited()) << c.name << " " << mode << ": the open waited for the FIFO's other side";
        }
        // Both error codes give the same text to the player.
        EXPECT_EQ(Platform::OpenFailureText(c.error), "not a regular file");
    }

    dir.Write("regular.bin", "abc");
    const int descriptor = Platform::OpenRegularFile(dir.File("regular.bin"), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // The descriptor for a regular file must not be left non-blocking: O_NONBLOCK has to be clear
    // in its flags.
    EXPECT_EQ(fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0);
    close(descriptor);
}

// Setting aside what is not a regular file moves it as it is: it has no
// bytes to force to disk, and it must not be waited on.
TEST(FileSystem, MoveToFreeNameMovesAFifoOrAFolderAsItIs) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("profiles.pmf").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("high_scores.hsf"));
    for (const char* name : {"profiles.pmf", "high_scores.hsf"}) {
        // If the move opened the FIFO, it would block there, and after a second the watch would
        // release it and report that it waited.
        FifoRelease release(dir.File("profiles.pmf"));
        EXPECT_TRUE(Platform::MoveToFreeName(dir.File(name), dir.File(std::string(name) + ".bad"))) << name;
        EXPECT_FALSE(release.Waited()) << name;
        EXPECT_FALSE(dir.Exists(name)) << name;
        EXPECT_TRUE(dir.Exists(std::string(name) + ".bad")) << name;
    }
}

// A file the player may not read is set aside all the same: the move needs
// no right to the file, and its folder is synced in place of its bytes.
TEST(FileSystem, MoveToFreeNameMovesAFileItMayNotOpen) {
    TempDir dir;
    // The length is given so the embedded NUL is kept; the later read checks all 19 bytes.
    const std::string bytes("unreadable\0settings", 19);
    dir.Write("Mossgarden.ini", bytes);
    // Mode 0 takes away every right, so only the folder entry can be changed.
    ASSERT_EQ(chmod(dir.File("Mossgarden.ini").c_str(), 0), 0);
    std::vector<std::string> synced;
    Platform::SetFolderSyncObserver([&synced](const std::string& folder) { synced.push_back(folder); });
    {
        TestSupport::FileModesEnforced modes;
        // Inside this scope, open must really be denied with EACCES, so the move is tested on a
        // file it cannot open.
        ASSERT_LT(open(dir.File("Mossgarden.ini").c_str(), O_RDONLY), 0) << "the file is readable";
        ASSERT_EQ(errno, EACCES);
        EXPECT_TRUE(Platform::MoveToFreeName(dir.File("Mossgarden.ini"), dir.File("Mossgarden.ini.bad")));
    }
    // Cleared before synced goes out of scope, because the observer holds a reference to it.
    Platform::SetFolderSyncObserver(nullptr);
    EXPECT_FALSE(dir.Exists("Mossgarden.ini"));
    // Rights are given back only so the test can read the moved bytes.
    chmod(dir.File("Mossgarden.ini.bad").c_str(), 0600);
    EXPECT_EQ(dir.Read("Mossgarden.ini.bad"), bytes);
    // Exactly one folder sync is expected, and it is for the folder that holds both names.
    EXPECT_EQ(synced, std::vector<std::string>{dir.Path()});
}

// Whatever holds the new name (an earlier copy, a folder, a link that leads
// nowhere) stays as it is, and so does the file: nothing is replaced,
// nothing is written through a link.
TEST(FileSystem, MoveToFreeNameNeverReplacesWhatHoldsTheName) {
    TempDir dir;
    dir.Write("Mossgarden.ini.bad", "the first copy");
    dir.Write("folder.bad/notes.txt", "the player's");
    std::filesystem::create_symlink(dir.File("nowhere"), dir.File("link.bad"));
    // A regular file, a folder with contents, and a dangling link in turn; each must make the move
    // fail with EEXIST.
    for (const char* taken : {"Mossgarden.ini.bad", "folder.bad", "link.bad"}) {
        // Rewritten each round, so each check sees the source as it stood before that attempt.
        dir.Write("Mossgarden.ini", "the second copy");
        errno = 0;
        EXPECT_FALSE(Platform::MoveToFreeName(dir.File("Mossgarden.ini"), dir.File(taken))) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
        EXPECT_EQ(dir.Read("Mossgarden.ini"), "the second copy") << taken;
    }
    EXPECT_EQ(dir.Read("Mossgarden.ini.bad"), "the first copy");
    EXPECT_EQ(dir.Read("folder.bad/notes.txt"), "the player's");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.bad")));
    // nowhere was never created, so the move wrote nothing through the link.
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
}

TEST(FileSystem, FilesOpenOnlyOnRegularFiles) {
    TempDir dir;
    dir.Write("folder/a.bin", "abcdef");
    Platform::File file;
    // A folder is refused both for reading and for writing, and a missing name is refused for
    // reading.
    EXPECT_FALSE(file.OpenForReading(dir.File("folder")));
    EXPECT_FALSE(file.OpenForWriting(dir.File("folder")));
    EXPECT_FALSE(file.OpenForReading(dir.File("missing")));

    // A successful open resolves case; the same File object is reopened later on another file.
    ASSERT_TRUE(file.OpenForReading(dir.Path() + "\\FOLDER\\A.BIN"));
    EXPECT_EQ(file.GetSize(), 6u);
    char bytes[8] = {};
    // A read from offset 4 of a 6-byte file, with room for 8, returns only the 2 bytes that are
    // there.
    EXPECT_EQ(file.ReadAt(4, bytes, 8), 2u);
    EXPECT_EQ(std::string(bytes, 2), "ef");

    // Opening for writing creates out.bin, which did not exist before.
    ASSERT_TRUE(file.OpenForWriting(dir.File("folder/out.bin")));
    EXPECT_EQ(file.WriteAt(0, "hello", 5), 5u);
    // The second write at offset 0 replaces only the first byte, so "hello" becomes "Jello" and
    // the file is not truncated.
    EXPECT_EQ(file.WriteAt(0, "J", 1), 1u);
    file.Close();
    EXPECT_EQ(dir.Read("folder/out.bin"), "Jello");
}
