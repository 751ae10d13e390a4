// Bonuses over the built game data: their models and materials, their life
// and fade, and the manager's ownership.

#include "game/board/Bonus.h"

#include "engine/Error.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ShaderUser.h"
#include "tests/game/board/PieceFixture.h"

#include <gtest/gtest.h>

namespace {

using Brassmoth::Model;
using Quillmoor::Bonus;
using Quillmoor::BonusManager;

// Adds nothing to the piece fixture; each test calls BuildOver before building a BonusManager over
// the built data.
class BonusTest : public PieceTest::PieceFixture {};

TEST_F(BonusTest, EachKindTakesItsModelBlendedInTheLateGroupAndPlaysWithOneDraw) {
    BuildOver();
    BonusManager bonuses(engine.get(), data.get());
    const Model* templates[3] = {data->GetBonusItemDestructionModel(), data->GetBonusCombinationDestructionModel(),
                                 data->GetBonusColorDestructionModel()};
    for (std::uint32_t kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        const Brassmoth::ShaderUser* own = templates[kind]->GetShaderUser();
        const auto ownFlags = own->GetFlags();
        const auto ownSource = own->GetBlendSource();
        const auto ownDestination = own->GetBlendDestination();
        Bonus* bonus = nullptr;
        EXPECT_EQ(DrawsOf([&] { bonus = bonuses.CreateBonus(kind); }), 1u);
        EXPECT_EQ(bonus->GetKind(), kind);
        EXPECT_TRUE(bonus->IsAlive());
        Model* model = bonus->GetModel();
        EXPECT_EQ(model->GetName(), templates[kind]->GetName());
        EXPECT_TRUE(model->HasFlags(Brassmoth::ModelFlag::DrawLast | Brassmoth::ModelFlag::Visible));
        const Brassmoth::ShaderUser* material = model->GetShaderUser();
        EXPECT_TRUE(material->GetFlags() & Brassmoth::ShaderDescriptor::AlphaBlend);
        EXPECT_EQ(material->GetBlendSource(), 4u);
        EXPECT_EQ(material->GetBlendDestination(), 5u);
        EXPECT_NE(material, own) << "the bonus blends its own instance";
        EXPECT_EQ(own->GetFlags(), ownFlags) << "the template's own material is untouched";
        EXPECT_EQ(own->GetBlendSource(), ownSource);
        EXPECT_EQ(own->GetBlendDestination(), ownDestination);
        EXPECT_TRUE(model->GetAnimationControl()->GetLoop());
        EXPECT_TRUE(model->GetAnimationControl()->IsPlaying());
    }
    EXPECT_EQ(bonuses.GetBonusCount(), 3u);
    // Kind 3 is one past the last kind; the throw must leave the count at 3, so no half-made bonus
    // is kept.
    EXPECT_THROW(bonuses.CreateBonus(3), Brassmoth::Error);
    EXPECT_EQ(bonuses.GetBonusCount(), 3u);
}

TEST_F(BonusTest, RidesOnTheMatrixItIsGiven) {
    BuildOver();
    BonusManager bonuses(engine.get(), data.get());
    Bonus* bonus = bonuses.CreateBonus(Bonus::ColorDestruction);
    const Brassmoth::Matrix4 base = bonus->GetModel()->WorldMatrix();
    bonus->SetMatrix(Brassmoth::MatrixTranslation(Brassmoth::Vector3(10, 20, 30)));
    // The expected matrix composes the given translation with the world matrix the model had when
    // made, so SetMatrix places the model's starting pose rather than replacing it.
    const Brassmoth::Matrix4 expected = Brassmoth::MatrixTranslation(Brassmoth::Vector3(10, 20, 30)).Multiply(base);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(bonus->GetModel()->WorldMatrix()[i], expected[i], 1e-5f);
}

TEST_F(BonusTest, OpaqueUntilThirtyNineSecondsThenFadesAndDiesAfterForty) {
    BuildOver();
    BonusManager bonuses(engine.get(), data.get());
    Bonus* bonus = bonuses.CreateBonus(Bonus::ItemDestruction);
    // The shown colour is this stored colour scaled by the fade, so at 39.5 s, with fade 0.5,
    // alpha reads 0.8 x 0.5 = 0.4 and red reads 0.5.
    bonus->SetColor(Brassmoth::Vector4(1.0f, 1.0f, 1.0f, 0.8f));
    // (age reached, alpha of the shown colour, alive)
    struct Age {
        double until;
        float alpha;
        bool alive;
    };
    // The fade falls linearly over the last second before 40: 39.9 s gives 0.1 and 39.99 s gives
    // 0.01.
    const std::vector<Age> ages = {{1.0, 1.0f, true},   {38.9, 1.0f, true}, {39.5, 0.5f, true},
                                   {39.9, 0.1f, true},  {39.99, 0.01f, true}, {40.05, 0.0f, false}};
    double age = 0.0;
    for (const Age& step : ages) {
        SCOPED_TRACE(step.until);
        // Time advances in frames of at most 0.1 s, so 38.9 to 39.5 takes six frames; the 1e-6
        // margin keeps rounding in age from adding a needless tiny frame.
        while (age + 1e-6 < step.until) {
            const double seconds = std::min(0.1, step.until - age);
            Frame(seconds, [&] { bonuses.Update(); });
            age += seconds;
        }
        EXPECT_NEAR(bonus->GetAge(), step.until, 2e-3);
        EXPECT_EQ(bonus->IsAlive(), step.alive);
        // The Visible flag is expected to follow life, so a dead bonus is no longer drawn.
        EXPECT_EQ(bonus->GetModel()->HasFlags(Brassmoth::ModelFlag::Visible), step.alive);
        EXPECT_NEAR(bonus->GetModel()->GetColor().w, 0.8f * step.alpha, 0.01f) << "the stored colour times the fade";
        EXPECT_NEAR(bonus->GetModel()->GetColor().x, step.alpha, 0.01f);
    }
}

TEST_F(BonusTest, RemovingTwiceDeletesOnce) {
    BuildOver();
    auto bonuses = std::make_unique<BonusManager>(engine.get(), data.get());
    const std::size_t models = ModelCount();
    Bonus* first = bonuses->CreateBonus(Bonus::ItemDestruction);
    Bonus* second = bonuses->CreateBonus(Bonus::CombinationDestruction);
    EXPECT_EQ(ModelCount(), models + 2);
    bonuses->RemoveBonus(first);
    EXPECT_EQ(ModelCount(), models + 1);
    // Removing an already removed bonus, or null, must change nothing.
    bonuses->RemoveBonus(first);
    bonuses->RemoveBonus(nullptr);
    EXPECT_EQ(ModelCount(), models + 1);
    ASSERT_EQ(bonuses->GetBonusCount(), 1u);
    // The remaining bonus moves to index 0.
    EXPECT_EQ(bonuses->GetBonus(0), second);
    bonuses.reset();
    EXPECT_EQ(ModelCount(), models) << "the manager deletes what is left";
}

}  // namespace
