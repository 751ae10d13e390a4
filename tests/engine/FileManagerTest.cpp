#include "engine/FileManager.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "platform/CodePage.h"
#include "tests/support/PackWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

using namespace Brassmoth;
using TestSupport::MakePack;
using TestSupport::TempDir;
using TestSupport::U32;

namespace {

std::string ReadWhole(FileManager& files, const std::string& name) {
    std::unique_ptr<FileBinary> file(files.Open(name, false, false));
    std::string bytes(file->GetSize(), '\0');
    file->Read(bytes.data(), file->GetSize());
    return bytes;
}

std::string OpenError(FileManager& files, const std::string& name) {
    try {
        delete files.Open(name, false, false);
    } catch (const FileError& error) {
        return error.GetMessage();
    }
    return "(opened)";
}

std::vector<std::string> LogLines(const MessageManager& log) {
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
        lines.push_back(log.GetMessage(i).text);
    return lines;
}

class FileManagerTest : public ::testing::Test {
protected:
    MessageManager log{"Test", false, false, "", ""};
    TempDir dir;
};

}  // namespace

TEST_F(FileManagerTest, PackEntriesAreFoundByAnyCaseAndDoubledBackslashes) {
    dir.Write("Data/pack0.pak", MakePack({{"Data\\Models\\Box.MLF", "box"}, {"data\\a.txt", "pack a"}}));
    FileManager files(&log, dir.Path(), "data");
    for (const char* name : {"DATA\\Models\\Box.MLF", "data\\\\models\\\\box.mlf", "data\\models\\box.mlf"}) {
        EXPECT_TRUE(files.Exists(name)) << name;
        EXPECT_EQ(ReadWhole(files, name), "box") << name;
    }
    std::uint32_t size = 0;
    EXPECT_TRUE(files.FindInPacks("DATA\\A.TXT", &size, nullptr));
    EXPECT_EQ(size, 6u);
    EXPECT_FALSE(files.Exists("data\\missing.txt"));
    EXPECT_EQ(LogLines(log), (std::vector<std::string>{
                                 "Initialization of File Manager...\n",
                                 "...Pack file " + dir.Path() + "\\data\\pack0.pak found...\n",
                                 "......It contains 2 files...\n",
                             }));
}

TEST_F(FileManagerTest, LooseFilesWinOverPackEntries) {
    dir.Write("data/pack0.pak", MakePack({{"data\\a.txt", "from pack"}, {"data\\b.txt", "only packed"}}));
    dir.Write("data/A.TXT", "loose");
    FileManager files(&log, dir.Path(), "data");
    EXPECT_EQ(ReadWhole(files, "data\\a.txt"), "loose");
    EXPECT_EQ(ReadWhole(files, "data\\b.txt"), "only packed");
}

TEST_F(FileManagerTest, PacksLoadInNameOrderWithoutRegardToCaseAndTheFirstAnswers) {
    dir.Write("data/B.pak", MakePack({{"x.txt", "from B"}}));
    dir.Write("data/a.pak", MakePack({{"x.txt", "from a"}, {"x.txt", "second record"}}));
    FileManager files(&log, dir.Path(), "data");
    EXPECT_EQ(ReadWhole(files, "x.txt"), "from a");
}

TEST_F(FileManagerTest, AnEmptyPackFolderMeansTheRootAndEmptyPacksLoad) {
    dir.Write("root.pak", MakePack({}));
    FileManager files(&log, dir.Path(), "");
    std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "......It contains 0 files...\n");
}

