#pragma once

// Registers every camera, owns a default camera for models that name none,
// refreshes every camera once per frame and makes a camera current only when
// it changes. Owned by the Engine, made after the render system and deleted
// before it. Main thread only.
//
// Screen points are in pixels of the viewport (the window's client area),
// x to the right and y up from the bottom.

#include "engine/SlotRegistry.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/render/Camera.h"

#include <cstdint>

namespace Brassmoth {

class MessageManager;
class RenderSystem;
class Window;

class CameraManager {
public:
    CameraManager(MessageManager* log, Window* window, RenderSystem* renderSystem);
    virtual ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    // A new camera from the render system, in the first free slot. The
    // manager owns it until DestroyCamera.
    Camera* CreateCamera(std::uint32_t orthographic);
    // Deletes a registered camera and frees its slot; null or a camera the
    // manager does not hold is ignored.
    void DestroyCamera(Camera* camera);

    // Once per frame: the viewport follows the window, every camera is
    // updated, and the next ApplyCamera always applies.
    void Update();
    // Makes the camera current (Z-biased or not) unless it already is.
    void ApplyCamera(Camera* camera, std::uint8_t zBiased);

    // A world point to viewport pixels through the camera.
    Vector2 Project(const Camera* camera, const Vector3& point) const;
    // Viewport pixels and a depth (0 on the near plane, 1 on the far plane)
    // to a world point; the zero vector when the point cannot be brought back.
    Vector3 Unproject(const Camera* camera, const Vector3& screenPoint) const;

    Camera* GetDefaultCamera() const { return defaultCamera; }
    Camera* GetCurrentCamera() const { return currentCamera; }
    std::uint32_t GetViewportWidth() const { return viewportWidth; }
    std::uint32_t GetViewportHeight() const { return viewportHeight; }
    // The registry's slots, freed ones null; a freed slot is reused first.
    std::size_t GetSlotCount() const { return cameras.GetSlotCount(); }
    Camera* GetSlot(std::size_t slot) const { return cameras.GetSlot(slot); }

private:
    [[maybe_unused]] MessageManager* log;
    Window* window;
    RenderSystem* renderSystem;
    std::uint32_t viewportX = 0;
    std::uint32_t viewportY = 0;
    std::uint32_t viewportWidth = 0;
    std::uint32_t viewportHeight = 0;
    SlotRegistry<Camera> cameras;
    Camera* defaultCamera = nullptr;
    Camera* currentCamera = nullptr;
    std::uint8_t currentZBiased = 0;
};

}  // namespace Brassmoth
