/*
 * Tests of VersionedFile, which wraps a FileManager file in a 13-byte header and writes through a
 * temporary "<name>.tmp" that replaces the target only when closed complete. The expected bytes
 * show the header layout: a 4-byte little-endian total size, the 5-byte magic, and a 4-byte
 * version. The size is filled in at close, so a file left mid-write reads as a format error. The
 * fixture works on real files in a fresh temporary folder. Failures are forced with a file size
 * limit, sync observers, a forked child, and folders blocking a path. Reads return either the
 * thrown message or "body:" followed by the bytes after the header.
 */
#include "framework/VersionedFile.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Brassmoth::FileError;
using GameFramework::VersionedFile;
using TestSupport::FileSizeLimit;

// Both helpers use the same magic and version, so anything WriteFile produces reads back through
// ReadFile unless a test alters it in between.
class VersionedFileTest : public ::testing::Test {
protected:
    // Writes name through a VersionedFile of magic QMPRF, version 104.
    void WriteFile(const std::string& name, const std::string& body) {
        VersionedFile file(&files, "QMPRF", 104);
        // Write mode creates the temporary file and writes the header. The target is untouched
        // until Close.
        file.Open(name, VersionedFile::ModeWrite);
        file.GetFile()->Write(body.data(), static_cast<std::uint32_t>(body.size()));
        // Close fills in the size and renames the temporary over the target. Without it, the
        // target keeps its previous content.
        file.Close();
    }

    // Opens name for reading; the error's message, or "" followed by the body.
    std::string ReadFile(const std::string& name) {
        VersionedFile file(&files, "QMPRF", 104);
        try {
            // Opening for reading checks the header. Returning the message as the result lets
            // tests compare failures with plain string equality.
            file.Open(name, VersionedFile::ModeRead);
        } catch (const FileError& error) {
            return error.GetMessage();
        }
        // The body is the file minus the header; a 16-byte file leaves 16 - 13 = 3 bytes.
        std::string body(file.GetFile()->GetSize() - VersionedFile::HeaderSize, '\0');
        file.GetFile()->Read(body.data(), static_cast<std::uint32_t>(body.size()));
        return "body:" + body;
    }

    // Declaration order matters here: files is initialized from log and folder.Path(), so both
    // must be declared before it.
    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};
};

TEST_F(VersionedFileTest, WritesTheHeaderAndReadsItBack) {
    WriteFile("profiles\\anna.prf", "abc");
    // 16 bytes: size 0x10 = 16, the magic, version 0x68 = 104, then "abc". The backslash name ends
    // up as a slash path in the folder.
    EXPECT_EQ(folder.Read("profiles/anna.prf"), std::string("\x10\0\0\0QMPRF\x68\0\0\0abc", 16));
    EXPECT_FALSE(folder.Exists("profiles/anna.prf.tmp"));
    EXPECT_EQ(ReadFile("profiles\\anna.prf"), "body:abc");
}

// The folder is synced once per save, after the rename: at that moment the new
// name holds the new bytes and the temporary name is gone. A save that fails
// before the rename syncs nothing.
TEST_F(VersionedFileTest, ASaveSyncsTheFolderAfterTheRename) {
    WriteFile("profiles\\anna.prf", "old");
    // A snapshot taken inside each sync callback, recording what a crash at that moment would
    // leave.
    struct Sync {
        std::string folder;
        std::string body;
        bool temporaryLeft;
    };
    std::vector<Sync> syncs;
    // The observer reads through the same fixture helpers, so it sees the target exactly as a
    // reader would at sync time.
    Platform::SetFolderSyncObserver([&](const std::string& synced) {
        syncs.push_back({synced, ReadFile("profiles\\anna.prf"), folder.Exists("profiles/anna.prf.tmp")});
    });
    WriteFile("profiles\\anna.prf", "new");
    {
        VersionedFile file(&files, "QMPRF", 104);
        // Limit 15: the 13-byte header fits, but the 10-byte write would reach 23. This save fails
        // before any rename.
        FileSizeLimit limit(15);
        try {
            file.Open("profiles\\anna.prf", VersionedFile::ModeWrite);
            file.GetFile()->Write("0123456789", 10);
        } catch (const FileError&) {
        }
        file.Close();
    }
    Platform::SetFolderSyncObserver(nullptr);
    // One sync comes from the "new" save. The "old" save ran before the observer was installed,
    // and the failed save adds none.
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0].folder, folder.Path() + "/profiles");
    EXPECT_EQ(syncs[0].body, "body:new");
    EXPECT_FALSE(syncs[0].temporaryLeft);
    EXPECT_EQ(ReadFile("profiles\\anna.prf"), "body:new");
}

