// Selection markers over the built game data: the fade-in, pulse and
// fade-out with the alpha following the range, the marker pool, several
// markers at once, and a second marker on a cell whose first fades out.

#include "game/board/CellSelection.h"

#include "engine/render/AnimationControl.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ShaderUser.h"
#include "game/board/Cell.h"
#include "tests/game/board/PieceFixture.h"

#include <gtest/gtest.h>

namespace {

using Brassmoth::Vector3;
using Quillmoor::Cell;
using Quillmoor::CellSelection;
using Quillmoor::CellSelectionManager;

// Each test calls BuildCells itself before touching markers; Select, DrawsOf and ModelCount run on
// the fixture's engine and data.
class CellSelectionTest : public PieceTest::PieceFixture {
protected:
    // Six cells built from the same record, 30 units apart along x (0, 30, … 150), each with its
    // index, and then a manager over them.
    void BuildCells() {
        // BuildOver has to run first, because the cells and the manager are both made from its
        // engine and data.
        BuildOver();
        for (std::uint32_t i = 0; i < 6; ++i) {
            Quillmoor::BoardCellDesc record = CellRecord(1);
            record.position = Vector3(30.0f * i, 0.0f, 0.0f);
            cells.push_back(std::make_unique<Cell>(engine.get(), data.get(), record, i));
        }
        markers = std::make_unique<CellSelectionManager>(engine.get(), data.get());
    }
    // The manager is released before the cells because its selections keep Cell pointers
    // (GetCell); in the other order they would outlive their cells.
    void TearDown() override {
        markers.reset();
        cells.clear();
    }
    // A frame in which the board selects cell (or none).
    void Select(Cell* cell, double seconds = 0.02) { Frame(seconds, [&] { markers->Select(cell); }); }
    // Counts the selections whose model carries the Visible flag, so markers fading in and fading
    // out are both counted.
    std::size_t VisibleMarkers() const {
        std::size_t count = 0;
        for (std::size_t i = 0; i < markers->GetSelectionCount(); ++i)
            count += markers->GetSelection(i)->GetModel()->HasFlags(Brassmoth::ModelFlag::Visible) ? 1 : 0;
        return count;
    }

