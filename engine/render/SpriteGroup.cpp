/*
 * Builds a sprite group's model as a self-made template sized for its capacity in quads. The fixed
 * index pattern and corner texture coordinates are written once, before the model is registered. A
 * copy instead takes an instance of the source's model and refills neither. Each frame Update
 * passes the camera's frame to the sprite pool, and the returned quad count sets how many indices
 * are drawn. Destruction returns the model through the model manager.
 */
#include "engine/render/SpriteGroup.h"

#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/VertexBuffer.h"

#include <memory>
#include <new>
#include <vector>

namespace Brassmoth {

namespace {

Camera* CameraOrDefault(CameraManager* cameras, Camera* camera) {
    // If the camera manager is also null the camera stays null, and Update then does nothing.
    return camera != nullptr || cameras == nullptr ? camera : cameras->GetDefaultCamera();
}

}  // namespace

SpriteGroup::SpriteGroup(MessageManager* log, CameraManager* cameras, ShaderManager* shaders, ModelManager* models,
                         std::uint32_t capacity, const ShaderDescriptor* material, Camera* camera)
    : log(log),
      cameras(cameras),
      shaders(shaders),
      models(models),
      capacity(capacity),
      sprites(capacity),
      camera(CameraOrDefault(cameras, camera)) {
    // Filled before it is registered, so the frame never draws it half made.
    std::unique_ptr<Model> made(
        models->CreateSelfMadeTemplate(ModelFlags, capacity * 4, capacity * 6, 1, material, this->camera));
    // A failed template is reported as bad_alloc, which the sprite group manager turns into a null
    // group.
    if (made == nullptr)
        throw std::bad_alloc();

    // Two triangles a quad: corners 0, 1, 2 and 2, 1, 3.
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(capacity) * 6);
    // Example for quad 2: corner 8 gives indices 8, 9, 10, 10, 9, 11 at positions 12 to 17.
    for (std::uint32_t i = 0; i < capacity; ++i) {
        const std::uint32_t corner = 4 * i;
        const std::uint32_t quad[6] = {corner, corner + 1, corner + 2, corner + 2, corner + 1, corner + 3};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(6 * i));
    }
    made->GetIndexBuffer()->SetIndices(0, capacity * 6, indices.data());

    VertexBuffer* vertices = made->GetVertexBuffer();
    if (capacity > 0) {
        ColorVertex* out = vertices->LockColorVertices(0, capacity * 4);
        // These match the pool's corner order (0 is minus x minus y, 1 minus x plus y, 2 x minus
        // y, 3 x plus y), so u follows the camera's x axis and v its y axis.
        const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        for (std::uint32_t v = 0; v < capacity * 4; ++v) {
            out[v].u = uv[v % 4][0];
            out[v].v = uv[v % 4][1];
        }
        vertices->Unlock();
    }
    // Released only once filling succeeded; from here the destructor disposes of the model.
    model = made.release();
    models->RegisterModel(model);
}

SpriteGroup::SpriteGroup(const SpriteGroup& source, std::uint8_t copySprites)
    : log(source.log),
      cameras(source.cameras),
      shaders(source.shaders),
      models(source.models),
      capacity(source.capacity),
      sprites(copySprites ? source.sprites : SpritePool(source.capacity)),
      camera(source.camera),
      sort(source.sort),
      centre(source.centre),
      groupColor(source.groupColor) {
    model = models->CreateModelInstance(source.model, nullptr, 0);
    if (model == nullptr)
        throw std::bad_alloc();
}

SpriteGroup::~SpriteGroup() { models->DestroyModel(model); }

std::uint32_t SpriteGroup::AddSprite(const Vector3& position, float size, const Vector4& color) {
    return sprites.Add(position, size, color);
}

void SpriteGroup::FreeSprite(std::uint32_t index) { sprites.Free(index); }

bool SpriteGroup::IsVisible() const { return model->HasFlags(ModelFlag::Visible); }

void SpriteGroup::SetVisible(std::uint8_t visible) {
    if (visible)
        model->SetFlags(ModelFlag::Visible);
    else
        model->ClearFlags(ModelFlag::Visible);
}

void SpriteGroup::Update() {
    // A skipped layout leaves the vertex buffer and index count of the last one in place.
    if (!IsVisible() || camera == nullptr)
        return;
    const SpriteView view{camera->GetPosition(), camera->GetXAxis(), camera->GetYAxis(), camera->GetZAxis()};
    const std::uint32_t listed = sprites.Layout(view, sort != 0, groupColor, *model->GetVertexBuffer(), centre);
    // Example: 7 listed sprites draw 42 indices out of capacity times 6.
    model->GetIndexBuffer()->SetIndexCount(listed * 6);
}

}  // namespace Brassmoth
