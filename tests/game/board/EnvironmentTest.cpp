// The level's scenery: a border piece on every open side of every cell,
// placed by the cell's transform; the environment list's models with their
// unlit, background and random-start flags; the ambient colour and the one
// point light above the board; everything given back when it goes.

#include "engine/render/AnimationControl.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Light.h"
#include "engine/render/LightManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFile.h"
#include "game/board/Environment.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/game/board/LevelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Brassmoth;
using namespace BoardFixtures;
using Quillmoor::Environment;

namespace {

// Builds an Environment over a board made by the fixture; WriteEnvironment sets the level's
// environment name, so a test that wants its own scenery calls it before MakeEnvironment.
class EnvironmentTest : public LevelFixture {
protected:
    // A scenery list of the test's own beside the built game's, without
    // writing into the built game's folder (the fixture links it in).
    void WriteEnvironment(const std::string& list, const std::string& modelName, const std::string& model) {
        namespace fs = std::filesystem;
        // When the environments entry is a symlink into the built game, it is swapped for a real
        // directory with one symlink per built entry, so the built scenery stays reachable while
        // new files land in the test's folder.
        const fs::path environments = fs::path(dir.Path()) / "data" / "environments";
        if (fs::is_symlink(environments)) {
            const fs::path built = fs::read_symlink(environments);
            fs::remove(environments);
            fs::create_directory(environments);
            for (const fs::directory_entry& entry : fs::directory_iterator(built))
                fs::create_directory_symlink(entry.path(), environments / entry.path().filename());
        }
        WriteData("environments/forest/environment.ini", list);
        WriteData("environments/forest/models/" + modelName + ".mlf", model);
        level.environmentName = "forest";
    }

    // The board is made first because the Environment is given it at construction, together with
    // the engine and both data objects.
    std::unique_ptr<Environment> MakeEnvironment(std::uint32_t width, std::uint32_t height,
                                                 const std::vector<DataWriters::BoardCellRecord>& cells) {
        MakeBoard(width, height, cells);
        return std::make_unique<Environment>(engine.get(), gameData.get(), data.get(), board.get());
    }
};

TEST_F(EnvironmentTest, EveryOpenSideOfEveryCellGetsItsBorderPiece) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::vector<DataWriters::BoardCellRecord> cells;
        std::uint32_t borders;
    };
    // Six sides per cell, less each side shared with a neighbour: a lone cell gives 6; (0,0) and
    // (0,2) on 1 x 3 share a side, 6 + 6 - 2 = 10, as do (0,0) and (1,1) on 2 x 2; (0,0) and (2,0)
    // on 3 x 1 touch nowhere, giving 12.
    const Case cases[] = {
        {"one cell", 1, 1, {TestSupport::BoardCell(0, 0)}, 6},
        {"two cells one above the other", 1, 3, {TestSupport::BoardCell(0, 0), TestSupport::BoardCell(0, 2)}, 10},
        {"two cells side by side", 2, 2, {TestSupport::BoardCell(0, 0), TestSupport::BoardCell(1, 1)}, 10},
        {"two cells apart", 3, 1, {TestSupport::BoardCell(0, 0), TestSupport::BoardCell(2, 0)}, 12},
        {"five cells in a 3 x 3 grid", 3, 3, HexCells(3, 3), 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Environment> environment = MakeEnvironment(c.width, c.height, c.cells);
        EXPECT_EQ(environment->GetBorderCount(), c.borders);
        // In cell order, then direction order; each takes its cell's transform.
        std::size_t next = 0;
        for (const auto& cell : board->GetCells()) {
            for (std::uint32_t d = 0; d < 6; ++d) {
                // Each missing neighbour takes the next model in the list, which must come from
                // the border set at the same direction index.
                if (board->GetNeighbour(cell.get(), d) != nullptr)
                    continue;
                ASSERT_LT(next, environment->GetModels().size());
                const Model* border = environment->GetModels()[next++];
                EXPECT_EQ(border->GetName(), gameData->GetBorderModels()[d]->GetName());
                EXPECT_TRUE(border->HasFlags(ModelFlag::DrawLast));
                for (int i = 0; i < 16; ++i)
                    EXPECT_FLOAT_EQ(border->WorldMatrix()[i], cell->GetMatrix()[i]);
                // The bounding box follows the cell's transform as well, checked here at element
                // 3.
                EXPECT_FLOAT_EQ(border->GetBox().GetMatrix()[3], cell->GetMatrix()[3]);
            }
        }
        // Every expected border was matched, so the models before index next are exactly the
        // borders.
        EXPECT_EQ(next, c.borders);
        // The environment was built over this board, so it is dropped first, before the next case
        // makes a new board.
        environment.reset();
        board.reset();
    }
}

