#pragma once
// The sprites of a sprite group and their per-frame layout into camera-facing
// quads.
//
// A fixed number of records and a queue of the free ones, oldest freed
// first; laying the sprites out allocates nothing. Adding to a full pool returns NoSprite and changes nothing; freeing
// an index out of range or a sprite already free does nothing, so the queue
// never holds an index twice.
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "engine/render/IndexQueue.h"
#include <cstdint>
#include <vector>

namespace Brassmoth {

class VertexBuffer;

struct Sprite {
    std::uint8_t free = 1;
    float distance = 0.0f;  // depth in front of the camera, written by a sorting layout
    Vector3 position;
    float size = 0.0f;      // half the side, along the camera axes
    float rotation = 0.0f;  // radians about the camera's Z axis; 0 is upright
    Vector4 color;
};

// Where the quads face: the camera's position and its three unit axes.
struct SpriteView {
    Vector3 position;
    Vector3 x;
    Vector3 y;
    Vector3 z;
};

class SpritePool {
public:
    static constexpr std::uint32_t NoSprite = 0xFFFFFFFFu;
    // Rotations this close to 0 leave the quads upright.
    static constexpr float RotationTolerance = 0.0001f;

    explicit SpritePool(std::uint32_t capacity);

    // The oldest free record, made live with rotation 0; NoSprite when full.
    std::uint32_t Add(const Vector3& position, float size, const Vector4& color);
    void Free(std::uint32_t index);
    // Null for an index out of range. Here in the header: a particle system
    // moves each of its sprites through it in every frame.
    Sprite* Get(std::uint32_t index) { return index < sprites.size() ? &sprites[index] : nullptr; }
    std::uint32_t GetCapacity() const { return static_cast<std::uint32_t>(sprites.size()); }
    std::uint32_t GetLiveCount() const { return GetCapacity() - static_cast<std::uint32_t>(freeQueue.size()); }

    // Writes four coloured corners per live sprite from vertex 0 of
    // vertices (which holds at least capacity x 4 coloured vertices): index
    // order, or far to near when sorting (a NaN depth counts as farthest,
    // equal depths keep index order). Colours are the sprite's times
    // groupColor; normals and texture coordinates are left alone. centre
    // becomes the mean position of the listed sprites, (0, 0, 0) for none.
    // Returns the number of sprites listed.
    std::uint32_t Layout(const SpriteView& view, bool sort, const Vector4& groupColor, VertexBuffer& vertices,
                         Vector3& centre);

private:
    // A listed sprite: its depth key and index travel with it, so sorting
    // reads no sprite and, with the index breaking ties, needs no stable
    // sort (which asks for a temporary buffer on every call).
    struct Listed {
        float key;
        std::uint32_t index;
    };

    // Far to near, equal depths in index order. Indices differ, so this
    // orders any two sprites one way: a list that holds it is the one sorted
    // order of its sprites.
    static bool DrawsBefore(const Listed& a, const Listed& b) {
        return a.key > b.key || (a.key == b.key && a.index < b.index);
    }
    // Whether the draw list holds exactly the live sprites.
    bool ListsTheLiveSprites(std::uint32_t live) const;

    std::vector<Sprite> sprites;
    IndexQueue freeQueue;
    // The last layout's sprites in their draw order; room for every sprite,
    // made once.
    std::vector<Listed> drawList;
};

}  // namespace Brassmoth