TEST_F(FileManagerTest, BadPacksAreSkippedWithTheirErrorAndLaterPacksLoad) {
    std::string good = MakePack({{"x.txt", "x"}});
    std::string longer = good;
    longer[0] = static_cast<char>(longer[0] + 1);
    std::string version = MakePack({{"x.txt", "x"}}, 101);
    std::string magic = good;
    magic[4] = 'X';
    // The count claims more entries than the file holds: the second name's
    // length byte is the low byte of the first record's offset (32).
    std::string count = good;
    count.replace(13, 4, U32(0x20000000));
    // The count fits, but the first name's length runs past the end.
    std::string name = good;
    name[17] = static_cast<char>(200);
    // A pack cut inside its first name, a 12-character name (length byte 13):
    // the 11 bytes left could hold an entry, but not this one.
    auto cut = [](std::string pack, std::size_t length) {
        pack.resize(length);
        return pack.replace(0, 4, U32(static_cast<std::uint32_t>(length)));
    };
    std::string cutName = cut(MakePack({{"data\\abc.txt", "x"}}), 17 + 1 + 10);
    // Both names are whole; the records are cut after 10 of their 16 bytes.
    std::string cutRecords = cut(MakePack({{"x.txt", "x"}, {"y.txt", "y"}}), 17 + 2 * 7 + 10);
    // The largest count over 1000 bytes of zeros: no name is read.
    std::string zeros = cut(MakePack({}) + std::string(1000, '\0'), 17 + 1000);
    zeros.replace(13, 4, U32(0xFFFFFFFF));
    // The same with its last byte a name's length: still refused before a name is read.
    std::string lastNameCut = zeros;
    lastNameCut.back() = '\x05';
    // Nine bytes an entry would fit 16 000 entries in the 600 names of 254
    // characters (256 bytes each), but after the first 64 KiB of them the
    // names and records left no longer can: refused there, not at the end.
    std::string longNames;
    for (int i = 0; i < 600; ++i)
        longNames += '\xFF' + std::string(254, static_cast<char>('a' + i % 26)) + '\0';
    std::string pastTheNames = cut(MakePack({}) + longNames, 17 + longNames.size());
    pastTheNames.replace(13, 4, U32(16000));
    // Eleven empty names of two bytes fit the 100 bytes; their 88 bytes of
    // records do not.
    std::string twoByteNames;
    for (int i = 0; i < 11; ++i)
        twoByteNames += std::string("\x01\0", 2);
    std::string recordsPastNames = cut(MakePack({}) + twoByteNames + std::string(100 - 22, '\0'), 17 + 100);
    recordsPastNames.replace(13, 4, U32(11));
    const std::string readError = "Failed to read % bytes from \"" + dir.Path() + "\\data\\a.pak\" file";
    auto shortRead = [&](const char* bytes) {
        std::string text = readError;
        return text.replace(text.find('%'), 1, bytes);
    };
    auto pastTheEnd = [&](const char* count) {
        return "Pack file \"" + dir.Path() + "\\data\\a.pak\" lists " + count + " files, more than its bytes can hold";
    };
    struct Case {
        std::string bytes;
        std::string error;
        std::string count;  // the logged entry count, "" when the pack fails before it
    } cases[] = {
        {longer, "Incorrect pack file format", ""},
        {version, "Incorrect pack file version, current is 100", ""},
        {magic, "Incorrect pack file format", ""},
        {"QZ", shortRead("13"), ""},
        {count, pastTheEnd("536870912"), "536870912"},
        {name, shortRead("200"), "1"},
        {cutName, shortRead("13"), "1"},
        {cutRecords, shortRead("16"), "2"},
        {zeros, pastTheEnd("4294967295"), "4294967295"},
        {lastNameCut, pastTheEnd("4294967295"), "4294967295"},
        {pastTheNames, pastTheEnd("16000"), "16000"},
        {recordsPastNames, shortRead("88"), "11"},
    };
    dir.Write("data/b.pak", MakePack({{"y.txt", "from b"}}));
    for (const Case& c : cases) {
        dir.Write("data/a.pak", c.bytes);
        MessageManager caseLog("Test", false, false, "", "");
        FileManager files(&caseLog, dir.Path(), "data");
        EXPECT_FALSE(files.Exists("x.txt"));
        EXPECT_EQ(ReadWhole(files, "y.txt"), "from b");
        // The pack's own line, its count once read, then "......" and the
        // error without spacing, then the next pack.
        std::vector<std::string> lines = LogLines(caseLog);
        std::vector<std::string> expected = {"Initialization of File Manager...\n",
                                             "...Pack file " + dir.Path() + "\\data\\a.pak found...\n"};
        if (!c.count.empty())
            expected.push_back("......It contains " + c.count + " files...\n");
        expected.insert(expected.end(),
                        {"......", "Error: " + c.error + "!\n",
                         "...Pack file " + dir.Path() + "\\data\\b.pak found...\n", "......It contains 1 files...\n"});
        EXPECT_EQ(lines, expected) << c.error;
    }
}

