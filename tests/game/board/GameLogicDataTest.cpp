/*
 * Loads a level's board file and environment list through GameLogicData on its worker, and checks
 * what the object keeps afterwards. It covers every board field read at its place, malformed
 * boards and lists refused with an exact fatal error text and one abort line, and environment
 * models with their three flags in file order. Each case writes its files into the fixture's data
 * folder, clears the messages and loads into a fresh object, so any counted line belongs to that
 * case alone. The last test takes the same error through the loading screen, which rethrows it on
 * the calling thread.
 */
#include "game/board/GameLogicData.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/render/Model.h"
#include "framework/screens/GUILoadingWindowBase.h"
#include "game/LevelManager.h"
#include "platform/Clock.h"
#include "tests/framework/KeeperFixture.h"
#include "tests/support/BoardFixtures.h"
#include "tests/support/ErrorText.h"
#include "tools/writers/ModelWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Brassmoth::FatalError;
using DataWriters::BoardCellRecord;
using Quillmoor::BoardCellDesc;
using Quillmoor::GameLogicData;
using TestSupport::BoardCell;
using TestSupport::BoardOf;

// Paths in names and error texts use backslashes, and texts are compared whole.
const std::string BoardName = "data\\boards\\meadow.blf";
const std::string FormatText = "Incorrect + \"data\\boards\\meadow.blf\" file format";

// Any version but 103 gets this text, so 102 and 104 are both refused.
std::string VersionText(std::uint32_t version) {
    return "Incorrect \"data\\boards\\meadow.blf\" format version (" + std::to_string(version) + "), current is 103";
}

class GameLogicDataTest : public TestSupport::KeeperFixture {
protected:
    // Fixing both names makes the files this fixture writes the ones every load reads.
    GameLogicDataTest() {
        level.boardName = "meadow";
        level.environmentName = "forest";
    }

    void WriteBoardOf(const std::string& bytes) { WriteData("boards/meadow.blf", bytes); }
    void WriteEnvironment(const std::string& text) { WriteData("environments/forest/environment.ini", text); }

    // Loads the level's data on its worker; the fatal error's text, or "".
    std::string Load(std::unique_ptr<GameLogicData>& data) {
        // Each call replaces the caller's object with a new one over the same stage and level;
        // both calls sit inside ErrorText, so a fatal error from either is caught.
        data = std::make_unique<GameLogicData>(engine.get(), "en", &stage, &level);
        return TestSupport::ErrorText<FatalError>([&] {
            data->Load();
            data->WaitLoaded();
        });
    }

    // The loaded object keeps these addresses, as GetStageEntry and GetLevelEntry show, so they
    // must live as long as it does.
    Quillmoor::StageEntry stage;
    Quillmoor::LevelEntry level;
};

