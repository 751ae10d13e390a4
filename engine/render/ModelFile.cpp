#include "engine/render/ModelFile.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Brassmoth {

namespace {

constexpr char Magic[5] = {'Q', 'Z', 'M', 'L', 'F'};
constexpr std::uint32_t HeaderSize = 13;
constexpr std::uint64_t KeySize = 40;
constexpr std::uint64_t VertexRecordSize = 32;
constexpr std::uint64_t SkinnedHeadSize = 10;  // u, v, weight count
constexpr std::uint64_t WeightRecordSize = 30;
constexpr std::uint64_t BoundsSize = 24;
// Bounds-exclusion byte, the shortest name (its count byte alone), two
// corners and the two kept values; the pivot comes on top in version 202.
constexpr std::uint64_t ShortestBoneSize = 1 + 1 + 24 + 4;
constexpr std::uint64_t PivotSize = 12;
// The vertices 16-bit indices reach: the most a file without vertex data may
// name.
constexpr std::uint32_t MaxVerticesWithoutData = 65536;

// Reads little-endian fields from the open file and refuses any count whose
// data cannot be in what is left of it.
class Reader {
public:
    Reader(FileBinary& file, const std::string& name) : file(file), name(name) {}

    [[noreturn]] void Fail(const std::string& fault) const {
        throw FileError("Incorrect \"" + name + "\" file format: " + fault);
    }

    std::uint64_t Left() const { return file.GetSize() - file.GetPosition(); }

    // count records of recordSize bytes must still be in the file.
    void Need(std::uint64_t count, std::uint64_t recordSize, const char* what) const {
        if (recordSize != 0 && count > Left() / recordSize)
            Fail(std::string(what) + " run past the end of the file");
    }

    void Bytes(void* destination, std::uint32_t count) { file.Read(destination, count); }

