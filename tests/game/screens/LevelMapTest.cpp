// The level map file as the level map reads it: element numbering by stage
// and level in file order, and the refusals of a file that does not hold
// together (checked before anything is allocated for its count).

#include "game/screens/LevelMap.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TempDir.h"
#include "tools/writers/LevelMapWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Brassmoth::FileError;
using DataWriters::LevelMapFile;
using DataWriters::MapElementAt;
using Quillmoor::LevelMapElement;

// The refusal text expected from every case whose element count does not fit the bytes present;
// only the version case has its own text.
const std::string FormatText = "Incorrect + \"data\\ui\\menus\\map\\map.gmf\" file format";

class LevelMapTest : public ::testing::Test {
protected:
    // Writes the map bytes into the temp folder and reads them back under the name the game itself
    // uses, so the writer's layout and the reader meet through a real file.
    std::vector<LevelMapElement> Read(const LevelMapFile& map) {
        dir.Write("data/ui/menus/map/map.gmf", map.Bytes());
        return Quillmoor::ReadLevelMap(files, Quillmoor::LevelMapFileName);
    }
    std::string Refusal(const LevelMapFile& map) {
        // The text of the FileError that reading throws, as ErrorText collects it from the call.
        return TestSupport::ErrorText<FileError>([&] { Read(map); });
    }

    // Members are built in declaration order, so the folder exists before the file manager is
    // rooted at its path and the log exists before its address is handed over.
    TestSupport::TempDir dir;
    Brassmoth::MessageManager log{"LevelMapTest", false, false, "", ""};
    Brassmoth::FileManager files{&log, dir.Path(), ""};
};

TEST_F(LevelMapTest, ElementsAreNumberedByStageAndLevelInFileOrder) {
    LevelMapFile map;
    // start, path, path, check point, path, finish, check point, an unknown type
    const std::vector<std::uint32_t> types = {0, 3, 3, 2, 3, 1, 2, 7};
    // Element i sits at x = 10·i, y = −i, z = 0.5, so each element's translation differs and a
    // shuffled order would show.
    for (std::size_t i = 0; i < types.size(); ++i)
        map.elements.push_back(MapElementAt(types[i], float(i) * 10.0f, -float(i), 0.5f));
    map.elements[1].placement[1] = 0.25f;  // a rotated placement stays as written

    const std::vector<LevelMapElement> elements = Read(map);
    // A check point (type 2) opens a new stage at level 0, and every other type takes the next
    // level: start (0,0), two paths (0,1) and (0,2), check point (1,0), path (1,1), finish (1,2),
    // check point (2,0), unknown type 7 (2,1).
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> positions = {{0, 0}, {0, 1}, {0, 2}, {1, 0},
                                                                            {1, 1}, {1, 2}, {2, 0}, {2, 1}};
    ASSERT_EQ(elements.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(elements[i].type, types[i]) << i;
        EXPECT_EQ(std::make_pair(elements[i].stage, elements[i].level), positions[i]) << i;
        // The placement is read as a row-major 4×4 matrix: indices 3, 7 and 11 hold the
        // translation and index 15 the homogeneous 1.
        EXPECT_FLOAT_EQ(elements[i].placement[3], float(i) * 10.0f) << i;
        EXPECT_FLOAT_EQ(elements[i].placement[7], -float(i)) << i;
        EXPECT_FLOAT_EQ(elements[i].placement[11], 0.5f) << i;
        EXPECT_FLOAT_EQ(elements[i].placement[15], 1.0f) << i;
    }
    EXPECT_FLOAT_EQ(elements[1].placement[1], 0.25f);
    // A file whose count is zero reads as an empty list, not a refusal.
    EXPECT_TRUE(Read(LevelMapFile()).empty());
}

TEST_F(LevelMapTest, AFileThatDoesNotHoldTogetherIsRefused) {
    struct Case {
        const char* name;
        LevelMapFile map;
        std::string text;
    };
    std::vector<Case> cases;
    LevelMapFile two;
    two.elements = {MapElementAt(0, 0, 0), MapElementAt(3, 1, 0)};
    {
        LevelMapFile map = two;
        map.declaredCount = 3;
        cases.push_back({"one element more than the file holds", map, FormatText});
    }
    {
        LevelMapFile map = two;
        map.declaredCount = 0xFFFFFFFF;
        cases.push_back({"a count no file can hold", map, FormatText});
    }
    {
        LevelMapFile map = two;
        // 68 bytes per element times 0x04000000 is 4563402752, which exceeds 2^32 and wraps to
        // 268435456; the file holds two elements, so the count must still be refused.
        map.declaredCount = 0x04000000;  // 68 x count wraps in 32 bits
        cases.push_back({"a count whose byte size wraps", map, FormatText});
    }
    {
        LevelMapFile map = two;
        // Any version other than 100 is refused with a message naming both the version found and
        // the current one.
        map.version = 101;
        cases.push_back({"another version", map,
                         "Incorrect \"data\\ui\\menus\\map\\map.gmf\" format version (101), current is 100"});
    }
    {
        LevelMapFile map = two;
        // Two whole elements plus 67 bytes: a declared count of 3 needs 68 more, so the last
        // element is one byte short.
        map.trailing = std::string(67, '\0');  // one byte short of a third element
        map.declaredCount = 3;
        cases.push_back({"a last element one byte short", map, FormatText});
    }
    // Each case must fail with exactly its text; the case name tags any failure.
    for (const Case& c : cases)
        EXPECT_EQ(Refusal(c.map), c.text) << c.name;

    // A file that is not there is refused with a FileError whose text is not empty.
    EXPECT_EQ(TestSupport::ErrorText<FileError>([&] { Quillmoor::ReadLevelMap(files, "data\\none.gmf"); }).empty(),
              false);
}

}  // namespace
