#pragma once

// A fixed-capacity batch of camera-facing square sprites drawn through one
// model. Every frame Update lays out four corners per live sprite in the
// plane of the group's camera (far to near when sorting), writes them into
// the model's coloured vertex buffer and draws only the listed quads. The
// model is an ordinary registered model of the ModelManager, so the group is
// culled and ordered like any other model (in the DrawLast group).
//
// Sprites are indices into the group's pool (SpritePool): adding to a full
// group returns SpritePool::NoSprite and changes nothing; freeing an index
// out of range or a sprite already free does nothing.
//
// Threads: a group may be built on the loading thread; its model is filled
// before it is registered. Update and the sprite calls run on the main thread.

#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "engine/render/SpriteGroupPool.h"

#include <cstdint>

namespace Brassmoth {

class Camera;
class CameraManager;
class MessageManager;
class Model;
class ModelManager;
class ShaderDescriptor;
class ShaderManager;

class SpriteGroup {
public:
    // Static, TriangleList, Colored, ZTest, DrawLast, TrackBounds, Visible,
    // NoZWrite and BufferHint.
    static constexpr std::uint32_t ModelFlags = 0x2C84A9;

    // capacity x 4 vertices and capacity x 6 indices; a null camera is the
    // camera manager's default camera, a null material the default one.
    SpriteGroup(MessageManager* log, CameraManager* cameras, ShaderManager* shaders, ModelManager* models,
                std::uint32_t capacity, const ShaderDescriptor* material, Camera* camera);
    // A copy with an instance of the source's model. With copySprites the
    // sprites come along; otherwise every sprite of the copy is free.
    SpriteGroup(const SpriteGroup& source, std::uint8_t copySprites);
    SpriteGroup(const SpriteGroup&) = delete;
    SpriteGroup& operator=(const SpriteGroup&) = delete;
    // Destroys the model through the model manager.
    virtual ~SpriteGroup();

    // The index of the new sprite (rotation 0), or SpritePool::NoSprite.
    std::uint32_t AddSprite(const Vector3& position, float size, const Vector4& color);
    void FreeSprite(std::uint32_t index);
    // The record to change in place; null for an index out of range.
    Sprite* GetSprite(std::uint32_t index) { return sprites.Get(index); }
    SpritePool& GetSprites() { return sprites; }

    bool IsVisible() const;
    void SetVisible(std::uint8_t visible);

    // The frame's layout; nothing while the group is hidden.
    void Update();

    std::uint32_t GetCapacity() const { return capacity; }
    Model* GetModel() const { return model; }
    Camera* GetCamera() const { return camera; }
    void SetSort(std::uint8_t on) { sort = on; }
    std::uint8_t GetSort() const { return sort; }
    // The mean position of the sprites laid out by the last Update.
    const Vector3& GetCentre() const { return centre; }
    void SetColor(const Vector4& color) { groupColor = color; }
    const Vector4& GetColor() const { return groupColor; }

private:
    MessageManager* log;
    CameraManager* cameras;
    ShaderManager* shaders;
    ModelManager* models;
    std::uint32_t capacity;
    SpritePool sprites;
    Camera* camera;
    Model* model = nullptr;
    std::uint8_t sort = 1;
    Vector3 centre;
    Vector4 groupColor{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace Brassmoth