    std::uint8_t U8() {
        std::uint8_t value = 0;
        file.Read(&value, 1);
        return value;
    }
    std::uint16_t U16() {
        std::uint8_t bytes[2];
        file.Read(bytes, 2);
        return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    std::uint32_t U32() {
        std::uint8_t bytes[4];
        file.Read(bytes, 4);
        return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
               (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    }
    float F32() {
        std::uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    Vector3 Vec3() {
        Vector3 v;
        v.x = F32();
        v.y = F32();
        v.z = F32();
        return v;
    }
    void Text(std::string& text) { file.ReadString(text); }

private:
    FileBinary& file;
    const std::string& name;
};

// u, v, normal, position: the file's order, not the vertex buffer's.
void ReadVertexRecord(Reader& in, Vertex& vertex) {
    vertex.u = in.F32();
    vertex.v = in.F32();
    vertex.normal = in.Vec3();
    vertex.position = in.Vec3();
}

void ReadSkeleton(Reader& in, MessageManager* log, ModelFileData& data) {
    std::uint16_t boneCount = in.U16();
    const std::uint64_t boneSize = ShortestBoneSize + (data.version == ModelFileData::CurrentVersion ? PivotSize : 0);
    in.Need(boneCount, boneSize, "bone records");
    data.skeleton.reset(new Skeleton(log, boneCount));
    for (std::uint32_t b = 0; b < boneCount; ++b) {
        Bone& bone = data.skeleton->GetBone(b);
        bone.boundsExclusion = in.U8();
        in.Text(bone.name);
        if (data.version == ModelFileData::CurrentVersion)
            bone.pivot = in.Vec3();
        Vector3 min = in.Vec3();
        Vector3 max = in.Vec3();
        bone.box.SetBounds(min, max);
        bone.fileValue1 = in.U16();
        bone.fileValue2 = in.U16();
    }
    const std::uint64_t keyCount = static_cast<std::uint64_t>(boneCount) * data.frameCount;
    if (keyCount == 0)
        return;
    in.Need(keyCount, KeySize, "bone keys");
    data.keys.resize(static_cast<std::size_t>(keyCount));
    for (BoneKey& key : data.keys) {
        key.position = in.Vec3();
        key.rotation.x = in.F32();
        key.rotation.y = in.F32();
        key.rotation.z = in.F32();
        key.rotation.w = in.F32();
        key.scale = in.Vec3();
    }
}

void ReadIndices(Reader& in, ModelFileData& data, std::uint32_t indexCount) {
    const bool wide = indexCount >= 65536;
    in.Need(indexCount, wide ? 4 : 2, "indices");
    data.indices.resize(indexCount);
    for (std::uint32_t& index : data.indices)
        index = wide ? in.U32() : in.U16();
}

void ReadSkinnedVertices(Reader& in, ModelFileData& data) {
    const std::uint32_t boneCount = data.skeleton ? data.skeleton->GetBoneCount() : 0;
    in.Need(data.vertexCount, SkinnedHeadSize, "skinned vertices");
    data.vertices.resize(data.vertexCount);
    data.skin.resize(data.vertexCount);
    for (std::uint32_t i = 0; i < data.vertexCount; ++i) {
        data.vertices[i].u = in.F32();
        data.vertices[i].v = in.F32();
        SkinnedVertex& skinned = data.skin[i];
        skinned.weightCount = in.U16();
        if (skinned.weightCount > SkinnedVertex::MaxWeights)
            in.Fail("vertex " + std::to_string(i) + " has " + std::to_string(skinned.weightCount) +
                    " bone weights, at most 4 are allowed");
        in.Need(skinned.weightCount, WeightRecordSize, "bone weights");
        for (std::uint32_t w = 0; w < skinned.weightCount; ++w) {
            SkinWeight& weight = skinned.weights[w];
            weight.bone = in.U16();
            if (weight.bone >= boneCount)
                in.Fail("vertex " + std::to_string(i) + " names bone " + std::to_string(weight.bone) +
                        " of " + std::to_string(boneCount));
            weight.weight = in.F32();
            weight.normal = in.Vec3();
            weight.position = in.Vec3();
        }
    }
}

void ReadBody(Reader& in, MessageManager* log, ModelFileData& data, std::uint32_t extraFlags) {
    data.flags = in.U32() | extraFlags;
    if (data.flags == 0)
        data.flags = ModelFlag::BufferHint;
    const std::uint32_t flags = data.flags;

    if (flags & (ModelFlag::VertexAnimated | ModelFlag::Skinned)) {
        data.frameCount = in.U32();
        data.frameRate = in.F32();
        if (data.frameCount == 0)
            in.Fail("an animated model needs at least one frame");
        if (!std::isfinite(data.frameRate))
            in.Fail("the frame rate is not a number");
    }
    if (flags & ModelFlag::Skinned)
        ReadSkeleton(in, log, data);

    const std::uint32_t indexCount = in.U32();
    data.vertexCount = in.U32();
    ReadIndices(in, data, indexCount);
    for (std::uint32_t i = 0; i < indexCount; ++i)
        if (data.indices[i] >= data.vertexCount)
            in.Fail("index " + std::to_string(i) + " (" + std::to_string(data.indices[i]) +
                    ") is not below the vertex count " + std::to_string(data.vertexCount));

    if (flags & ModelFlag::Static) {
        in.Need(data.vertexCount, VertexRecordSize, "vertices");
        data.vertices.resize(data.vertexCount);
        for (Vertex& vertex : data.vertices)
            ReadVertexRecord(in, vertex);
    } else if (flags & ModelFlag::VertexAnimated) {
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
    std::unique_ptr<FileBinary> file(files->Open(FileManager::GetDataPath(name), false, false));
    Reader in(*file, name);
    const std::string formatText = "Incorrect \"" + name + "\" file format";
    if (file->GetSize() < HeaderSize)
        throw FileError(formatText);
    const std::uint32_t totalSize = in.U32();
    char magic[sizeof Magic];
    in.Bytes(magic, sizeof magic);
    const std::uint32_t version = in.U32();
    if (std::memcmp(magic, Magic, sizeof Magic) != 0 || totalSize != file->GetSize())
        throw FileError(formatText);
    if (version != ModelFileData::CurrentVersion && version != ModelFileData::PivotlessVersion)
        throw FileError("Incorrect \"" + name + "\" format version, current is " +
                        std::to_string(ModelFileData::CurrentVersion));

    ModelFileData data;
    data.version = version;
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
