/*
 * Tests how LevelManagerBase loads the catalogue. stages_info.ini gives the stage count, and each
 * stageN\levels_info.ini gives a level count followed by that many records. The derived class
 * reads each record through ReadLevel, into an entry it creates through CreateLevel. Two small
 * subclasses supply records of one word, or of one int and one float, so the position queries and
 * number parsing can be checked. Load failures are caught as FatalError text and must also appear
 * in the log after PROGRAM ABORTING. Counts must lie between 1 and 1000, and a file with more or
 * fewer records than its count is a format error of that file.
 */
#include "framework/LevelManagerBase.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "framework/ReadRequiredWord.h"
#include "engine/MessageManager.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Brassmoth::FatalError;
using GameFramework::LevelEntry;
using GameFramework::LevelManagerBase;
using GameFramework::LevelPosition;
using GameFramework::ReadRequiredWord;
using GameFramework::StageEntry;

// CreateLevel hands out this type, which is what makes the static_cast in ReadLevel valid.
struct NamedLevel : LevelEntry {
    std::string name;
};

// Levels of one word each, in the base's own stage files.
class WordLevels : public LevelManagerBase {
public:
    using LevelManagerBase::LevelManagerBase;
    std::unique_ptr<StageEntry> CreateStage() override { return std::make_unique<StageEntry>(); }
    std::unique_ptr<LevelEntry> CreateLevel() override { return std::make_unique<NamedLevel>(); }
    // Reads exactly one word per level; a missing word throws the format error of the file the
    // base is currently reading.
    void ReadLevel(LevelEntry& level, Brassmoth::FileTextual& file) override {
        static_cast<NamedLevel&>(level).name = ReadRequiredWord(file, GetReadingFileName());
    }
};

struct NumberLevel : LevelEntry {
    std::int32_t whole = 0;
    float real = 0.0f;
};

// Levels of a whole number and a real number each, read by the base's
// required-number reads.
class NumberLevels : public LevelManagerBase {
public:
    using LevelManagerBase::LevelManagerBase;
    std::unique_ptr<StageEntry> CreateStage() override { return std::make_unique<StageEntry>(); }
    std::unique_ptr<LevelEntry> CreateLevel() override { return std::make_unique<NumberLevel>(); }
    void ReadLevel(LevelEntry& level, Brassmoth::FileTextual& file) override {
        // The int is read before the float, each consuming one word of the record.
        static_cast<NumberLevel&>(level).whole = ReadRequiredInt(file);
        static_cast<NumberLevel&>(level).real = ReadRequiredFloat(file);
    }
};

class LevelManagerBaseTest : public ::testing::Test {
protected:
    static std::string Stage0Format() { return "Incorrect \"data\\levels\\stage0\\levels_info.ini\" file format"; }
    // Stage files are written as stage0, stage1 and so on in vector order, so fewer files than the
    // stage count leaves the later stages missing.
    void WriteCatalogue(const std::string& stages, const std::vector<std::string>& stageFiles) {
        folder.Write("data/levels/stages_info.ini", stages);
        for (std::size_t i = 0; i < stageFiles.size(); ++i)
            folder.Write("data/levels/stage" + std::to_string(i) + "/levels_info.ini", stageFiles[i]);
    }
    // The fatal error's text, or "" when the catalogue loaded.
    std::string LoadFailure() {
        // Constructs and loads a fresh WordLevels; ErrorText gives the message of a thrown
        // FatalError, or empty when Load returns normally.
        return TestSupport::ErrorText<FatalError>([this] { WordLevels(&log, &files).Load(); });
    }

    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};
};