    std::vector<std::unique_ptr<Cell>> cells;
    std::unique_ptr<CellSelectionManager> markers;
};

TEST_F(CellSelectionTest, MarkersArePooledInvisibleBlendedModels) {
    BuildCells();
    // The pool starts with four markers, all of them free, before anything is selected.
    EXPECT_EQ(markers->GetMarkerCount(), 4u);
    EXPECT_EQ(markers->GetFreeMarkerCount(), 4u);
    EXPECT_EQ(markers->GetSelectionCount(), 0u);
    EXPECT_EQ(DrawsOf([&] { markers->Select(cells[0].get()); }), 1u) << "the fade-in plays";
    const CellSelection* selection = markers->GetSelection(0);
    Brassmoth::Model* model = selection->GetModel();
    EXPECT_EQ(model->GetName(), data->GetCellSelectModel()->GetName());
    EXPECT_TRUE(model->HasFlags(Brassmoth::ModelFlag::DrawLast | Brassmoth::ModelFlag::FixedSortDistance |
                                Brassmoth::ModelFlag::Visible));
    EXPECT_TRUE(model->GetShaderUser()->GetFlags() & Brassmoth::ShaderDescriptor::AlphaBlend);
    EXPECT_EQ(model->GetShaderUser()->GetBlendSource(), 4u);
    EXPECT_EQ(model->GetShaderUser()->GetBlendDestination(), 5u);
    // The marker takes the cell's world matrix element by element, so it sits exactly on the
    // selected cell.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(model->WorldMatrix()[i], cells[0]->GetMatrix()[i]);
    EXPECT_EQ(selection->GetColor().w, 0.0f);
    EXPECT_EQ(markers->GetFreeMarkerCount(), 3u);
    // Three ranges follow each other: fade-in over frames 0–10, pulse over 10–40, fade-out over
    // 40–50.
    const auto& ranges = model->GetAnimationControl()->GetRanges();
    EXPECT_EQ(ranges.at(0).first, 0u);
    EXPECT_EQ(ranges.at(0).last, 10u);
    EXPECT_EQ(ranges.at(1).first, 10u);
    EXPECT_EQ(ranges.at(1).last, 40u);
    EXPECT_EQ(ranges.at(2).first, 40u);
    EXPECT_EQ(ranges.at(2).last, 50u);
}

TEST_F(CellSelectionTest, FadesInPulsesAndFadesOutWithTheAlphaFollowingTheRange) {
    BuildCells();
    Cell* cell = cells[0].get();
    Select(cell);
    CellSelection* selection = markers->GetSelection(0);
    Brassmoth::AnimationControl* animation = selection->GetModel()->GetAnimationControl();
    // Fading in: the alpha is the range time over its 10 frames.
    int frames = 0;
    // The loop stops after 200 frames so that a marker stuck in fade-in fails the test instead of
    // hanging it.
    while (animation->GetCurrentRange() == CellSelection::RangeFadeIn && frames < 200) {
        // The time is read before the frame because the alpha is worked out from the time before
        // the animation advances; range time 5 gives alpha 0.5.
        const float time = animation->GetTime();
        Select(cell);
        ++frames;
        // The marker's update runs before the frame advances its animation.
        if (animation->GetCurrentRange() == CellSelection::RangeFadeIn) {
            // The check is skipped on the frame that crosses into the pulse, where the alpha is
            // already the pulse's 1.
            EXPECT_NEAR(selection->GetColor().w, time / 10.0f, 1e-3f) << time;
            EXPECT_NEAR(selection->GetModel()->GetColor().w, selection->GetColor().w, 0.005f);
        }
    }
    ASSERT_EQ(animation->GetCurrentRange(), CellSelection::RangePulse);
    EXPECT_EQ(selection->GetColor().w, 1.0f);
    EXPECT_TRUE(animation->GetLoop());
    for (int i = 0; i < 100; ++i)
        Select(cell);
    EXPECT_EQ(animation->GetCurrentRange(), CellSelection::RangePulse) << "pulses while selected";
    EXPECT_EQ(markers->GetSelectionCount(), 1u);
    EXPECT_TRUE(selection->IsActive());

    // Deselecting switches the marker to the non-looping fade-out at once, from the pulse.
    Select(nullptr);
    EXPECT_FALSE(selection->IsActive());
    EXPECT_EQ(animation->GetCurrentRange(), CellSelection::RangeFadeOut);
    EXPECT_FALSE(animation->GetLoop());
    float last = 1.0f;
    frames = 0;
    while (markers->GetSelectionCount() == 1 && frames < 200) {
        const float time = animation->GetTime();
        Select(nullptr);
        ++frames;
        // Once the marker leaves the list, selection may no longer be valid, so only a selection
        // that is still listed and alive is read.
        if (markers->GetSelectionCount() == 1 && selection->IsAlive()) {
            // The fade-out alpha falls from 1 as its range time grows; range time 4 gives 0.6.
            EXPECT_NEAR(selection->GetColor().w, 1.0f - time / 10.0f, 1e-3f);
            EXPECT_LE(selection->GetColor().w, last);
            last = selection->GetColor().w;
        }
    }
    EXPECT_EQ(markers->GetSelectionCount(), 0u);
    EXPECT_EQ(markers->GetFreeMarkerCount(), 4u) << "the model went back to the pool";
    EXPECT_EQ(markers->GetMarkerCount(), 4u);
}

TEST_F(CellSelectionTest, SeveralMarkersAtOnceTakeModelsFromThePoolAndGrowItOnlyWhenEmpty) {
    BuildCells();
    const std::size_t models = ModelCount();
    // Each new cell deactivates the marker before it, so after three frames two markers fade out
    // and one fades in.
    Select(cells[0].get());
    Select(cells[1].get());
    Select(cells[2].get());
    EXPECT_EQ(markers->GetSelectionCount(), 3u);
    EXPECT_EQ(VisibleMarkers(), 3u) << "two fading out, one fading in";
    EXPECT_FALSE(markers->GetSelection(0)->IsActive());
    EXPECT_FALSE(markers->GetSelection(1)->IsActive());
    EXPECT_TRUE(markers->GetSelection(2)->IsActive());
    EXPECT_EQ(ModelCount(), models) << "no new model while the pool has four";
    Select(cells[3].get());
    EXPECT_EQ(markers->GetFreeMarkerCount(), 0u);
    // With no free marker left, the fifth marker needed at the same time adds one model, and the
    // pool stays at five from then on.
    Select(cells[4].get());
    EXPECT_EQ(markers->GetSelectionCount(), 5u);
    EXPECT_EQ(markers->GetMarkerCount(), 5u) << "a fifth marker needed at once makes a new model";
    EXPECT_EQ(ModelCount(), models + 1);

    Select(nullptr);
    for (std::size_t i = 0; i < markers->GetSelectionCount(); ++i)
        EXPECT_FALSE(markers->GetSelection(i)->IsActive());
    // The loop is capped at 200 frames, more than one 10-frame fade-out needs.
    for (int frame = 0; frame < 200 && markers->GetSelectionCount() > 0; ++frame)
        Select(nullptr);
    EXPECT_EQ(markers->GetSelectionCount(), 0u) << "every marker faded out";
    EXPECT_EQ(markers->GetFreeMarkerCount(), 5u);
    EXPECT_EQ(ModelCount(), models + 1) << "models are never destroyed before the level ends";
}

TEST_F(CellSelectionTest, ReselectingACellWhoseMarkerFadesOutStartsASecondOne) {
    BuildCells();
    Cell* cell = cells[0].get();
    // Forty frames carry the marker past its 10-frame fade-in into the pulse, as the next assert
    // checks.
    for (int i = 0; i < 40; ++i)
        Select(cell);
    ASSERT_EQ(markers->GetSelection(0)->GetModel()->GetAnimationControl()->GetCurrentRange(),
              CellSelection::RangePulse);
    Select(nullptr);
    Select(nullptr);
    // The fading marker is not brought back; the cell gets a new active selection, so two
    // selections point at the same cell.
    Select(cell);
    ASSERT_EQ(markers->GetSelectionCount(), 2u);
    EXPECT_EQ(markers->GetSelection(0)->GetCell(), cell);
    EXPECT_EQ(markers->GetSelection(1)->GetCell(), cell);
    EXPECT_FALSE(markers->GetSelection(0)->IsActive());
    EXPECT_TRUE(markers->GetSelection(1)->IsActive());
    Select(cell);
    EXPECT_EQ(markers->GetSelectionCount(), 2u) << "the active one is found; nothing more starts";
}

TEST_F(CellSelectionTest, AMarkerDeselectedWhileFadingInFinishesItsFadeInFirst) {
    BuildCells();
    Select(cells[0].get());
    CellSelection* selection = markers->GetSelection(0);
    Brassmoth::AnimationControl* animation = selection->GetModel()->GetAnimationControl();
    // Moving to another cell during the fade-in clears active, but the marker keeps playing the
    // rest of its fade-in range.
    Select(cells[1].get());
    EXPECT_FALSE(selection->IsActive());
    EXPECT_EQ(animation->GetCurrentRange(), CellSelection::RangeFadeIn);
    int frames = 0;
    while (animation->GetCurrentRange() == CellSelection::RangeFadeIn && frames < 100) {
        Select(cells[1].get());
        ++frames;
    }
    // When the fade-in ends, an inactive marker goes straight to fade-out and skips the pulse
    // range.
    EXPECT_EQ(animation->GetCurrentRange(), CellSelection::RangeFadeOut) << "no pulse";
}

}  // namespace