// A save forces its bytes to disk through the descriptor that wrote them,
// before the rename, also when its temporary file is made under an umask that
// leaves the owner no right to read it; where the bytes cannot be forced to
// disk the save fails, says so, and the old file stays.
TEST_F(VersionedFileTest, ASaveSyncsItsBytesBeforeTheRenameOrFails) {
    struct Row {
        const char* name;
        bool syncSucceeds;
    };
    const std::string old = std::string("\x10\0\0\0QMPRF\x68\0\0\0old", 16);
    // One pass where the forced sync succeeds and one where it fails. Both must sync before
    // renaming.
    for (const Row& row : {Row{"synced", true}, Row{"the sync fails", false}}) {
        SCOPED_TRACE(row.name);
        // A new file of the usual mode, readable while the save runs.
        std::remove(folder.File("profiles/anna.prf").c_str());
        folder.Write("profiles/anna.prf", old);
        log.ClearMessages();
        struct Sync {
            std::string file;
            std::string target;
        };
        std::vector<Sync> syncs;
        // The observer's return value decides the sync's outcome. It records the target at that
        // moment to prove the rename has not yet happened.
        Platform::SetFileSyncObserver([&](const std::string& file) {
            syncs.push_back({file, folder.Read("profiles/anna.prf")});
            return row.syncSucceeds;
        });
        // 0477 masks the owner's read bit and every group and other bit. The temporary file is
        // created unreadable to its owner.
        const mode_t previous = umask(0477);
        bool saved = false;
        {
            TestSupport::FileModesEnforced modes;
            VersionedFile file(&files, "QMPRF", 104);
            saved = file.Save(&log, "profiles\\anna.prf", [](Brassmoth::FileBinary& out) { out.Write("new", 3); });
        }
        // Restored right after the save, so later rows and tests create files normally.
        umask(previous);
        Platform::SetFileSyncObserver(nullptr);
        ASSERT_EQ(syncs.size(), 1u) << "the bytes were not forced to disk before the rename";
        EXPECT_EQ(syncs[0].file, folder.File("profiles/anna.prf.tmp"));
        // Equal to the old bytes only if the rename came after the sync.
        EXPECT_EQ(syncs[0].target, old) << "renamed before the sync";
        EXPECT_FALSE(folder.Exists("profiles/anna.prf.tmp"));
        EXPECT_EQ(saved, row.syncSucceeds);
        if (row.syncSucceeds) {
            EXPECT_EQ(ReadFile("profiles\\anna.prf"), "body:new");
            EXPECT_EQ(log.GetMessageCount(), 0);
            continue;
        }
        EXPECT_EQ(folder.Read("profiles/anna.prf"), old) << "the old file stays";
        ASSERT_EQ(log.GetMessageCount(), 1);
        // The replace error is wrapped in the save error. Paths in messages are the root joined
        // with backslashes, while the folder helper uses slashes.
        const std::string said = "Failed to save \"profiles\\anna.prf\" file: Failed to replace \"" + folder.Path() +
                                 "\\profiles\\anna.prf\" file: the new bytes could not be forced to disk";
        EXPECT_NE(log.GetMessage(0).text.find(said), std::string::npos) << log.GetMessage(0).text;
    }
}

// Each case rewrites the bytes of a good file and expects the exact ReadFile result. TwelveBytes
// cuts into the 13-byte header, NeverClosed zeroes the size field, and Version105 sets byte 9, the
// low byte of the version, to 'i' (0x69).
struct MutationCase {
    const char* name;
    std::function<std::string(const std::string&)> mutate;
    std::string expected;  // "<root>" stands for the root folder
};

class VersionedFileMutations : public VersionedFileTest, public ::testing::WithParamInterface<MutationCase> {};

TEST_P(VersionedFileMutations, GiveTheExactMessage) {
    WriteFile("p.prf", "body");
    // Each case starts from a freshly written good file, so every mutation works on the same
    // 17-byte input.
    folder.Write("p.prf", GetParam().mutate(folder.Read("p.prf")));
    std::string expected = GetParam().expected;
    std::size_t root = expected.find("<root>");
    if (root != std::string::npos)
        expected.replace(root, 6, folder.Path());
    EXPECT_EQ(ReadFile("p.prf"), expected);
}