TEST_F(LevelManagerBaseTest, PositionsFollowOneAnother) {
    // Comments run to the end of the line and line breaks only separate words. Stage 0 counts
    // three levels across two lines with a comment line between; stage 1 holds its count and
    // levels on one line.
    WriteCatalogue("2 // stages\r\n", {"3\r\nfirst second\r\n// a comment\r\nthird\r\n", "2 x y"});
    log.ClearMessages();
    WordLevels levels(&log, &files);
    levels.Load();
    EXPECT_EQ(levels.GetStageCount(), 2u);
    EXPECT_EQ(levels.GetLevelCount(0), 3u);
    EXPECT_EQ(levels.GetLevelCount(1), 2u);
    // Out-of-range stage or level indexes give zero counts and null entries instead of failing.
    EXPECT_EQ(levels.GetLevelCount(2), 0u);
    EXPECT_EQ(levels.GetTotalLevelCount(), 5u);
    EXPECT_EQ(static_cast<NamedLevel*>(levels.GetLevel(0, 2))->name, "third");
    EXPECT_EQ(levels.GetLevel(1, 1)->stage, 1u);
    EXPECT_EQ(levels.GetLevel(1, 1)->level, 1u);
    EXPECT_EQ(levels.GetStage(1)->stage, 1u);
    EXPECT_EQ(levels.GetLevel(1, 2), nullptr);
    EXPECT_EQ(levels.GetStage(2), nullptr);

    // GetNextLevel steps within a stage, crosses to level 0 of the next stage, and returns the
    // same position for the last level.
    EXPECT_EQ(levels.GetNextLevel(0, 0), (LevelPosition{0, 1}));
    EXPECT_EQ(levels.GetNextLevel(0, 2), (LevelPosition{1, 0}));
    EXPECT_EQ(levels.GetNextLevel(1, 1), (LevelPosition{1, 1}));
    EXPECT_TRUE(levels.IsLastLevel(1, 1));
    EXPECT_FALSE(levels.IsLastLevel(0, 2));
    EXPECT_FALSE(levels.IsLastLevel(1, 0));

    // Loading logs exactly one message: the summary of 2 stages and 5 levels, the sum 3 + 2.
    ASSERT_EQ(log.GetMessageCount(), 1);
    EXPECT_NE(log.GetMessage(0).text.find("\nLevel Manager: Found 2 stages with 5 levels..."), std::string::npos)
        << log.GetMessage(0).text;
}

// 1000 is the largest accepted count; TooManyLevels shows that 1001 is rejected.
TEST_F(LevelManagerBaseTest, CountsUpToAThousandAreAccepted) {
    std::string words = "1000";
    for (int i = 0; i < 1000; ++i)
        words += " w" + std::to_string(i);
    WriteCatalogue("1", {words});
    EXPECT_EQ(LoadFailure(), "");
}

// Every form of number the data builder writes reads; a word that is not
// wholly a number, or a missing one, is the format error of the stage file.
TEST_F(LevelManagerBaseTest, RequiredNumbersReadWholeNumbersOnly) {
    struct Case {
        std::string level;
        std::int32_t whole;
        float real;
        std::string message;
    };
    // Reals accept a sign, a leading point, a trailing point and an exponent in either case. The
    // whole number must be digits with an optional sign, so 1.0 and 12abc fail. nan, inf, hex, a
    // comma, a second point, damaged bytes and a missing second number all give the stage 0 format
    // error.
    const Case cases[] = {
        {"3 1.300", 3, 1.3f, ""},
        {"-4 -0.950", -4, -0.95f, ""},
        {"+5 +2", 5, 2.0f, ""},
        {"007 .5 // comment", 7, 0.5f, ""},
        {"0 2.", 0, 2.0f, ""},
        {"1 1.5e1", 1, 15.0f, ""},
        {"1 2E-1", 1, 0.2f, ""},
        {"1 1.5.0", 0, 0.0f, Stage0Format()},
        {"12abc 1", 0, 0.0f, Stage0Format()},
        {"1.0 1", 0, 0.0f, Stage0Format()},
        {"three 1", 0, 0.0f, Stage0Format()},
        {"1 1,5", 0, 0.0f, Stage0Format()},
        {"1 nan", 0, 0.0f, Stage0Format()},
        {"1 inf", 0, 0.0f, Stage0Format()},
        {"1 0x10", 0, 0.0f, Stage0Format()},
        {"1 \x9c\xb2\x01", 0, 0.0f, Stage0Format()},
        {"1", 0, 0.0f, Stage0Format()},
        {"1 // the real number is missing", 0, 0.0f, Stage0Format()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        WriteCatalogue("1", {"1 " + c.level});
        std::unique_ptr<NumberLevels> levels;
        // levels is assigned inside the lambda so that a successful load can still be inspected
        // after ErrorText returns.
        const std::string failure = TestSupport::ErrorText<FatalError>([&] {
            levels = std::make_unique<NumberLevels>(&log, &files);
            levels->Load();
        });
        EXPECT_EQ(failure, c.message);
        if (!c.message.empty())
            continue;
        const NumberLevel* level = static_cast<NumberLevel*>(levels->GetLevel(0, 0));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->whole, c.whole);
        EXPECT_FLOAT_EQ(level->real, c.real);
    }
}

