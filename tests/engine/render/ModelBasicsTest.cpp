/*
 * Unit tests for the free helpers behind models: flag updates that keep paired flags exclusive,
 * primitive counts, box geometry, frame clamping, blended and skinned vertex writes, and skeleton
 * bounds. Each test builds its inputs in memory and reads the results straight back. The
 * vertex-buffer tests copy bytes out of the buffer's memory at fixed offsets, so they also pin the
 * record layout of each vertex format. Table-driven tests stream each row's label or inputs with a
 * failure, so a failing row names itself.
 */
#include "engine/render/ModelBasics.h"

#include "engine/render/ModelFile.h"
#include "engine/render/Skeleton.h"
#include "engine/render/VertexBuffer_D3D7.h"
#include "engine/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Brassmoth;
using namespace Brassmoth::ModelFlag;

namespace {

// Setting DrawFirst or DrawLast drops the other one, and setting any one of the three cull flags
// drops the other two. Clearing one draw-order flag selects its partner: DrawFirst | Static with
// DrawFirst cleared gives DrawLast | Static. Other bits are plain ORs and AND-NOTs.
TEST(ModelBasicsTest, FlagPairsStayExclusive) {
    struct Case {
        const char* what;
        bool set;
        std::uint32_t before, bits, after;
    };
    const Case cases[] = {
        {"draw-first replaces draw-last", true, DrawLast | Visible, DrawFirst, DrawFirst | Visible},
        {"draw-last replaces draw-first", true, DrawFirst, DrawLast, DrawLast},
        {"two-pass clears both single cull flags", true, CullClockwise | CullCounterClockwise, CullTwoPass,
         CullTwoPass},
        {"clockwise clears the others", true, CullTwoPass | CullCounterClockwise, CullClockwise, CullClockwise},
        {"counter-clockwise clears the others", true, CullTwoPass, CullCounterClockwise, CullCounterClockwise},
        {"unrelated bits are plain ORs", true, Static, ZTest | Lighting, Static | ZTest | Lighting},
        {"clearing draw-first selects draw-last", false, DrawFirst | Static, DrawFirst, DrawLast | Static},
        {"clearing draw-last selects draw-first", false, Static, DrawLast, DrawFirst | Static},
        {"clearing other bits", false, Visible | ZTest, Visible, ZTest},
    };
    for (const Case& c : cases) {
        const std::uint32_t result =
            c.set ? ModelFlagsWithSet(c.before, c.bits) : ModelFlagsWithCleared(c.before, c.bits);
        EXPECT_EQ(c.after, result) << c.what;
    }
}

// A strip gives indices - 2 triangles once there are three indices and none below that (6 gives
// 4). A list gives indices / 3 rounded down, so 5 gives 1 and 36 gives 12.
TEST(ModelBasicsTest, PrimitiveCounts) {
    struct Case {
        bool strip;
        std::uint32_t indices, primitives;
    };
    const Case cases[] = {{true, 0, 0}, {true, 1, 0}, {true, 2, 0},  {true, 3, 1},
                          {true, 6, 4}, {false, 0, 0}, {false, 5, 1}, {false, 36, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(c.primitives, PrimitiveCountOf(c.strip, c.indices)) << c.strip << " " << c.indices;
}

// Local helpers for the winding check below; Cross is the right-handed cross product.
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The box is deliberately uneven, from (-1,-2,-3) to (4,5,6), so a mixed-up axis or a swapped min
// and max puts a vertex off the box or turns a normal inward.
TEST(ModelBasicsTest, BoxFacesLieOnTheBoxAndFaceOutwardWithOneWinding) {
    const Vector3 min(-1, -2, -3), max(4, 5, 6);
    Vertex vertices[BoxVertexCount];
    std::uint32_t indices[BoxIndexCount];
    BuildBoxGeometry(min, max, vertices, indices);

    // The midpoint on each axis: (-1+4)/2, (-2+5)/2 and (-3+6)/2 are all 1.5.
    const Vector3 centre(1.5f, 1.5f, 1.5f);
    int sign = 0;
    for (std::uint32_t t = 0; t < 12; ++t) {
        const Vertex& a = vertices[indices[3 * t]];
        const Vertex& b = vertices[indices[3 * t + 1]];
        const Vertex& c = vertices[indices[3 * t + 2]];
        for (const Vertex* v : {&a, &b, &c}) {
            EXPECT_TRUE(v->position.x == min.x || v->position.x == max.x);
            EXPECT_TRUE(v->position.y == min.y || v->position.y == max.y);
            EXPECT_TRUE(v->position.z == min.z || v->position.z == max.z);
            // The normal points away from the centre, across the face's plane.
            EXPECT_GT(Dot(v->normal, v->position.Subtract(centre)), 0.0f) << t;
        }
        // The cross product of two edges, dotted with the face normal, is positive for one winding
        // and negative for the other; zero would mean a degenerate triangle or a normal lying in
        // its plane.
        const float facing = Dot(Cross(b.position.Subtract(a.position), c.position.Subtract(a.position)), a.normal);
        EXPECT_NE(0.0f, facing) << t;
        const int s = facing > 0 ? 1 : -1;
        // The first triangle fixes the reference sign, so the test requires one winding for the
        // whole box without choosing which one.
        if (sign == 0)
            sign = s;
        EXPECT_EQ(sign, s) << "triangle " << t << " winds the other way";
    }
    // These spot checks pin the exact vertex and index layout, so reordering the box's vertices or
    // triangles fails here even when the geometric checks above still pass.
    EXPECT_EQ(1.0f, vertices[0].u);
    EXPECT_EQ(0.0f, vertices[0].v);
    EXPECT_EQ(1.0f, vertices[23].v);
    EXPECT_EQ(23u, indices[34]);
    EXPECT_EQ(20u, indices[35]);
}

// Rows are {frame, frameCount, expected}. Frames at or past the count read frameCount - 1, and a
// count of 0 gives 0 rather than wrapping below zero.
TEST(ModelBasicsTest, FramesPastTheDataReadTheLastFrame) {
    const std::uint32_t cases[][3] = {{0, 1, 0}, {1, 1, 0}, {7, 3, 2}, {2, 3, 2}, {5, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c[2], ClampFrame(c[0], c[1])) << c[0] << " of " << c[1];
}

// A blend factor of 0.25 moves a quarter of the way from a to b: the position goes from (0,0,0) to
// (1,2,-1), the normal from (1,0,0) to (0.75,0.25,0), u from 0 to 0.25 and v from 0 to 0.125.
TEST(ModelBasicsTest, BlendedFrameWritesEitherVertexFormat) {
    Vertex a[2], b[2];
    a[1].position = Vector3(0, 0, 0);
    b[1].position = Vector3(4, 8, -4);
    a[1].normal = Vector3(1, 0, 0);
    b[1].normal = Vector3(0, 1, 0);
    a[1].u = 0.0f;
    b[1].u = 1.0f;
    b[1].v = 0.5f;
    for (std::uint32_t format : {0u, 1u}) {
        VertexBuffer_D3D7 buffer(nullptr, false, format, 2);
        buffer.SetColor(Vector4(1, 0, 0, 1));
        WriteBlendedFrame(a, b, 0.25f, 2, buffer);
        // Skips one stride to record 1, the vertex whose values were set.
        const std::uint8_t* record = buffer.GetMemory() + buffer.GetStride();
        Vertex out;
        std::memcpy(&out.position, record, sizeof(Vector3));
        std::memcpy(&out.normal, record + 12, sizeof(Vector3));
        // Position and normal take 12 bytes each, so format 0 has u and v at 24. Format 1 puts 4
        // more bytes before them, which hold the colour read back through GetColor below.
        const std::size_t uvAt = format == 0 ? 24 : 28;
        std::memcpy(&out.u, record + uvAt, sizeof(float));
        std::memcpy(&out.v, record + uvAt + 4, sizeof(float));
        EXPECT_FLOAT_EQ(1.0f, out.position.x) << format;
        EXPECT_FLOAT_EQ(-1.0f, out.position.z) << format;
        EXPECT_FLOAT_EQ(0.75f, out.normal.x) << format;
        EXPECT_FLOAT_EQ(0.25f, out.normal.y) << format;
        EXPECT_FLOAT_EQ(0.25f, out.u) << format;
        EXPECT_FLOAT_EQ(0.125f, out.v) << format;
        // WriteBlendedFrame has to leave the buffer unlocked when it returns.
        EXPECT_FALSE(buffer.IsLocked());
        if (format == 1) {
            Vector4 color;
            buffer.GetColor(color, 1);
            EXPECT_FLOAT_EQ(1.0f, color.x);
            EXPECT_FLOAT_EQ(0.0f, color.y);
        }
    }
}

TEST(ModelBasicsTest, SkinningSumsAllFourWeightedBones) {
    Skeleton skeleton(nullptr, 4);
    for (std::uint32_t b = 0; b < 4; ++b)
        skeleton.GetBone(b).finalMatrix = MatrixTranslation(Vector3(float(b), 0, 0));
    // Bone b's final matrix translates by b along x, and bone 3's rotation matrix turns a quarter
    // circle about Z. The expected normal of 0.75 x and 0.25 y shows that normals go through the
    // rotation matrices and not the translations, while positions average the four translated
    // copies of (0,0,1).
    skeleton.GetBone(3).rotationMatrix = MatrixRotationZ(std::acos(0.0f));
    std::vector<SkinnedVertex> skin(1);
    skin[0].weightCount = 4;
    for (std::uint16_t b = 0; b < 4; ++b)
        skin[0].weights[b] = SkinWeight{b, 0.25f, Vector3(0, 0, 1), Vector3(1, 0, 0)};
    VertexBuffer_D3D7 buffer(nullptr, false, 0, 1);
    WriteSkinnedVertices(skin, skeleton, buffer);
    Vertex out;
    std::memcpy(&out, buffer.GetMemory(), sizeof out);
    EXPECT_FLOAT_EQ(1.5f, out.position.x);  // (0 + 1 + 2 + 3) / 4
    EXPECT_FLOAT_EQ(1.0f, out.position.z);
    EXPECT_FLOAT_EQ(0.75f, out.normal.x);  // three unrotated quarters
    EXPECT_NEAR(0.25f, out.normal.y, 1e-6f);  // and one turned onto Y
}

// Bone 2's large box is marked with boundsExclusion, so the result is the union of bones 0 and 1
// only: min.x -1 comes from bone 0, and max.x 5 and max.z 2 come from bone 1.
TEST(ModelBasicsTest, SkeletonBoundsLeaveExcludedBonesOut) {
    Skeleton skeleton(nullptr, 3);
    skeleton.GetBone(0).box.SetBounds(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    skeleton.GetBone(1).box.SetBounds(Vector3(0, 0, 0), Vector3(5, 2, 2));
    skeleton.GetBone(2).box.SetBounds(Vector3(-50, -50, -50), Vector3(50, 50, 50));
    skeleton.GetBone(2).boundsExclusion = 1;
    Vector3 min, max;
    SkeletonBounds(skeleton, min, max);
    EXPECT_FLOAT_EQ(-1.0f, min.x);
    EXPECT_FLOAT_EQ(5.0f, max.x);
    EXPECT_FLOAT_EQ(2.0f, max.z);
}

}  // namespace
