/*
 * Checks how HighScoresTable keeps its file in the user folder. A missing file is replaced by an
 * empty table, and added scores are placed within their key's table of at most ten. A damaged file
 * is set aside under a numbered .bad name and replaced. TableFile and TableBody build the bytes
 * the tests expect: a 13-byte header holding the file's total length, a tag and the format
 * version, then the next sequence number, an entry count and the entries. Entries flattens the
 * table in its stored order for comparison, and a failed save must leave the old file and no .tmp
 * file behind.
 */
#include "framework/HighScoresTable.h"

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GameFramework::HighScoreEntry;
using GameFramework::HighScoresTable;
using TestSupport::CountedTextW;
using TestSupport::U32;

// The length field counts the whole file: 4 bytes for itself, 5 for the tag and 4 for the version
// make the 13, so an empty 8-byte body gives 21.
std::string TableFile(std::uint32_t version, const std::string& body) {
    return U32(static_cast<std::uint32_t>(13 + body.size())) + "GFHSF" + U32(version) + body;
}

// Mirrors an entry's four fields. A new score equal to older ones is placed after them.
struct Score {
    std::u16string name;
    std::uint32_t key;
    std::uint32_t score;
    std::uint32_t sequence;
    bool operator==(const Score& other) const {
        return name == other.name && key == other.key && score == other.score && sequence == other.sequence;
    }
};

// Prints without the name, since std::u16string has no stream output.
void PrintTo(const Score& score, std::ostream* out) {
    *out << "{key " << score.key << ", " << score.score << ", #" << score.sequence << "}";
}

// Each entry is the name as counted wide text, followed by key, score and sequence as 32-bit
// values.
std::string TableBody(std::uint32_t nextSequence, const std::vector<Score>& scores) {
    std::string body = U32(nextSequence) + U32(static_cast<std::uint32_t>(scores.size()));
    for (const Score& score : scores)
        body += CountedTextW(score.name) + U32(score.key) + U32(score.score) + U32(score.sequence);
    return body;
}

std::vector<Score> Entries(const HighScoresTable& table) {
    std::vector<Score> scores;
    for (const auto& entry : table.GetEntries())
        scores.push_back({entry->name, entry->tableKey, entry->score, entry->sequence});
    return scores;
}

class HighScoresTableTest : public ::testing::Test {
protected:
    std::string UserDirectory() const { return folder.File("user"); }
    // Each key keeps at most 10 entries, and the table's file lives in UserDirectory.
    std::unique_ptr<HighScoresTable> Open() {
        return std::make_unique<HighScoresTable>(&log, &files, 10, UserDirectory());
    }
    std::vector<std::string> ErrorTexts() const {
        std::vector<std::string> texts;
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
            if (log.GetMessage(i).type == Brassmoth::LogError)
                texts.push_back(log.GetMessage(i).text);
        return texts;
    }

    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};
};

TEST_F(HighScoresTableTest, FirstRunWritesAnEmptyTable) {
    log.ClearMessages();
    std::unique_ptr<HighScoresTable> table = Open();
    // These are the bytes TableFile(101, TableBody(0, {})) builds: a length of 13 + 8, the tag,
    // the version, then a next sequence and an entry count of zero.
    EXPECT_EQ(folder.Read("user/high_scores.hsf"),
              std::string("\x15\0\0\0GFHSF\x65\0\0\0\0\0\0\0\0\0\0\0", 21));
    EXPECT_EQ(table->GetEntryCount(0), 0u);
    EXPECT_EQ(table->GetEntry(0, 0), nullptr);
    EXPECT_TRUE(ErrorTexts().empty()) << "a missing table is no error";
    EXPECT_FALSE(folder.Exists("user/high_scores.hsf.bad"));
}

// Entries named P sharing one key and score, with consecutive sequences starting at firstSequence.
std::vector<Score> Repeated(std::uint32_t count, std::uint32_t key, std::uint32_t score, std::uint32_t firstSequence) {
    std::vector<Score> scores;
    for (std::uint32_t i = 0; i < count; ++i)
        scores.push_back({u"P", key, score, firstSequence + i});
    return scores;
}

