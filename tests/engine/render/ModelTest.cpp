/*
 * Tests for loading, animating, boxing, drawing, copying and picking a Model, each run on a
 * recorded scene. Each test writes fixture bytes under "data/" in the scene's directory and loads
 * them through the model manager by a backslash path relative to "data". It then calls scene.Frame
 * to advance animation, rebuild vertices and boxes and draw. The helpers read positions and
 * indices straight from the vertex and index buffers, so the checks see exactly what a frame left
 * there. Draw-state tests compare the driver's recorded trace, filtered to cull-mode changes and
 * draw calls.
 */
#include "engine/render/Model.h"

#include "engine/render/AnimationControl.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/Skeleton.h"
#include "engine/render/VertexBuffer.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace Brassmoth;
using namespace Brassmoth::ModelFlag;
using namespace ModelFixtures;
using SceneTest::RecordedScene;

namespace {

// Reads the position at byte offset vertex * stride, which assumes the position is the first field
// of every vertex format; with a 32-byte stride, vertex 2 starts at byte 64. The std::size_t cast
// keeps the product from wrapping in 32 bits.
const Vector3& PositionOf(const Model& model, std::uint32_t vertex) {
    const VertexBuffer& buffer = *model.GetVertexBuffer();
    return *reinterpret_cast<const Vector3*>(buffer.GetMemory() + std::size_t(vertex) * buffer.GetStride());
}

// Wide buffers hold 4-byte indices and the others 2-byte ones, so index 2 sits at byte 8 or byte
// 4. Copying with memcpy avoids reading a possibly misaligned integer through a cast pointer.
std::uint32_t IndexOf(const Model& model, std::uint32_t i) {
    const IndexBuffer& buffer = *model.GetIndexBuffer();
    if (buffer.IsWide()) {
        std::uint32_t value;
        std::memcpy(&value, buffer.GetMemory() + 4 * i, 4);
        return value;
    }
    std::uint16_t value;
    std::memcpy(&value, buffer.GetMemory() + 2 * i, 2);
    return value;
}

// Every component must lie within 1e-4 of the expected value; the label names the failing check in
// the test output.
void ExpectNear(const Vector3& expected, const Vector3& actual, const char* what) {
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

// Two frames of one triangle; frame 1 is frame 0 moved two units along x.
ModelFile TwoFrameTriangle() {
    // The one frame of Triangle is copied and moved to make frame 1, so the file holds 2 * 3
    // vertices, frame by frame.
    ModelFile file = Triangle();
    file.flags = VertexAnimated | TriangleList | Visible;
    file.frameCount = 2;
    // The frame rate becomes the animation speed (8, checked below), so one frame lasts 1/8 s and
    // a 1/16 s step advances half a frame.
    file.frameRate = 8;
    // The first frame is copied before the loop because push_back on file.vertices while iterating
    // over it could invalidate the iterator.
    const std::vector<FileVertex> first = file.vertices;
    for (FileVertex vertex : first) {
        vertex.px += 2;
        file.vertices.push_back(vertex);
    }
    // Six floats per frame, min then max: frame 0 spans (0,0,0)-(1,1,0) and frame 1 spans
    // (2,0,0)-(3,1,0). Halfway between them gives the (1,0,0)-(2,1,0) box the tests expect.
    file.bounds = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0};
    return file;
}

// Files are written under "data/" with forward slashes but loaded by a backslash path relative to
// "data".
class ModelTest : public RecordedScene {
protected:
    void Write(const std::string& name, const std::string& bytes) { scene.dir.Write("data/" + name, bytes); }
};

TEST_F(ModelTest, StaticFileLoadsItsVerticesIndicesBoxAndMaterial) {
    ModelFile file = Triangle();
    // As the checks below show, FileVertex lists u, v, the normal and then the position: this
    // vertex loads as u 0.25, v 0.75, normal +y and position (3,4,5).
    file.vertices[1] = FileVertex{0.25f, 0.75f, 0, 1, 0, 3, 4, 5};
    file.bounds = {-1, -2, -3, 4, 5, 6};
    Write("models/tri.mlf", file.Bytes());
    Write("models/tri.srf", Material(1, 0, 0, 1));

    // Extra flags of 0 keep the file's own flags, as the GetFlags check shows.
    std::unique_ptr<Model> model(models.LoadModel("models\\tri.mlf", nullptr, 0));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ("models\\tri.mlf", model->GetName());
    EXPECT_EQ(Static | TriangleList | Visible, model->GetFlags());
    EXPECT_FALSE(model->IsStrip());
    EXPECT_EQ(1u, model->GetPrimitiveCount());
    EXPECT_EQ(0u, model->GetVertexBuffer()->GetFormat());
    ASSERT_EQ(3u, model->GetVertexBuffer()->GetVertexCount());
    ExpectNear(Vector3(3, 4, 5), PositionOf(*model, 1), "vertex 1");
    // Format 0 memory is read as an array of Vertex, so u, v and the normal have to land in their
    // Vertex fields too, not only the position.
    const Vertex& vertex = reinterpret_cast<const Vertex*>(model->GetVertexBuffer()->GetMemory())[1];
    EXPECT_EQ(0.25f, vertex.u);
    EXPECT_EQ(0.75f, vertex.v);
    EXPECT_EQ(1.0f, vertex.normal.y);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(i, IndexOf(*model, i));
    ExpectNear(Vector3(-1, -2, -3), model->GetBox().GetWorldMin(), "box min");
    ExpectNear(Vector3(4, 5, 6), model->GetBox().GetWorldMax(), "box max");
    EXPECT_EQ(1.0f, model->GetShaderUser()->GetColor1().x);
    EXPECT_EQ(0.0f, model->GetShaderUser()->GetColor1().y);
    EXPECT_EQ(scene.GetCamera(), model->GetCamera());
    EXPECT_EQ(1u, model->GetFrameCount());
    EXPECT_EQ(0, scene.ErrorCount());

    // Colored from the caller turns the same file into a white coloured buffer.
    std::unique_ptr<Model> colored(models.LoadModel("models\\tri.mlf", nullptr, Colored));
    // The Colored load gives format 1, yet PositionOf still finds (3,4,5), so the position stays
    // the first field in that format as well.
    EXPECT_EQ(1u, colored->GetVertexBuffer()->GetFormat());
    ExpectNear(Vector3(3, 4, 5), PositionOf(*colored, 1), "coloured vertex 1");
    const Vector4 white = colored->GetColor();
    EXPECT_EQ(1.0f, white.x);
    EXPECT_EQ(1.0f, white.w);
    colored->SetColor(Vector4(0, 1, 0, 1));
    EXPECT_EQ(0.0f, colored->GetColor().x);
    EXPECT_EQ(1.0f, colored->GetColor().y);
}

TEST_F(ModelTest, VertexAnimatedModelBlendsFramesOnlyWhenTheFrameChanges) {
    Write("models/wave.mlf", TwoFrameTriangle().Bytes());
    Model* model = models.CreateModelFromFile("models\\wave.mlf", nullptr, 0);
    ASSERT_NE(nullptr, model);
    AnimationControl& animation = *model->GetAnimationControl();
    EXPECT_EQ(2u, model->GetFrameCount());
    EXPECT_EQ(8.0f, animation.GetSpeed());
    // Play starts the clock; each scene.Frame(dt) then advances the time by speed * dt frames.
    animation.Play();

    // Half a frame: vertex 1 halfway from x = 1 to x = 3, the box likewise.
    scene.Frame(1.0 / 16.0);
    EXPECT_EQ(1u, model->GetPrimitivesInView());
    ExpectNear(Vector3(2, 0, 0), PositionOf(*model, 1), "blended vertex");
    ExpectNear(Vector3(1, 0, 0), model->GetBox().GetWorldMin(), "blended box min");
    ExpectNear(Vector3(2, 1, 0), model->GetBox().GetWorldMax(), "blended box max");

    // The same frame again: the vertices are not rebuilt.
    Vertex* vertices = model->GetVertexBuffer()->LockVertices(0, 3);
    vertices[1].position.x = 99;
    model->GetVertexBuffer()->Unlock();
    // Paused, the time stays at half a frame, so the next frame sees the same frame and must leave
    // the marked vertex alone.
    animation.Pause();
    scene.Frame();
    EXPECT_EQ(99.0f, PositionOf(*model, 1).x);

    // Hidden, it still plays, but its vertices stay.
    model->ClearFlags(Visible);
    animation.Play();
    // 0.25 plus 8 * (1/32) gives 0.5, which shows the time advances while the model is hidden.
    animation.SetTime(0.25f);
    scene.Frame(1.0 / 32.0);
    EXPECT_FLOAT_EQ(0.5f, animation.GetTime());
    EXPECT_EQ(99.0f, PositionOf(*model, 1).x);

    // Out of view it keeps its previous vertices too.
    model->SetFlags(Visible);
    model->SetWorldMatrix(MatrixTranslation(Vector3(1000, 0, 0)));
    // At 0.25 of a frame vertex 1 would be at x = 1.5, but with the model moved out of view it
    // keeps 99.
    animation.SetTime(0.0f);
    scene.Frame(1.0 / 32.0);
    EXPECT_EQ(0u, model->GetPrimitivesInView());
    EXPECT_EQ(99.0f, PositionOf(*model, 1).x);

    // Back in view, a changed frame is built.
    model->SetWorldMatrix(Matrix4());
    // The same 0.25 frame as before. Back in view, vertex 1 is rebuilt at 1 + 0.25 * 2 = 1.5.
    animation.SetTime(0.0f);
    scene.Frame(1.0 / 32.0);
    EXPECT_EQ(1u, model->GetPrimitivesInView());
    ExpectNear(Vector3(1.5f, 0, 0), PositionOf(*model, 1), "rebuilt vertex");
}

// A frame keeps the box it built while nothing it is built from changes, but
// builds it again when its inputs change or a caller moved it in between.
TEST_F(ModelTest, TheFramesBoxFollowsItsInputsAndUndoesACallersChange) {
    Write("models/wave.mlf", TwoFrameTriangle().Bytes());
    Model* animated = models.CreateModelFromFile("models\\wave.mlf", nullptr, 0);
    // The animation is never played, so the time stays at 0.5 and the box stays halfway,
    // (1,0,0)-(2,1,0).
    animated->GetAnimationControl()->SetTime(0.5f);  // halfway, and stopped there

    // The arguments after the flags are the vertex count, index count and frame count, as the
    // self-made checks further down show. TrackBounds builds this box from the indexed vertices.
    Model* tracked = models.CreateSelfMadeModel(TrackBounds | Static | TriangleList | Visible, 3, 3, 1, nullptr,
                                                nullptr);
    Vertex* corners = tracked->GetVertexBuffer()->LockVertices(0, 3);
    corners[1].position = Vector3(1, 0, 0);
    corners[2].position = Vector3(0, 1, 0);
    tracked->GetVertexBuffer()->Unlock();
    const std::uint32_t indices[3] = {0, 1, 2};
    tracked->GetIndexBuffer()->SetIndices(0, 3, indices);

    // One bone (box -1..1) at rest in frame 0, two units along x in frame 1.
    ModelFile arm = Triangle();
    arm.vertices.clear();
    arm.flags = Skinned | TriangleList | Visible;
    arm.frameCount = 2;
    arm.frameRate = 8;
    arm.bones.resize(1);
    // Ten floats per key, the first three a translation: key 0 at rest, key 1 with x = 2. At time
    // 0.5 the bone sits at x = 1, which moves its -1..1 box to the 0..2 span in x expected below.
    arm.keyFloats = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    FileSkinnedVertex onBone;
    // The last three numbers of a weight are the position it places in its bone's space, here the
    // origin, so the vertex moves only as the bone does.
    onBone.weights = {FileWeight{0, 1.0f, 0, 0, 1, 0, 0, 0}};
    arm.skinned = {onBone, onBone, onBone};
    Write("models/arm.mlf", arm.Bytes());
    Model* skinned = models.CreateModelFromFile("models\\arm.mlf", nullptr, 0);
    skinned->GetAnimationControl()->SetTime(0.5f);

    struct Case {
        const char* what;
        Model* model;
        Vector3 min, max;          // the box at rest
        std::function<void()> change;  // changes what the box is built from
        Vector3 changedMin, changedMax;
    };
    const Case cases[] = {
        {"frame boxes", animated, Vector3(1, 0, 0), Vector3(2, 1, 0),
         [animated] { animated->GetAnimationControl()->SetTime(0.0f); }, Vector3(0, 0, 0), Vector3(1, 1, 0)},
        {"indexed vertices", tracked, Vector3(0, 0, 0), Vector3(1, 1, 0),
         [tracked] {
             tracked->GetVertexBuffer()->LockVertices(1, 1)->position.x = 4;
             tracked->GetVertexBuffer()->Unlock();
         },
         Vector3(0, 0, 0), Vector3(4, 1, 0)},
        {"posed bones", skinned, Vector3(0, -1, -1), Vector3(2, 1, 1),
         [skinned] { skinned->GetAnimationControl()->SetTime(0.0f); }, Vector3(-1, -1, -1), Vector3(1, 1, 1)},
    };
    // Each case runs four steps. It builds the box, lets a caller move the box alone, moves the
    // model by its world matrix, and finally changes only the inputs. After each step a frame runs
    // and the box is checked.
    for (const Case& c : cases) {
        scene.Frame();
        ExpectNear(c.min, c.model->GetBox().GetWorldMin(), c.what);
        ExpectNear(c.max, c.model->GetBox().GetWorldMax(), c.what);

        // A change made through the box's own matrix is undone by the next frame: the min is back
        // at rest and element 3, the x translation (see the world[3] check further down), is 0
        // again.
        c.model->GetBox().SetMatrix(MatrixTranslation(Vector3(5, 0, 0)));
        scene.Frame();
        ExpectNear(c.min, c.model->GetBox().GetWorldMin(), c.what);
        EXPECT_EQ(0.0f, c.model->GetBox().GetMatrix()[3]) << c.what;

        // Moving the world matrix 3 up in y moves the box min by (0,3,0). The matrix is then reset
        // and a frame runs, so the input change below is the only difference.
        c.model->SetWorldMatrix(MatrixTranslation(Vector3(0, 3, 0)));
        scene.Frame();
        ExpectNear(c.min + Vector3(0, 3, 0), c.model->GetBox().GetWorldMin(), c.what);
        c.model->SetWorldMatrix(Matrix4());
        scene.Frame();

        // A change of the inputs alone, the world matrix as it was.
        c.change();
        scene.Frame();
        ExpectNear(c.changedMin, c.model->GetBox().GetWorldMin(), c.what);
        ExpectNear(c.changedMax, c.model->GetBox().GetWorldMax(), c.what);
    }
}

TEST_F(ModelTest, SkinnedModelPosesItsBonesAndLeavesExcludedBonesOutOfItsBox) {
    ModelFile file;
    file.flags = Skinned | TriangleList | Visible;
    file.frameCount = 1;
    FileBone moved;
    FileBone excluded;
    // The excluded bone has a 50-unit box, so if it counted, the model box would grow to -50..50.
    // The expected box is bone 0's -1..1 box moved 2 along x, giving (1,-1,-1)-(3,1,1).
    excluded.exclusion = 1;
    excluded.min[0] = excluded.min[1] = excluded.min[2] = -50;
    excluded.max[0] = excluded.max[1] = excluded.max[2] = 50;
    file.bones = {moved, excluded};
    // Bone 0 moved two units along x; bone 1 at rest.
    file.keyFloats = {2, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    FileSkinnedVertex four;
    for (int w = 0; w < 4; ++w)
        four.weights.push_back(FileWeight{0, 0.25f, 0, 0, 1, 1, 0, 0});
    FileSkinnedVertex onSecond;
    onSecond.weights = {FileWeight{1, 1.0f, 0, 1, 0, 0, 1, 0}};
    FileSkinnedVertex onFirst;
    onFirst.u = 0.5f;
    onFirst.weights = {FileWeight{0, 1.0f, 0, 0, 1, 0, 0, 1}};
    file.skinned = {four, onSecond, onFirst};
    file.indices = {0, 1, 2};
    Write("models/arm.mlf", file.Bytes());

    Model* model = models.CreateModelFromFile("models\\arm.mlf", nullptr, 0);
    ASSERT_NE(nullptr, model);
    ASSERT_NE(nullptr, model->GetSkeleton());
    EXPECT_EQ(2u, model->GetSkeleton()->GetBoneCount());
    EXPECT_EQ(4u, model->GetSkin()[0].weightCount);
    scene.Frame();
    ExpectNear(Vector3(3, 0, 0), PositionOf(*model, 0), "four weights");
    ExpectNear(Vector3(0, 1, 0), PositionOf(*model, 1), "resting bone");
    ExpectNear(Vector3(2, 0, 1), PositionOf(*model, 2), "moved bone");
    // The skinned vertex's u is copied into the built vertex unchanged.
    EXPECT_EQ(0.5f, reinterpret_cast<const Vertex*>(model->GetVertexBuffer()->GetMemory())[2].u);
    ExpectNear(Vector3(1, -1, -1), model->GetBox().GetWorldMin(), "box of bone 0 only");
    ExpectNear(Vector3(3, 1, 1), model->GetBox().GetWorldMax(), "box of bone 0 only");
}

TEST_F(ModelTest, BoxAndSelfMadeModels) {
    std::unique_ptr<Model> box(models.CreateBoxModel(Vector3(-1, -2, -3), Vector3(4, 5, 6), nullptr, nullptr, Colored));
    EXPECT_EQ("box", box->GetName());
    EXPECT_EQ(Model::BoxFlags | Colored, box->GetFlags());
    // 24 vertices are 6 faces of 4 corners; 36 indices are 12 triangles of 3, which is the
    // primitive count checked below.
    EXPECT_EQ(24u, box->GetVertexBuffer()->GetVertexCount());
    EXPECT_EQ(1u, box->GetVertexBuffer()->GetFormat());
    EXPECT_EQ(36u, box->GetIndexBuffer()->GetIndexCount());
    EXPECT_EQ(12u, box->GetPrimitiveCount());
    ExpectNear(Vector3(-1, -2, -3), box->GetBox().GetWorldMin(), "box min");
    ExpectNear(Vector3(4, 5, 6), box->GetBox().GetWorldMax(), "box max");
    EXPECT_EQ(0u, box->GetShaderUser()->GetStageCount());
    EXPECT_EQ(1.0f, box->GetColor().z);

    // Extra flags keep the exclusive pairs exclusive.
    std::unique_ptr<Model> last(models.CreateBoxModel(Vector3(), Vector3(1, 1, 1), nullptr, nullptr,
                                                      DrawLast | CullTwoPass));
    // The box starts with CullClockwise and DrawFirst (see the next test); setting their partners
    // clears them.
    EXPECT_TRUE(last->HasFlags(DrawLast | CullTwoPass));
    EXPECT_FALSE(last->GetFlags() & (DrawFirst | CullClockwise));
    // Clearing DrawLast leaves DrawFirst set, as the next check expects.
    last->ClearFlags(DrawLast);
    EXPECT_TRUE(last->HasFlags(DrawFirst));

    // Flags 0 give only BufferHint and a strip, because TriangleList is not set. Six strip indices
    // make 6 - 2 = 4 triangles, and the box is a tiny one of ±0.0001 around the origin.
    Model* self = models.CreateSelfMadeModel(0, 4, 6, 3, nullptr, nullptr);
    EXPECT_EQ("self_made", self->GetName());
    EXPECT_EQ(BufferHint, self->GetFlags());
    EXPECT_TRUE(self->IsStrip());
    EXPECT_EQ(4u, self->GetPrimitiveCount());
    EXPECT_EQ(3u, self->GetFrameCount());
    ExpectNear(Vector3(-0.0001f, -0.0001f, -0.0001f), self->GetBox().GetWorldMin(), "tiny box");
    const std::vector<Model*> registered = models.GetModels();
    EXPECT_NE(registered.end(), std::find(registered.begin(), registered.end(), self));

    // With 65536 indices the buffer comes out wide. As a list they make 65536 / 3 = 21845
    // triangles, and the leftover index is unused.
    Model* wide = models.CreateSelfMadeModel(TriangleList, 3, 65536, 1, nullptr, nullptr);
    EXPECT_TRUE(wide->GetIndexBuffer()->IsWide());
    EXPECT_EQ(21845u, wide->GetPrimitiveCount());
}

TEST_F(ModelTest, InstancesAreDeepCopies) {
    Write("models/tri.mlf", Triangle().Bytes());
    Model* source = models.LoadModel("models\\tri.mlf", nullptr, 0);
    source->SetWorldMatrix(MatrixTranslation(Vector3(1, 2, 3)));
    source->SetSortBias(2);
    // The range added here must turn up in the copy's own AnimationControl.
    source->GetAnimationControl()->AddRange(7, 0, 0);

    Model* copy = models.CreateModelInstance(source, nullptr, Colored);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(source->GetFlags() | Colored, copy->GetFlags());
    EXPECT_NE(source->GetVertexBuffer(), copy->GetVertexBuffer());
    EXPECT_NE(source->GetIndexBuffer(), copy->GetIndexBuffer());
    EXPECT_NE(source->GetAnimationControl(), copy->GetAnimationControl());
    EXPECT_EQ(1u, copy->GetAnimationControl()->GetRanges().count(7));
    EXPECT_EQ(1u, copy->GetVertexBuffer()->GetFormat());
    EXPECT_EQ(1.0f, copy->GetColor().y);
    EXPECT_NE(source->GetShaderUser(), copy->GetShaderUser());
    EXPECT_EQ(source->GetShaderUser()->GetShader(), copy->GetShaderUser()->GetShader());
    EXPECT_EQ(2.0f, copy->GetSortBias());
    // No frame has run for the copy, so nothing of it is in view yet. Its box still starts at
    // (1,2,3): the triangle's 0..1 box under the copied translation.
    EXPECT_EQ(0u, copy->GetPrimitivesInView());
    ExpectNear(Vector3(1, 2, 3), copy->GetBox().GetWorldMin(), "box carries the world matrix");

    // Nothing is shared: the copy outlives its source.
    Vertex* vertices = source->GetVertexBuffer()->LockVertices(0, 3);
    vertices[1].position.x = 42;
    source->GetVertexBuffer()->Unlock();
    EXPECT_EQ(1.0f, PositionOf(*copy, 1).x);
    // The copy is still read after its source is deleted, so its vertex and index data must be its
    // own.
    delete source;
    EXPECT_EQ(1.0f, PositionOf(*copy, 1).x);
    EXPECT_EQ(2u, IndexOf(*copy, 2));
    models.DestroyModel(copy);
}

// An instance's extra flags are ORed onto the source's as they stand; SetFlags'
// rules (one draw group, one cull mode) are not applied to them.
TEST_F(ModelTest, AnInstanceORsItsExtraFlagsOntoTheSources) {
    std::unique_ptr<Model> box(models.CreateBoxModel(Vector3(-1, -1, -1), Vector3(1, 1, 1), nullptr, nullptr, 0));
    ASSERT_TRUE(box->HasFlags(CullClockwise | DrawFirst));
    const std::uint32_t extras[] = {0, CullCounterClockwise, CullTwoPass, DrawLast, CullCounterClockwise | DrawLast};
    for (std::uint32_t extra : extras) {
        Model* copy = models.CreateModelInstance(box.get(), nullptr, extra);
        // Each extra flag is ORed onto the source's flags as it stands. With CullCounterClockwise
        // the copy holds both cull flags. std::hex prints the failing flag value in hex.
        EXPECT_EQ(box->GetFlags() | extra, copy->GetFlags()) << std::hex << extra;
        models.DestroyModel(copy);
    }
}

TEST_F(ModelTest, AnInstanceOfAnAnimatedModelSharesTheFilesFramesAndOutlivesItsSource) {
    Write("models/wave.mlf", TwoFrameTriangle().Bytes());
    std::unique_ptr<Model> source(models.LoadModel("models\\wave.mlf", nullptr, 0));
    Model* copy = models.CreateModelInstance(source.get(), nullptr, 0);
    // The file's frames are read-only: one copy for every instance.
    EXPECT_EQ(source->GetFrameVertices().data(), copy->GetFrameVertices().data());
    EXPECT_EQ(source->GetFrameBoxes().data(), copy->GetFrameBoxes().data());
    EXPECT_NE(source->GetVertexBuffer(), copy->GetVertexBuffer());
    copy->GetAnimationControl()->Play();
    // The source is gone before the frame, so the blend at half a frame (x = 2) comes from frame
    // data the copy keeps alive.
    source.reset();
    scene.Frame(1.0 / 16.0);
    ExpectNear(Vector3(2, 0, 0), PositionOf(*copy, 1), "the copy's own frame vertices");
    EXPECT_EQ(2u, copy->GetFrameBoxes().size());
}

TEST_F(ModelTest, FlagsChooseTheDrawStatesAndPasses) {
    struct Case {
        const char* what;
        std::uint32_t set, clear;
        std::vector<std::string> trace;  // cull mode changes and draws, from no culling
        bool z, zWrite, stencil, lighting;
    };
    // Draw lines carry vertex and index counts after this prefix. They are checked and then cut
    // back to the prefix so each case can list its expected trace plainly.
    const std::string draw = "DIP list fvf=";
    const Case cases[] = {
        {"box defaults: clockwise, lit, depth tested", 0, 0, {"RS 22=2", draw}, true, true, false, true},
        {"two passes: counter-clockwise, then clockwise", CullTwoPass, 0, {"RS 22=3", draw, "RS 22=2", draw}, true,
         true, false, true},
        {"counter-clockwise", CullCounterClockwise, 0, {"RS 22=3", draw}, true, true, false, true},
        {"no culling, unlit, no depth write", NoZWrite, CullClockwise | Lighting, {draw}, true, false, false, false},
        {"no depth test, stencil", Stencil, ZTest, {"RS 22=2", draw}, false, true, true, true},
    };
    std::unique_ptr<Model> box(models.CreateBoxModel(Vector3(-1, -1, -1), Vector3(1, 1, 1), nullptr, nullptr, 0));
    RenderSystem& renderSystem = *scene.renderSystem;
    for (const Case& c : cases) {
        Model* model = models.CreateModelInstance(box.get(), nullptr, 0);
        model->SetFlags(c.set);
        model->ClearFlags(c.clear);
        // The cull mode is reset to none before each case so its first change is always logged,
        // whatever the last case left behind.
        renderSystem.SetCullMode(CullModeNone);
        driver.ClearLog();
        scene.Frame();
        std::vector<std::string> trace = Trace({"RS 22=", "DIP"});
        for (std::string& line : trace)
            if (line.compare(0, draw.size(), draw) == 0) {
                EXPECT_NE(std::string::npos, line.find("v=24 i=36")) << c.what << ": " << line;
                line = draw;
            }
        EXPECT_EQ(c.trace, trace) << c.what;
        EXPECT_EQ(c.z, renderSystem.GetZ()) << c.what;
        EXPECT_EQ(c.zWrite, renderSystem.GetZWrite()) << c.what;
        EXPECT_EQ(c.stencil, renderSystem.GetStencil()) << c.what;
        EXPECT_EQ(c.lighting, renderSystem.GetLighting()) << c.what;
        // Normalized normals are expected on exactly when lighting is on.
        EXPECT_EQ(c.lighting, renderSystem.GetNormalizeNormals()) << c.what;
        models.DestroyModel(model);
    }
}

TEST(ModelStencilTest, AStencilModelIsNotDrawnWithoutAStencilBuffer) {
    Platform::D3D7::RecordingDriver driver;
    // The false argument builds a scene without a stencil buffer, as the next assertion checks.
    SceneTest::Scene scene(&driver, false);
    ASSERT_FALSE(scene.renderSystem->HasStencil());
    std::unique_ptr<Model> box(
        scene.models->CreateBoxModel(Vector3(-1, -1, -1), Vector3(1, 1, 1), nullptr, nullptr, 0));
    Model* plain = scene.models->CreateModelInstance(box.get(), nullptr, 0);
    scene.models->CreateModelInstance(box.get(), nullptr, Stencil);
    driver.ClearLog();
    scene.Frame();
    // Both models are counted as drawn, but only the plain one issues a draw call. Once it is
    // destroyed, none does.
    EXPECT_EQ(2u, scene.models->GetDrawnModels());
    EXPECT_EQ(1u, driver.Count("DIP"));
    scene.models->DestroyModel(plain);
    driver.ClearLog();
    scene.Frame();
    EXPECT_EQ(0u, driver.Count("DIP"));
}

TEST_F(ModelTest, SortDistanceIsTheDepthOfTheBoxCentre) {
    // The source box lives in a temporary unique_ptr that is deleted right after the copy is made,
    // so the copy must not depend on it.
    Model* box = models.CreateModelInstance(
        std::unique_ptr<Model>(models.CreateBoxModel(Vector3(-1, -1, -1), Vector3(1, 1, 1), nullptr, nullptr, 0))
            .get(),
        nullptr, 0);
    box->SetWorldMatrix(MatrixTranslation(Vector3(0, 0, -2)));
    box->GetBox().SetMatrix(box->WorldMatrix());
    scene.Frame();
    // The expected 12 is the depth the scene's camera gives the box centre (0,0,-2).
    EXPECT_NEAR(12.0f, box->GetSortDistance(), 1e-4f);

    // With FixedSortDistance set, the frame keeps the caller's -7 instead of computing the depth.
    box->SetFlags(FixedSortDistance);
    box->SetSortDistance(-7);
    scene.Frame();
    EXPECT_EQ(-7.0f, box->GetSortDistance());
}

TEST_F(ModelTest, AnAttachedCameraCarriesItsModelsAlong) {
    Write("models/tri.mlf", Triangle().Bytes());
    Model* model = models.CreateModelFromFile("models\\tri.mlf", nullptr, 0);
    model->SetWorldMatrix(MatrixTranslation(Vector3(1, 0, 0)));
    scene.GetCamera()->SetWorldTransform(MatrixTranslation(Vector3(0, 2, 0)));
    const Matrix4 world = model->GetWorldMatrix();
    // With the camera attached, the model's world matrix is its own translation (x = 1, element 3)
    // combined with the camera's (y = 2, element 7).
    EXPECT_FLOAT_EQ(1.0f, world[3]);
    EXPECT_FLOAT_EQ(2.0f, world[7]);
    scene.Frame();
    EXPECT_EQ(1u, model->GetPrimitivesInView());
    EXPECT_FLOAT_EQ(2.0f, scene.renderSystem->GetWorldMatrix()[7]);
    // Picked and tested for view where the camera carries it.
    float distance = 0.0f;
    // The ray runs down from z = 4 and meets the triangle plane z = 0 at (1.25,2.25), the
    // triangle's (0.25,0.25) moved by (1,2). The reported distance is 4.
    EXPECT_TRUE(model->Pick(Ray(Vector3(1.25f, 2.25f, 4), Vector3(0, 0, -10)), &distance));
    EXPECT_NEAR(4.0f, distance, 1e-4f);
    scene.GetCamera()->SetWorldTransform(MatrixTranslation(Vector3(0, 1000, 0)));
    scene.Frame();
    EXPECT_EQ(0u, model->GetPrimitivesInView());
    // Carried along with its own box as it stands now: moved back into view
    // by the camera, then out of it by a change to the box alone.
    scene.GetCamera()->SetWorldTransform(MatrixTranslation(Vector3(0, 2, 0)));
    scene.Frame();
    EXPECT_EQ(1u, model->GetPrimitivesInView());
    EXPECT_TRUE(model->Pick(Ray(Vector3(1.25f, 2.25f, 4), Vector3(0, 0, -10)), &distance));
    // Moving only the box, with the camera unchanged, takes the model out of view and also makes
    // picking fail.
    model->GetBox().SetBounds(Vector3(0, 1000, 0), Vector3(1, 1001, 0));
    scene.Frame();
    EXPECT_EQ(0u, model->GetPrimitivesInView());
    EXPECT_FALSE(model->Pick(Ray(Vector3(1.25f, 2.25f, 4), Vector3(0, 0, -10)), &distance));
}

TEST_F(ModelTest, PickFindsTheNearestTriangle) {
    Write("models/tri.mlf", Triangle().Bytes());
    std::unique_ptr<Model> model(models.LoadModel("models\\tri.mlf", nullptr, 0));
    struct Case {
        const char* what;
        Vector3 origin;
        bool hit;
        float distance;
    };
    // (0.9,0.9) lies inside the unit box but beyond the triangle edge x + y = 1. The test expects
    // a miss there that sets the distance to 100000, while a ray missing the box leaves -1
    // untouched.
    const Case cases[] = {
        {"through the triangle", Vector3(0.25f, 0.25f, 5), true, 5.0f},
        {"through the box beside the triangle", Vector3(0.9f, 0.9f, 5), false, 100000.0f},
        {"past the box", Vector3(5, 5, 5), false, -1.0f},
    };
    for (const Case& c : cases) {
        float distance = -1.0f;
        EXPECT_EQ(c.hit, model->Pick(Ray(c.origin, Vector3(0, 0, -10)), &distance)) << c.what;
        EXPECT_NEAR(c.distance, distance, 1e-4f) << c.what;
        // A null distance pointer is accepted and gives the same hit result.
        EXPECT_EQ(c.hit, model->Pick(Ray(c.origin, Vector3(0, 0, -10)), nullptr)) << c.what;
    }

    // A moved model is picked where its box and world matrix put it.
    model->SetWorldMatrix(MatrixTranslation(Vector3(10, 0, 0)));
    // The box matrix is set together with the world matrix, since picking uses both.
    model->GetBox().SetMatrix(model->WorldMatrix());
    float distance = 0.0f;
    EXPECT_TRUE(model->Pick(Ray(Vector3(10.25f, 0.25f, 3), Vector3(0, 0, -10)), &distance));
    EXPECT_NEAR(3.0f, distance, 1e-4f);
    EXPECT_FALSE(model->Pick(Ray(Vector3(0.25f, 0.25f, 3), Vector3(0, 0, -10)), &distance));
}

TEST_F(ModelTest, PickWalksAStripTriangleByTriangle) {
    ModelFile file = Triangle();
    // Without TriangleList the indices form a strip: 4 indices give triangles (0,1,2) and (1,2,3).
    // The pick at (0.75,0.75) has x + y > 1, so only the second triangle can be hit.
    file.flags = Static | Visible;  // a strip
    file.vertices.push_back(FileVertex{1, 1, 0, 0, 1, 1, 1, 0});
    file.indices = {0, 1, 2, 3};
    Write("models/quad.mlf", file.Bytes());
    std::unique_ptr<Model> model(models.LoadModel("models\\quad.mlf", nullptr, 0));
    EXPECT_EQ(2u, model->GetPrimitiveCount());
    float distance = 0.0f;
    EXPECT_TRUE(model->Pick(Ray(Vector3(0.75f, 0.75f, 2), Vector3(0, 0, -10)), &distance));
    EXPECT_NEAR(2.0f, distance, 1e-4f);
}

}  // namespace
