/*
 * Creates models and keeps the registered ones in the locked registry, whose Walk gives Render the
 * slot list once per frame. Render resets the frame's counters and updates each model. It collects
 * the visible models that have primitives in view into drawList, sorts the list by DrawsBefore and
 * then by SortOpaqueRunsNearToFar, and draws it inside one BeginScene and EndScene pair. The
 * creators catch bad_alloc and return null, and the file creators fall back to a named box when
 * the model throws an Error.
 */
#include "engine/render/ModelManager.h"

#include "engine/Error.h"
#include "engine/render/ModelDrawOrder.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderUser.h"

#include <algorithm>
#include <new>

namespace Brassmoth {

namespace {

// Made by the box fall-back in place of a model file that cannot be read.
const Vector3 FallbackMin(-1.0f, -1.0f, -1.0f);
const Vector3 FallbackMax(1.0f, 1.0f, 1.0f);

}  // namespace

ModelManager::ModelManager(MessageManager* log, FileManager* files, TimerManager* timers,
                           RenderSystem* renderSystem, CameraManager* cameras, LightManager* lights,
                           ShaderManager* shaders)
    : services{log, files, timers, renderSystem, cameras, lights, shaders} {}

ModelManager::~ModelManager() = default;

void ModelManager::RegisterModel(Model* model) { registry.Add(model); }

Model* ModelManager::CreateSelfMadeTemplate(std::uint32_t flags, std::uint32_t vertexCount,
                                            std::uint32_t indexCount, std::uint32_t frameCount,
                                            const ShaderDescriptor* material, Camera* camera) {
    // Only bad_alloc is caught; any other exception from the Model constructor reaches the caller.
    try {
        return new Model(services, flags, vertexCount, indexCount, frameCount, material, camera);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Model* ModelManager::CreateSelfMadeModel(std::uint32_t flags, std::uint32_t vertexCount, std::uint32_t indexCount,
                                         std::uint32_t frameCount, const ShaderDescriptor* material,
                                         Camera* camera) {
    // A null template goes to registry.Add unchanged, and Add's result is returned.
    return registry.Add(CreateSelfMadeTemplate(flags, vertexCount, indexCount, frameCount, material, camera));
}

Model* ModelManager::CreateBoxModel(const Vector3& min, const Vector3& max, const ShaderDescriptor* material,
                                    Camera* camera, std::uint32_t extraFlags) {
    try {
        return new Model(services, min, max, material, camera, extraFlags);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A missing or unreadable file, for example tree.mlf, gives a box from (-1,-1,-1) to (1,1,1) named
// tree.mlf with no material; running out of memory gives null without trying the box.
Model* ModelManager::FileModelOrBox(const std::string& name, Camera* camera, std::uint32_t extraFlags) {
    try {
        return new Model(services, name, camera, extraFlags);
    } catch (const Error&) {
        // The model has logged the fault.
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Model* box = CreateBoxModel(FallbackMin, FallbackMax, nullptr, camera, extraFlags);
    // The box can itself fail for lack of memory and come back null.
    if (box != nullptr)
        box->SetName(name);
    return box;
}

Model* ModelManager::CreateModelFromFile(const std::string& name, Camera* camera, std::uint32_t extraFlags) {
    return registry.Add(FileModelOrBox(name, camera, extraFlags));
}

Model* ModelManager::LoadModel(const std::string& name, Camera* camera, std::uint32_t extraFlags) {
    return FileModelOrBox(name, camera, extraFlags);
}

Model* ModelManager::CreateModelInstance(const Model* source, Camera* camera, std::uint32_t extraFlags) {
    if (source == nullptr)
        return nullptr;
    try {
        // registry.Add runs only after the copy is complete.
        return registry.Add(new Model(*source, camera, extraFlags));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ModelManager::DestroyModel(Model* model) { registry.Destroy(model); }

std::vector<Model*> ModelManager::GetModels() const { return registry.GetSlots(); }

void ModelManager::Render() {
    // The counters are cleared before the device test, so a frame without a ready device reports
    // zeros.
    triangles = 0;
    trianglesInView = 0;
    visibleModels = 0;
    drawnModels = 0;
    RenderSystem* renderSystem = services.renderSystem;
    if (!renderSystem->IsDeviceReady())
        return;

    registry.Walk([this, renderSystem](const std::vector<Model*>& slots) {
        drawList.clear();
        drawList.reserve(slots.size());
        for (Model* model : slots) {
            if (model == nullptr)
                continue;
            // Every non-null model is updated, visible or not, before its Visible flag is read.
            model->Update(true);
            if (!model->HasFlags(ModelFlag::Visible))
                continue;
            triangles += model->GetPrimitiveCount();
            trianglesInView += model->GetPrimitivesInView();
            ++visibleModels;
            // For example, three visible models with 0, 50 and 100 primitives in view count as 3
            // visible and 2 drawn.
            if (model->GetPrimitivesInView() > 0) {
                ++drawnModels;
                drawList.push_back(model);
            }
        }
        // Stable, so models the order cannot tell apart keep their slot order.
        std::stable_sort(drawList.begin(), drawList.end(), [](const Model* a, const Model* b) {
            return DrawsBefore(a->GetFlags(), DrawKeyOf(a->GetSortDistance(), a->GetSortBias()), b->GetFlags(),
                               DrawKeyOf(b->GetSortDistance(), b->GetSortBias()));
        });
        // This runs after the group sort because it only reorders models within runs that are
        // already in place.
        SortOpaqueRunsNearToFar();

        renderSystem->BeginScene();
        for (Model* model : drawList)
            model->Render();
        renderSystem->EndScene();
    });
}

void ModelManager::SortOpaqueRunsNearToFar() {
    // Being opaque requires the middle group, so a run never reaches into DrawFirst or DrawLast
    // models.
    auto opaque = [](const Model* model) {
        const ShaderUser* user = model->GetShaderUser();
        // A model with no shader user counts as not blending.
        const bool blends = user && (user->GetFlags() & ShaderDescriptor::AlphaBlend);
        return DrawsOpaque(model->GetFlags(), blends);
    };
    auto nearer = [](const Model* a, const Model* b) {
        return DrawKeyOf(a->GetSortDistance(), a->GetSortBias()) < DrawKeyOf(b->GetSortDistance(), b->GetSortBias());
    };
    // For example, with opaque A, opaque B, blended C and opaque D, A and B are sorted together
    // while C and D keep their places.
    for (auto run = drawList.begin(); run != drawList.end();) {
        if (!opaque(*run)) {
            ++run;
            continue;
        }
        auto end = std::find_if_not(run, drawList.end(), opaque);
        // Stable: equal keys keep slot order, so depth ties resolve as before.
        if (end - run > 1) std::stable_sort(run, end, nearer);
        run = end;
    }
}

void ModelManager::Present() {
    if (services.renderSystem->IsDeviceReady())
        services.renderSystem->SwapBuffers();
}

}  // namespace Brassmoth