// The expected text exactly as the code produces it, shared by every case whose header fails the
// format check.
const std::string FormatMessage = "Incorrect + \"p.prf\" file format";

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionedFileMutations,
    ::testing::Values(
        MutationCase{"GoodFile", [](const std::string& bytes) { return bytes; }, "body:body"},
        MutationCase{"TwelveBytes", [](const std::string& bytes) { return bytes.substr(0, 12); },
                     "Failed to read 13 bytes from \"<root>\\p.prf\" file"},
        MutationCase{"NeverClosed",
                     [](const std::string& bytes) { return std::string(4, '\0') + bytes.substr(4); }, FormatMessage},
        MutationCase{"ByteAppended", [](const std::string& bytes) { return bytes + "x"; }, FormatMessage},
        MutationCase{"OtherMagic",
                     [](const std::string& bytes) { return bytes.substr(0, 4) + "QLPMF" + bytes.substr(9); },
                     FormatMessage},
        MutationCase{"OtherMagicAndVersion",
                     [](const std::string& bytes) {
                         // Changes the magic, sets the version to 0x65 = 101, and appends a byte
                         // so the size is off as well. The expected format error shows that this
                         // failure is reported instead of the version message.
                         return bytes.substr(0, 4) + "GFHSF" + std::string("\x65\0\0\0", 4) + bytes.substr(13) + "x";
                     },
                     FormatMessage},
        MutationCase{"Version105",
                     [](const std::string& bytes) { return bytes.substr(0, 9) + "i" + bytes.substr(10); },
                     "Incorrect \"p.prf\" format version (105), current is 104"}),
    [](const ::testing::TestParamInfo<MutationCase>& info) { return std::string(info.param.name); });

TEST_F(VersionedFileTest, OtherVersionAcceptedOnRequest) {
    // 17 bytes: size 0x11 = 17, version 0x69 = 105, then a 4-byte body.
    folder.Write("p.prf", std::string("\x11\0\0\0QMPRF\x69\0\0\0abcd", 17));
    VersionedFile file(&files, "QMPRF", 104);
    std::uint32_t stored = 0;
    // The third argument accepts a version other than 104 and reports the stored one through the
    // pointer.
    file.Open("p.prf", VersionedFile::ModeRead, true, &stored);
    EXPECT_EQ(stored, 105u);
    // A null pointer is allowed when the caller does not need the stored version, and the open
    // still succeeds.
    file.Open("p.prf", VersionedFile::ModeRead, true, nullptr);
    EXPECT_NE(file.GetFile(), nullptr);
}

// Closing a read neither rewrites nor renames. A second Close with no file open does nothing.
TEST_F(VersionedFileTest, ClosingAReadLeavesTheFileAndTwiceIsHarmless) {
    WriteFile("p.prf", "body");
    std::string before = folder.Read("p.prf");
    VersionedFile file(&files, "QMPRF", 104);
    file.Open("p.prf", VersionedFile::ModeRead);
    file.Close();
    EXPECT_EQ(file.GetFile(), nullptr);
    file.Close();
    EXPECT_EQ(folder.Read("p.prf"), before);
}

TEST_F(VersionedFileTest, OldFileStaysUntilTheNewOneIsComplete) {
    WriteFile("p.prf", "old");
    VersionedFile file(&files, "QMPRF", 104);
    file.Open("p.prf", VersionedFile::ModeWrite);
    // While the temporary is open, the target still reads as the old content.
    file.GetFile()->Write("new!", 4);
    EXPECT_EQ(ReadFile("p.prf"), "body:old");
    // What a kill at this moment leaves beside it is refused on reading.
    EXPECT_EQ(folder.Read("p.prf.tmp").substr(0, 4), std::string(4, '\0'));
    EXPECT_EQ(ReadFile("p.prf.tmp"), "Incorrect + \"p.prf.tmp\" file format");
    file.Close();
    EXPECT_EQ(ReadFile("p.prf"), "body:new!");
    EXPECT_FALSE(folder.Exists("p.prf.tmp"));
}

TEST_F(VersionedFileTest, KilledWriterLeavesTheOldFile) {
    WriteFile("p.prf", "old");
    // The child writes and then calls _exit, which skips destructors. Close never runs and the
    // half-written temporary stays behind.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        VersionedFile file(&files, "QMPRF", 104);
        file.Open("p.prf", VersionedFile::ModeWrite);
        file.GetFile()->Write("half", 4);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(ReadFile("p.prf"), "body:old");
    // The next save starts over the leftover.
    WriteFile("p.prf", "new");
    EXPECT_EQ(ReadFile("p.prf"), "body:new");
    EXPECT_FALSE(folder.Exists("p.prf.tmp"));
}

