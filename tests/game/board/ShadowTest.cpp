// Shadows under items over the built game data: their place at the ground
// height, their fade with the item's height, their material by the item's
// type, the animation they copy, and a shadow model with fewer frames than
// the item's.

#include "game/board/Shadow.h"

#include "engine/render/AnimationControl.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ShaderUser.h"
#include "game/LevelManager.h"
#include "game/board/Bonus.h"
#include "game/board/Item.h"
#include "game/board/ItemManager.h"
#include "tests/game/board/PieceFixture.h"
#include "tools/writers/ModelWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using Brassmoth::Vector3;
using Quillmoor::Item;
using Quillmoor::Shadow;

// Ground is the shadow height handed to the item manager. A shadow is placed so that its model's
// lowest point sits at this height, not its origin.
constexpr float Ground = 5.25f;

class ShadowTest : public PieceTest::PieceFixture {
protected:
    // Over root, five item kinds so that types 0 to 4 can be taken, and a pool of five items with
    // shadows at Ground.
    void BuildPool(const std::string& root = PieceTest::GameRoot) {
        BuildOver(root);
        level.itemKinds = 5;
        bonuses = std::make_unique<Quillmoor::BonusManager>(engine.get(), data.get());
        items = std::make_unique<Quillmoor::ItemManager>(engine.get(), &level, data.get(), bonuses.get());
        items->SetShadowHeight(Ground);
        items->CreatePool(5);
    }
    // The item manager was built with a pointer to the bonus manager, so it is reset first.
    void TearDown() override {
        items.reset();
        bonuses.reset();
    }
    void Step(double seconds = 0.05) { Frame(seconds, [&] { items->Update(); }); }

    // Steps of 0.05 s are capped at 1000, which is 50 s of play. A failure to reach Standing is
    // only recorded, and the item is still returned.
    Item* Landed(std::uint32_t type, const Vector3& home) {
        Item* item = items->TakeItem(type);
        item->SetHome(home);
        item->StartAppearance();
        for (int frame = 0; frame < 1000 && item->GetPhase() != Item::Standing; ++frame)
            Step();
        EXPECT_EQ(item->GetPhase(), Item::Standing);
        return item;
    }
    // Linear search over the manager's shadows; nullptr when no shadow is bound to the item.
    Shadow* ShadowOf(const Item* item) const {
        Quillmoor::ShadowManager* shadows = items->GetShadowManager();
        for (std::size_t i = 0; i < shadows->GetShadowCount(); ++i)
            if (shadows->GetShadow(i)->GetItem() == item)
                return shadows->GetShadow(i);
        return nullptr;
    }
    // 1.1 times the butterfly model's z extent; a z extent of 2 gives 2.2. Homes below are lowered
    // by this amount so that a case's above counts from the shadow's height.
    float RestHeight() const {
        const Brassmoth::BoundingBox& box = data->GetButterflyModel()->GetBox();
        return 1.1f * (box.GetMax().z - box.GetMin().z);
    }

    Quillmoor::LevelEntry level;
    std::unique_ptr<Quillmoor::BonusManager> bonuses;
    std::unique_ptr<Quillmoor::ItemManager> items;
};

TEST_F(ShadowTest, StandsAtTheGroundUnderItsItemAndFadesWithTheItemsHeight) {
    BuildPool();
    const float lowest = data->GetShadowModel()->GetBox().GetMin().z;
    struct Case {
        float above;  // the item's height above the shadow
        float alpha;
    };
    // Alpha stays 1 up to 1 unit above the shadow, then falls as 1 - (above - 1) / 50: 13.5 gives
    // 0.75, 26 gives 0.5, 50 gives 0.02, and from 51 it is 0.
    const std::vector<Case> cases = {{0.0f, 1.0f},  {0.5f, 1.0f},   {1.0f, 1.0f},  {13.5f, 0.75f},
                                     {26.0f, 0.5f}, {50.0f, 0.02f}, {51.0f, 0.0f}, {80.0f, 0.0f}};
    // Items are spaced 40 apart, and (x / 40) % 5 cycles their types 0,1,2,3,4,0,1,2 over the
    // eight cases.
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.above) + " above");
        // The shadow's origin is Ground minus the model's lowest z; with a lowest z of -0.25 it
        // would be 5.5.
        const float height = Ground - lowest;
        Item* item = Landed(static_cast<std::uint32_t>(x / 40) % 5, Vector3(x, 7.0f, height + c.above - RestHeight()));
        x += 40.0f;
        // One more frame after landing, so the shadow follows the item's standing position.
        Step();
        Shadow* shadow = ShadowOf(item);
        ASSERT_NE(shadow, nullptr);
        EXPECT_FLOAT_EQ(shadow->GetHeight(), height);
        const Brassmoth::Matrix4& matrix = shadow->GetModel()->WorldMatrix();
        // The translation is read from elements 3, 7 and 11: x and y from the item, z from the
        // shadow's height.
        EXPECT_NEAR(matrix[3], item->GetPosition().x, 1e-4f);
        EXPECT_NEAR(matrix[7], item->GetPosition().y, 1e-4f);
        EXPECT_NEAR(matrix[11], height, 1e-4f);
        // The shadow is turned by the item's heading plus a quarter turn. Only the first two
        // elements of the rotation are compared.
        const Brassmoth::Matrix4 turn = Brassmoth::MatrixRotationZ(item->GetHeading() + 3.14159265f / 2);
        EXPECT_NEAR(matrix[0], turn[0], 1e-4f);
        EXPECT_NEAR(matrix[1], turn[1], 1e-4f);
        EXPECT_NEAR(shadow->GetModel()->GetColor().w, c.alpha, 0.005f);
        // A shadow whose alpha reaches 0 is hidden rather than drawn transparent.
        EXPECT_EQ(shadow->GetModel()->HasFlags(Brassmoth::ModelFlag::Visible), c.alpha > 0.0f);
        EXPECT_TRUE(shadow->GetModel()->HasFlags(Brassmoth::ModelFlag::DrawLast));
        EXPECT_FALSE(shadow->GetModel()->HasFlags(Brassmoth::ModelFlag::Lighting));
    }
    // No item was released, so each of the eight items kept its own shadow.
    EXPECT_EQ(items->GetShadowManager()->GetShadowCount(), cases.size());
}

