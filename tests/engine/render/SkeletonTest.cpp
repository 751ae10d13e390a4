/*
 * Tests of a bone skeleton with no device. New bones rest at the identity rotation with zero
 * offset and zero scale. Update turns each bone's state into matrices: rest rotation then animated
 * rotation, then scale, then a move by position plus rest offset, with the bone's box carried
 * along. Pose fills bone positions, rotations and scales by blending two key frames of a flat key
 * array laid out frame by frame, and refuses indices outside it.
 */
#include "engine/render/Skeleton.h"

#include "engine/Error.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Brassmoth;
using TestSupport::ExpectVectorNear;

namespace {

const float HalfPi = 1.57079632679f;

// Builds a rotation of the given angle about the axis (x, y, z).
Quaternion AboutAxis(float x, float y, float z, float angle) {
    return Quaternion::FromAxisAngle(Vector3(x, y, z), angle);
}

}  // namespace

TEST(SkeletonTest, NewBonesRestAtTheIdentity) {
    Skeleton skeleton(nullptr, 3);
    ASSERT_EQ(skeleton.GetBoneCount(), 3);
    const Bone& bone = skeleton.GetBone(2);
    EXPECT_TRUE(bone.name.empty());
    EXPECT_FLOAT_EQ(bone.restRotation.w, 1.0f);
    EXPECT_FLOAT_EQ(bone.restRotation.x, 0.0f);
    ExpectVectorNear(bone.restOffset, Vector3());
    // Scale also starts at zero, not one, so the tests that want a visible result set it
    // themselves.
    ExpectVectorNear(bone.scale, Vector3());
}

TEST(SkeletonTest, FinalMatrixScalesAfterRotatingAndTranslatesLast) {
    Skeleton skeleton(nullptr, 1);
    Bone& bone = skeleton.GetBone(0);
    bone.position = Vector3(1, 2, 3);
    bone.restOffset = Vector3(0, 0, 1);
    bone.scale = Vector3(2, 3, 4);
    bone.rotation = AboutAxis(0, 0, 1, HalfPi);
    skeleton.Update();
    // (1, 0, 0) turns to (0, 1, 0), is scaled to (0, 3, 0), then moved by (1, 2, 4).
    ExpectVectorNear(bone.finalMatrix.MultiplyPoint(Vector3(1, 0, 0)), Vector3(1, 5, 4));
    // (0, 0, 1) is untouched by a turn about z, scaled to (0, 0, 4), then moved by (1, 2, 4).
    ExpectVectorNear(bone.finalMatrix.MultiplyPoint(Vector3(0, 0, 1)), Vector3(1, 2, 8));
    // Normals go through the rotation alone.
    ExpectVectorNear(bone.rotationMatrix.MultiplyPoint(Vector3(1, 0, 0)), Vector3(0, 1, 0));
    // The base matrix is left at the identity after Update.
    EXPECT_TRUE(bone.baseMatrix.IsIdentity());
}

TEST(SkeletonTest, RestRotationActsBeforeTheAnimatedRotation) {
    Skeleton skeleton(nullptr, 1);
    Bone& bone = skeleton.GetBone(0);
    bone.scale = Vector3(1, 1, 1);
    bone.restRotation = AboutAxis(1, 0, 0, HalfPi);  // y -> z
    bone.rotation = AboutAxis(0, 0, 1, HalfPi);      // x -> y, z stays
    skeleton.Update();
    // (0, 1, 0) becomes (0, 0, 1) under the rest turn, and the z turn leaves it there; applied the
    // other way round it would give (-1, 0, 0).
    ExpectVectorNear(bone.finalMatrix.MultiplyPoint(Vector3(0, 1, 0)), Vector3(0, 0, 1));
}

TEST(SkeletonTest, BoxFollowsTheBone) {
    Skeleton skeleton(nullptr, 2);
    Bone& bone = skeleton.GetBone(1);
    bone.box.SetBounds(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    bone.position = Vector3(10, 0, 0);
    bone.scale = Vector3(2, 1, 1);
    skeleton.Update();
    // The box from -1 to 1, scaled by 2 in x, spans -2 to 2, and the move by 10 makes it 8 to 12.
    ExpectVectorNear(bone.box.GetWorldMin(), Vector3(8, -1, -1));
    ExpectVectorNear(bone.box.GetWorldMax(), Vector3(12, 1, 1));
}

TEST(SkeletonTest, PoseBlendsBetweenTwoKeyFrames) {
    Skeleton skeleton(nullptr, 2);
    // Three frames of two bones; bone 1 moves between frames 0 and 2.
    std::vector<BoneKey> keys(6);
    // Keys are indexed frame times bone count plus bone; frame 1 stays default because Pose blends
    // frames 0 and 2 directly.
    keys[0 * 2 + 1] = {Vector3(0, 0, 0), Quaternion(), Vector3(1, 1, 1)};
    keys[2 * 2 + 1] = {Vector3(4, 8, 0), AboutAxis(0, 0, 1, HalfPi), Vector3(3, 1, 1)};
    ASSERT_TRUE(skeleton.Pose(keys, 0, 2, 0.25f));
    const Bone& bone = skeleton.GetBone(1);
    // At t = 0.25 the position is a quarter of (4, 8, 0), the scale moves a quarter of the way
    // from 1 to 3, and the rotation turns a quarter of the quarter turn.
    ExpectVectorNear(bone.position, Vector3(1, 2, 0));
    ExpectVectorNear(bone.scale, Vector3(1.5f, 1, 1));
    Quaternion expected = AboutAxis(0, 0, 1, HalfPi * 0.25f);
    EXPECT_NEAR(bone.rotation.z, expected.z, 1e-5f);
    EXPECT_NEAR(bone.rotation.w, expected.w, 1e-5f);
}

TEST(SkeletonTest, BadIndicesAreRefused) {
    Skeleton skeleton(nullptr, 2);
    std::vector<BoneKey> keys(4);  // two frames
    skeleton.GetBone(0).position = Vector3(7, 7, 7);
    // Frame 2 is past the two frames held, and 0xFFFFFFFF is past them too; the unchanged position
    // of bone 0 shows a refused Pose writes no bone.
    EXPECT_FALSE(skeleton.Pose(keys, 0, 2, 0.5f));
    EXPECT_FALSE(skeleton.Pose(keys, 0xFFFFFFFFu, 0, 0.5f));
    ExpectVectorNear(skeleton.GetBone(0).position, Vector3(7, 7, 7));
    EXPECT_THROW(skeleton.GetBone(2), Error);
    Skeleton empty(nullptr, 0);
    EXPECT_THROW(empty.GetBone(0), Error);
    // An empty skeleton with no keys poses successfully, while GetBone(0) on it throws.
    EXPECT_TRUE(empty.Pose({}, 0, 0, 0.0f));
}