struct FatalCase {
    const char* name;
    std::string stages;
    std::vector<std::string> stageFiles;
    std::string message;  // "<root>" stands for the root folder
};

class LevelCatalogueFatal : public LevelManagerBaseTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(LevelCatalogueFatal, EndsTheProgramNamingTheFile) {
    const FatalCase& c = GetParam();
    // Writing is skipped only when a case gives neither file; NoStageList relies on that to leave
    // stages_info.ini absent.
    if (!c.stages.empty() || !c.stageFiles.empty())
        WriteCatalogue(c.stages, c.stageFiles);
    log.ClearMessages();
    std::string expected = c.message;
    // The open failure names an absolute path known only at run time, so the placeholder is
    // replaced with the folder path; 6 is the length of "<root>".
    std::size_t root = expected.find("<root>");
    if (root != std::string::npos)
        expected.replace(root, 6, folder.Path());
    EXPECT_EQ(LoadFailure(), expected);
    bool aborting = false;
    // Any logged message may carry the aborting line, so every message is searched for the
    // prefixed text.
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
        aborting |= log.GetMessage(i).text.find("PROGRAM ABORTING: " + expected) != std::string::npos;
    EXPECT_TRUE(aborting);
}

const std::string StageList = "Incorrect \"data\\levels\\stages_info.ini\" file format";
const std::string Stage0 = "Incorrect \"data\\levels\\stage0\\levels_info.ini\" file format";
const std::string Stage1 = "Incorrect \"data\\levels\\stage1\\levels_info.ini\" file format";

// The stage count must be a whole number from 1 to 1000. A counted stage without its file names
// both the list and the missing file. Too few records blame the stage file being read. An extra
// stage file is blamed on the stage list, and extra levels on their own stage file.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCatalogueFatal,
    ::testing::Values(
        FatalCase{"NoStageList", "", {}, "Failed to open \"<root>\\data\\levels\\stages_info.ini\" file"},
        FatalCase{"EmptyStageList", " // nothing\r\n", {"1 a"}, StageList},
        FatalCase{"NoStages", "0", {"1 a"}, StageList},
        FatalCase{"NegativeStages", "-1", {"1 a"}, StageList},
        FatalCase{"TooManyStages", "1001", {"1 a"}, StageList},
        FatalCase{"StagesNotANumber", "two", {"1 a"}, StageList},
        FatalCase{"StagesPartlyANumber", "1abc", {"1 a"}, StageList},
        FatalCase{"StagesAReal", "1.0", {"1 a"}, StageList},
        FatalCase{"StagesDamaged", "1\x9c\x01\xfe", {"1 a"}, StageList},
        FatalCase{"LevelsWithAnExponent", "1", {"1e0 a"}, Stage0},
        FatalCase{"LevelsPartlyANumber", "2", {"1 a", "2x a b"}, Stage1},
        FatalCase{"NoStageFile", "2", {"1 a"},
                  "Incorrect \"data\\levels\\stages_info.ini\" file format: it counts 2 stages, and "
                  "\"data\\levels\\stage1\\levels_info.ini\" is missing"},
        FatalCase{"NoLevels", "2", {"1 a", "0"}, Stage1}, FatalCase{"TooManyLevels", "1", {"1001 a"}, Stage0},
        FatalCase{"EmptyStageFile", "1", {""}, Stage0}, FatalCase{"ShortStageFile", "2", {"3 a b", "1 a"}, Stage0},
        // A count read short (one damaged digit) against what is there: a file
        // for the stage after the last, levels after the last counted one.
        FatalCase{"StageCountBelowTheStageFiles", "1", {"1 a", "1 b"}, StageList},
        FatalCase{"LevelCountBelowTheLevels", "2", {"1 a", "2 a b c"}, Stage1},
        FatalCase{"LevelCountBelowTheLevelsByOne", "1", {"1 a // one\r\n b"}, Stage0}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

}  // namespace
