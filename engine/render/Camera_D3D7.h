#pragma once

#include "engine/render/Camera.h"
#include "platform/D3D7.h"

namespace Brassmoth {

class RenderSystem_D3D7;

// The Direct3D 7 camera, made by RenderSystem_D3D7::CreateCamera. Besides the
// engine's matrices it keeps the left-handed device projection and its
// Z-biased twin, handed to the device by Apply and ApplyZBiased.
class Camera_D3D7 : public Camera {
public:
    // The render system is used only by Apply and ApplyZBiased.
    Camera_D3D7(RenderSystem_D3D7* renderSystem, std::uint32_t orthographic);

    // Rebuilds the projections (a fixed 4/3 aspect for a perspective camera,
    // 0..width x 0..height for an orthographic one) and the view, then the
    // axes and the frustum.
    void Update() override;
    void Apply() override;
    void ApplyZBiased() override;

    const Platform::D3D7::Matrix16& GetDeviceProjection() const { return deviceProjection; }
    const Platform::D3D7::Matrix16& GetDeviceZBiasedProjection() const { return deviceZBiasedProjection; }

private:
    void ApplyProjection(const Platform::D3D7::Matrix16& projection, const char* context);

    RenderSystem_D3D7* renderSystem;
    Platform::D3D7::Matrix16 deviceProjection;
    Platform::D3D7::Matrix16 deviceZBiasedProjection;
};

}  // namespace Brassmoth
