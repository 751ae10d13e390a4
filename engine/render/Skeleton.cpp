/*
 * Gives a skinned model's bones their default rest state, bounds-checked access, a pose blended
 * between two key frames, and matrices rebuilt from that pose. Pose must run before Update within
 * a frame, or the matrices and boxes show the previous pose.
 */
#include "engine/render/Skeleton.h"

#include "engine/Error.h"

#include <algorithm>

namespace Brassmoth {

Skeleton::Skeleton(MessageManager* log, std::uint16_t boneCount) : log(log), boneCount(boneCount), bones(boneCount) {
    for (Bone& bone : bones) {
        bone.restRotation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
        bone.restOffset = Vector3();
    }
}

Skeleton::~Skeleton() = default;

Bone& Skeleton::GetBone(std::uint32_t index) {
    if (index >= bones.size())
        throw Error("Skeleton: no bone " + std::to_string(index) + " among " + std::to_string(boneCount));
    return bones[index];
}

const Bone& Skeleton::GetBone(std::uint32_t index) const {
    // Reuses the non-const overload's bounds check; that overload changes nothing.
    return const_cast<Skeleton*>(this)->GetBone(index);
}

bool Skeleton::Pose(const std::vector<BoneKey>& keys, std::uint32_t frame, std::uint32_t nextFrame, float blend) {
    // 64-bit products: frame x bone count cannot wrap.
    const std::uint64_t needed = (static_cast<std::uint64_t>(std::max(frame, nextFrame)) + 1) * boneCount;
    // Example: frames 3 and 4 with 10 bones need at least 50 keys, so a shorter list leaves the
    // bones untouched.
    if (needed > keys.size())
        return false;
    // Position and scale blend linearly and rotation by slerp. Blend 0 gives frame and 1 gives
    // nextFrame, and 0.25 takes three quarters of frame.
    const float keep = 1.0f - blend;
    for (std::uint32_t b = 0; b < boneCount; ++b) {
        const BoneKey& k0 = keys[static_cast<std::size_t>(frame) * boneCount + b];
        const BoneKey& k1 = keys[static_cast<std::size_t>(nextFrame) * boneCount + b];
        Bone& bone = bones[b];
        bone.position = k0.position * keep + k1.position * blend;
        bone.rotation = Quaternion::Slerp(k0.rotation, k1.rotation, blend);
        bone.scale = k0.scale * keep + k1.scale * blend;
    }
    return true;
}

void Skeleton::Update() {
    for (Bone& bone : bones) {
        // The base matrix is reset to identity each time, so the final matrix is translation times
        // scale times rotation.
        MatrixIdentity(bone.baseMatrix);
        // rotation x rest rotation: the rest rotation acts first.
        bone.restRotation.Multiply(bone.rotation).ToMatrix(bone.rotationMatrix);
        bone.translationMatrix = MatrixTranslation(bone.position + bone.restOffset);
        Matrix4 scale;
        // Indices 0, 5, 10 and 15 form the diagonal in either storage order, so the rest of the
        // matrix stays zero.
        for (float& element : scale.m)
            element = 0.0f;
        scale.m[0] = bone.scale.x;
        scale.m[5] = bone.scale.y;
        scale.m[10] = bone.scale.z;
        scale.m[15] = 1.0f;
        bone.scaleMatrix = scale;
        bone.finalMatrix = bone.translationMatrix.Multiply(bone.scaleMatrix.Multiply(bone.rotationMatrix.Multiply(bone.baseMatrix)));
        bone.box.SetMatrix(bone.finalMatrix);
    }
}

}  // namespace Brassmoth