// The directory is read in windows of 64 KiB: names that straddle a window's
// end, in a pack held in memory and in one read from disk, are all found.
TEST_F(FileManagerTest, ADirectoryLongerThanAWindowOfTheFileKeepsEveryName) {
    std::vector<TestSupport::PackItem> items;
    for (int i = 0; i < 700; ++i)
        items.push_back({"n" + std::to_string(i) + "_" + std::string(i * 37 % 240, 'x'), std::to_string(i)});
    for (bool onDisk : {false, true}) {
        std::vector<TestSupport::PackItem> packed = items;
        if (onDisk)
            packed.push_back({"large.bin", std::string(FileBinary::MemoryImageLimit, 'p')});
        dir.Write("data/p.pak", MakePack(packed));
        MessageManager caseLog("Test", false, false, "", "");
        FileManager files(&caseLog, dir.Path(), "data");
        ASSERT_EQ(LogLines(caseLog).back(), "......It contains " + std::to_string(packed.size()) + " files...\n")
            << "on disk: " << onDisk;
        for (const TestSupport::PackItem& item : items)
            ASSERT_EQ(ReadWhole(files, item.name), item.bytes) << item.name << (onDisk ? " (on disk)" : "");
    }
}

TEST_F(FileManagerTest, EntriesReachingPastTheirPackFailWhenOpened) {
    std::string pack = MakePack({{"fine.txt", "ok"}, {"far.txt", "z"}, {"huge.txt", "h"}, {"long.txt", "abcd"}});
    std::size_t records = 17 + (1 + 9) + (1 + 8) + (1 + 9) + (1 + 9);
    std::uint32_t packSize = static_cast<std::uint32_t>(pack.size());
    pack.replace(records + 8, 4, U32(0xFFFFFFF0));  // far.txt: offset + size wraps 32 bits
    pack.replace(records + 12, 4, U32(0x20));
    pack.replace(records + 20, 4, U32(0xFFFFFFFF));  // huge.txt: larger than the pack
    pack.replace(records + 28, 4, U32(5));           // long.txt: one byte past the end
    ASSERT_EQ(pack.size(), packSize);
    dir.Write("data/p.pak", pack);
    FileManager files(&log, dir.Path(), "data");
    std::string packPath = dir.Path() + "\\data\\p.pak";
    EXPECT_EQ(ReadWhole(files, "fine.txt"), "ok");
    EXPECT_EQ(OpenError(files, "long.txt"), "Failed to read 5 bytes from \"" + packPath + "\" file");
    EXPECT_EQ(OpenError(files, "far.txt"), "Failed to read 32 bytes from \"" + packPath + "\" file");
    EXPECT_EQ(OpenError(files, "huge.txt"), "Failed to read 4294967295 bytes from \"" + packPath + "\" file");
    EXPECT_TRUE(files.Exists("huge.txt"));
}

TEST_F(FileManagerTest, MissingNamesAndFoldersFailWithTheOpenError) {
    dir.Write("data/folder/x.txt", "x");
    FileManager files(&log, dir.Path(), "data");
    EXPECT_EQ(OpenError(files, "data\\missing.txt"), "Failed to open \"" + dir.Path() + "\\data\\missing.txt\" file");
    EXPECT_EQ(OpenError(files, "data\\folder"), "Failed to open \"" + dir.Path() + "\\data\\folder\" file");
    EXPECT_TRUE(files.Exists("DATA\\FOLDER"));
}

// A game file found nowhere while a pack could not be used was most likely in
// that pack: the error, which the fatal box shows, names the pack, the one
// file the player has to mend, whether the pack is damaged or a folder stands
// in its place; the log says what is wrong with it.
TEST_F(FileManagerTest, AMissingNameNamesThePackThatCouldNotBeUsed) {
    std::string damaged = MakePack({{"data\\ui\\fonts\\en.ini", "0 0"}});
    damaged[4] = 'X';
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder in the pack's place" : "a damaged pack");
        TempDir root;
        if (folder)
            root.Write("data/pack0.pak/notes.txt", "x");
        else
            root.Write("data/pack0.pak", damaged);
        root.Write("data/loose.txt", "x");
        MessageManager caseLog("Test", false, false, "", "");
        FileManager files(&caseLog, root.Path(), "data");
        const std::string pack = root.Path() + "\\data\\pack0.pak";
        EXPECT_EQ(OpenError(files, "data\\ui\\fonts\\en.ini"),
                  "Failed to open \"" + root.Path() + "\\data\\ui\\fonts\\en.ini\" file: the pack file \"" + pack +
                      "\" cannot be used");
        EXPECT_EQ(OpenError(files, root.Path() + "\\user\\a.prf"),
                  "Failed to open \"" + root.Path() + "\\user\\a.prf\" file")
            << "a file of the player's own is never in a pack";
        std::unique_ptr<FileBinary>(files.Open("data\\loose.txt", false, false));
        const std::string logged =
            folder ? "Error: The pack file \"" + pack + "\" is a folder!" : "Error: Incorrect pack file format!";
        const std::vector<std::string> lines = LogLines(caseLog);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&logged](const std::string& line) {
            return line.find(logged) != std::string::npos;
        })) << ::testing::PrintToString(lines);
    }
}

