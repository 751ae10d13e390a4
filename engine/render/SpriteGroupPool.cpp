#include "engine/render/SpriteGroupPool.h"

#include "engine/render/VertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Brassmoth {

SpritePool::SpritePool(std::uint32_t capacity) : sprites(capacity), freeQueue(capacity) {
    for (std::uint32_t i = 0; i < capacity; ++i)
        freeQueue.push_back(i);
    drawList.reserve(capacity);
}

std::uint32_t SpritePool::Add(const Vector3& position, float size, const Vector4& color) {
    if (freeQueue.empty())
        return NoSprite;
    const std::uint32_t index = freeQueue.front();
    freeQueue.pop_front();
    Sprite& sprite = sprites[index];
    sprite.free = 0;
    sprite.position = position;
    sprite.size = size;
    sprite.color = color;
    sprite.rotation = 0.0f;
    return index;
}

void SpritePool::Free(std::uint32_t index) {
    if (index >= sprites.size() || sprites[index].free)
        return;
    sprites[index].free = 1;
    freeQueue.push_back(index);
}

namespace {

float DepthKey(float distance) {
    return std::isnan(distance) ? std::numeric_limits<float>::infinity() : distance;
}

// Rotation by angle about a unit axis, applied to offset.
Vector3 Rotate(const Vector3& offset, const Vector3& axis, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    return Vector3((t * x * x + c) * offset.x + (t * x * y - s * z) * offset.y + (t * x * z + s * y) * offset.z,
                   (t * x * y + s * z) * offset.x + (t * y * y + c) * offset.y + (t * y * z - s * x) * offset.z,
                   (t * x * z - s * y) * offset.x + (t * y * z + s * x) * offset.y + (t * z * z + c) * offset.z);
}

}  // namespace

bool SpritePool::ListsTheLiveSprites(std::uint32_t live) const {
    if (drawList.size() != live)
        return false;
    // As many distinct indices as live sprites, every one of them live: the
    // live sprites themselves.
    for (const Listed& listed : drawList)
        if (sprites[listed.index].free)
            return false;
    return true;
}

std::uint32_t SpritePool::Layout(const SpriteView& view, bool sort, const Vector4& groupColor,
                                 VertexBuffer& vertices, Vector3& centre) {
    centre = Vector3();
    // Most groups of a scene are idle effects with no sprite at all, and a
    // busy one seldom fills its slots: the walk ends at the last live sprite.
    const std::uint32_t live = GetLiveCount();
    if (live == 0) {
        drawList.clear();
        return 0;
    }
    if (sort && ListsTheLiveSprites(live)) {
        // The same sprites as last frame, in last frame's order, which they
        // mostly keep from one frame to the next: new depths, and a sort only
        // when that order no longer holds.
        for (Listed& listed : drawList) {
            Sprite& sprite = sprites[listed.index];
            sprite.distance = view.z.Dot(view.position.Subtract(sprite.position));
            listed.key = DepthKey(sprite.distance);
        }
    } else {
        drawList.clear();
        for (std::uint32_t i = 0; i < sprites.size() && drawList.size() < live; ++i) {
            Sprite& sprite = sprites[i];
            if (sprite.free)
                continue;
            float key = 0.0f;
            if (sort) {
                sprite.distance = view.z.Dot(view.position.Subtract(sprite.position));
                key = DepthKey(sprite.distance);
            }
            drawList.push_back(Listed{key, i});
        }
    }
    if (sort && !std::is_sorted(drawList.begin(), drawList.end(), DrawsBefore))
        std::sort(drawList.begin(), drawList.end(), DrawsBefore);

    const std::uint32_t count = static_cast<std::uint32_t>(drawList.size());
    const Vector3 axis = view.z.GetNormalized();
    const Vector3 offsets[4] = {view.x.Add(view.y) * -1.0f, view.y.Subtract(view.x), view.x.Subtract(view.y),
                                view.x.Add(view.y)};
    ColorVertex* out = vertices.LockColorVertices(0, count * 4);
    // Neighbouring sprites mostly share a colour: the packed value of the
    // last one is kept for as long as the colour is bit for bit the same.
    Vector4 packedFrom;
    std::uint32_t packed = 0;
    bool havePacked = false;
    for (std::uint32_t j = 0; j < count; ++j) {
        const Sprite& sprite = sprites[drawList[j].index];
        centre = centre.Add(sprite.position);
        const Vector4 color(sprite.color.x * groupColor.x, sprite.color.y * groupColor.y,
                            sprite.color.z * groupColor.z, sprite.color.w * groupColor.w);
        if (!havePacked || std::memcmp(&color, &packedFrom, sizeof color) != 0) {
            packed = vertices.PackColor(color);
            packedFrom = color;
            havePacked = true;
        }
        ColorVertex* corner = out + 4 * j;
        if (std::fabs(sprite.rotation) > RotationTolerance) {
            for (std::uint32_t k = 0; k < 4; ++k)
                corner[k].position = sprite.position.Add(Rotate(offsets[k] * sprite.size, axis, sprite.rotation));
        } else {
            for (std::uint32_t k = 0; k < 4; ++k)
                corner[k].position = sprite.position.Add(offsets[k] * sprite.size);
        }
        for (std::uint32_t k = 0; k < 4; ++k)
            corner[k].color = packed;
    }
    vertices.Unlock();
    centre = centre.Divide(static_cast<float>(count));
    return count;
}

}  // namespace Brassmoth
