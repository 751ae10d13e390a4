/*
 * Tests sprite groups inside a recorded scene. The manager builds each group around a model it
 * registers in the scene's model list: four vertices and six fixed indices per sprite, with fixed
 * texture corners. Each scene frame lays out the live sprites of visible groups toward the scene
 * camera and sets how many indices and primitives are drawn. Groups can be copied with or without
 * their sprites, each copy getting its own registered model; destroying a registered group removes
 * its model, while a group made by CreateSpriteGroup is left alone.
 */
#include "engine/render/SpriteGroup.h"

#include "engine/render/IndexBuffer.h"
#include "engine/render/SpriteGroupManager.h"
#include "engine/render/VertexBuffer.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Brassmoth;
using SceneTest::RecordedScene;

namespace {

const Vector4 SpriteWhite(1, 1, 1, 1);

// Corner of a quad read straight from the group model's vertex memory, four vertices per quad.
const ColorVertex& CornerOf(const SpriteGroup& group, std::uint32_t quad, std::uint32_t corner) {
    return reinterpret_cast<const ColorVertex*>(group.GetModel()->GetVertexBuffer()->GetMemory())[4 * quad + corner];
}

class SpriteGroupTest : public RecordedScene {
protected:
    SpriteGroupManager& groups = *scene.spriteGroups;

    // Looks the model up in the scene's current model list.
    bool Registered(const Model* model) const {
        const std::vector<Model*> all = models.GetModels();
        return std::find(all.begin(), all.end(), model) != all.end();
    }
};

TEST_F(SpriteGroupTest, AGroupIsARegisteredModelOfQuadsWithFixedIndicesAndTextureCorners) {
    SpriteGroup* group = groups.CreateRegisteredSpriteGroup(3, nullptr, nullptr);
    ASSERT_NE(nullptr, group);
    Model* model = group->GetModel();
    EXPECT_TRUE(Registered(model));
    EXPECT_EQ(SpriteGroup::ModelFlags, model->GetFlags());
    EXPECT_EQ(scene.GetCamera(), group->GetCamera());
    EXPECT_EQ(12u, model->GetVertexBuffer()->GetVertexCount());
    EXPECT_EQ(1u, model->GetVertexBuffer()->GetFormat());
    const IndexBuffer& indices = *model->GetIndexBuffer();
    // Capacity 3 gives 3·4 = 12 vertices and 3·6 = 18 indices.
    ASSERT_EQ(18u, indices.GetCapacity());
    // Quad q uses 4q, 4q+1, 4q+2 and 4q+2, 4q+1, 4q+3, two triangles sharing the middle corners;
    // for quad 2 that is 8, 9, 10, 10, 9, 11, read from 12 indices (24 bytes) into the buffer.
    const std::uint16_t expected[6] = {8, 9, 10, 10, 9, 11};
    EXPECT_EQ(0, std::memcmp(expected, indices.GetMemory() + 12 * 2, sizeof expected));
    // Texture corners follow the corner order of the layout: left-bottom (0, 0) to right-top (1,
    // 1).
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(uv[k][0], CornerOf(*group, 2, k).u) << k;
        EXPECT_EQ(uv[k][1], CornerOf(*group, 2, k).v) << k;
    }

    // Destroying the group takes its model with it.
    groups.DestroySpriteGroup(group);
    EXPECT_FALSE(Registered(model));
    EXPECT_TRUE(groups.GetSpriteGroups().empty());
}

