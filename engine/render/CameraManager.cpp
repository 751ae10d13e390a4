/*
 * Keeps the engine's cameras in a slot registry, creates them through the render system, and once
 * per frame sizes the viewport to the window and updates every camera. ApplyCamera skips repeat
 * calls by remembering the current camera and Z-bias flag, and Update clears the remembered camera
 * so the first apply of each frame reaches the device. Project and Unproject map between world
 * points and viewport pixels through view times projection.
 */
#include "engine/render/CameraManager.h"

#include "engine/Matrix4.h"
#include "engine/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

#include <cmath>

namespace Brassmoth {

namespace {

// view x projection of the camera, in the engine's column-vector form.
Matrix4 ViewProjection(const Camera* camera) {
    // Multiplied in row-vector order (view first), then transposed so TransformVector4 can apply
    // it to a column vector.
    Matrix4 m = camera->GetViewMatrix().Multiply(camera->GetProjectionMatrix());
    m.Transpose();
    return m;
}

}  // namespace

CameraManager::CameraManager(MessageManager* log, Window* window, RenderSystem* renderSystem)
    : log(log), window(window), renderSystem(renderSystem) {
    // Perspective (0), and made through CreateCamera so it sits in the registry like any other
    // camera.
    defaultCamera = CreateCamera(0);
}

CameraManager::~CameraManager() {
    // Destroying it first clears the defaultCamera and currentCamera pointers before DeleteAll
    // deletes the rest.
    DestroyCamera(defaultCamera);
    cameras.DeleteAll();
}

Camera* CameraManager::CreateCamera(std::uint32_t orthographic) {
    Camera* camera = renderSystem->CreateCamera(orthographic);
    if (camera != nullptr) {
        cameras.Add(std::unique_ptr<Camera>(camera));
    }
    return camera;
}

void CameraManager::DestroyCamera(Camera* camera) {
    if (!cameras.Destroy(camera)) {
        return;
    }
    if (currentCamera == camera) {
        currentCamera = nullptr;
    }
    if (defaultCamera == camera) {
        defaultCamera = nullptr;
    }
}

void CameraManager::Update() {
    viewportX = 0;
    viewportY = 0;
    viewportWidth = window->GetWidth();
    viewportHeight = window->GetHeight();
    cameras.ForEach([](Camera* camera) { camera->Update(); });
    currentCamera = nullptr;
}

void CameraManager::ApplyCamera(Camera* camera, std::uint8_t zBiased) {
    if (camera == currentCamera && zBiased == currentZBiased) {
        return;
    }
    currentCamera = camera;
    currentZBiased = zBiased;
    if (camera == nullptr) {
        return;
    }
    if (zBiased != 0) {
        camera->ApplyZBiased();
    } else {
        camera->Apply();
    }
}

Vector2 CameraManager::Project(const Camera* camera, const Vector3& point) const {
    Vector4 clip = ViewProjection(camera).TransformVector4(Vector4(point.x, point.y, point.z, 1.0f));
    const float x = clip.x / clip.w;
    const float y = clip.y / clip.w;
    // Device coordinates run from -1 to 1. For example, x = 0.5 in a 640-pixel viewport lands 640
    // * 0.75 = 480 pixels from viewportX.
    return Vector2(static_cast<float>(viewportX) + static_cast<float>(viewportWidth) * (0.5f * x + 0.5f),
                   static_cast<float>(viewportY) + static_cast<float>(viewportHeight) * (0.5f * y + 0.5f));
}

Vector3 CameraManager::Unproject(const Camera* camera, const Vector3& screenPoint) const {
    if (viewportWidth == 0 || viewportHeight == 0) {
        return Vector3(0.0f, 0.0f, 0.0f);  // no viewport yet: nothing maps back
    }
    Matrix4 m = camera->GetViewMatrix().Multiply(camera->GetProjectionMatrix());
    m.Invert();
    m.Transpose();
    // The inverse of Project's mapping, with depth 0..1 stretched to -1..1. A point at the
    // viewport's centre with depth 0.5 becomes (0, 0, 0) before the inverse matrix is applied.
    Vector4 device(2.0f * (screenPoint.x - static_cast<float>(viewportX)) / static_cast<float>(viewportWidth) - 1.0f,
                   2.0f * (screenPoint.y - static_cast<float>(viewportY)) / static_cast<float>(viewportHeight) - 1.0f,
                   2.0f * screenPoint.z - 1.0f, 1.0f);
    Vector4 world = m.TransformVector4(device);
    if (std::fabs(world.w) < 0.0001f) {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    return Vector3(world.x / world.w, world.y / world.w, world.z / world.w);
}

}  // namespace Brassmoth
