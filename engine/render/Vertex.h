#pragma once

// The two vertex records every drawable writes directly. Both are
// little-endian, tightly packed, laid out as the device reads them.

#include <cstdint>

#include "engine/Vector3.h"

namespace Brassmoth {

// Vertex format 0: position, normal, texture coordinates (32 bytes).
struct Vertex {
    Vector3 position;
    Vector3 normal;
    float u = 0.0f;
    float v = 0.0f;
};

// Vertex format 1: position, normal, packed ARGB colour (bytes in memory:
// blue, green, red, alpha), texture coordinates (36 bytes).
struct ColorVertex {
    Vector3 position;
    Vector3 normal;
    std::uint32_t color = 0;
    float u = 0.0f;
    float v = 0.0f;
};

static_assert(sizeof(Vertex) == 32, "Vertex is 32 bytes");
static_assert(sizeof(ColorVertex) == 36, "ColorVertex is 36 bytes");

enum VertexFormat : std::uint32_t { VertexFormatVertex = 0, VertexFormatColorVertex = 1 };

}  // namespace Brassmoth
