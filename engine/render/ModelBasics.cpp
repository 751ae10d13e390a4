/*
 * Free helpers for the model code. The flag helpers keep one draw group and one cull mode set.
 * Other helpers count primitives and build the 24-vertex box mesh. The vertex writers fill a
 * buffer's first count records: each one locks, writes every record through FieldsOf (so one loop
 * serves plain and coloured layouts) and then unlocks. Animated frames are written by blending two
 * frame arrays or by skinning against a skeleton whose bone matrices must already be current.
 */
#include "engine/render/ModelBasics.h"

#include "engine/render/ModelFile.h"
#include "engine/render/Skeleton.h"
#include "engine/render/VertexBuffer.h"

#include <algorithm>
#include <cstddef>

namespace Brassmoth {

std::uint32_t ModelFlagsWithSet(std::uint32_t flags, std::uint32_t bits) {
    using namespace ModelFlag;
    flags |= bits;
    // When bits carry both draw groups, DrawFirst wins: both are ORed in above, then DrawLast is
    // cleared.
    if (bits & DrawFirst)
        flags &= ~DrawLast;
    else if (bits & DrawLast)
        flags &= ~DrawFirst;
    // Cull modes are checked in the order clockwise, counter-clockwise, two-pass. If bits carries
    // several, only the first of them in that order stays set.
    if (bits & CullClockwise)
        flags &= ~(CullTwoPass | CullCounterClockwise);
    else if (bits & CullCounterClockwise)
        flags &= ~(CullTwoPass | CullClockwise);
    else if (bits & CullTwoPass)
        flags &= ~(CullClockwise | CullCounterClockwise);
    return flags;
}

std::uint32_t ModelFlagsWithCleared(std::uint32_t flags, std::uint32_t bits) {
    using namespace ModelFlag;
    // Setting both groups before the AND leaves the group not being cleared set. For example,
    // clearing DrawFirst from DrawFirst gives DrawLast, and clearing both gives neither.
    if (bits & (DrawFirst | DrawLast))
        flags |= DrawFirst | DrawLast;
    return flags & ~bits;
}

std::uint32_t PrimitiveCountOf(bool strip, std::uint32_t indexCount) {
    // A strip of n indices gives n-2 triangles. Fewer than 3 indices give 0, so the unsigned
    // subtraction never wraps. A list drops a trailing partial triangle, so 8 indices give 2.
    if (strip)
        return indexCount < 3 ? 0 : indexCount - 2;
    return indexCount / 3;
}

// n is the minimum corner and x the maximum. Each face has its own four vertices, so corners are
// not shared and every face keeps its own normal and texture coordinates.
void BuildBoxGeometry(const Vector3& n, const Vector3& x, Vertex (&vertices)[BoxVertexCount],
                      std::uint32_t (&indices)[BoxIndexCount]) {
    struct Face {
        Vector3 normal;
        Vector3 corners[4];
        float uv[4][2];
    };
    const Face faces[6] = {
        {Vector3(0, 0, -1),
         {Vector3(n.x, n.y, n.z), Vector3(n.x, x.y, n.z), Vector3(x.x, x.y, n.z), Vector3(x.x, n.y, n.z)},
         {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {Vector3(0, 0, 1),
         {Vector3(n.x, n.y, x.z), Vector3(x.x, n.y, x.z), Vector3(x.x, x.y, x.z), Vector3(n.x, x.y, x.z)},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {Vector3(0, -1, 0),
         {Vector3(n.x, n.y, n.z), Vector3(x.x, n.y, n.z), Vector3(x.x, n.y, x.z), Vector3(n.x, n.y, x.z)},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {Vector3(1, 0, 0),
         {Vector3(x.x, n.y, n.z), Vector3(x.x, x.y, n.z), Vector3(x.x, x.y, x.z), Vector3(x.x, n.y, x.z)},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {Vector3(0, 1, 0),
         {Vector3(x.x, x.y, n.z), Vector3(n.x, x.y, n.z), Vector3(n.x, x.y, x.z), Vector3(x.x, x.y, x.z)},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {Vector3(-1, 0, 0),
         {Vector3(n.x, x.y, n.z), Vector3(n.x, n.y, n.z), Vector3(n.x, n.y, x.z), Vector3(n.x, x.y, x.z)},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    };
    for (std::uint32_t f = 0; f < 6; ++f) {
        for (std::uint32_t c = 0; c < 4; ++c) {
            Vertex& vertex = vertices[4 * f + c];
            vertex.position = faces[f].corners[c];
            vertex.normal = faces[f].normal;
            vertex.u = faces[f].uv[c][0];
            vertex.v = faces[f].uv[c][1];
        }
        const std::uint32_t base = 4 * f;
        // Each face is two triangles over its corners, 0-1-2 and 2-3-0. For example, face 1 uses
        // vertices 4 to 7 and fills indices 6 to 11.
        const std::uint32_t face[6] = {base, base + 1, base + 2, base + 2, base + 3, base};
        for (std::uint32_t i = 0; i < 6; ++i)
            indices[6 * f + i] = face[i];
    }
}

}  // namespace Brassmoth

namespace Brassmoth {

namespace {

// The position, normal and texture coordinates of vertex i of a buffer of
// either format.
struct VertexFields {
    Vector3* position;
    Vector3* normal;
    float* uv;
};

VertexFields FieldsOf(std::uint8_t* records, std::uint32_t stride, std::uint32_t i) {
    std::uint8_t* record = records + static_cast<std::size_t>(i) * stride;
    // Any stride other than sizeof(Vertex) is read as the coloured layout. Position and normal are
    // taken at Vertex's offsets for both layouts.
    const std::size_t uvOffset = stride == sizeof(Vertex) ? offsetof(Vertex, u) : offsetof(ColorVertex, u);
    return {reinterpret_cast<Vector3*>(record + offsetof(Vertex, position)),
            reinterpret_cast<Vector3*>(record + offsetof(Vertex, normal)),
            reinterpret_cast<float*>(record + uvOffset)};
}

}  // namespace

std::uint32_t ClampFrame(std::uint32_t frame, std::uint32_t frameCount) {
    if (frameCount == 0)
        return 0;
    // A frame past the end sticks at the last one, so frame 7 of 5 gives 4. With no frames the
    // result is 0.
    return frame < frameCount ? frame : frameCount - 1;
}

void WriteVertices(const Vertex* vertices, std::uint32_t count, VertexBuffer& buffer) {
    if (count == 0)
        return;
    std::uint8_t* records = static_cast<std::uint8_t*>(buffer.Lock(0, count));
    for (std::uint32_t i = 0; i < count; ++i) {
        VertexFields out = FieldsOf(records, buffer.GetStride(), i);
        *out.position = vertices[i].position;
        *out.normal = vertices[i].normal;
        out.uv[0] = vertices[i].u;
        out.uv[1] = vertices[i].v;
    }
    buffer.Unlock();
}

void WriteBlendedFrame(const Vertex* frameA, const Vertex* frameB, float blend, std::uint32_t count,
                       VertexBuffer& buffer) {
    if (count == 0)
        return;
    // A blend of 0 writes frameA and 1 writes frameB; 0.25 gives three parts A to one part B. Both
    // arrays must hold count vertices.
    const float keep = 1.0f - blend;
    std::uint8_t* records = static_cast<std::uint8_t*>(buffer.Lock(0, count));
    for (std::uint32_t i = 0; i < count; ++i) {
        const Vertex& a = frameA[i];
        const Vertex& b = frameB[i];
        VertexFields out = FieldsOf(records, buffer.GetStride(), i);
        *out.position = b.position * blend + a.position * keep;
        *out.normal = b.normal * blend + a.normal * keep;
        out.uv[0] = b.u * blend + a.u * keep;
        out.uv[1] = b.v * blend + a.v * keep;
    }
    buffer.Unlock();
}

void WriteSkinnedVertices(const std::vector<SkinnedVertex>& skin, const Skeleton& skeleton, VertexBuffer& buffer) {
    // The buffer must hold one record per skin entry. Texture coordinates are not written here, so
    // they keep what the buffer already holds.
    const std::uint32_t count = static_cast<std::uint32_t>(skin.size());
    if (count == 0)
        return;
    std::uint8_t* records = static_cast<std::uint8_t*>(buffer.Lock(0, count));
    for (std::uint32_t i = 0; i < count; ++i) {
        const SkinnedVertex& vertex = skin[i];
        Vector3 position;
        Vector3 normal;
        // The cap at MaxWeights stops a larger weightCount from reading past the weights array.
        // Normals go through the rotation matrix only, so the bone's translation does not move
        // them.
        for (std::uint32_t w = 0; w < vertex.weightCount && w < SkinnedVertex::MaxWeights; ++w) {
            const SkinWeight& weight = vertex.weights[w];
            const Bone& bone = skeleton.GetBone(weight.bone);
            position += bone.finalMatrix.MultiplyPoint(weight.position) * weight.weight;
            normal += bone.rotationMatrix.MultiplyPoint(weight.normal) * weight.weight;
        }
        VertexFields out = FieldsOf(records, buffer.GetStride(), i);
        *out.position = position;
        *out.normal = normal;
    }
    buffer.Unlock();
}

void SkeletonBounds(const Skeleton& skeleton, Vector3& min, Vector3& max) {
    // The bounds start inverted, so the first corner sets both. With no bones, or every bone
    // excluded, min stays above max.
    min = Vector3(100000, 100000, 100000);
    max = Vector3(-100000, -100000, -100000);
    for (std::uint32_t b = 0; b < skeleton.GetBoneCount(); ++b) {
        const Bone& bone = skeleton.GetBone(b);
        if (bone.boundsExclusion)
            continue;
        for (const Vector3& corner : {bone.box.GetWorldMin(), bone.box.GetWorldMax()}) {
            min = Vector3(std::min(min.x, corner.x), std::min(min.y, corner.y), std::min(min.z, corner.z));
            max = Vector3(std::max(max.x, corner.x), std::max(max.y, corner.y), std::max(max.z, corner.z));
        }
    }
}

}  // namespace Brassmoth
