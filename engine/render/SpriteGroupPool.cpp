#include "engine/render/SpriteGroupPool.h"

#include "engine/render/VertexBuffer.h"

#include <algorithm>
#include <cmath>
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

Sprite* SpritePool::Get(std::uint32_t index) { return index < sprites.size() ? &sprites[index] : nullptr; }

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

std::uint32_t SpritePool::Layout(const SpriteView& view, bool sort, const Vector4& groupColor,
                                 VertexBuffer& vertices, Vector3& centre) {
    drawList.clear();
    centre = Vector3();
    // Most groups of a scene are idle effects with no sprite at all, and a
    // busy one seldom fills its slots: the walk ends at the last live sprite.
    const std::uint32_t live = GetLiveCount();
    if (live == 0)
        return 0;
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
    if (sort)
        std::sort(drawList.begin(), drawList.end(), [](const Listed& a, const Listed& b) {
            return a.key > b.key || (a.key == b.key && a.index < b.index);
        });

    const std::uint32_t count = static_cast<std::uint32_t>(drawList.size());
    const Vector3 axis = view.z.GetNormalized();
    const Vector3 offsets[4] = {view.x.Add(view.y) * -1.0f, view.y.Subtract(view.x), view.x.Subtract(view.y),
                                view.x.Add(view.y)};
    ColorVertex* out = vertices.LockColorVertices(0, count * 4);
    for (std::uint32_t j = 0; j < count; ++j) {
        const Sprite& sprite = sprites[drawList[j].index];
        centre = centre.Add(sprite.position);
        const std::uint32_t color = vertices.PackColor(
            Vector4(sprite.color.x * groupColor.x, sprite.color.y * groupColor.y, sprite.color.z * groupColor.z,
                    sprite.color.w * groupColor.w));
        const bool rotated = std::fabs(sprite.rotation) > RotationTolerance;
        for (std::uint32_t k = 0; k < 4; ++k) {
            Vector3 offset = offsets[k] * sprite.size;
            if (rotated)
                offset = Rotate(offset, axis, sprite.rotation);
            out[4 * j + k].position = sprite.position.Add(offset);
            out[4 * j + k].color = color;
        }
    }
    vertices.Unlock();
    centre = centre.Divide(static_cast<float>(count));
    return count;
}

}  // namespace Brassmoth
