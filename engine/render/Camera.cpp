/*
 * Derives a camera's axes and frustum from its view and projection matrices at each Update, and
 * tracks whether either attach transform makes the camera attached.
 */
#include "engine/render/Camera.h"

namespace Brassmoth {

Camera::Camera(std::uint32_t orthographic) : orthographic(orthographic), frustum(std::make_unique<Frustum>()) {}

Camera::~Camera() = default;

void Camera::Update() {
    const Matrix4& v = viewMatrix;
    // Each axis is read down one column of the view matrix; only the Z axis is normalized
    // afterwards.
    xAxis = Vector3(v[0], v[4], v[8]);
    yAxis = Vector3(v[1], v[5], v[9]);
    zAxis = Vector3(v[2], v[6], v[10]);
    zAxis.Normalize(1.0f);
    frustum->Update(projectionMatrix, viewMatrix);
}

void Camera::SetWorldTransform(const Matrix4& postTransform) {
    attachPostTransform = postTransform;
    attached = !attachPreTransform.IsIdentity() || !attachPostTransform.IsIdentity();
}

}  // namespace Brassmoth
