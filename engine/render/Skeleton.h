#pragma once

// The bone array of a skinned model. Each bone carries its animated position,
// rotation and scale (set by the model from its key frames, see Pose), the
// matrices Update builds from them, and a box that follows the bone. The
// skeleton lives and dies with its model; main thread only.

#include "engine/Matrix4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/render/BoundingBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {

class MessageManager;

struct Bone {
    // Nonzero: the bone's box is left out of the model's box.
    std::uint8_t boundsExclusion = 0;
    std::string name;
    // In bone space; carries the final matrix, so its world bounds follow the bone.
    BoundingBox box;
    // Kept from the model file; nothing reads them.
    std::uint16_t fileValue1 = 0;
    std::uint16_t fileValue2 = 0;
    Vector3 pivot;
    Quaternion rotation;
    Quaternion restRotation;
    Vector3 position;
    Vector3 restOffset;
    Vector3 scale;
    Matrix4 baseMatrix;
    Matrix4 rotationMatrix;
    Matrix4 translationMatrix;
    Matrix4 scaleMatrix;
    // translation x scale x rotation x base: takes bone-space points (as
    // columns) to model space.
    Matrix4 finalMatrix;
};

// The pose of one bone in one frame, as the model file stores it.
struct BoneKey {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

class Skeleton {
public:
    // boneCount default bones: empty names and boxes, position, offset and
    // scale zero, rest rotation the identity. log is not owned.
    Skeleton(MessageManager* log, std::uint16_t boneCount);
    Skeleton(const Skeleton& other) = default;
    Skeleton& operator=(const Skeleton&) = delete;
    virtual ~Skeleton();

    // index must be below the bone count (the model reader checks every bone
    // index it stores); a larger one throws Error rather than reading past
    // the array.
    Bone& GetBone(std::uint32_t index);
    const Bone& GetBone(std::uint32_t index) const;
    std::uint16_t GetBoneCount() const { return boneCount; }

    // Sets every bone's position, rotation and scale between two key frames:
    // keys are frame-major (the key of bone b in frame f is entry
    // f x bone count + b). Returns false and changes nothing when keys holds
    // too few entries for either frame.
    bool Pose(const std::vector<BoneKey>& keys, std::uint32_t frame, std::uint32_t nextFrame, float blend);

    // Rebuilds every bone's matrices and moves its box with it.
    void Update();

private:
    [[maybe_unused]] MessageManager* log;
    std::uint16_t boneCount;
    std::vector<Bone> bones;
};

}  // namespace Brassmoth