TEST_F(GameLogicDataTest, RecordsFollowEachOtherAtTheirStrideWithEveryFieldInPlace) {
    // Every field of the first record gets a distinct value, so a field read at the wrong offset
    // shows as a mismatch; the second record then checks the stride.
    BoardCellRecord first = BoardCell(1, 3, 2);
    first.closed = true;
    first.position[0] = 1.5f, first.position[1] = -2.0f, first.position[2] = 3.25f;
    first.orientation[0] = 0.5f, first.orientation[1] = 0.25f, first.orientation[2] = -0.5f,
    first.orientation[3] = 0.625f;
    first.offset[0] = 7, first.offset[1] = 8, first.offset[2] = 9;
    first.extra[0] = -1, first.extra[1] = -2, first.extra[2] = -3;
    BoardCellRecord second = BoardCell(0, 0, 0);
    second.blocked = true;
    second.position[2] = 42.0f;
    Build();
    WriteBoardOf(BoardOf(2, 4, {first, second}).Bytes());
    // A list of 0 entries, so only the board decides the outcome.
    WriteEnvironment("0");

    std::unique_ptr<GameLogicData> data;
    ASSERT_EQ(Load(data), "");
    EXPECT_EQ(data->GetWidth(), 2u);
    EXPECT_EQ(data->GetHeight(), 4u);
    ASSERT_EQ(data->GetCells().size(), 2u);
    const BoardCellDesc& a = *data->GetCells()[0];
    EXPECT_EQ(a.layers, 2u);
    EXPECT_TRUE(a.closed);
    EXPECT_FALSE(a.blocked);
    EXPECT_EQ(a.x, 1u);
    EXPECT_EQ(a.y, 3u);
    EXPECT_EQ(a.position.x, 1.5f);
    EXPECT_EQ(a.position.y, -2.0f);
    EXPECT_EQ(a.position.z, 3.25f);
    EXPECT_EQ(a.orientation.x, 0.5f);
    EXPECT_EQ(a.orientation.y, 0.25f);
    EXPECT_EQ(a.orientation.z, -0.5f);
    EXPECT_EQ(a.orientation.w, 0.625f);
    EXPECT_EQ(a.offset.z, 9.0f);
    EXPECT_EQ(a.extra.x, -1.0f);
    EXPECT_EQ(a.extra.z, -3.0f);
    const BoardCellDesc& b = *data->GetCells()[1];
    EXPECT_EQ(b.layers, 0u);
    EXPECT_FALSE(b.closed);
    EXPECT_TRUE(b.blocked);
    EXPECT_EQ(b.x, 0u);
    EXPECT_EQ(b.position.z, 42.0f);
    // No line sets the second record's orientation, so this w of 1 comes from BoardCell's
    // defaults.
    EXPECT_EQ(b.orientation.w, 1.0f);
    EXPECT_EQ(data->GetStageEntry(), &stage);
    EXPECT_EQ(data->GetLevelEntry(), &level);
}

