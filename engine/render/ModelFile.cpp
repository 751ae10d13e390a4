/*
 * Reads a model file into a ModelFileData. ReadModelFile opens the file and checks its header and
 * version, then ReadBody reads the flag word, the animation header, the skeleton, the indices, the
 * vertex records and the bounds, in that order, through one ModelReader. Each helper calls Need
 * before resizing a vector, so every allocation is bounded by the bytes the file still holds.
 * Every fault goes through Fail as a FileError carrying the file's name. Indices are checked
 * against the vertex count, and skin weights against the bone count, as they are read, so later
 * code can use them as array positions.
 */
#include "engine/render/ModelFile.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"

#include <cmath>
#include <new>

namespace Brassmoth {

namespace {

constexpr char Magic[5] = {'Q', 'Z', 'M', 'L', 'F'};
// Position 12 bytes, quaternion 16 and scale 12 make 40 bytes a key.
constexpr std::uint64_t KeySize = 40;
// u and v 8 bytes, normal 12 and position 12 make 32.
constexpr std::uint64_t VertexRecordSize = 32;
constexpr std::uint64_t SkinnedHeadSize = 10;  // u, v, weight count
// Bone index 2 bytes, weight 4, normal 12 and position 12 make 30.
constexpr std::uint64_t WeightRecordSize = 30;
constexpr std::uint64_t BoundsSize = 24;
// Bounds-exclusion byte, the shortest name (its count byte alone), two
// corners and the two kept values; the pivot comes on top in version 202.
constexpr std::uint64_t ShortestBoneSize = 1 + 1 + 24 + 4;
constexpr std::uint64_t PivotSize = 12;
// The vertices 16-bit indices reach: the most a file without vertex data may
// name.
constexpr std::uint32_t MaxVerticesWithoutData = 65536;

// The one binary reader with the model format's own error texts.
class ModelReader : public BinaryReader {
public:
    // name is held by reference and must outlive the reader; ReadModelFile's own parameter does.
    ModelReader(FileBinary& file, const std::string& name) : BinaryReader(file), name(name) {}

