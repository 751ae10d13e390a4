#pragma once

// A camera: where the eye is and how the scene is projected.
//
// Made only through the render system's camera factory (normally by the
// CameraManager, which owns it). Its users set the plain fields below
// directly; the matrices, axes and frustum follow at the next Update, which
// the CameraManager runs once per frame before anything is drawn.
//
// Every camera matrix is in the render platform's row-vector layout (a point
// is the row (x, y, z, 1) times the matrix; translation in elements 12 to
// 14), the transpose of the engine's own column-vector Matrix4 convention.
// The camera looks along its negative Z axis.

#include "engine/Matrix4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/render/Frustum.h"

#include <cstdint>
#include <memory>

namespace Brassmoth {

class Camera {
public:
    explicit Camera(std::uint32_t orthographic);
    virtual ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Recomputes the axes from the view matrix and the frustum from the
    // projection and view. Implementations rebuild the matrices first.
    virtual void Update();
    // Makes the camera's projection and view current on the device.
    virtual void Apply() {}
    // The same with the far plane moved one unit out, so that models drawn
    // with it win depth ties against coplanar geometry.
    virtual void ApplyZBiased() {}

    void SetPosition(const Vector3& newPosition) { position = newPosition; }
    const Vector3& GetPosition() const { return position; }
    bool IsOrthographic() const { return orthographic != 0; }

    // Models drawn through an attached camera use the world matrix
    // post-transform x (model matrix x pre-transform). The game's camera
    // control sets the post-transform; the camera counts as attached while
    // either transform differs from the identity.
    void SetWorldTransform(const Matrix4& postTransform);
    const Matrix4& GetAttachPreTransform() const { return attachPreTransform; }
    const Matrix4& GetAttachPostTransform() const { return attachPostTransform; }
    bool IsAttached() const { return attached; }

    // The engine's own (right-handed) projection and the view, as of the
    // last Update.
    const Matrix4& GetProjectionMatrix() const { return projectionMatrix; }
    const Matrix4& GetViewMatrix() const { return viewMatrix; }
    const Vector3& GetXAxis() const { return xAxis; }
    const Vector3& GetYAxis() const { return yAxis; }
    const Vector3& GetZAxis() const { return zAxis; }
    const Frustum& GetFrustum() const { return *frustum; }

    // Plain fields, set directly by the camera's users.
    float nearPlane = 1.0f;
    float farPlane = 1000.0f;
    // Used only through 4/3 x fieldOfView x 0.25, the vertical half-angle.
    float fieldOfView = 1.5707964f;
    float orthographicWidth = 1.0f;
    float orthographicHeight = 1.0f;
    Quaternion orientation;

protected:
    const std::uint32_t orthographic;
    Vector3 position;
    Matrix4 projectionMatrix;
    // The engine-side form of the device's Z-biased projection.
    Matrix4 zBiasedProjectionMatrix;
    Matrix4 viewMatrix;
    Matrix4 attachPreTransform;
    Matrix4 attachPostTransform;
    bool attached = false;
    Vector3 xAxis;
    Vector3 yAxis;
    Vector3 zAxis;
    std::unique_ptr<Frustum> frustum;
};

}  // namespace Brassmoth
