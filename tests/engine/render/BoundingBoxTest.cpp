/*
 * Checks how a bounding box derives its centre, half extent, radius and world bounds from local
 * bounds and a transform. Most tests fix a box, set its matrix, and compare the world bounds with
 * bounds worked out by hand. Later tests cover Merge, copying, Lerp and segment tests. SetBounds
 * clears both matrices, so each test sets its matrix after the bounds.
 */
#include "engine/render/BoundingBox.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace Brassmoth;

namespace {

void ExpectVector(const Vector3& actual, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

Matrix4 Translation(float x, float y, float z) {
    return MatrixTranslation(Vector3(x, y, z));
}

}  // namespace

// A default box has all-zero bounds and derived values, and both matrices are identity. The
// tolerance of 0 makes these exact comparisons.
TEST(BoundingBoxTest, StartsZeroedWithIdentityMatrices) {
    BoundingBox box;
    ExpectVector(box.GetMin(), 0, 0, 0, 0);
    ExpectVector(box.GetMax(), 0, 0, 0, 0);
    ExpectVector(box.GetWorldMin(), 0, 0, 0, 0);
    ExpectVector(box.GetWorldMax(), 0, 0, 0, 0);
    ExpectVector(box.GetCenter(), 0, 0, 0, 0);
    ExpectVector(box.GetHalfExtent(), 0, 0, 0, 0);
    EXPECT_EQ(box.GetRadius(), 0.0f);
    EXPECT_TRUE(box.GetMatrix().IsIdentity());
    EXPECT_TRUE(box.userMatrix.IsIdentity());
}

TEST(BoundingBoxTest, SetBoundsDerivesCentreHalfExtentAndRadius) {
    BoundingBox box;
    // Both matrices are set before SetBounds so the test can show that SetBounds puts them back to
    // identity.
    box.SetMatrix(Translation(3, 0, 0));
    box.userMatrix = Translation(0, 7, 0);
    box.SetBounds(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    ExpectVector(box.GetCenter(), 0, 0, 0);
    ExpectVector(box.GetHalfExtent(), 1, 1, 1);
    // The radius is the length of the half extent: |(1,1,1)| = sqrt(3) ≈ 1.7320508.
    EXPECT_NEAR(box.GetRadius(), 1.7320508f, 1e-6f);
    EXPECT_TRUE(box.GetMatrix().IsIdentity());
    EXPECT_TRUE(box.userMatrix.IsIdentity());

    BoundingBox offCentre(Vector3(2, 4, 6), Vector3(4, 8, 12));
    // The centre is (min+max)/2, here ((2+4)/2, (4+8)/2, (6+12)/2) = (3, 6, 9). The half extent is
    // (max-min)/2 = (1, 2, 3).
    ExpectVector(offCentre.GetCenter(), 3, 6, 9);
    ExpectVector(offCentre.GetHalfExtent(), 1, 2, 3);
    ExpectVector(offCentre.GetWorldMin(), 2, 4, 6);
}

TEST(BoundingBoxTest, SetMatrixBoundsTheTransformedCorners) {
    BoundingBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    // A 45° turn about Z moves corner (1,1) to (0, √2) and corner (1,-1) to (√2, 0). The world
    // bounds grow to ±√2 in x and y, and z stays ±1. The local min is unchanged.
    box.SetMatrix(MatrixRotationZ(static_cast<float>(M_PI / 4)));
    const float root2 = std::sqrt(2.0f);
    ExpectVector(box.GetWorldMin(), -root2, -root2, -1);
    ExpectVector(box.GetWorldMax(), root2, root2, 1);
    ExpectVector(box.GetMin(), -1, -1, -1);
    EXPECT_FALSE(box.GetMatrix().IsIdentity());

    BoundingBox moved(Vector3(0, 0, 0), Vector3(1, 2, 3));
    moved.SetMatrix(Translation(10, 20, 30));
    ExpectVector(moved.GetWorldMin(), 10, 20, 30);
    ExpectVector(moved.GetWorldMax(), 11, 22, 33);
    // GetCenter follows the world bounds: x is (10+11)/2 = 10.5 and z is (30+33)/2 = 31.5.
    ExpectVector(moved.GetCenter(), 10.5f, 21, 31.5f);
}

TEST(BoundingBoxTest, SetMatrixGivesEachTransformedCornersBoundsBitForBit) {
    // The world bounds are those of the eight corners, each transformed by
    // Matrix4::TransformPoint, and a NaN corner value gives way to the others.
    Matrix4 skewed;
    const float entries[12] = {3.7f, -0.31f, 0.62f, 0.1f, 0.29f, 0.95f, -0.45f, -7.3f, -0.6f, 0.17f, 1.3f, 1e-3f};
    for (int i = 0; i < 12; ++i)
        skewed[i] = entries[i];
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        Vector3 min, max;
        Matrix4 matrix;
    } cases[] = {
        {"skewed", Vector3(-1.3f, 0.2f, -5.f), Vector3(2.1f, 0.7f, 3.3f), skewed},
        {"flat", Vector3(1, 1, 1), Vector3(1, 4, 1), skewed},
        {"a NaN bound", Vector3(nan, 0, 0), Vector3(1, 1, 1), skewed},
    };
    for (const Case& c : cases) {
        BoundingBox box(c.min, c.max);
        box.SetMatrix(c.matrix);
        // The expected bounds start from ±100000, the same start values the box uses, as the next
        // test shows. std::fmin and std::fmax return the other operand when one is NaN, so a NaN
        // corner cannot win.
        Vector3 low(100000.0f, 100000.0f, 100000.0f), high(-100000.0f, -100000.0f, -100000.0f);
        for (int corner = 0; corner < 8; ++corner) {
            Vector3 world;
            // Bits 0, 1 and 2 of the corner number choose max or min for x, y and z, so corners 0
            // to 7 list all eight corners once.
            c.matrix.TransformPoint(Vector3((corner & 1) ? c.max.x : c.min.x, (corner & 2) ? c.max.y : c.min.y,
                                            (corner & 4) ? c.max.z : c.min.z),
                                    world);
            low = Vector3(std::fmin(low.x, world.x), std::fmin(low.y, world.y), std::fmin(low.z, world.z));
            high = Vector3(std::fmax(high.x, world.x), std::fmax(high.y, world.y), std::fmax(high.z, world.z));
        }
        // The comparison is bit for bit, not within a tolerance. The box must therefore make the
        // same TransformPoint calls and the same min/max choices as this loop.
        EXPECT_TRUE(HaveSameBits(&low, &box.GetWorldMin(), sizeof low)) << c.what;
        EXPECT_TRUE(HaveSameBits(&high, &box.GetWorldMax(), sizeof high)) << c.what;
        // With one NaN coordinate in min.x, the other corners still give real world x bounds.
        EXPECT_FALSE(std::isnan(box.GetWorldMin().x) || std::isnan(box.GetWorldMax().x)) << c.what;
    }
}

TEST(BoundingBoxTest, BoxBeyondTheWorldLimitKeepsTheStartValue) {
    BoundingBox far(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // Every corner lands at x ≥ 200000, so no corner is below the min's start value of 100000. The
    // min stays at 100000, while the max reaches 200000 + 1.
    far.SetMatrix(Translation(200000, 0, 0));
    EXPECT_EQ(far.GetWorldMin().x, 100000.0f);
    EXPECT_EQ(far.GetWorldMax().x, 200001.0f);
}

TEST(BoundingBoxTest, MergeTakesTheOtherWorldBoundsAndDropsTheTransform) {
    BoundingBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    box.SetMatrix(Translation(100, 0, 0));
    BoundingBox other(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    other.SetMatrix(Translation(5, 0, -4));

    // The result is the union of this box's local bounds (±1) and the other box's world bounds
    // (4..6, -1..1, -5..-3). This box's translation to x = 100 plays no part. In x that gives
    // min(-1,4) = -1 and max(1,6) = 6; in z it gives min(-1,-5) = -5 and max(1,-3) = 1.
    box.Merge(other);
    EXPECT_TRUE(box.GetMatrix().IsIdentity());
    ExpectVector(box.GetMin(), -1, -1, -5);
    ExpectVector(box.GetMax(), 6, 1, 1);
    ExpectVector(box.GetWorldMin(), -1, -1, -5);
    ExpectVector(box.GetWorldMax(), 6, 1, 1);
    ExpectVector(box.GetCenter(), 2.5f, 0, -2);
}

TEST(BoundingBoxTest, CopiesCarryBothMatrices) {
    BoundingBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    box.SetMatrix(Translation(1, 2, 3));
    box.userMatrix = Translation(4, 5, 6);

    BoundingBox copy(box);
    BoundingBox assigned;
    assigned.Assign(box);
    for (const BoundingBox* b : {&copy, &assigned}) {
        // A translation is stored at entries 3, 7 and 11. So [3] is the x of (1,2,3) and [11] is
        // the z of (4,5,6).
        EXPECT_EQ(b->GetMatrix()[3], 1.0f);
        EXPECT_EQ(b->userMatrix[11], 6.0f);
        ExpectVector(b->GetCenter(), 1, 2, 3);
        EXPECT_NEAR(b->GetRadius(), box.GetRadius(), 0);
    }
}

TEST(BoundingBoxTest, LerpInterpolatesCentreAndHalfExtent) {
    BoundingBox a(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    BoundingBox b(Vector3(0, 0, 0), Vector3(2, 2, 2));
    b.SetMatrix(Translation(10, 0, 0));  // world box (10..12, 0..2, 0..2)

    // Lerp works on world boxes. Box a has centre 0 and half extent 1; box b has world centre
    // (11,1,1) and half extent 1. The result carries an identity matrix.
    BoundingBox start = BoundingBox::Lerp(a, b, 0.0f);
    ExpectVector(start.GetWorldMin(), -1, -1, -1);
    ExpectVector(start.GetWorldMax(), 1, 1, 1);

    BoundingBox end = BoundingBox::Lerp(a, b, 1.0f);
    ExpectVector(end.GetWorldMin(), 10, 0, 0);
    ExpectVector(end.GetWorldMax(), 12, 2, 2);
    EXPECT_TRUE(end.GetMatrix().IsIdentity());

    BoundingBox middle = BoundingBox::Lerp(a, b, 0.5f);
    // At t = 0.5 the centre is halfway between (0,0,0) and (11,1,1), which is (5.5, 0.5, 0.5).
    // Both half extents are 1, so the half extent stays 1.
    ExpectVector(middle.GetCenter(), 5.5f, 0.5f, 0.5f);
    ExpectVector(middle.GetHalfExtent(), 1, 1, 1);
}

struct SegmentCase {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    bool overlaps;
};

// The ray's direction is the whole segment: it runs from origin to origin+direction. Touching a
// face or an edge counts as a hit.
TEST(BoundingBoxTest, IntersectsSegmentTreatsTheRayAsASegment) {
    // World box (-1..1)^3 moved to centre (10, 0, 0) by its transform.
    BoundingBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    box.SetMatrix(Translation(10, 0, 0));

    // The world box spans x 9..11. A segment ending at 0+9 = 9 touches the near face, but one
    // ending at 8.5 falls short. From (8,-2) along (4,4) the segment reaches y = -1 at x = 9 and
    // so enters the box. From (8,-5) it is still at y = -3 at x = 10, below y = -1.
    const SegmentCase cases[] = {
        {"through the middle", {0, 0, 0}, {20, 0, 0}, true},
        {"ends exactly on the near face", {0, 0, 0}, {9, 0, 0}, true},
        {"stops short though the ray would hit", {0, 0, 0}, {8.5f, 0, 0}, false},
        {"starts inside", {10, 0.5f, 0.5f}, {0.1f, 0, 0}, true},
        {"starts beyond and points away", {12, 0, 0}, {5, 0, 0}, false},
        {"passes beside the box", {0, 1.5f, 0}, {20, 0, 0}, false},
        {"diagonal through a corner region", {8, -2, 0}, {4, 4, 0}, true},
        {"diagonal missing the corner", {8, -5, 0}, {4, 4, 0}, false},
        {"grazes an edge", {9, 1, -5}, {0, 0, 10}, true},
    };
    for (const SegmentCase& c : cases) {
        EXPECT_EQ(box.IntersectsSegment(Ray(c.origin, c.direction)), c.overlaps) << c.name;
    }
}
