#pragma once

// Drives the camera manager's default camera (the one models made without a
// camera are drawn and picked through) along a key-framed path, or to a
// transform its owner sets and jumps to. The owner writes targetRotation and
// targetPosition, calls JumpToTarget when it wants them, and Update once per
// frame. A jump holds for one Update and only while the path is not playing:
// an owner that wants its transform every frame jumps every frame.
//
// The path has one key (identity rotation at the origin) unless keys are
// added to the lists. Main thread only.

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

#include <memory>
#include <vector>

namespace Brassmoth {
class AnimationControl;
class Camera;
class Engine;
}  // namespace Brassmoth

namespace GameTools {

class GameCamera {
public:
    explicit GameCamera(Brassmoth::Engine* engine);
    ~GameCamera();
    GameCamera(const GameCamera&) = delete;
    GameCamera& operator=(const GameCamera&) = delete;

    void SetNearClip(float distance);
    void SetFarClip(float distance);
    void JumpToTarget();
    void Update();

    Brassmoth::Camera* GetCamera() const { return camera; }
    Brassmoth::AnimationControl* GetPath() const { return path.get(); }
    const Brassmoth::Quaternion& GetRotation() const { return rotation; }
    const Brassmoth::Vector3& GetPosition() const { return position; }

    Brassmoth::Quaternion targetRotation;
    Brassmoth::Vector3 targetPosition;
    // One key per path frame.
    std::vector<Brassmoth::Quaternion> rotationKeys;
    std::vector<Brassmoth::Vector3> positionKeys;

private:
    Brassmoth::Camera* camera;
    std::unique_ptr<Brassmoth::AnimationControl> path;
    bool jumped = false;
    Brassmoth::Quaternion rotation;
    Brassmoth::Vector3 position;
};

}  // namespace GameTools