TEST_F(FileManagerTest, WritingCreatesTheMissingFoldersUnderTheRoot) {
    dir.Write("Profiles/old.prf", "x");
    FileManager files(&log, dir.Path(), "data");
    delete files.Open("profiles\\new\\a.prf", true, false);
    EXPECT_TRUE(dir.Exists("Profiles/new/a.prf"));

    std::unique_ptr<FileTextual> text(files.OpenTextual("notes\\n.txt", FileTextual::ModeWrite, TextEncoding::Ansi));
    text->WriteString("hi");
    text.reset();
    EXPECT_EQ(dir.Read("notes/n.txt"), "hi");
    text.reset(files.OpenTextual("NOTES\\N.TXT", FileTextual::ModeRead, TextEncoding::Ansi));
    std::string line;
    EXPECT_TRUE(text->ReadString(line, false, false));
    EXPECT_EQ(line, "hi");
}

TEST_F(FileManagerTest, ListFilesSearchesDiskThenPacksAndKeepsTheFirstOfEachName) {
    dir.Write("Profiles/Anna.prf", "x");
    dir.Write("Profiles/Old.PRF/inner.prf", "x");  // a folder whose name matches is entered
    dir.Write("Profiles/other/hidden.prf", "x");   // one that does not match is not
    dir.Write("Profiles/notes.txt", "x");
    dir.Write("data/a.pak", MakePack({{"profiles\\bert.prf", "x"}, {"profiles\\notes.txt", "x"}}));
    dir.Write("data/b.pak",
              MakePack({{"Profiles\\Bert.prf", "x"}, {"Profiles\\Carl.prf", "x"}, {"other\\d.prf", "x"}}));
    FileManager files(&log, dir.Path(), "data");

    std::vector<std::string> list = {"PROFILES\\CARL.PRF", ""};
    files.ListFiles("profiles", "*.prf", list);
    std::string root = dir.Path() + "\\profiles";
    EXPECT_EQ(list, (std::vector<std::string>{
                        "PROFILES\\CARL.PRF", root + "\\Anna.prf", root + "\\Old.PRF\\inner.prf", "profiles\\bert.prf",
                        "profiles\\notes.txt",  // a pack mask keeps only its text before '*'
                    }));

    list.clear();
    files.ListFiles("profiles", "bert", list);
    EXPECT_EQ(list, (std::vector<std::string>{"profiles\\bert.prf"}));
}

TEST_F(FileManagerTest, DiskFilesOnlyListsTheRegularFilesOfTheFolderItself) {
    dir.Write("Profiles/Anna.prf", "x");
    dir.Write("Profiles/Old.PRF/inner.prf", "x");  // a folder is neither listed nor entered
    dir.Write("Profiles/notes.txt", "x");
    dir.Write("outside.prf", "x");
    std::filesystem::create_symlink(dir.File("outside.prf"), dir.File("Profiles/link.prf"));
    std::filesystem::create_symlink(dir.File("gone.prf"), dir.File("Profiles/dangling.prf"));       // leads nowhere
    std::filesystem::create_symlink(dir.File("Profiles/loop.prf"), dir.File("Profiles/loop.prf"));  // round to itself
    dir.Write("data/a.pak", MakePack({{"profiles\\bert.prf", "x"}}));
    FileManager files(&log, dir.Path(), "data");

    std::vector<std::string> list = {"earlier"};
    files.ListFiles("profiles", "*.prf", list, FileManager::ListScope::DiskFilesOnly);
    EXPECT_EQ(list, (std::vector<std::string>{"earlier", dir.Path() + "\\profiles\\Anna.prf"}));
    // What is left out for what it is, not for its name, is said.
    const std::string leftOut = "\" is not a regular file; it was left out!\n\n";
    std::vector<std::string> warnings;
    for (const std::string& line : LogLines(log))
        if (line.find("Warning") != std::string::npos)
            warnings.push_back(line);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "\nWarning: \"" + dir.Path() + "\\profiles\\dangling.prf" + leftOut,
                            "\nWarning: \"" + dir.Path() + "\\profiles\\link.prf" + leftOut,
                            "\nWarning: \"" + dir.Path() + "\\profiles\\loop.prf" + leftOut,
                            "\nWarning: \"" + dir.Path() + "\\profiles\\Old.PRF" + leftOut,
                        }));
}

