#pragma once
// Pieces of a model that need nothing but numbers: the flag-word rules, the
// primitive count and the box geometry.
#include "engine/Vector3.h"
#include "engine/render/Vertex.h"
#include <cstdint>
#include <vector>

namespace Brassmoth {

// ORs bits in and keeps the pairs exclusive: setting DrawFirst clears
// DrawLast (and the reverse); setting one cull mode clears the other two
// (clockwise wins over counter-clockwise, which wins over two-pass).
std::uint32_t ModelFlagsWithSet(std::uint32_t flags, std::uint32_t bits);

// Clears bits; clearing DrawFirst or DrawLast selects the other one.
std::uint32_t ModelFlagsWithCleared(std::uint32_t flags, std::uint32_t bits);

// Triangles in indexCount indices: a strip of fewer than 3 indices has none.
std::uint32_t PrimitiveCountOf(bool strip, std::uint32_t indexCount);

constexpr std::uint32_t BoxVertexCount = 24;
constexpr std::uint32_t BoxIndexCount = 36;

// Six faces of four corners each, with their normals and texture
// coordinates; two triangles a face: (4f, 4f+1, 4f+2) and (4f+2, 4f+3, 4f).
void BuildBoxGeometry(const Vector3& min, const Vector3& max, Vertex (&vertices)[BoxVertexCount],
                      std::uint32_t (&indices)[BoxIndexCount]);

}  // namespace Brassmoth

namespace Brassmoth {

class Skeleton;
class VertexBuffer;
struct SkinnedVertex;

// A frame number a model with frameCount frames can index: frames past its
// data (an animation state copied from a model with more frames) read its
// last frame.
std::uint32_t ClampFrame(std::uint32_t frame, std::uint32_t frameCount);

// Writes count vertices' positions, normals and texture coordinates into
// the buffer from vertex 0 (either vertex format; a coloured buffer keeps its
// colours).
void WriteVertices(const Vertex* vertices, std::uint32_t count, VertexBuffer& buffer);

// Writes count vertices, each frameA x (1 - blend) + frameB x blend in
// position, normal and texture coordinates, into the buffer from vertex 0
// (either vertex format; a coloured buffer keeps its colours).
void WriteBlendedFrame(const Vertex* frameA, const Vertex* frameB, float blend, std::uint32_t count,
                       VertexBuffer& buffer);

// Writes every skinned vertex posed by the skeleton (its bones' final and
// rotation matrices, already updated) into the buffer from vertex 0: the
// weighted sum of its weights' positions and normals, the normal not
// renormalised. Weights name bones below the bone count (the model reader
// checks them).
void WriteSkinnedVertices(const std::vector<SkinnedVertex>& skin, const Skeleton& skeleton, VertexBuffer& buffer);

// min and max over the world-bound corners of every bone not excluded from
// the model's box, starting from +-100000.
void SkeletonBounds(const Skeleton& skeleton, Vector3& min, Vector3& max);

}  // namespace Brassmoth
