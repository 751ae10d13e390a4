/*
 * Rebuilds a device light record from the engine light's fields on each Refresh. It sends that
 * record with SetLight and turns it on with LightEnable at the light's fixed index. A disabled
 * light, and a light being deleted, is switched off instead. Each device call passes its result to
 * the render system's CheckResult. Nothing is sent while the render system has no device.
 */
#include "engine/render/Light_D3D7.h"

#include "engine/render/RenderSystem_D3D7.h"

namespace Brassmoth {

namespace {

// Copies the channels in order: x, y, z, w become r, g, b, a.
Platform::D3D7::Color4 DeviceColor(const Vector4& color) {
    Platform::D3D7::Color4 out;
    out.r = color.x;
    out.g = color.y;
    out.b = color.z;
    out.a = color.w;
    return out;
}

Platform::D3D7::Vector3f DeviceVector(const Vector3& v) {
    Platform::D3D7::Vector3f out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

}  // namespace

Light_D3D7::Light_D3D7(MessageManager* log, RenderSystem_D3D7* renderSystem, std::uint32_t lightIndex)
    : Light(log, lightIndex), renderSystem(renderSystem) {}

Light_D3D7::~Light_D3D7() {
    // Deleting the light switches its device slot off.
    DisableLight();
}

void Light_D3D7::Refresh() {
    if (enabled == 0) {
        DisableLight();
        return;
    }
    using Platform::D3D7::LightType;
    Platform::D3D7::Light7 light;
    // Directional lights get only a direction; point lights get position and attenuation; spot
    // lights also get direction and cone angles.
    switch (type) {
    case Directional:
        light.type = LightType::Directional;
        light.direction = DeviceVector(direction);
        break;
    case Spot:
        light.type = LightType::Spot;
        light.position = DeviceVector(position);
        light.direction = DeviceVector(direction);
        light.attenuation0 = attenuation0;
        light.attenuation1 = attenuation1;
        light.attenuation2 = attenuation2;
        light.theta = theta;
        light.phi = phi;
        // Spot falloff is fixed at 1.
        light.falloff = 1.0f;
        break;
    case Point:
        light.type = LightType::Point;
        light.position = DeviceVector(position);
        light.attenuation0 = attenuation0;
        light.attenuation1 = attenuation1;
        light.attenuation2 = attenuation2;
        break;
    default:
        break;  // the device refuses a light of no type; the refusal is logged
    }
    // Range and the three colours are set for every type.
    light.range = range;
    light.ambient = DeviceColor(ambient);
    light.diffuse = DeviceColor(diffuse);
    light.specular = DeviceColor(specular);

    // The device pointer is read again on each call. With no device the record just built is
    // dropped.
    Platform::D3D7::Device* device = *renderSystem->GetDevicePointer();
    if (device == nullptr) {
        return;
    }
    // The record is sent first, then the light is turned on; each result is checked separately.
    renderSystem->CheckResult("Light_D3D7::Refresh", device->SetLight(lightIndex, light));
    renderSystem->CheckResult("Light_D3D7::Refresh", device->LightEnable(lightIndex, true));
}

void Light_D3D7::DisableLight() {
    Platform::D3D7::Device* device = *renderSystem->GetDevicePointer();
    // With no device there is nothing to switch off.
    if (device != nullptr) {
        renderSystem->CheckResult("Light_D3D7::DisableLight", device->LightEnable(lightIndex, false));
    }
}

}  // namespace Brassmoth
