/*
 * Positions the engine's default camera once per frame: it either blends between the key lists at
 * the path's current and next frames or copies the owner's target transform after a jump. It then
 * writes the chosen rotation and position into the camera.
 */
#include "gametools/GameCamera.h"

#include "engine/Engine.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"

#include <algorithm>

namespace GameTools {

using Brassmoth::Quaternion;
using Brassmoth::Vector3;

GameCamera::GameCamera(Brassmoth::Engine* engine)
    : camera(engine->GetCameraManager()->GetDefaultCamera()),
      path(std::make_unique<Brassmoth::AnimationControl>(engine->GetMessageManager(), engine->GetTimerManager(), 1)) {
    // Both lists start with one key, so Update has something to sample before the owner adds keys.
    // The targets start equal to that key, so an early jump does not move the camera.
    rotationKeys.push_back(Quaternion(0, 0, 0, 1));
    positionKeys.push_back(Vector3(0, 0, 0));
    targetRotation = rotation = rotationKeys.front();
    targetPosition = position = positionKeys.front();
}

GameCamera::~GameCamera() = default;

void GameCamera::SetNearClip(float distance) {
    camera->nearPlane = distance;
}

void GameCamera::SetFarClip(float distance) {
    camera->farPlane = distance;
}

void GameCamera::JumpToTarget() {
    jumped = true;
    rotation = targetRotation;
    position = targetPosition;
}

void GameCamera::Update() {
    // Read before path->Update advances the path, so the choice below follows the state the path
    // had when this call began.
    const bool playing = path->IsPlaying();
    path->Update();
    // jumped is cleared only on this branch. Once JumpToTarget sets it, each later Update keeps
    // copying the target fields until an Update begins with the path playing.
    if (!jumped || playing) {
        jumped = false;
        if (rotationKeys.empty() || positionKeys.empty())
            return;
        // The keys are indexed by the path's frames; a key list shorter than
        // the path holds its last key.
        const auto key = [](std::uint32_t frame, std::size_t count) {
            // Clamps a frame to the last valid index: frame 5 with three keys reads key 2, and
            // frame 1 reads key 1.
            return std::min<std::size_t>(frame, count - 1);
        };
        const float t = path->GetBlend();
        rotation = Quaternion::Slerp(rotationKeys[key(path->GetFrame(), rotationKeys.size())],
                                     rotationKeys[key(path->GetNextFrame(), rotationKeys.size())], t);
        // The position is blended linearly with the same t as the rotation: t = 0.25 gives three
        // quarters of the current frame's key plus a quarter of the next frame's key.
        position = positionKeys[key(path->GetFrame(), positionKeys.size())] * (1.0f - t) +
                   positionKeys[key(path->GetNextFrame(), positionKeys.size())] * t;
    } else {
        rotation = targetRotation;
        position = targetPosition;
    }
    camera->orientation = rotation;
    camera->SetPosition(position);
}

}  // namespace GameTools