TEST_F(SpriteGroupTest, UpdateLaysOutTheLiveSpritesFarToNearFacingTheCamera) {
    SpriteGroup* group = groups.CreateRegisteredSpriteGroup(4, nullptr, nullptr);
    // The near sprite is at z 5 and the far one at z -5, so the sorted layout lists the far one
    // first.
    const std::uint32_t near = group->AddSprite(Vector3(0, 0, 5), 1, Vector4(1, 0, 0, 1));
    const std::uint32_t far = group->AddSprite(Vector3(2, 0, -5), 0.5f, Vector4(0, 1, 0, 1));
    EXPECT_EQ(0u, near);
    EXPECT_EQ(1u, far);
    group->SetColor(Vector4(1, 1, 1, 0.5f));
    scene.Frame();

    // Two live sprites give 12 indices drawn and 4 triangles.
    EXPECT_EQ(12u, group->GetModel()->GetIndexBuffer()->GetIndexCount());
    EXPECT_EQ(4u, group->GetModel()->GetPrimitivesInView());
    // The far sprite comes first: its corners 0.5 around (2, 0, -5).
    EXPECT_FLOAT_EQ(1.5f, CornerOf(*group, 0, 0).position.x);
    EXPECT_FLOAT_EQ(-0.5f, CornerOf(*group, 0, 0).position.y);
    EXPECT_FLOAT_EQ(2.5f, CornerOf(*group, 0, 3).position.x);
    EXPECT_FLOAT_EQ(0.5f, CornerOf(*group, 0, 3).position.y);
    EXPECT_EQ(group->GetModel()->GetVertexBuffer()->PackColor(Vector4(0, 1, 0, 0.5f)), CornerOf(*group, 0, 0).color);
    EXPECT_FLOAT_EQ(-1.0f, CornerOf(*group, 1, 0).position.x);
    // The centre is the mean x of the sprites at 0 and 2.
    EXPECT_FLOAT_EQ(1.0f, group->GetCentre().x);
    // The model's box follows the quads.
    EXPECT_FLOAT_EQ(-5.0f, group->GetModel()->GetBox().GetWorldMin().z);

    // Unsorted, quads follow the sprite order.
    group->SetSort(0);
    scene.Frame();
    EXPECT_FLOAT_EQ(-1.0f, CornerOf(*group, 0, 0).position.x);

    // Hidden: nothing is laid out or drawn; shown again, the current sprites are.
    group->SetVisible(0);
    group->FreeSprite(near);
    scene.Frame();
    // While hidden, the frame does not lay out again, so the freed sprite still counts in the 12
    // indices.
    EXPECT_EQ(12u, group->GetModel()->GetIndexBuffer()->GetIndexCount());
    group->SetVisible(1);
    scene.Frame();
    // Shown again, only the remaining sprite is laid out: one quad, 6 indices.
    EXPECT_EQ(6u, group->GetModel()->GetIndexBuffer()->GetIndexCount());

    // No live sprite: nothing to draw, centre at the origin.
    group->FreeSprite(far);
    scene.Frame();
    EXPECT_EQ(0u, group->GetModel()->GetIndexBuffer()->GetIndexCount());
    EXPECT_EQ(0u, group->GetModel()->GetPrimitivesInView());
    EXPECT_EQ(0.0f, group->GetCentre().x);
}

TEST_F(SpriteGroupTest, AFullGroupAddsNothingAndFreeingTwiceDoesNothing) {
    SpriteGroup* group = groups.CreateRegisteredSpriteGroup(4, nullptr, nullptr);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(i, group->AddSprite(Vector3(), 1, SpriteWhite));
    // A full group refuses the add, as its pool does.
    EXPECT_EQ(SpritePool::NoSprite, group->AddSprite(Vector3(), 1, SpriteWhite));
    group->FreeSprite(3);
    group->FreeSprite(1);
    // The second free of 1 and the free of 99, past the capacity, change nothing, so exactly
    // records 3 and 1 come back.
    group->FreeSprite(1);
    group->FreeSprite(99);
    EXPECT_EQ(3u, group->AddSprite(Vector3(), 1, SpriteWhite));
    EXPECT_EQ(1u, group->AddSprite(Vector3(), 1, SpriteWhite));
    EXPECT_EQ(SpritePool::NoSprite, group->AddSprite(Vector3(), 1, SpriteWhite));
    EXPECT_EQ(nullptr, group->GetSprite(4));
}

TEST_F(SpriteGroupTest, CopiesHaveTheirOwnModelWithOrWithoutTheSprites) {
    SpriteGroup* source = groups.CreateRegisteredSpriteGroup(2, nullptr, nullptr);
    source->AddSprite(Vector3(1, 2, 3), 1, SpriteWhite);
    source->SetSort(0);
    source->SetColor(Vector4(0.5f, 0.5f, 0.5f, 1));

    // The second argument selects whether sprites are copied: 1 copies them, 0 leaves every record
    // free.
    SpriteGroup* with = groups.CopySpriteGroup(source, 1);
    SpriteGroup* without = groups.CopySpriteGroup(source, 0);
    for (SpriteGroup* copy : {with, without}) {
        EXPECT_NE(source->GetModel(), copy->GetModel());
        EXPECT_TRUE(Registered(copy->GetModel()));
        EXPECT_EQ(2u, copy->GetCapacity());
        EXPECT_EQ(0u, copy->GetSort());
        EXPECT_EQ(0.5f, copy->GetColor().x);
    }
    EXPECT_FALSE(with->GetSprite(0)->free);
    EXPECT_EQ(3.0f, with->GetSprite(0)->position.z);
    // In the copy with sprites, record 0 is taken, so the next add gets record 1.
    EXPECT_EQ(1u, with->AddSprite(Vector3(), 1, SpriteWhite));
    // Without its sprites every record of the copy is free and can be taken.
    EXPECT_TRUE(without->GetSprite(0)->free);
    EXPECT_EQ(0u, without->AddSprite(Vector3(), 1, SpriteWhite));
    EXPECT_EQ(1u, without->AddSprite(Vector3(), 1, SpriteWhite));
    // The source and its two copies are all listed by the manager.
    EXPECT_EQ(3u, groups.GetSpriteGroups().size());

    // A template is not the manager's to destroy.
    std::unique_ptr<SpriteGroup> unregistered(groups.CreateSpriteGroup(1, nullptr, nullptr));
    groups.DestroySpriteGroup(unregistered.get());
    // The model stays registered and the group count stays at 3, so the destroy call left this
    // group untouched.
    EXPECT_TRUE(Registered(unregistered->GetModel()));
    EXPECT_EQ(3u, groups.GetSpriteGroups().size());
}

}  // namespace