// Every board is read through the reader alone; the expected text is that of
// the fatal error, "" for a board that loads.
TEST_F(GameLogicDataTest, BoardFilesThatDoNotHoldTogetherEndTheProgram) {
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        std::string expected;
        std::size_t cells;
    };
    // Each builder starts from one valid 2 x 2 board and breaks one thing: the version, or the
    // declared count while only one record is written.
    auto withVersion = [](std::uint32_t version) {
        DataWriters::BoardFile board = BoardOf(2, 2, {BoardCell(0, 0)});
        board.version = version;
        return board.Bytes();
    };
    auto declared = [](std::int64_t count) {
        DataWriters::BoardFile board = BoardOf(2, 2, {BoardCell(0, 0)});
        board.declaredCellCount = count;
        return board.Bytes();
    };
    // The header stays true to the file's length: only the body is short.
    auto shortFile = [](std::size_t size) {
        // The first four bytes are overwritten with the cut size.
        std::string bytes = BoardOf(2, 2, {}).Bytes().substr(0, size);
        const std::uint32_t length = static_cast<std::uint32_t>(size);
        std::memcpy(&bytes[0], &length, 4);
        return bytes;
    };
    // Grid limits: 65 x 64 is 4160 cells and is refused, while 64 x 64 and 4096 x 1 are exactly
    // 4096 and load; 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, yet is still refused. A
    // duplicate is refused even at other layers, and 2 layers load but 3 do not.
    const Case cases[] = {
        {"good", [] { return BoardOf(4, 4, {BoardCell(0, 0), BoardCell(3, 3, 2)}).Bytes(); }, "", 2},
        {"version 102", [&] { return withVersion(102); }, VersionText(102), 0},
        {"version 104", [&] { return withVersion(104); }, VersionText(104), 0},
        {"body cut after the width", [&] { return shortFile(17); }, FormatText, 0},
        {"body cut before the count", [&] { return shortFile(23); }, FormatText, 0},
        {"count beyond the file's end", [&] { return declared(2); }, FormatText, 0},
        {"count far beyond the file's end", [&] { return declared(0xFFFFFFFF); }, FormatText, 0},
        {"grid above 4096 cells", [] { return BoardOf(65, 64, {BoardCell(0, 0)}).Bytes(); }, FormatText, 0},
        {"grid whose size wraps in 32 bits", [] { return BoardOf(65536, 65536, {}).Bytes(); }, FormatText, 0},
        {"x outside the grid", [] { return BoardOf(4, 4, {BoardCell(4, 0)}).Bytes(); }, FormatText, 0},
        {"y outside the grid", [] { return BoardOf(4, 4, {BoardCell(0, 4)}).Bytes(); }, FormatText, 0},
        {"cell on an empty grid", [] { return BoardOf(0, 7, {BoardCell(0, 0)}).Bytes(); }, FormatText, 0},
        {"duplicate cell", [] { return BoardOf(4, 4, {BoardCell(1, 1), BoardCell(2, 1), BoardCell(1, 1, 2)}).Bytes(); }, FormatText,
         0},
        {"three layers", [] { return BoardOf(4, 4, {BoardCell(1, 1, 3)}).Bytes(); }, FormatText, 0},
        {"no cells on 64 x 64", [] { return BoardOf(64, 64, {}).Bytes(); }, "", 0},
        {"no cells on 4096 x 1", [] { return BoardOf(4096, 1, {}).Bytes(); }, "", 0},
        {"no cells on 4097 x 1", [] { return BoardOf(4097, 1, {}).Bytes(); }, FormatText, 0},
        {"no cells, no grid", [] { return BoardOf(0, 0, {}).Bytes(); }, "", 0},
        {"bytes after the last record",
         [] {
             // Bytes past the last record are not read, so the board still loads with its one
             // cell.
             DataWriters::BoardFile board = BoardOf(2, 2, {BoardCell(1, 1)});
             board.trailing = std::string(65, '\x7F');
             return board.Bytes();
         },
         "", 1},
    };
    Build();
    WriteEnvironment("0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBoardOf(c.bytes());
        // Clearing the messages per case lets LinesHolding see only this load's abort line.
        engine->GetMessageManager()->ClearMessages();
        std::unique_ptr<GameLogicData> data;
        EXPECT_EQ(Load(data), c.expected);
        if (c.expected.empty()) {
            EXPECT_EQ(data->GetCells().size(), c.cells);
        } else {
            EXPECT_EQ(LinesHolding("PROGRAM ABORTING: " + c.expected), 1u);
            EXPECT_TRUE(data->GetCells().empty()) << "nothing of a refused board is kept";
        }
    }
}

TEST_F(GameLogicDataTest, EnvironmentEntriesLoadTheirModelsWithTheirFlagsInFileOrder) {
    DataWriters::ModelFile oak;
    oak.vertices = {{}, {}, {}};
    oak.vertices[1].px = 1;
    oak.vertices[2].py = 1;
    oak.indices = {0, 1, 2};
    Build();
    WriteBoardOf(BoardOf(1, 1, {BoardCell(0, 0)}).Bytes());
    WriteData("environments/forest/models/old_oak.mlf", oak.Bytes());
    // Three counted entries with a comment after the count and a comment line between them; stone
    // has no file, and the last entry's third flag of 7 reads as true.
    WriteEnvironment("3 // entries\r\nold_oak 1 0 0\r\n// a stone nobody made\r\nstone 0 1 0\r\nold_oak 0 0 7\r\n");
    engine->GetMessageManager()->ClearMessages();

    std::unique_ptr<GameLogicData> data;
    ASSERT_EQ(Load(data), "");
    const std::vector<Brassmoth::Model*>& models = data->GetEnvironmentModels();
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[0]->GetName(), "environments\\forest\\models\\old_oak.mlf") << "underscores are kept";
    EXPECT_EQ(models[1]->GetName(), "environments\\forest\\models\\stone.mlf") << "a missing file gives the box";
    EXPECT_NE(models[0], models[2]) << "one template per entry";
    EXPECT_EQ(data->GetEnvironmentFlags(), (std::vector<std::array<bool, 3>>{
                                               {true, false, false}, {false, true, false}, {false, false, true}}));
    EXPECT_EQ(data->GetModels().size(), 3u) << "each model is filed anonymously with the keeper";
    // The keeper files each entry under a generated name, and the first and third entries are
    // reachable under these two.
    EXPECT_EQ(data->GetModel("123456789"), models[0]);
    EXPECT_EQ(data->GetModel("123456791"), models[2]);
    EXPECT_EQ(LinesHolding(".mlf\" file"), 1u) << "only the stone's model file is missing";
    EXPECT_EQ(LinesHolding("stone.mlf\" file"), 1u);
}

