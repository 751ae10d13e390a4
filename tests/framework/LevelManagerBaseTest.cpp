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

struct NamedLevel : LevelEntry {
    std::string name;
};

// Levels of one word each, in the base's own stage files.
class WordLevels : public LevelManagerBase {
public:
    using LevelManagerBase::LevelManagerBase;
    std::unique_ptr<StageEntry> CreateStage() override { return std::make_unique<StageEntry>(); }
    std::unique_ptr<LevelEntry> CreateLevel() override { return std::make_unique<NamedLevel>(); }
    void ReadLevel(LevelEntry& level, Brassmoth::FileTextual& file) override {
        static_cast<NamedLevel&>(level).name = ReadRequiredWord(file, GetReadingFileName());
    }
};

class LevelManagerBaseTest : public ::testing::Test {
protected:
    void WriteCatalogue(const std::string& stages, const std::vector<std::string>& stageFiles) {
        folder.Write("data/levels/stages_info.ini", stages);
        for (std::size_t i = 0; i < stageFiles.size(); ++i)
            folder.Write("data/levels/stage" + std::to_string(i) + "/levels_info.ini", stageFiles[i]);
    }
    // The fatal error's text, or "" when the catalogue loaded.
    std::string LoadFailure() {
        return TestSupport::ErrorText<FatalError>([this] { WordLevels(&log, &files).Load(); });
    }

    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};
};

TEST_F(LevelManagerBaseTest, PositionsFollowOneAnother) {
    WriteCatalogue("2 // stages\r\n", {"3\r\nfirst second\r\n// a comment\r\nthird\r\n", "2 x y"});
    log.ClearMessages();
    WordLevels levels(&log, &files);
    levels.Load();
    EXPECT_EQ(levels.GetStageCount(), 2u);
    EXPECT_EQ(levels.GetLevelCount(0), 3u);
    EXPECT_EQ(levels.GetLevelCount(1), 2u);
    EXPECT_EQ(levels.GetLevelCount(2), 0u);
    EXPECT_EQ(levels.GetTotalLevelCount(), 5u);
    EXPECT_EQ(static_cast<NamedLevel*>(levels.GetLevel(0, 2))->name, "third");
    EXPECT_EQ(levels.GetLevel(1, 1)->stage, 1u);
    EXPECT_EQ(levels.GetLevel(1, 1)->level, 1u);
    EXPECT_EQ(levels.GetStage(1)->stage, 1u);
    EXPECT_EQ(levels.GetLevel(1, 2), nullptr);
    EXPECT_EQ(levels.GetStage(2), nullptr);

    EXPECT_EQ(levels.GetNextLevel(0, 0), (LevelPosition{0, 1}));
    EXPECT_EQ(levels.GetNextLevel(0, 2), (LevelPosition{1, 0}));
    EXPECT_EQ(levels.GetNextLevel(1, 1), (LevelPosition{1, 1}));
    EXPECT_TRUE(levels.IsLastLevel(1, 1));
    EXPECT_FALSE(levels.IsLastLevel(0, 2));
    EXPECT_FALSE(levels.IsLastLevel(1, 0));

    ASSERT_EQ(log.GetMessageCount(), 1);
    EXPECT_NE(log.GetMessage(0).text.find("\nLevel Manager: Found 2 stages with 5 levels..."), std::string::npos)
        << log.GetMessage(0).text;
}

TEST_F(LevelManagerBaseTest, CountsUpToAThousandAreAccepted) {
    std::string words = "1000";
    for (int i = 0; i < 1000; ++i)
        words += " w" + std::to_string(i);
    WriteCatalogue("1", {words});
    EXPECT_EQ(LoadFailure(), "");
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
    if (!c.stages.empty() || !c.stageFiles.empty())
        WriteCatalogue(c.stages, c.stageFiles);
    log.ClearMessages();
    std::string expected = c.message;
    std::size_t root = expected.find("<root>");
    if (root != std::string::npos)
        expected.replace(root, 6, folder.Path());
    EXPECT_EQ(LoadFailure(), expected);
    bool aborting = false;
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
        aborting |= log.GetMessage(i).text.find("PROGRAM ABORTING: " + expected) != std::string::npos;
    EXPECT_TRUE(aborting);
}

const std::string StageList = "Incorrect \"data\\levels\\stages_info.ini\" file format";
const std::string Stage0 = "Incorrect \"data\\levels\\stage0\\levels_info.ini\" file format";
const std::string Stage1 = "Incorrect \"data\\levels\\stage1\\levels_info.ini\" file format";

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCatalogueFatal,
    ::testing::Values(
        FatalCase{"NoStageList", "", {}, "Failed to open \"<root>\\data\\levels\\stages_info.ini\" file"},
        FatalCase{"EmptyStageList", " // nothing\r\n", {"1 a"}, StageList},
        FatalCase{"NoStages", "0", {"1 a"}, StageList},
        FatalCase{"NegativeStages", "-1", {"1 a"}, StageList},
        FatalCase{"TooManyStages", "1001", {"1 a"}, StageList},
        FatalCase{"StagesNotANumber", "two", {"1 a"}, StageList},
        FatalCase{"NoStageFile", "2", {"1 a"}, "Failed to open \"<root>\\data\\levels\\stage1\\levels_info.ini\" file"},
        FatalCase{"NoLevels", "2", {"1 a", "0"}, Stage1},
        FatalCase{"TooManyLevels", "1", {"1001 a"}, Stage0},
        FatalCase{"EmptyStageFile", "1", {""}, Stage0},
        FatalCase{"ShortStageFile", "2", {"3 a b", "1 a"}, Stage0}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

}  // namespace
