#pragma once

// One fixed-function device light. Made by the render system's light factory
// (normally through the LightManager, which owns it and gives it the lowest
// free device light index). Its users set the plain fields directly; the
// light is sent to the device once per frame by Refresh.

#include "engine/Vector3.h"
#include "engine/Vector4.h"

#include <cstdint>

namespace Brassmoth {

class MessageManager;

class Light {
public:
    enum Type : std::uint32_t { Directional = 0, Spot = 1, Point = 2 };

    Light(MessageManager* log, std::uint32_t lightIndex);
    virtual ~Light() = default;
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    // Sends the light to the device (or switches it off when disabled).
    virtual void Refresh() {}
    // Called when lighting is switched on after the device lost its lights.
    virtual void Restore() {}

    std::uint32_t GetIndex() const { return lightIndex; }

    std::uint32_t enabled = 1;
    std::uint32_t type = Point;
    Vector3 position;
    Vector3 direction{0.0f, 0.0f, -1.0f};
    // The square root of the largest float: no range limit.
    float range = 1.8446743e19f;
    Vector4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 specular{1.0f, 1.0f, 1.0f, 1.0f};
    // Constant, linear and quadratic attenuation.
    float attenuation0 = 1.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    // Spot cone inner and outer angles, radians.
    float theta = 0.0f;
    float phi = 0.0f;

protected:
    MessageManager* log;
    const std::uint32_t lightIndex;
};

}  // namespace Brassmoth
