#pragma once

// The level camera's pose as a pure function of the five numbers of a level's
// camera file, the board's centre, the blended view value, the yaw and the
// transitions' extras: where the camera stands, how it is turned and the
// world turn under it. The camera control poses the level camera with it
// every frame, and the data builder frames each board with it, so that the
// framing written into the camera files is the one the game shows. Header
// only: it needs nothing but the engine's value types.

#include "engine/Matrix4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace Quillmoor {

// The numbers of a camera file, in world units.
struct LevelViewNumbers {
    float heightFlat = 0.0f;
    float offsetFlat = 0.0f;
    float heightTilted = 0.0f;
    float offsetTilted = 0.0f;
    float distance = 0.0f;
};

struct LevelViewPose {
    Brassmoth::Vector3 position;
    Brassmoth::Quaternion rotation;
    // T(offset, 0, 0) x Rz(-yaw) x T(-centre): the board turns under a camera
    // that always looks along -x.
    Brassmoth::Matrix4 turn;
};

// v: 0 flat (straight from above) to 1 tilted.
inline LevelViewPose PoseLevelView(const LevelViewNumbers& numbers, const Brassmoth::Vector3& centre, float v,
                                   float yaw, float extraHeight = 0.0f, float extraDistance = 0.0f) {
    using Brassmoth::Vector3;
    LevelViewPose pose;
    const float d = (numbers.distance + extraDistance) * v;
    const float h = (1.0f - v) * numbers.heightFlat + v * numbers.heightTilted + extraHeight;
    pose.position = Vector3(centre.x + d, centre.y, centre.z + h);
    const Vector3 dir =
        Vector3(centre.x - pose.position.x, centre.y - pose.position.y, centre.z - pose.position.z).GetNormalized();
    const Vector3 flat = Vector3(dir.x, dir.y, 0.0f).GetNormalized();
    // The tilt is the cosine-like dot product itself, not an angle made from
    // it; the views in the camera files are tuned to this.
    pose.rotation.RotateX(dir.Dot(flat));
    pose.rotation.RotateZ(1.5707964f);
    pose.rotation.Normalize();
    const float offset = (1.0f - v) * numbers.offsetFlat + v * numbers.offsetTilted;
    pose.turn = Brassmoth::MatrixTranslation(Vector3(offset, 0.0f, 0.0f))
                    .Multiply(Brassmoth::MatrixRotationZ(-yaw))
                    .Multiply(Brassmoth::MatrixTranslation(Vector3(-centre.x, -centre.y, -centre.z)));
    return pose;
}

}  // namespace Quillmoor