TEST_F(EnvironmentTest, SceneryTakesItsThreeFlags) {
    DataWriters::ModelFile lit = ModelFixtures::Triangle();
    lit.flags |= DataWriters::ModelLighting;
    // Four entries of one model, each a name and three flags; the model file itself asks for
    // lighting, yet entries with 0 as their first flag come out unlit.
    WriteEnvironment("4\r\nrock 0 0 0\r\nrock 1 1 1\r\nrock 1 0 0\r\nrock 0 1 1\r\n", "rock", lit.Bytes());
    std::unique_ptr<Environment> environment = MakeEnvironment(1, 1, {TestSupport::BoardCell(0, 0)});
    // The lone cell's 6 borders come first, so the 4 scenery entries start at index 6.
    ASSERT_EQ(environment->GetModels().size(), 6u + 4u);
    struct Expected {
        bool lit;
        bool background;
        float bias;
    };
    // Entries 1 and 3, whose second and third flags are set, become background models with a large
    // sort bias; entries 0 and 2 keep a bias of 0.
    const Expected expected[] = {{false, false, 0.0f}, {true, true, 100000.0f}, {true, false, 0.0f},
                                 {false, true, 99999.97f}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Model* model = environment->GetModels()[6 + i];
        EXPECT_EQ(model->GetName(), "environments\\forest\\models\\rock.mlf");
        EXPECT_EQ(model->HasFlags(ModelFlag::Lighting), expected[i].lit);
        EXPECT_EQ(model->HasFlags(ModelFlag::DrawLast | ModelFlag::NoZWrite | ModelFlag::FixedSortDistance),
                  expected[i].background);
        EXPECT_FLOAT_EQ(model->GetSortBias(), expected[i].bias);
        EXPECT_TRUE(model->GetAnimationControl()->IsPlaying());
        EXPECT_TRUE(model->GetAnimationControl()->GetLoop());
    }
    EXPECT_GT(environment->GetModels()[7]->GetSortBias(), environment->GetModels()[9]->GetSortBias())
        << "earlier entries sort behind later ones";
}

TEST_F(EnvironmentTest, LightsTheBoardFromAbove) {
    // Counts occupied slots in the engine's light manager, so the test measures only the light
    // this environment takes and gives back.
    const auto lightsHeld = [this] {
        std::size_t held = 0;
        for (std::size_t slot = 0; slot < engine->GetLightManager()->GetSlotCount(); ++slot)
            held += engine->GetLightManager()->GetSlot(slot) != nullptr;
        return held;
    };
    const std::size_t lightsBefore = lightsHeld();
    std::unique_ptr<Environment> environment = MakeEnvironment(3, 3, HexCells(3, 3));
    const Vector4& ambient = engine->GetLightManager()->GetAmbientColor();
    EXPECT_FLOAT_EQ(ambient.x, 0.21f);
    EXPECT_FLOAT_EQ(ambient.y, 0.21f);
    EXPECT_FLOAT_EQ(ambient.z, 0.21f);
    EXPECT_FLOAT_EQ(ambient.w, 0.21f);
    ASSERT_EQ(environment->GetLights().size(), 1u);
    const Light* light = environment->GetLights()[0];
    EXPECT_EQ(light->enabled, 1u);
    EXPECT_EQ(light->type, Light::Point);
    const Vector3& centre = board->GetBoundingBox().GetCenter();
    EXPECT_FLOAT_EQ(light->position.x, centre.x);
    EXPECT_FLOAT_EQ(light->position.y, centre.y);
    // The light sits 200 units above the centre of the board's bounding box and points down
    // negative z; only its constant attenuation is non-zero.
    EXPECT_FLOAT_EQ(light->position.z, centre.z + 200.0f);
    EXPECT_FLOAT_EQ(light->direction.z, -1.0f);
    EXPECT_FLOAT_EQ(light->attenuation0, 1.1f);
    EXPECT_FLOAT_EQ(light->attenuation1, 0.0f);
    EXPECT_FLOAT_EQ(light->attenuation2, 0.0f);

    EXPECT_EQ(lightsHeld(), lightsBefore + 1);
    environment.reset();
    EXPECT_EQ(lightsHeld(), lightsBefore) << "the light goes back to its manager";
}

}  // namespace
