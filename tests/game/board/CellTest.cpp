// Cells over the built game data: their look by layers and state, their
// placement, hits and clearing, the highlight channel and picking.

#include "game/board/Cell.h"

#include "engine/Ray.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderUser.h"
#include "tests/game/board/PieceFixture.h"

#include <gtest/gtest.h>

namespace {

using Brassmoth::Model;
using Brassmoth::ModelFlag::DrawLast;
using Brassmoth::ModelFlag::ZTest;
using Brassmoth::Vector3;
using Quillmoor::Cell;

// Adds helpers that work out, from a cell's layers and state flags, which model and shader it
// should show, and check a built cell against them.
class CellTest : public PieceTest::PieceFixture {
protected:
    // The shader a model draws with.
    static const void* ShaderOf(const Model* model) { return model->GetShaderUser()->GetShader(); }

    struct Look {
        const Model* model;
        const void* shader;
    };
    // Zero layers always gives the empty model with its own shader, whatever the flags. Otherwise
    // one layer picks the single model and more picks the double, and closed is checked before
    // blocked: layers 2, closed and blocked gives the double model with the Cell2Closed shader.
    Look Expected(std::uint32_t layers, bool closed, bool blocked) const {
        if (layers == 0)
            return {data->GetCellEmptyModel(), ShaderOf(data->GetCellEmptyModel())};
        const bool one = layers == 1;
        const Model* model = one ? data->GetCellSingleModel() : data->GetCellDoubleModel();
        const Brassmoth::ShaderUser* material =
            closed ? (one ? data->GetCell1ClosedShader() : data->GetCell2ClosedShader())
            : blocked ? (one ? data->GetCell1BlockedShader() : data->GetCell2BlockedShader())
                      : (one ? data->GetCell1Shader() : data->GetCell2Shader());
        return {model, material->GetShader()};
    }