TEST_F(VersionedFileTest, ExceptionInTheBodyDiscardsTheWrite) {
    WriteFile("p.prf", "old");
    try {
        // The object is destroyed during unwinding without Close, which discards the temporary and
        // leaves the target alone.
        VersionedFile file(&files, "QMPRF", 104);
        file.Open("p.prf", VersionedFile::ModeWrite);
        file.GetFile()->Write("new", 3);
        throw std::runtime_error("body failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadFile("p.prf"), "body:old");
    EXPECT_FALSE(folder.Exists("p.prf.tmp"));
}

// The three ways a failed writer can end: Close, a new Open, or destruction.
enum class Ending { ExplicitClose, NextOpen, Destructor };

struct WriteFailureCase {
    const char* name;
    // Byte limits. 0 leaves no room for the header, 7 falls inside it, and 13 fits only the
    // header. 30 fits the header and one body write (23 bytes) but not the second (33 bytes).
    rlim_t limit;
    Ending ending;
};

class VersionedFileWriteFailures : public VersionedFileTest, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(VersionedFileWriteFailures, KeepTheOldFile) {
    const WriteFailureCase& c = GetParam();
    WriteFile("p.prf", "old");
    {
        VersionedFile file(&files, "QMPRF", 104);
        std::string failure;
        {
            // The limit covers only this block, so the discard and the reads below run without it.
            FileSizeLimit limit(c.limit);
            try {
                file.Open("p.prf", VersionedFile::ModeWrite);
                for (int i = 0; i < 4; ++i)
                    file.GetFile()->Write("0123456789", 10);
            } catch (const FileError& error) {
                failure = error.GetMessage();
            }
        }
        // rfind with position 0 is a prefix test: the failure must be a write error, whichever
        // step hit the limit.
        EXPECT_EQ(failure.rfind("Failed to write", 0), 0u) << failure;
        if (c.ending == Ending::ExplicitClose)
            file.Close();
        else if (c.ending == Ending::NextOpen)
            file.Open("p.prf", VersionedFile::ModeRead);
        // The target is checked while the failed writer still exists. In the Destructor case this
        // object is what discards the temporary when the block ends.
        EXPECT_EQ(ReadFile("p.prf"), "body:old");
    }
    EXPECT_EQ(ReadFile("p.prf"), "body:old");
    EXPECT_FALSE(folder.Exists("p.prf.tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, VersionedFileWriteFailures,
    ::testing::Values(WriteFailureCase{"NoRoomForTheHeader", 0, Ending::ExplicitClose},
                      WriteFailureCase{"HalfTheHeader", 7, Ending::ExplicitClose},
                      WriteFailureCase{"FirstBodyWrite", 13, Ending::ExplicitClose},
                      WriteFailureCase{"LaterBodyWrite", 30, Ending::ExplicitClose},
                      WriteFailureCase{"LaterBodyWriteThenOpen", 30, Ending::NextOpen},
                      WriteFailureCase{"LaterBodyWriteThenDestroyed", 30, Ending::Destructor}),
    [](const ::testing::TestParamInfo<WriteFailureCase>& info) { return std::string(info.param.name); });

// With a count pointer, the short write is reported through the count instead of thrown. Close
// must still discard the file.
TEST_F(VersionedFileTest, ShortWriteReportedByCountIsDiscardedToo) {
    WriteFile("p.prf", "old");
    VersionedFile file(&files, "QMPRF", 104);
    file.Open("p.prf", VersionedFile::ModeWrite);
    std::uint32_t written = 99;
    {
        FileSizeLimit limit(15);
        file.GetFile()->Write("0123456789", 10, &written);
    }
    // 15 - 13 = 2 bytes of the 10 fit under the limit.
    EXPECT_EQ(written, 2u);
    file.Close();
    EXPECT_EQ(ReadFile("p.prf"), "body:old");
    EXPECT_FALSE(folder.Exists("p.prf.tmp"));
}

TEST_F(VersionedFileTest, FailedRenameKeepsTheOldAndRemovesTheTemporary) {
    // A folder in the way of the rename stands for any failure of the last step.
    folder.Write("p.prf/keep", "x");
    VersionedFile file(&files, "QMPRF", 104);
    file.Open("p.prf", VersionedFile::ModeWrite);
    file.GetFile()->Write("new", 3);
    // Close throws but still clears the file and removes the temporary.
    EXPECT_THROW(file.Close(), FileError);
    EXPECT_EQ(file.GetFile(), nullptr);
    EXPECT_EQ(folder.Read("p.prf/keep"), "x");
    EXPECT_FALSE(folder.Exists("p.prf.tmp"));
}

TEST_F(VersionedFileTest, TemporaryThatCannotBeMadeFailsTheOpen) {
    WriteFile("p.prf", "old");
    // A folder at the temporary's name makes creating the temporary fail.
    folder.Write("p.prf.tmp/inside", "x");
    VersionedFile file(&files, "QMPRF", 104);
    try {
        file.Open("p.prf", VersionedFile::ModeWrite);
        ADD_FAILURE() << "opened";
    } catch (const FileError& error) {
        // The message names the temporary path, not the target.
        EXPECT_EQ(error.GetMessage(), "Failed to open \"" + folder.Path() + "\\p.prf.tmp\" file");
    }
    EXPECT_EQ(file.GetFile(), nullptr);
    EXPECT_EQ(ReadFile("p.prf"), "body:old");
    EXPECT_EQ(folder.Read("p.prf.tmp/inside"), "x");
}

TEST_F(VersionedFileTest, CaughtBodyFailureNeverFinishesThePartialFile) {
    WriteFile("p.prf", "old");
    // The object outlives the failure, so only WriteWhole can know of it.
    VersionedFile file(&files, "QMPRF", 104);
    // The callback's exception passes through WriteWhole after the partial file is dropped.
    EXPECT_THROW(file.WriteWhole("p.prf",
                                 [](Brassmoth::FileBinary& body) {
                                     body.Write("new", 3);
                                     throw std::runtime_error("body failed");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(file.GetFile(), nullptr);
    // There is no file left, so this Close neither finishes nor renames anything.
    file.Close();
    EXPECT_EQ(ReadFile("p.prf"), "body:old");
    EXPECT_FALSE(folder.Exists("p.prf.tmp"));

    // The same object saves normally afterward.
    EXPECT_TRUE(file.Save(&log, "p.prf", [](Brassmoth::FileBinary& body) { body.Write("new", 3); }));
    EXPECT_EQ(ReadFile("p.prf"), "body:new");
}

TEST_F(VersionedFileTest, FailedSaveIsLoggedNamingTheFile) {
    WriteFile("p.prf", "old");
    VersionedFile file(&files, "QMPRF", 104);
    log.ClearMessages();
    bool saved = true;
    {
        // Limit 20: 13 + 10 = 23 exceeds it. Save reports this by returning false and logging one
        // error, not by throwing.
        FileSizeLimit limit(20);
        saved = file.Save(&log, "p.prf", [](Brassmoth::FileBinary& body) { body.Write("0123456789", 10); });
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(log.GetMessageCount(), 1);
    Brassmoth::LogEntry entry = log.GetMessage(0);
    EXPECT_EQ(entry.type, Brassmoth::LogError);
    EXPECT_NE(entry.text.find("Failed to save \"p.prf\" file: Failed to write 10 bytes"), std::string::npos)
        << entry.text;
    EXPECT_EQ(ReadFile("p.prf"), "body:old");
}

TEST_F(VersionedFileTest, CountThatCannotFitIsTheFormatError) {
    // A 32-byte body makes a 45-byte file. After Open the position is 13, so 32 bytes remain.
    WriteFile("p.prf", std::string(32, 'x'));
    VersionedFile file(&files, "QMPRF", 104);
    file.Open("p.prf", VersionedFile::ModeRead);
    Brassmoth::FileBinary& body = *file.GetFile();
    // 2 × 16 = 32 fits exactly, and zero elements pass.
    EXPECT_NO_THROW(VersionedFile::CheckCount(body, 2, 16));
    EXPECT_NO_THROW(VersionedFile::CheckCount(body, 0, 16));
    try {
        // 3 × 16 = 48 is more than the 32 bytes left.
        VersionedFile::CheckCount(body, 3, 16);
        ADD_FAILURE() << "accepted";
    } catch (const FileError& error) {
        EXPECT_EQ(error.GetMessage(), "Incorrect + \"" + body.GetPath() + "\" file format");
    }
    // 0xFFFFFFFF × 13 overflows 32 bits, and the count is still rejected.
    EXPECT_THROW(VersionedFile::CheckCount(body, 0xFFFFFFFFu, 13), FileError);
    // Seeking to 40 leaves 5 bytes, fewer than one 13-byte element.
    body.Seek(Brassmoth::FileBinary::SeekFromStart, 40);
    EXPECT_THROW(VersionedFile::CheckCount(body, 1, 13), FileError) << "past what is left";
}

}  // namespace