// Names are code-page text: a letter and its other case in the current code
// page name one file, on disk as in a pack; bytes the page gives no case
// relation stay apart.
TEST_F(FileManagerTest, NonAsciiLettersMatchByTheCodePagesCaseOnDiskAndInPacks) {
    struct Case {
        unsigned int codePage;
        const char* stored;
        const char* asked;
        bool found;
    } cases[] = {
        {1252, "\xC4pfel.txt", "\xE4PFEL.TXT", true},  // Ä, ä
        {1250,
         "\xA3\xF3"
         "d\x9F.txt",
         "\xB3\xD3"
         "D\x8F.TXT",
         true},                                    // Łódź, łÓDŹ
        {1251, "\xC4om.txt", "\xE4OM.TXT", true},  // Дom, дOM
        {1252, "\xA3.txt", "\xB3.txt", false},     // £ and ³ are no pair here
    };
    struct RestoreCodePage {
        ~RestoreCodePage() { Platform::SetCodePage(1252); }
    } restore;
    for (const Case& c : cases) {
        ASSERT_TRUE(Platform::SetCodePage(c.codePage));
        TempDir folder;
        folder.Write(std::string("disk/") + c.stored, "on disk");
        folder.Write("data/p.pak", MakePack({{std::string("packed\\") + c.stored, "in pack"}}));
        FileManager files(&log, folder.Path(), "data");
        const std::string onDisk = std::string("disk\\") + c.asked;
        const std::string inPack = std::string("packed\\") + c.asked;
        EXPECT_EQ(files.Exists(onDisk), c.found) << c.codePage << " " << c.stored;
        EXPECT_EQ(files.Exists(inPack), c.found) << c.codePage << " " << c.stored;
        if (c.found) {
            EXPECT_EQ(ReadWhole(files, onDisk), "on disk") << c.codePage << " " << c.stored;
            EXPECT_EQ(ReadWhole(files, inPack), "in pack") << c.codePage << " " << c.stored;
        }
    }
}

TEST_F(FileManagerTest, PathHelpersFollowTheirRules) {
    struct Extension {
        const char* path;
        const char* extension;
        const char* changed;
    } extensions[] = {
        {"a.mlf", "srf", "a.srf"},         {"a", "srf", "a.srf"}, {"a.mlf", "", "a"}, {"a", "", "a"},
        {"x.y\\a.b.c", "d", "x.y\\a.b.d"},
    };
    for (const Extension& c : extensions) {
        std::string path = c.path;
        FileManager::ChangeExtension(path, c.extension);
        EXPECT_EQ(path, c.changed) << c.path << " " << c.extension;
    }
    EXPECT_EQ(FileManager::GetDataPath("models\\a.mlf"), "data\\models\\a.mlf");
    EXPECT_EQ(FileManager::GetDataPath("/opt/x.bmp"), "/opt/x.bmp");
    EXPECT_EQ(FileManager::GetDataPath("\\\\share\\x.bmp"), "\\\\share\\x.bmp");
    EXPECT_TRUE(FileManager::HasExtension("SHOT.JPG", "jpg"));
    EXPECT_FALSE(FileManager::HasExtension("shot.jpeg", "jpg"));
    EXPECT_EQ(FileManager::GetExtension("a.b\\c"), "b\\c");
    EXPECT_EQ(FileManager::GetExtension("abc"), "");
    EXPECT_EQ(FileManager::GetDirectory("data\\models\\a.mlf"), "data\\models");
    EXPECT_EQ(FileManager::GetDirectory("a.mlf"), "");
    EXPECT_EQ(FileManager::GetAbsolutePath("a\\b"), GetExeDirectory() + "\\a\\b");
    EXPECT_EQ(FileManager::GetAbsolutePath("/a/b"), "/a/b");
}