std::vector<Score> Join(std::vector<Score> a, const std::vector<Score>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct AddCase {
    const char* name;
    std::vector<Score> existing;  // in table order, sequence numbers below 20
    std::uint32_t key;
    std::uint32_t score;
    int expectedPlace;  // in the key's table; -1: did not make it
    std::vector<Score> expectedTable;
};

class HighScoresAdd : public HighScoresTableTest, public ::testing::WithParamInterface<AddCase> {};

// The file starts with next sequence 20 and every case expects 21 afterwards, so a score that does
// not make the table still uses up a sequence number.
TEST_P(HighScoresAdd, GivesThePlaceAndTheFile) {
    const AddCase& c = GetParam();
    folder.Write("user/high_scores.hsf", TableFile(101, TableBody(20, c.existing)));
    std::unique_ptr<HighScoresTable> table = Open();
    ASSERT_EQ(Entries(*table), c.existing);
    const HighScoreEntry* added = table->AddScore(u"New", c.key, c.score);
    int place = -1;
    // The place is the index of the returned entry among the key's own entries, matched by
    // pointer.
    for (std::uint32_t n = 0; n < table->GetEntryCount(c.key); ++n)
        if (table->GetEntry(c.key, n) == added)
            place = static_cast<int>(n);
    EXPECT_EQ(place, c.expectedPlace);
    EXPECT_EQ(added == nullptr, c.expectedPlace < 0);
    EXPECT_EQ(Entries(*table), c.expectedTable);
    EXPECT_EQ(folder.Read("user/high_scores.hsf"), TableFile(101, TableBody(21, c.expectedTable)));
}

// Ten equal, older scores fill key 0, so an equal new one falls out; with nine, it becomes last.
// In AboveTheLowest, key 0 holds ten scores from 900 down to 40, mixed with key 1's B and L. 150
// comes after A and C, so its place is 2 and it goes before D in the stored order. K, the lowest,
// drops out. A key with room, or a new key, appends at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, HighScoresAdd,
    ::testing::Values(
        AddCase{"EqualToTenOlderFallsOut", Repeated(10, 0, 500, 0), 0, 500, -1, Repeated(10, 0, 500, 0)},
        AddCase{"EqualToNineOlderIsLast", Repeated(9, 0, 500, 0), 0, 500, 9,
                Join(Repeated(9, 0, 500, 0), {{u"New", 0, 500, 20}})},
        AddCase{"AboveTheLowestTakesItsPlace",
                {{u"A", 0, 900, 1}, {u"B", 1, 800, 2}, {u"C", 0, 700, 3}, {u"D", 0, 100, 4}, {u"E", 0, 100, 5},
                 {u"F", 0, 90, 6},  {u"G", 0, 80, 7},  {u"H", 0, 70, 8},  {u"I", 0, 60, 9},  {u"J", 0, 50, 10},
                 {u"K", 0, 40, 11}, {u"L", 1, 1, 12}},
                0, 150, 2,
                {{u"A", 0, 900, 1}, {u"B", 1, 800, 2}, {u"C", 0, 700, 3}, {u"New", 0, 150, 20}, {u"D", 0, 100, 4},
                 {u"E", 0, 100, 5}, {u"F", 0, 90, 6}, {u"G", 0, 80, 7}, {u"H", 0, 70, 8}, {u"I", 0, 60, 9},
                 {u"J", 0, 50, 10}, {u"L", 1, 1, 12}}},
        AddCase{"OtherKeysAreNeverTouched", Join(Repeated(10, 0, 500, 0), Repeated(3, 1, 10, 10)), 1, 5, 3,
                Join(Join(Repeated(10, 0, 500, 0), Repeated(3, 1, 10, 10)), {{u"New", 1, 5, 20}})},
        AddCase{"FirstOfANewKey", Repeated(10, 0, 500, 0), 7, 0, 0,
                Join(Repeated(10, 0, 500, 0), {{u"New", 7, 0, 20}})}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

// A key with no entries and indexes past a key's count give 0 and null. The next sequence is read
// from the file.
TEST_F(HighScoresTableTest, KeyWithoutEntriesAnswersNothing) {
    folder.Write("user/high_scores.hsf", TableFile(101, TableBody(3, Repeated(3, 2, 10, 0))));
    std::unique_ptr<HighScoresTable> table = Open();
    EXPECT_EQ(table->GetEntryCount(2), 3u);
    EXPECT_EQ(table->GetEntryCount(1), 0u);
    for (std::uint32_t n : {0u, 1u, 10u})
        EXPECT_EQ(table->GetEntry(1, n), nullptr);
    EXPECT_EQ(table->GetEntry(2, 3), nullptr);
    EXPECT_EQ(table->GetNextSequence(), 3u);
}

struct DamagedCase {
    const char* name;
    std::string bytes;
    const char* expectedError;  // part of the logged error; "<file>" is the table's path
};

class HighScoresDamaged : public HighScoresTableTest, public ::testing::WithParamInterface<DamagedCase> {};

// The table set aside before stays as it was: this one is kept beside it.
TEST_P(HighScoresDamaged, AreKeptAsBadAndReplacedByAFreshTable) {
    const DamagedCase& c = GetParam();
    // With .bad already taken, the damaged bytes are expected under .bad.2.
    folder.Write("user/high_scores.hsf.bad", "an older bad table");
    folder.Write("user/high_scores.hsf", c.bytes);
    log.ClearMessages();
    std::unique_ptr<HighScoresTable> table = Open();
    EXPECT_EQ(table->GetEntryCount(0), 0u);
    // The replacement is an empty table whose next sequence is 0.
    EXPECT_EQ(folder.Read("user/high_scores.hsf"), TableFile(101, TableBody(0, {})));
    EXPECT_EQ(folder.Read("user/high_scores.hsf.bad"), "an older bad table");
    EXPECT_EQ(folder.Read("user/high_scores.hsf.bad.2"), c.bytes);
    std::vector<std::string> errors = ErrorTexts();
    ASSERT_EQ(errors.size(), 1u);
    std::string expected = c.expectedError;
    std::size_t file = expected.find("<file>");
    // The placeholder becomes the path as the table logs it, joined with a backslash.
    if (file != std::string::npos)
        expected.replace(file, 6, UserDirectory() + "\\high_scores.hsf");
    EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];
}

// Any version other than 101 is rejected. One trailing byte, a count far beyond the remaining
// bytes, an entry stopping after its key, and a file shorter than the 13-byte header each count as
// damage.
INSTANTIATE_TEST_SUITE_P(
    Cases, HighScoresDamaged,
    ::testing::Values(
        DamagedCase{"OtherVersion", TableFile(100, TableBody(1, Repeated(1, 0, 5, 0))),
                    "format version (100), current is 101"},
        DamagedCase{"NewerVersion", TableFile(102, TableBody(0, {})), "format version (102), current is 101"},
        DamagedCase{"ByteAppended", TableFile(101, TableBody(0, {})) + "x", "Incorrect + \"<file>\" file format"},
        DamagedCase{"CountBeyondTheFile", TableFile(101, U32(0) + U32(0xFFFFFFFFu) + std::string(13, '\0')),
                    "Incorrect + \"<file>\" file format"},
        DamagedCase{"EntryCutShort", TableFile(101, U32(1) + U32(1) + CountedTextW(u"Anna") + U32(0)),
                    "Failed to read 4 bytes from \"<file>\" file"},
        DamagedCase{"TwelveBytes", std::string(12, 'x'), "Failed to read 13 bytes"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// Each file size limit makes Save fail at a different point of its write. Every time, the old
// bytes must stay, no .tmp file may remain, and exactly one error must name the table.
TEST_F(HighScoresTableTest, FailedSaveKeepsTheOldTableAndIsLogged) {
    std::vector<Score> existing = Repeated(2, 0, 500, 0);
    std::string before = TableFile(101, TableBody(2, existing));
    folder.Write("user/high_scores.hsf", before);
    std::unique_ptr<HighScoresTable> table = Open();
    for (rlim_t limit : {rlim_t{0}, rlim_t{13}, rlim_t{30}, rlim_t{50}}) {
        log.ClearMessages();
        {
            // The limit lives only inside this block around Save, so the reads below are not
            // subject to it.
            TestSupport::FileSizeLimit full(limit);
            table->Save();
        }
        EXPECT_EQ(folder.Read("user/high_scores.hsf"), before) << limit;
        EXPECT_FALSE(folder.Exists("user/high_scores.hsf.tmp")) << limit;
        std::vector<std::string> errors = ErrorTexts();
        ASSERT_EQ(errors.size(), 1u) << limit;
        EXPECT_NE(errors[0].find("Failed to save \"" + UserDirectory() + "\\high_scores.hsf\" file"),
                  std::string::npos)
            << errors[0];
    }

    // In a read-only user folder, the save inside AddScore fails too. The lambda reports whether
    // the old file, one error and no .tmp file were left.
    EXPECT_TRUE(TestSupport::RunWithReadOnlyFolder(folder, "user", [&] {
        log.ClearMessages();
        table->AddScore(u"Anna", 0, 900);
        return folder.Read("user/high_scores.hsf") == before && ErrorTexts().size() == 1 &&
               !folder.Exists("user/high_scores.hsf.tmp");
    }));
}

}  // namespace
