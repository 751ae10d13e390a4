#pragma once

// The factory and owning registry of every drawable model, and the only road
// to the screen: once per frame Render updates every registered model, sorts
// those in view into the draw order (ModelDrawOrder) and draws them in the
// frame's one scene; Present shows the frame. Nothing is updated, drawn or
// presented while the device is not ready.
//
// Registered models are owned by the manager until DestroyModel. Templates
// (LoadModel, CreateBoxModel, CreateSelfMadeTemplate) are never updated or
// drawn; their creator deletes them. A model file that cannot be read
// becomes a 2 x 2 x 2 box carrying the file's name (the model logged the one
// error).
//
// Threads: the loading thread creates templates and registered models while
// the main thread renders. Registering, removing and the frame's walk take
// the registry's lock, and a model is complete before it is registered.
// Render and Present run on the main thread.

#include "engine/Vector3.h"
#include "engine/render/LockedRegistry.h"
#include "engine/render/Model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brassmoth {

class Camera;
class CameraManager;
class FileManager;
class LightManager;
class MessageManager;
class RenderSystem;
class ShaderDescriptor;
class ShaderManager;
class TimerManager;

class ModelManager {
public:
    ModelManager(MessageManager* log, FileManager* files, TimerManager* timers, RenderSystem* renderSystem,
                 CameraManager* cameras, LightManager* lights, ShaderManager* shaders);
    // Deletes every registered model.
    virtual ~ModelManager();
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;

    // Each returns null, registering nothing, when memory runs out.
    // A registered self-made model (see Model).
    Model* CreateSelfMadeModel(std::uint32_t flags, std::uint32_t vertexCount, std::uint32_t indexCount,
                               std::uint32_t frameCount, const ShaderDescriptor* material, Camera* camera);
    // A registered model read from "data\\" + name, or the box fall-back.
    Model* CreateModelFromFile(const std::string& name, Camera* camera, std::uint32_t extraFlags);
    // The same, not registered: a template for instances.
    Model* LoadModel(const std::string& name, Camera* camera, std::uint32_t extraFlags);
    // A registered deep copy of a template or a registered model.
    Model* CreateModelInstance(const Model* source, Camera* camera, std::uint32_t extraFlags);
    // A box model, not registered.
    Model* CreateBoxModel(const Vector3& min, const Vector3& max, const ShaderDescriptor* material, Camera* camera,
                          std::uint32_t extraFlags);
    // A self-made model, not registered yet: its maker fills its buffers and
    // then hands it to RegisterModel, so the frame never sees it half made.
    Model* CreateSelfMadeTemplate(std::uint32_t flags, std::uint32_t vertexCount, std::uint32_t indexCount,
                                  std::uint32_t frameCount, const ShaderDescriptor* material, Camera* camera);
    // The manager takes ownership of a finished model.
    void RegisterModel(Model* model);
    // Deletes a registered model; null or a template is left alone.
    void DestroyModel(Model* model);

    // The frame: statistics, every model's update, the draw order, one scene.
    void Render();
    // Swaps the buffers when the device is ready.
    void Present();

    // Of the last frame: primitives of the visible models, those in view,
    // visible models and those drawn.
    std::uint32_t GetTriangles() const { return triangles; }
    std::uint32_t GetTrianglesInView() const { return trianglesInView; }
    std::uint32_t GetVisibleModels() const { return visibleModels; }
    std::uint32_t GetDrawnModels() const { return drawnModels; }
    // The registry's slots (null for an empty one), copied under the lock.
    std::vector<Model*> GetModels() const;
    // The models drawn by the last Render, in draw order.
    const std::vector<Model*>& GetDrawList() const { return drawList; }
    const ModelServices& GetServices() const { return services; }

private:
    Model* FileModelOrBox(const std::string& name, Camera* camera, std::uint32_t extraFlags);
    // Each run of opaque models of the sorted draw list near to far
    // (DrawsOpaque, ModelDrawOrder.h).
    void SortOpaqueRunsNearToFar();

    ModelServices services;
    LockedRegistry<Model> registry;
    std::vector<Model*> drawList;
    std::uint32_t triangles = 0;
    std::uint32_t trianglesInView = 0;
    std::uint32_t visibleModels = 0;
    std::uint32_t drawnModels = 0;
};

}  // namespace Brassmoth
