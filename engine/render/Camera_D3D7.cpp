/*
 * Builds each camera's projection and view matrices on every update and hands them to the Direct3D
 * 7 device. Update makes three projections from the near and far planes: the device one that Apply
 * sets, a Z-biased copy whose far plane sits one unit further out for ApplyZBiased, and the
 * engine's own form kept as projectionMatrix. It then rebuilds the view and lets the base class
 * finish. Apply and ApplyZBiased differ only in which device projection they set.
 */
#include "engine/render/Camera_D3D7.h"

#include "engine/render/RenderSystem_D3D7.h"

#include <cmath>

namespace Brassmoth {

namespace {

// The aspect every perspective camera uses, whatever the window's shape.
constexpr float PerspectiveAspect = 1.3333334f;

Matrix4 ZeroMatrix() {
    Matrix4 m;
    for (float& element : m.m) {
        element = 0.0f;
    }
    return m;
}

}  // namespace

Camera_D3D7::Camera_D3D7(RenderSystem_D3D7* renderSystem, std::uint32_t orthographic)
    : Camera(orthographic), renderSystem(renderSystem) {}

void Camera_D3D7::Update() {
    const float n = nearPlane;
    const float f = farPlane;
    // The Z-biased projection moves the far plane one unit out.
    const float F = f + 1.0f;
    // Starting from zero leaves every element the code below does not write at 0.
    Matrix4 device = ZeroMatrix();
    Matrix4 engine = ZeroMatrix();
    Matrix4 biased;

    if (orthographic == 0) {
        const float t = n * std::tan(PerspectiveAspect * fieldOfView * 0.25f);
        const float b = -t;
        const float l = b * PerspectiveAspect;
        const float r = t * PerspectiveAspect;

        device[0] = 2.0f * n / (r - l);
        device[5] = 2.0f * n / (t - b);
        device[8] = (r + l) / (l - r);
        device[9] = (t + b) / (b - t);
        // With near 1 and far 100, elements 10 and 14 are about 1.0101 and -1.0101, so depth (z *
        // 1.0101 - 1.0101) / z is 0 at z = 1 and 1 at z = 100. The biased pair (1.01, -1.01) gives
        // 0.9999 at z = 100.
        device[10] = f / (f - n);
        device[11] = 1.0f;
        device[14] = f * n / (n - f);

        biased = device;
        biased[10] = F / (F - n);
        biased[14] = F * n / (n - F);

        engine[0] = 2.0f * n / (r - l);
        engine[5] = 2.0f * n / (t - b);
        engine[8] = (r + l) / (r - l);
        engine[9] = (t + b) / (t - b);
        engine[10] = -(f + n) / (f - n);
        engine[11] = -1.0f;
        engine[14] = -2.0f * f * n / (f - n);
    } else {
        const float w = orthographicWidth;
        const float h = orthographicHeight;

        device[0] = 2.0f / w;
        device[5] = 2.0f / h;
        device[10] = 1.0f / (n - f);
        // Shifts x and y so that 0..width and 0..height become -1..1; for width 640, x = 640 gives
        // 2 / 640 * 640 - 1 = 1.
        device[12] = -1.0f;
        device[13] = -1.0f;
        // With elements 10 and 14 both over n - f, depth (z + n) / (n - f) is 0 at z = -n and 1 at
        // z = -f.
        device[14] = n / (n - f);
        device[15] = 1.0f;

        biased = device;
        biased[10] = 1.0f / (n - F);
        biased[14] = n / (n - F);

        engine[0] = 2.0f / w;
        engine[5] = 2.0f / h;
        engine[10] = -2.0f / (f - n);
        engine[12] = -1.0f;
        engine[13] = -1.0f;
        engine[14] = -(f + n) / (f - n);
        engine[15] = 1.0f;
    }
    RenderSystem::ToDeviceMatrix(device, deviceProjection.m);
    RenderSystem::ToDeviceMatrix(biased, deviceZBiasedProjection.m);
    projectionMatrix = engine;
    zBiasedProjectionMatrix = biased;

    // World to camera space: subtract the position, then undo the rotation;
    // built in column-vector form and transposed into row-vector layout.
    Matrix4 view;
    orientation.ToMatrix(view);
    view.Transpose();
    view.Translate(Vector3(-position.x, -position.y, -position.z));
    view.Transpose();
    viewMatrix = view;

    Camera::Update();
}

void Camera_D3D7::ApplyProjection(const Platform::D3D7::Matrix16& projection, const char* context) {
    Platform::D3D7::Device* device = *renderSystem->GetDevicePointer();
    // With no device yet, the projection is skipped but the view matrix is still passed on.
    if (device != nullptr) {
        renderSystem->CheckResult(context, device->SetTransform(Platform::D3D7::TransformState::Projection,
                                                                projection));
    }
    renderSystem->SetViewMatrix(viewMatrix);
}

void Camera_D3D7::Apply() {
    ApplyProjection(deviceProjection, "Camera_D3D7::Apply");
}

void Camera_D3D7::ApplyZBiased() {
    ApplyProjection(deviceZBiasedProjection, "Camera_D3D7::ApplyZBiased");
}

}  // namespace Brassmoth
