#pragma once
// Little-endian pieces and a model-file writer for the model, sprite and
// particle tests. Files are built in code so every fault can be planted.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ModelFixtures {

inline std::string U8(std::uint32_t value) { return std::string(1, static_cast<char>(value & 0xFF)); }

inline std::string U16(std::uint32_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline std::string U32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

inline std::string F32(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(bits);
}

inline std::string F32s(std::initializer_list<float> values) {
    std::string bytes;
    for (float value : values)
        bytes += F32(value);
    return bytes;
}

inline std::string Text(const std::string& text) { return U8(static_cast<std::uint32_t>(text.size() + 1)) + text + U8(0); }

struct FileVertex {
    float u = 0, v = 0;
    float nx = 0, ny = 0, nz = 1;
    float px = 0, py = 0, pz = 0;
    std::string Bytes() const { return F32s({u, v, nx, ny, nz, px, py, pz}); }
};

struct FileWeight {
    std::uint32_t bone = 0;
    float weight = 1;
    float nx = 0, ny = 0, nz = 1;
    float px = 0, py = 0, pz = 0;
};

struct FileSkinnedVertex {
    float u = 0, v = 0;
    std::vector<FileWeight> weights;
    std::uint32_t declaredWeights = ~0u;  // ~0: the real count
};

struct FileBone {
    std::uint32_t exclusion = 0;
    std::string name = "bone";
    float pivot[3] = {0, 0, 0};
    float min[3] = {-1, -1, -1};
    float max[3] = {1, 1, 1};
};

// A model file as the game's exporter writes it; counts may be overridden to
// plant lies.
struct ModelFile {
    std::string magic = "QZMLF";
    std::uint32_t version = 202;
    std::uint32_t flags = 0x1 | 0x8 | 0x40000;
    std::uint32_t frameCount = 1;
    float frameRate = 10;
    std::vector<FileBone> bones;
    std::vector<float> keyFloats;  // written as they stand
    std::vector<std::uint32_t> indices;
    std::vector<FileVertex> vertices;  // Static or VertexAnimated (all frames)
    std::vector<FileSkinnedVertex> skinned;
    std::vector<float> bounds = {-1, -1, -1, 1, 1, 1};
    std::string trailer;
    // Overrides: ~0 means the real value.
    std::uint32_t declaredIndexCount = ~0u;
    std::uint32_t declaredVertexCount = ~0u;
    std::uint32_t declaredBoneCount = ~0u;
    std::int32_t lengthError = 0;
    bool writeAnimation = false;  // force the frame fields whatever the flags
    bool writeSkeleton = false;   // force the skeleton whatever the flags

    std::uint32_t VertexCount() const {
        if (declaredVertexCount != ~0u)
            return declaredVertexCount;
        if (!skinned.empty())
            return static_cast<std::uint32_t>(skinned.size());
        if (flags & 0x2)
            return frameCount == 0 ? 0 : static_cast<std::uint32_t>(vertices.size()) / frameCount;
        return static_cast<std::uint32_t>(vertices.size());
    }

    std::string Bytes() const {
        std::string body = magic + U32(version) + U32(flags);
        if (writeAnimation || (flags & 0x6))
            body += U32(frameCount) + F32(frameRate);
        if (writeSkeleton || (flags & 0x4)) {
            body += U16(declaredBoneCount != ~0u ? declaredBoneCount : static_cast<std::uint32_t>(bones.size()));
            for (const FileBone& bone : bones) {
                body += U8(bone.exclusion) + Text(bone.name);
                if (version == 202)
                    body += F32s({bone.pivot[0], bone.pivot[1], bone.pivot[2]});
                body += F32s({bone.min[0], bone.min[1], bone.min[2], bone.max[0], bone.max[1], bone.max[2]});
                body += U16(7) + U16(9);
            }
            for (float value : keyFloats)
                body += F32(value);
        }
        const std::uint32_t indexCount =
            declaredIndexCount != ~0u ? declaredIndexCount : static_cast<std::uint32_t>(indices.size());
        body += U32(indexCount) + U32(VertexCount());
        for (std::uint32_t index : indices)
            body += indexCount >= 65536 ? U32(index) : U16(index);
        for (const FileVertex& vertex : vertices)
            body += vertex.Bytes();
        for (const FileSkinnedVertex& vertex : skinned) {
            body += F32(vertex.u) + F32(vertex.v);
            body += U16(vertex.declaredWeights != ~0u ? vertex.declaredWeights
                                                      : static_cast<std::uint32_t>(vertex.weights.size()));
            for (const FileWeight& w : vertex.weights)
                body += U16(w.bone) + F32s({w.weight, w.nx, w.ny, w.nz, w.px, w.py, w.pz});
        }
        for (float value : bounds)
            body += F32(value);
        body += trailer;
        return U32(static_cast<std::uint32_t>(body.size() + 4 + lengthError)) + body;
    }
};

// One triangle of a static triangle list: the smallest useful model file.
inline ModelFile Triangle() {
    ModelFile file;
    file.indices = {0, 1, 2};
    file.vertices = {FileVertex{0, 0, 0, 0, 1, 0, 0, 0}, FileVertex{1, 0, 0, 0, 1, 1, 0, 0},
                     FileVertex{0, 1, 0, 0, 1, 0, 1, 0}};
    file.bounds = {0, 0, 0, 1, 1, 0};
    return file;
}

// A material file with no texture stage and the given first colour.
inline std::string Material(float red, float green, float blue, float alpha) {
    std::string body = "QZSRF" + U32(211) + U32(0) + F32s({red, green, blue, alpha});
    body += F32s({1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1}) + F32s({0, 0}) + U32(0) + U32(0) + U32(0);
    return U32(static_cast<std::uint32_t>(body.size() + 4)) + body;
}

// A particle file of version 204 (or 203, without the speed spread keys)
// holding the given block.
struct ParticleFileImage {
    std::uint32_t version = 204;
    std::uint32_t capacity = 100;
    std::uint32_t shape = 0;
    float boundsMin[3] = {-0.5f, -0.5f, -0.5f};
    float boundsMax[3] = {0.5f, 0.5f, 0.5f};

    template <typename Parameters>
    std::string Bytes(const Parameters& p) const {
        std::string body = U32(capacity) + F32(p.period) + U8(p.gravityOn) + F32(p.gravity) + U8(p.floorOn) +
                           F32(p.floorHeight) + F32(p.bounce) + U8(p.stopAtSlowBounce) + F32(p.slowestBounce) +
                           U8(p.interpolate);
        for (float key : p.emission) body += F32(key);
        for (float key : p.lifetimeCentre) body += F32(key);
        for (float key : p.lifetimeSpread) body += F32(key);
        for (const auto& key : p.directionCentre) body += F32s({key.x, key.y, key.z});
        for (const auto& key : p.directionSpread) body += F32s({key.x, key.y, key.z});
        for (const auto& key : p.color) body += F32s({key.x, key.y, key.z, key.w});
        for (float key : p.size) body += F32(key);
        for (float key : p.speedCentre) body += F32(key);
        if (version != 203)
            for (float key : p.speedSpread) body += F32(key);
        body += U32(shape) + F32s({boundsMin[0], boundsMin[1], boundsMin[2], boundsMax[0], boundsMax[1], boundsMax[2]});
        return U32(static_cast<std::uint32_t>(body.size() + 13)) + "QZPSF" + U32(version) + body;
    }
};

// A skinned triangle list of three vertices, each weighted to all four bones,
// with two frames of keys.
inline ModelFile SkinnedFile(std::uint32_t version) {
    ModelFile file;
    file.version = version;
    file.flags = 0x4 | 0x8;  // skinned triangle list
    file.frameCount = 2;
    file.bones.resize(4);
    for (std::size_t b = 0; b < file.bones.size(); ++b) {
        file.bones[b].name = "bone" + std::to_string(b);
        file.bones[b].pivot[0] = 9.0f;
        file.bones[b].exclusion = b == 3 ? 1 : 0;
    }
    for (std::uint32_t k = 0; k < 2 * 4; ++k)
        for (float value : {float(k), 0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f})
            file.keyFloats.push_back(value);
    FileSkinnedVertex vertex;
    vertex.u = 0.5f;
    for (std::uint32_t b = 0; b < 4; ++b)
        vertex.weights.push_back(FileWeight{b, 0.25f, 0, 0, 1, float(b), 0, 0});
    file.skinned = {vertex, vertex, vertex};
    file.indices = {0, 1, 2};
    return file;
}

}  // namespace ModelFixtures
