/*
 * Owns the lights in a SlotRegistry and gives each new light the lowest device index still free.
 * Update sends the ambient colour and refreshes every light once per frame. Apply switches device
 * lighting per model and restores all lights when the render system reports them lost.
 */
#include "engine/render/LightManager.h"

#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace Brassmoth {

LightManager::LightManager(MessageManager* log, RenderSystem* renderSystem)
    : log(log), renderSystem(renderSystem) {}

LightManager::~LightManager() = default;

Light* LightManager::CreateLight() {
    // The lowest device index no registered light uses.
    std::vector<bool> taken(lights.GetSlotCount() + 1, false);
    lights.ForEach([&](Light* light) {
        // An index past the table cannot be the lowest free one and is skipped.
        if (light->GetIndex() < taken.size()) {
            taken[light->GetIndex()] = true;
        }
    });
    const std::uint32_t index =
        static_cast<std::uint32_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
    // When the render system makes no light, nothing is registered and null is returned.
    Light* light = renderSystem->CreateLight(index);
    if (light != nullptr) {
        lights.Add(std::unique_ptr<Light>(light));
    }
    return light;
}

void LightManager::DestroyLight(Light* light) {
    lights.Destroy(light);
}

void LightManager::Update() {
    renderSystem->SetAmbientColor(ambientColor);
    lights.ForEach([](Light* light) { light->Refresh(); });
}

void LightManager::Apply(std::uint8_t on) {
    renderSystem->SetLighting(on != 0);
    // A device that lost its lights gets them back when lighting comes on.
    if (on != 0 && renderSystem->AreLightsDirty()) {
        lights.ForEach([](Light* light) { light->Restore(); });
        // The dirty mark is cleared only after every light has been restored.
        renderSystem->SetLightsDirty(false);
    }
}

}  // namespace Brassmoth