TEST_F(GameLogicDataTest, EnvironmentListsThatDoNotHoldTogetherEndTheProgram) {
    // Every broken list gives this exact text, naming the list's path.
    const std::string listText = "Incorrect \"data\\environments\\forest\\environment.ini\" file format";
    struct Case {
        const char* text;
        std::string expected;
        std::size_t models;
    };
    // Refused: a count of 1024 with no entries and 1025 with one; -1, an empty file or a lone
    // comment where the count should be; and an entry in "2 a 1 0 1 b 0 1" that runs out before
    // its third flag. Words after a count of 0 are never read.
    const Case cases[] = {
        {"0", "", 0},
        {"0 trailing words are not read", "", 0},
        {"1024", listText, 0},  // counted entries missing
        {"1025 a 0 0 0", listText, 0},
        {"-1", listText, 0},
        {"", listText, 0},
        {"// only a comment", listText, 0},
        {"2 a 1 0 1 b 0 1", listText, 0},
        // The flags are numbers: a word that is not is the list's damage.
        {"1 a 1 x 1", listText, 0},
        {"1 a 1 0 1x", listText, 0},
        {"1 a \x9c 0 1", listText, 0},
        {"1 a 1 0 // the last flag is commented out\r\n1", "", 1},
    };
    Build();
    WriteBoardOf(BoardOf(1, 1, {}).Bytes());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteEnvironment(c.text);
        engine->GetMessageManager()->ClearMessages();
        std::unique_ptr<GameLogicData> data;
        EXPECT_EQ(Load(data), c.expected);
        // A refused list keeps no models either.
        EXPECT_EQ(data->GetEnvironmentModels().size(), c.models);
        if (!c.expected.empty()) {
            EXPECT_EQ(LinesHolding("PROGRAM ABORTING: " + c.expected), 1u);
        }
    }

    // With the list deleted, the load still fails and its text names the missing file.
    std::remove(dir.File("data/environments/forest/environment.ini").c_str());
    std::unique_ptr<GameLogicData> data;
    const std::string missing = Load(data);
    EXPECT_NE(missing.find("environment.ini"), std::string::npos) << missing;
}

// The level-loading screen's road: the fatal error raised on the keeper's
// worker is rethrown by the screen on the main thread.
TEST_F(GameLogicDataTest, ABadBoardFileReachesTheLoadingScreensCaller) {
    Platform::ScopedManualClock clock;
    Build();
    // x = 9 lies outside the 4 x 4 grid, so this board is refused.
    WriteBoardOf(BoardOf(4, 4, {BoardCell(9, 0)}).Bytes());
    WriteEnvironment("0");
    GameLogicData data(engine.get(), "en", &stage, &level);
    GameFramework::GUILoadingWindowBase screen(engine.get());
    // Show hands the screen the data to load; the fatal error then surfaces from RunLoader.
    screen.Show(&data);
    std::string text = TestSupport::ErrorText<FatalError>([&] { screen.RunLoader(); });
    EXPECT_EQ(text, FormatText);
    EXPECT_EQ(LinesHolding("PROGRAM ABORTING: " + FormatText), 1u);
    // A failed load leaves the screen not done.
    EXPECT_FALSE(screen.IsDone());
}

}  // namespace