TEST_F(ShadowTest, AShadowHandedToANewItemTakesItsTypesMaterialAndItsAnimation) {
    BuildPool();
    Item* first = Landed(1, Vector3(0, 0, 10));
    Shadow* shadow = ShadowOf(first);
    ASSERT_NE(shadow, nullptr);
    // The shadow's shader is chosen by the item's type: index 1 here, index 3 after the handover.
    EXPECT_EQ(shadow->GetModel()->GetShaderUser()->GetShader(), data->GetShadowShaders()[1]->GetShader());
    for (int frame = 0; frame < 5; ++frame) {
        Step();
        const Brassmoth::AnimationControl* wings = first->GetAnimation();
        const Brassmoth::AnimationControl* copy = shadow->GetAnimation();
        // The shadow's animation copies the item's range, time and range count on every frame, not
        // only when it is bound.
        EXPECT_EQ(copy->GetCurrentRange(), wings->GetCurrentRange());
        EXPECT_EQ(copy->GetTime(), wings->GetTime());
        EXPECT_EQ(copy->GetRanges().size(), wings->GetRanges().size());
    }

    items->ReleaseItem(first);
    // At most 100 steps of 0.1 s for the release to finish and free the item.
    for (int frame = 0; frame < 100 && first->IsInUse(); ++frame)
        Step(0.1);
    ASSERT_FALSE(first->IsInUse());
    EXPECT_EQ(shadow->GetItem(), nullptr);
    EXPECT_FALSE(shadow->GetModel()->HasFlags(Brassmoth::ModelFlag::Visible)) << "a free shadow hides";

    Item* second = items->TakeItem(3);
    second->SetHome(Vector3(0, 0, 10));
    second->StartAppearance();
    Step();
    // The freed shadow is handed to the next item that appears, instead of a new shadow being
    // made.
    EXPECT_EQ(ShadowOf(second), shadow) << "the first free shadow";
    EXPECT_EQ(shadow->GetModel()->GetShaderUser()->GetShader(), data->GetShadowShaders()[3]->GetShader());
    // The new item is still appearing, so the shadow has taken its fly range.
    EXPECT_EQ(shadow->GetAnimation()->GetCurrentRange(), static_cast<std::int32_t>(Item::RangeFly));
    EXPECT_EQ(items->GetShadowManager()->GetShadowCount(), 1u) << "shadows are reused";
}

TEST_F(ShadowTest, AShadowModelOfFewerFramesNeverShowsAFrameItDoesNotHave) {
    // The built data with a shadow of three frames in place of the item's.
    namespace fs = std::filesystem;
    // The built data is mirrored by symlinks into the test folder, so that only the shadow file
    // differs.
    const fs::path built = PieceTest::GameRoot + "/data";
    fs::create_directories(dir.File("data"));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(built)) {
        const fs::path here = fs::path(dir.File("data")) / fs::relative(entry.path(), built);
        if (entry.is_directory())
            fs::create_directories(here);
        else
            fs::create_symlink(entry.path(), here);
    }
    const std::string shadowFile = "data/game_objects/shadow/shadow.mlf";
    // The symlink is removed before writing; writing through it would overwrite the built game's
    // own shadow file.
    fs::remove(dir.File(shadowFile));
    DataWriters::ModelFile model;
    model.flags = DataWriters::ModelVertexAnimated | DataWriters::ModelTriangleList | DataWriters::ModelVisible;
    model.frameCount = 3;
    model.indices = {0, 1, 2};
    // Three frames of one triangle, with one vertex value growing by 1 each frame so that the
    // frames differ.
    for (int frame = 0; frame < 3; ++frame)
        for (const DataWriters::FileVertex& vertex :
             {DataWriters::FileVertex{0, 0, 0, 0, 1, 0, 0, 0}, DataWriters::FileVertex{1, 0, 0, 0, 1, 10.0f + frame, 0, 0},
              DataWriters::FileVertex{0, 1, 0, 0, 1, 0, 10, 0}})
            model.vertices.push_back(vertex);
    model.bounds.clear();
    // Six bounds values per frame, matching the vertex that grows in each frame.
    for (int frame = 0; frame < 3; ++frame)
        model.bounds.insert(model.bounds.end(), {0, 0, 0, 10.0f + frame, 10, 0});
    dir.Write(shadowFile, model.Bytes());

    BuildPool(dir.Path());
    ASSERT_EQ(data->GetShadowModel()->GetFrameCount(), 3u);
    Item* item = items->TakeItem(0);
    item->SetHome(Vector3(0, 0, 10));
    item->StartAppearance();
    // 200 steps of 0.05 s cover the appearance and standing. The wiggle at step 100 switches the
    // animation range, and every frame and next frame must stay below the shadow's three.
    for (int frame = 0; frame < 200; ++frame) {
        Step();
        Shadow* shadow = ShadowOf(item);
        ASSERT_NE(shadow, nullptr);
        EXPECT_LT(shadow->GetAnimation()->GetFrame(), 3u);
        EXPECT_LT(shadow->GetAnimation()->GetNextFrame(), 3u);
        if (frame == 100)
            item->Wiggle();
    }
    EXPECT_EQ(item->GetPhase(), Item::Standing);
}

}  // namespace