TEST_F(FileManagerTest, DeleteTreeRemovesFoldersButRefusesDangerousPaths) {
    dir.Write("keep/a.txt", "x");
    dir.Write("Profile/p.prf", "x");
    FileManager::DeleteTree("");
    FileManager::DeleteTree(dir.Path() + "\\keep\\..\\keep");
    FileManager::DeleteTree("/");
    EXPECT_TRUE(dir.Exists("keep/a.txt"));
    EXPECT_TRUE(std::filesystem::exists(GetExeDirectory()));

    FileManager::DeleteTree(dir.Path() + "\\profile");
    EXPECT_FALSE(dir.Exists("Profile"));
}

TEST_F(FileManagerTest, ReplaceFileMovesTheTemporaryFileOverTheTarget) {
    dir.Write("cfg/game.ini", "old");
    FileManager files(&log, dir.Path(), "data");
    std::unique_ptr<FileBinary> written(files.Open("cfg\\game.ini.tmp", true, false));
    written->Write("new", 3);
    files.ReplaceFile(*written, "CFG\\game.ini");
    EXPECT_EQ(dir.Read("cfg/game.ini"), "new");
    EXPECT_FALSE(dir.Exists("cfg/game.ini.tmp"));
    written.reset(files.Open("cfg\\missing.tmp", true, false));
    files.RemoveFile("cfg\\missing.tmp");
    try {
        files.ReplaceFile(*written, "cfg\\game.ini");
        ADD_FAILURE() << "replacing from a missing file succeeded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.GetMessage(), "Failed to replace \"" + dir.Path() + "\\cfg\\game.ini\" file");
    }
    EXPECT_EQ(dir.Read("cfg/game.ini"), "new");
}

// Each unreadable file set aside takes the next free name, whatever its mode:
// the copies made before stay byte for byte as they were, the first (most
// likely the player's own data) among them.
TEST_F(FileManagerTest, EachFileSetAsideTakesANewNameAndNoCopyIsReplaced) {
    FileManager files(&log, dir.Path(), "data");
    std::vector<std::pair<std::string, std::string>> copies;  // relative name, bytes
    for (std::uint32_t copy = 1; copy <= FileManager::SetAsideCopies; ++copy) {
        SCOPED_TRACE(copy);
        // Unreadable and damaged in turn, as a player's runs may leave them.
        const bool unreadable = copy % 2 == 1;
        const std::string bytes = std::string("damage ") + std::to_string(copy) + (unreadable ? ", mode 0" : "");
        dir.Write("user/game.ini", bytes);
        if (unreadable) {
            ASSERT_EQ(chmod(dir.File("user/game.ini").c_str(), 0), 0);
        }
        log.ClearMessages();
        std::string kept;
        {
            TestSupport::FileModesEnforced modes;
            kept = files.SetAsideUnreadable("user\\game.ini", "configuration");
        }
        const std::string leaf = "game.ini.bad" + (copy == 1 ? std::string() : "." + std::to_string(copy));
        const std::string name = "user/" + leaf;
        EXPECT_EQ(kept, dir.Path() + "\\user\\" + leaf);
        EXPECT_FALSE(dir.Exists("user/game.ini"));
        ASSERT_EQ(LogLines(log).size(), 1u);
        EXPECT_NE(LogLines(log)[0].find("The unreadable configuration was kept as \"" + kept + "\""), std::string::npos)
            << LogLines(log)[0];
        copies.emplace_back(name, bytes);
    }
    for (const auto& [name, bytes] : copies) {
        chmod(dir.File(name).c_str(), 0600);
        EXPECT_EQ(dir.Read(name), bytes) << name;
    }
}

// An unreadable file that cannot be moved aside stays where it is, and the
// log's error names it, says that it is kept and why; no save of this manager
// replaces it, while the others are replaced as ever.
struct CannotBeSetAside {
    const char* name;
    bool readOnlyFolder;  // else every set-aside name is taken
};

void PrintTo(const CannotBeSetAside& row, std::ostream* out) {
    *out << row.name;
}

class UnreadableFileKept : public FileManagerTest, public ::testing::WithParamInterface<CannotBeSetAside> {};

