/*
 * Serializes a model: the magic, the version and the flags, optional animation and skeleton
 * blocks, the counts, the indices, the vertex data, the bounds and a trailer. The flags decide
 * which blocks appear, and the write flags and declared overrides can force a block or a wrong
 * count.
 */
#include "tools/writers/ModelWriter.h"

#include "tools/writers/Bytes.h"

namespace DataWriters {

std::string FileVertex::Bytes() const {
    return F32s({u, v, nx, ny, nz, px, py, pz});
}

std::uint32_t ModelFile::VertexCount() const {
    // A declared count wins; without one, skinned vertices take precedence over static ones.
    if (declaredVertexCount != ~0u)
        return declaredVertexCount;
    if (!skinned.empty())
        return static_cast<std::uint32_t>(skinned.size());
    if (flags & ModelVertexAnimated)
        return frameCount == 0 ? 0 : static_cast<std::uint32_t>(vertices.size()) / frameCount;
    return static_cast<std::uint32_t>(vertices.size());
}

std::string ModelFile::Bytes() const {
    std::string body = magic + U32(version) + U32(flags);
    if (writeAnimation || (flags & (ModelVertexAnimated | ModelSkinned)))
        body += U32(frameCount) + F32(frameRate);
    if (writeSkeleton || (flags & ModelSkinned)) {
        // The count is cut to 16 bits.
        body += U16(static_cast<std::uint16_t>(declaredBoneCount != ~0u ? declaredBoneCount : bones.size()));
        for (const FileBone& bone : bones) {
            body += U8(bone.exclusion) + CountedText(bone.name);
            // Only version 202 carries pivots; any other version writes the bone without them.
            if (version == 202)
                body += F32s({bone.pivot[0], bone.pivot[1], bone.pivot[2]});
            body += F32s({bone.min[0], bone.min[1], bone.min[2], bone.max[0], bone.max[1], bone.max[2]});
            // This constant pair of values is written after every bone.
            body += U16(7) + U16(9);
        }
        for (float value : keyFloats)
            body += F32(value);
    }
    const std::uint32_t indexCount =
        declaredIndexCount != ~0u ? declaredIndexCount : static_cast<std::uint32_t>(indices.size());
    body += U32(indexCount) + U32(VertexCount());
    for (std::uint32_t index : indices)
        body += indexCount >= 65536 ? U32(index) : U16(static_cast<std::uint16_t>(index));
    // Each static vertex is eight floats, which is 32 bytes.
    body.reserve(body.size() + vertices.size() * 32);
    // Static and skinned vertices are both written whenever both lists hold entries.
    for (const FileVertex& vertex : vertices)
        body += vertex.Bytes();
    for (const FileSkinnedVertex& vertex : skinned) {
        body += F32(vertex.u) + F32(vertex.v);
        body += U16(static_cast<std::uint16_t>(vertex.declaredWeights != ~0u ? vertex.declaredWeights
                                                                             : vertex.weights.size()));
        for (const FileWeight& w : vertex.weights)
            body += U16(static_cast<std::uint16_t>(w.bone)) + F32s({w.weight, w.nx, w.ny, w.nz, w.px, w.py, w.pz});
    }
    for (float value : bounds)
        body += F32(value);
    body += trailer;
    // The length counts its own 4 bytes plus lengthError.
    return U32(static_cast<std::uint32_t>(body.size() + 4 + lengthError)) + body;
}

}  // namespace DataWriters