    // Compares models by name but shaders by pointer. A blocked cell must also carry the block
    // model as its web, drawn last without depth test at sort bias -13; any other cell has no web.
    void ExpectLook(const Cell& cell) const {
        Look look = Expected(cell.GetLayers(), cell.IsClosed(), cell.IsBlocked());
        EXPECT_EQ(cell.GetModel()->GetName(), look.model->GetName());
        EXPECT_EQ(ShaderOf(cell.GetModel()), look.shader);
        if (cell.IsBlocked()) {
            ASSERT_NE(cell.GetWebModel(), nullptr);
            EXPECT_EQ(cell.GetWebModel()->GetName(), data->GetCellBlockModel()->GetName());
            EXPECT_TRUE(cell.GetWebModel()->HasFlags(DrawLast));
            EXPECT_FALSE(cell.GetWebModel()->HasFlags(ZTest));
            EXPECT_EQ(cell.GetWebModel()->GetSortBias(), -13.0f);
        } else {
            EXPECT_EQ(cell.GetWebModel(), nullptr);
        }
    }
};

TEST_F(CellTest, LookFollowsLayersAndStateClosedBeforeBlocked) {
    BuildOver();
    struct Case {
        std::uint32_t layers;
        bool closed, blocked;
    };
    // Includes zero-layer cases with both flags set to show that the empty look overrides state.
    for (Case c : std::vector<Case>{{0, false, false}, {0, true, true}, {1, false, false}, {1, true, false},
                                    {1, false, true}, {1, true, true}, {2, false, false}, {2, true, false},
                                    {2, false, true}, {2, true, true}}) {
        SCOPED_TRACE(std::to_string(c.layers) + (c.closed ? " closed" : "") + (c.blocked ? " blocked" : ""));
        // The trailing 3 is the cell's index, read back just below.
        Cell cell(engine.get(), data.get(), CellRecord(c.layers, c.closed, c.blocked), 3);
        EXPECT_EQ(cell.GetIndex(), 3u);
        ExpectLook(cell);
    }
}

TEST_F(CellTest, HitsStripLayersAndPlayTheBurstOnlyWhenALayerGoes) {
    BuildOver();
    Cell cell(engine.get(), data.get(), CellRecord(2, false, false), 0);
    ASSERT_NE(cell.GetEffect(), nullptr);
    // IsEmitting reports an integer, 0 or 1.
    EXPECT_EQ(cell.GetEffect()->IsEmitting(), 0) << "no burst before the first hit";
    EXPECT_TRUE(cell.GetEffect()->IsVisible());

    // Two hits take the cell from 2 layers to 1, then to 0. Each hit must rebuild the look and
    // start the burst again.
    for (std::uint32_t expected : {1u, 0u}) {
        // Frames run before each hit so that an emission time of 0 afterwards can only come from
        // the hit restarting the burst.
        Frame();
        Frame();
        ASSERT_TRUE(cell.Hit());
        EXPECT_EQ(cell.GetLayers(), expected);
        ExpectLook(cell);
        EXPECT_EQ(cell.GetEffect()->IsEmitting(), 1);
        EXPECT_EQ(cell.GetEffect()->GetEmissionTime(), 0.0f);
    }
    Frame();
    // The burst is switched off by hand so that a new burst from the next hit would show up.
    cell.GetEffect()->SetEmitting(0);
    Model* before = cell.GetModel();
    // A hit on an empty cell returns false, keeps the same model and plays no burst.
    EXPECT_FALSE(cell.Hit());
    EXPECT_EQ(cell.GetLayers(), 0u);
    EXPECT_EQ(cell.GetModel(), before) << "no rebuild";
    EXPECT_EQ(cell.GetEffect()->IsEmitting(), 0) << "no burst on an empty cell";
}

TEST_F(CellTest, ClearingClosedShowsTheWebUntilItIsClearedToo) {
    BuildOver();
    Cell cell(engine.get(), data.get(), CellRecord(1, true, true), 0);
    ExpectLook(cell);
    Cell other(engine.get(), data.get(), CellRecord(1, true, true), 1);
    // Clearing closed on a closed and blocked cell leaves it blocked, so it takes the blocked
    // shader and shows its web.
    ASSERT_TRUE(other.ClearClosed());
    EXPECT_FALSE(other.IsClosed());
    EXPECT_TRUE(other.IsBlocked());
    EXPECT_EQ(ShaderOf(other.GetModel()), data->GetCell1BlockedShader()->GetShader());
    Model* web = other.GetWebModel();
    ASSERT_NE(web, nullptr);
    EXPECT_FALSE(other.ClearClosed()) << "already open";
    EXPECT_EQ(other.GetWebModel(), web) << "the web model is kept across a rebuild";
    // Clearing blocked drops the web and leaves the plain one-layer shader; a second clear returns
    // false.
    ASSERT_TRUE(other.ClearBlocked());
    ExpectLook(other);
    EXPECT_EQ(ShaderOf(other.GetModel()), data->GetCell1Shader()->GetShader());
    EXPECT_FALSE(other.ClearBlocked());
    // A frame after the clears must neither add nor drop models.
    const std::size_t models = ModelCount();
    Frame();
    EXPECT_EQ(ModelCount(), models);
}

TEST_F(CellTest, StandsAtPositionPlusOffsetWhateverItsOrientation) {
    BuildOver();
    Quillmoor::BoardCellDesc record = CellRecord(1);
    record.position = Vector3(40.0f, -25.0f, 3.0f);
    record.offset = Vector3(1.5f, 2.0f, -0.5f);
    // An orientation is set, yet the expected world matrix below is a pure translation, so the
    // cell's model and pick box do not turn with it.
    record.orientation = Brassmoth::Quaternion(0.0f, 0.0f, 0.7071068f, 0.7071068f);
    Cell cell(engine.get(), data.get(), record, 0);

    // Position plus offset: 40 + 1.5 = 41.5, -25 + 2 = -23, 3 - 0.5 = 2.5.
    const Vector3 at(41.5f, -23.0f, 2.5f);
    const Brassmoth::Matrix4 expected = Brassmoth::MatrixTranslation(at);
    for (const Model* model : {cell.GetModel(), cell.GetPickBox()})
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(model->WorldMatrix()[i], expected[i], 1e-5f) << model->GetName() << " element " << i;
    EXPECT_NEAR(cell.GetOrigin().x, at.x, 1e-5f);
    EXPECT_NEAR(cell.GetOrigin().y, at.y, 1e-5f);
    EXPECT_NEAR(cell.GetOrigin().z, at.z, 1e-5f);

    const Brassmoth::BoundingBox& single = data->GetCellSingleModel()->GetBox();
    // The centre is the cell's origin shifted by the midpoint of the single model's box. The top
    // keeps that x and y but takes z from the box's maximum above the origin.
    const Vector3 centre = at + (single.GetMin() + single.GetMax()) / 2.0f;
    const Vector3 top = Vector3(centre.x, centre.y, at.z + single.GetMax().z);
    EXPECT_NEAR(cell.GetCentre().x, centre.x, 1e-4f);
    EXPECT_NEAR(cell.GetCentre().y, centre.y, 1e-4f);
    EXPECT_NEAR(cell.GetCentre().z, centre.z, 1e-4f);
    EXPECT_NEAR(cell.GetPosition().x, top.x, 1e-4f);
    EXPECT_NEAR(cell.GetPosition().y, top.y, 1e-4f);
    EXPECT_NEAR(cell.GetPosition().z, top.z, 1e-4f);
    EXPECT_NEAR(cell.GetEffect()->GetPosition().z, top.z, 1e-4f) << "the burst rises from the top";

    // A pick ray is a segment, from its origin to origin + direction.
    float distance = 0.0f;
    // The segment runs from z 500 down to z -500 through the cell. The returned distance is in
    // world units to the top face, which is 500 minus top z.
    EXPECT_TRUE(cell.Pick(Brassmoth::Ray(Vector3(at.x, at.y, 500.0f), Vector3(0, 0, -1000)), &distance));
    EXPECT_NEAR(distance, 500.0f - top.z, 0.01f);
    // The same ray moved 100 units along x misses the cell.
    EXPECT_FALSE(cell.Pick(Brassmoth::Ray(Vector3(at.x + 100.0f, at.y, 500.0f), Vector3(0, 0, -1000)), &distance));
}

TEST_F(CellTest, HighlightChannelMovesAtThreeAndAHalfPerSecond) {
    BuildOver();
    Cell cell(engine.get(), data.get(), CellRecord(1), 0);
    struct Step {
        double seconds;
        bool hovered, selected;
        float blue;
    };
    const std::vector<Step> steps = {
        {0.1, true, false, 0.65f},  {0.1, true, false, 0.30f},  {0.1, false, true, 0.0f},
        {0.1, true, true, 0.0f},    {0.1, false, false, 0.35f}, {0.1, false, false, 0.70f},
        {0.1, false, false, 1.0f},  {0.1, false, false, 1.0f},  {0.02, true, false, 0.93f},
        {0.05, false, false, 1.0f},
    };
    int frame = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("frame " + std::to_string(++frame));
        Frame(step.seconds, [&] { cell.UpdateHighlight(step.hovered, step.selected); });
        EXPECT_EQ(cell.IsHovered(), step.hovered);
        EXPECT_EQ(cell.IsSelected(), step.selected);
        EXPECT_NEAR(cell.GetColor().z, step.blue, 1e-4f);
        EXPECT_NEAR(cell.GetModel()->GetColor().z, step.blue, 0.005f) << "the model shows it";
        // Red and alpha stay at 1; only blue changes.
        EXPECT_EQ(cell.GetColor().x, 1.0f);
        EXPECT_EQ(cell.GetColor().w, 1.0f);
    }
    // A rebuild keeps the highlight.
    Frame(0.1, [&] { cell.UpdateHighlight(true, false); });
    // After a 0.1 s hover from 1.0, blue is 0.65. The hit rebuilds the one-layer cell as empty,
    // and the new model must still show that blue.
    ASSERT_TRUE(cell.Hit());
    EXPECT_NEAR(cell.GetModel()->GetColor().z, 0.65f, 0.005f);
}

}  // namespace