    [[noreturn]] void Fail(const std::string& fault) const {
        throw FileError("Incorrect \"" + name + "\" file format: " + fault);
    }
    // count records of recordSize bytes must still be in the file.
    void Need(std::uint64_t count, std::uint64_t recordSize, const char* what) const {
        if (!CountFits(count, recordSize))
            Fail(std::string(what) + " run past the end of the file");
    }
    Vector3 Vec3() {
        Vector3 v;
        v.x = ReadF32();
        v.y = ReadF32();
        v.z = ReadF32();
        return v;
    }

private:
    const std::string& name;
};

// u, v, normal, position: the file's order, not the vertex buffer's.
void ReadVertexRecord(ModelReader& in, Vertex& vertex) {
    vertex.u = in.ReadF32();
    vertex.v = in.ReadF32();
    vertex.normal = in.Vec3();
    vertex.position = in.Vec3();
}

void ReadSkeleton(ModelReader& in, MessageManager* log, ModelFileData& data) {
    std::uint16_t boneCount = in.ReadU16();
    // Only version 202 adds the 12-byte pivot, so a 201 bone takes at least 30 bytes and a 202
    // bone at least 42.
    const std::uint64_t boneSize = ShortestBoneSize + (data.version == ModelFileData::CurrentVersion ? PivotSize : 0);
    // The check uses the shortest record, so it bounds boneCount before the Skeleton is allocated;
    // ReadString takes the longer names afterwards.
    in.Need(boneCount, boneSize, "bone records");
    data.skeleton.reset(new Skeleton(log, boneCount));
    for (std::uint32_t b = 0; b < boneCount; ++b) {
        Bone& bone = data.skeleton->GetBone(b);
        bone.boundsExclusion = in.ReadU8();
        bone.name = in.ReadString();
        if (data.version == ModelFileData::CurrentVersion)
            bone.pivot = in.Vec3();
        Vector3 min = in.Vec3();
        Vector3 max = in.Vec3();
        bone.box.SetBounds(min, max);
        bone.fileValue1 = in.ReadU16();
        bone.fileValue2 = in.ReadU16();
    }
    // The product is taken in 64 bits because a 16-bit bone count times a 32-bit frame count can
    // pass 32 bits; for example, 30 bones over 100 frames need 3000 keys, or 120000 bytes.
    const std::uint64_t keyCount = static_cast<std::uint64_t>(boneCount) * data.frameCount;
    if (keyCount == 0)
        return;
    in.Need(keyCount, KeySize, "bone keys");
    data.keys.resize(static_cast<std::size_t>(keyCount));
    for (BoneKey& key : data.keys) {
        key.position = in.Vec3();
        key.rotation.x = in.ReadF32();
        key.rotation.y = in.ReadF32();
        key.rotation.z = in.ReadF32();
        key.rotation.w = in.ReadF32();
        key.scale = in.Vec3();
    }
}

void ReadIndices(ModelReader& in, ModelFileData& data, std::uint32_t indexCount) {
    // The index width follows the count: up to 65535 indices are 16-bit and more are 32-bit, so
    // 70000 indices need 280000 bytes.
    const bool wide = indexCount >= 65536;
    in.Need(indexCount, wide ? 4 : 2, "indices");
    data.indices.resize(indexCount);
    for (std::uint32_t& index : data.indices)
        index = wide ? in.ReadU32() : in.ReadU16();
}

void ReadSkinnedVertices(ModelReader& in, ModelFileData& data) {
    const std::uint32_t boneCount = data.skeleton ? data.skeleton->GetBoneCount() : 0;
    // Only the fixed heads are checked here; each vertex's weights are checked once that vertex's
    // count is known.
    in.Need(data.vertexCount, SkinnedHeadSize, "skinned vertices");
    data.vertices.resize(data.vertexCount);
    data.skin.resize(data.vertexCount);
    for (std::uint32_t i = 0; i < data.vertexCount; ++i) {
        data.vertices[i].u = in.ReadF32();
        data.vertices[i].v = in.ReadF32();
        SkinnedVertex& skinned = data.skin[i];
        skinned.weightCount = in.ReadU16();
        // This check comes before any weight is read, because weights has room for MaxWeights
        // entries only.
        if (skinned.weightCount > SkinnedVertex::MaxWeights)
            in.Fail("vertex " + std::to_string(i) + " has " + std::to_string(skinned.weightCount) +
                    " bone weights, at most 4 are allowed");
        in.Need(skinned.weightCount, WeightRecordSize, "bone weights");
        for (std::uint32_t w = 0; w < skinned.weightCount; ++w) {
            SkinWeight& weight = skinned.weights[w];
            weight.bone = in.ReadU16();
            if (weight.bone >= boneCount)
                in.Fail("vertex " + std::to_string(i) + " names bone " + std::to_string(weight.bone) +
                        " of " + std::to_string(boneCount));
            weight.weight = in.ReadF32();
            weight.normal = in.Vec3();
            weight.position = in.Vec3();
        }
    }
}

void ReadBody(ModelReader& in, MessageManager* log, ModelFileData& data, std::uint32_t extraFlags) {
    // extraFlags is ORed in before the zero test, so the word becomes BufferHint only when both
    // the file's word and extraFlags are zero.
    data.flags = in.ReadU32() | extraFlags;
    if (data.flags == 0)
        data.flags = ModelFlag::BufferHint;
    const std::uint32_t flags = data.flags;

    // Either kind of animation reads the frame header; otherwise frameCount keeps its default of
    // 1.
    if (flags & (ModelFlag::VertexAnimated | ModelFlag::Skinned)) {
        data.frameCount = in.ReadU32();
        data.frameRate = in.ReadF32();
        if (data.frameCount == 0)
            in.Fail("an animated model needs at least one frame");
        if (!std::isfinite(data.frameRate))
            in.Fail("the frame rate is not a number");
    }
    if (flags & ModelFlag::Skinned)
        ReadSkeleton(in, log, data);

    const std::uint32_t indexCount = in.ReadU32();
    data.vertexCount = in.ReadU32();
    ReadIndices(in, data, indexCount);
    // Every index is checked before any vertex is read; for example, index 8 with 8 vertices
    // fails.
    for (std::uint32_t i = 0; i < indexCount; ++i)
        if (data.indices[i] >= data.vertexCount)
            in.Fail("index " + std::to_string(i) + " (" + std::to_string(data.indices[i]) +
                    ") is not below the vertex count " + std::to_string(data.vertexCount));

    // Static wins over VertexAnimated, which wins over Skinned; a model with both Skinned and
    // VertexAnimated reads frame vertices and no skin.
    if (flags & ModelFlag::Static) {
        in.Need(data.vertexCount, VertexRecordSize, "vertices");
        data.vertices.resize(data.vertexCount);
        for (Vertex& vertex : data.vertices)
            ReadVertexRecord(in, vertex);
    } else if (flags & ModelFlag::VertexAnimated) {
        // Frame-major: vertex i of frame f lands at f x vertexCount + i; the product is taken in
        // 64 bits so it cannot wrap.
        const std::uint64_t records = static_cast<std::uint64_t>(data.frameCount) * data.vertexCount;
        in.Need(records, VertexRecordSize, "frame vertices");
        data.vertices.resize(static_cast<std::size_t>(records));
        for (Vertex& vertex : data.vertices)
            ReadVertexRecord(in, vertex);
    } else if (flags & ModelFlag::Skinned) {
        ReadSkinnedVertices(in, data);
    } else if (data.vertexCount > MaxVerticesWithoutData) {
        // No bytes stand behind these vertices, yet the model makes a
        // zero-filled buffer of them.
        in.Fail("a model without vertex data names " + std::to_string(data.vertexCount) + " vertices, at most " +
                std::to_string(MaxVerticesWithoutData) + " are allowed");
    }

    // Only VertexAnimated reads one box per frame; every other kind reads exactly one.
    const std::uint32_t boundsCount = (flags & ModelFlag::VertexAnimated) ? data.frameCount : 1;
    in.Need(boundsCount, BoundsSize, "bounding boxes");
    data.bounds.resize(boundsCount);
    for (ModelBounds& bounds : data.bounds) {
        bounds.min = in.Vec3();
        bounds.max = in.Vec3();
    }
    // Whatever follows the bounds is not read.
}

}  // namespace

ModelFileData ReadModelFile(FileManager* files, MessageManager* log, const std::string& name,
                            std::uint32_t extraFlags) {
    // The FileBinary is owned here and released when the function returns or throws.
    std::unique_ptr<FileBinary> file(files->Open(FileManager::GetDataPath(name), false, false));
    ModelReader in(*file, name);
    const std::string formatText = "Incorrect \"" + name + "\" file format";
    // A file shorter than the header fails with the bare format text, with no fault after a colon.
    if (in.GetSize() < BinaryReader::VersionedHeaderSize)
        throw FileError(formatText);
    const std::uint32_t version = in.ReadVersionedHeader(Magic, formatText);
    // Version 201 is also accepted; ReadSkeleton uses the version to decide whether bones carry a
    // pivot.
    if (version != ModelFileData::CurrentVersion && version != ModelFileData::PivotlessVersion)
        throw FileError("Incorrect \"" + name + "\" format version, current is " +
                        std::to_string(ModelFileData::CurrentVersion));

    ModelFileData data;
    data.version = version;
    // Only bad_alloc is translated; FileErrors from Fail pass through unchanged.
    try {
        ReadBody(in, log, data, extraFlags);
    } catch (const std::bad_alloc&) {
        // The counts were checked against the file, so this is the machine
        // running short; it still fails as a file the caller can replace.
        throw FileError(formatText + ": not enough memory for its data");
    }
    return data;
}

}  // namespace Brassmoth