TEST_P(UnreadableFileKept, IsSaidAndNeverReplaced) {
    const CannotBeSetAside& row = GetParam();
    const std::string user = dir.Path() + "\\user\\";
    dir.Write("user/game.ini", "unreadable");
    ASSERT_EQ(chmod(dir.File("user/game.ini").c_str(), 0), 0);
    dir.Write("user/other.ini", "old");
    std::string reason = "it could not be moved to \"" + user + "game.ini.bad\": Permission denied";
    if (!row.readOnlyFolder) {
        dir.Write("user/game.ini.bad/notes.txt", "the player's");
        for (std::uint32_t copy = 2; copy <= FileManager::SetAsideCopies; ++copy)
            dir.Write("user/game.ini.bad." + std::to_string(copy), "copy " + std::to_string(copy));
        reason =
            "its 10 set-aside names, \"" + user + "game.ini.bad\" to \"" + user + "game.ini.bad.10\", are all taken";
    }
    const std::string said =
        "The unreadable configuration \"" + user + "game.ini\" is kept as it is and never written over: " + reason;
    FileManager files(&log, dir.Path(), "data");
    const auto setAside = [&] {
        TestSupport::FileModesEnforced modes;
        log.ClearMessages();
        files.SetAsideUnreadable("user\\game.ini", "configuration");
        const std::vector<std::string> lines = LogLines(log);
        if (lines.size() != 1 || lines[0].find(said) == std::string::npos) {
            std::fprintf(stderr, "logged: %s\n", lines.empty() ? "nothing" : lines[0].c_str());
            return false;
        }
        return true;
    };
    EXPECT_TRUE(row.readOnlyFolder ? TestSupport::RunWithReadOnlyFolder(dir, "user", setAside) : setAside()) << said;
    if (!row.readOnlyFolder) {
        for (const char* name : {"user\\game.ini", "USER\\GAME.INI", "user\\other.ini"}) {
            std::unique_ptr<FileBinary> written(files.Open("user\\new.tmp", true, false));
            written->Write("new", 3);
            try {
                files.ReplaceFile(*written, name);
                EXPECT_EQ(std::string(name), "user\\other.ini") << "replaced";
            } catch (const FileError& error) {
                EXPECT_NE(std::string(name), "user\\other.ini") << error.GetMessage();
                EXPECT_EQ(error.GetMessage(),
                          "Failed to replace \"" + dir.Path() + "\\" + name +
                              "\" file: it could not be read nor set aside, so it is kept as it is");
            }
        }
        EXPECT_EQ(dir.Read("user/other.ini"), "new");
        EXPECT_EQ(dir.Read("user/game.ini.bad/notes.txt"), "the player's");
        for (std::uint32_t copy = 2; copy <= FileManager::SetAsideCopies; ++copy)
            EXPECT_EQ(dir.Read("user/game.ini.bad." + std::to_string(copy)), "copy " + std::to_string(copy));
    }
    chmod(dir.File("user/game.ini").c_str(), 0600);
    EXPECT_EQ(dir.Read("user/game.ini"), "unreadable");
}

INSTANTIATE_TEST_SUITE_P(Rows, UnreadableFileKept,
                         ::testing::Values(CannotBeSetAside{"AllSetAsideNamesTaken", false},
                                           CannotBeSetAside{"ReadOnlyFolder", true}),
                         [](const ::testing::TestParamInfo<CannotBeSetAside>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FileManagerTest, TwoThreadsReadEntriesOfOnePackWithoutMixingThem) {
    std::string large(FileBinary::MemoryImageLimit, 'p');  // pushes the pack past the in-memory limit
    dir.Write("data/p.pak",
              MakePack({{"a.bin", std::string(5000, 'a')}, {"pad.bin", large}, {"b.bin", std::string(5000, 'b')}}));
    FileManager files(&log, dir.Path(), "data");
    auto reader = [&files](const std::string& name, char expected, bool* good) {
        for (int i = 0; i < 100 && *good; ++i)
            *good = ReadWhole(files, name) == std::string(5000, expected);
    };
    bool goodA = true;
    bool goodB = true;
    std::thread first(reader, "a.bin", 'a', &goodA);
    std::thread second(reader, "b.bin", 'b', &goodB);
    first.join();
    second.join();
    EXPECT_TRUE(goodA);
    EXPECT_TRUE(goodB);
}
