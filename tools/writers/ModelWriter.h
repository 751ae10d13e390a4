#pragma once

// The model file (QZMLF 202, 201 without bone pivots). Counts and the length
// may be overridden so that tests can plant every fault a reader must catch.

#include <cstdint>
#include <string>
#include <vector>

namespace DataWriters {

struct FileVertex {
    float u = 0, v = 0;
    float nx = 0, ny = 0, nz = 1;
    float px = 0, py = 0, pz = 0;
    std::string Bytes() const;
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

// Model flag words the readers act on.
enum ModelFlag : std::uint32_t {
    ModelStatic = 0x1,
    ModelVertexAnimated = 0x2,
    ModelSkinned = 0x4,
    ModelTriangleList = 0x8,
    ModelLighting = 0x40,
    ModelZTest = 0x80,
    ModelVisible = 0x40000,
};

struct ModelFile {
    std::string magic = "QZMLF";
    std::uint32_t version = 202;
    std::uint32_t flags = ModelStatic | ModelTriangleList | ModelVisible;
    std::uint32_t frameCount = 1;
    float frameRate = 10;
    std::vector<FileBone> bones;
    std::vector<float> keyFloats;  // written as they stand
    std::vector<std::uint32_t> indices;
    std::vector<FileVertex> vertices;  // Static, or VertexAnimated with every frame in turn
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

    // Vertices per frame, as the file declares them.
    std::uint32_t VertexCount() const;
    std::string Bytes() const;
};

}  // namespace DataWriters
