#pragma once

// Creates and registers the scene's lights, giving each the lowest free
// device light index; keeps the ambient colour; sends the ambient colour and
// every light to the device once per frame; switches lighting per drawn
// model. Owned by the Engine, made after the camera manager and deleted
// before the render system. Main thread only.

#include "engine/SlotRegistry.h"
#include "engine/Vector4.h"
#include "engine/render/Light.h"

#include <cstdint>

namespace Brassmoth {

class MessageManager;
class RenderSystem;

class LightManager {
public:
    LightManager(MessageManager* log, RenderSystem* renderSystem);
    virtual ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // A new light with the lowest device index no registered light uses; the
    // manager owns it until DestroyLight.
    Light* CreateLight();
    // Deletes a registered light (which switches it off on the device); null
    // or a light the manager does not hold is ignored.
    void DestroyLight(Light* light);

    void SetAmbientColor(const Vector4& color) { ambientColor = color; }
    const Vector4& GetAmbientColor() const { return ambientColor; }

    // Once per frame, before the models are drawn.
    void Update();
    // Lighting on or off for the next model drawn.
    void Apply(std::uint8_t on);

    // The registry's slots, freed ones null; a freed slot is reused first.
    std::size_t GetSlotCount() const { return lights.GetSlotCount(); }
    Light* GetSlot(std::size_t slot) const { return lights.GetSlot(slot); }

private:
    [[maybe_unused]] MessageManager* log;
    RenderSystem* renderSystem;
    SlotRegistry<Light> lights;
    Vector4 ambientColor{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace Brassmoth
