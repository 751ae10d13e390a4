#pragma once
// The model file (".mlf", magic "QZMLF", versions 202 and 201) and the model
// flag word.
//
// ReadModelFile reads the whole file into memory-side records the model then
// copies into its buffers. Every count is checked against the bytes left in
// the file before anything is allocated, so a hostile file fails with a
// FileError naming it instead of exhausting memory or reading past its data.
#include "engine/Vector3.h"
#include "engine/render/Skeleton.h"
#include "engine/render/Vertex.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {

class FileManager;

// Bits of a model's flag word; bits not named here are never set or tested.
namespace ModelFlag {
constexpr std::uint32_t Static = 0x1;
constexpr std::uint32_t VertexAnimated = 0x2;
constexpr std::uint32_t Skinned = 0x4;
constexpr std::uint32_t TriangleList = 0x8;
constexpr std::uint32_t Colored = 0x20;
constexpr std::uint32_t Lighting = 0x40;
constexpr std::uint32_t ZTest = 0x80;
constexpr std::uint32_t DrawFirst = 0x200;
constexpr std::uint32_t DrawLast = 0x400;
constexpr std::uint32_t FixedSortDistance = 0x800;
constexpr std::uint32_t ZBias = 0x1000;
constexpr std::uint32_t CullClockwise = 0x2000;
constexpr std::uint32_t CullTwoPass = 0x4000;
constexpr std::uint32_t TrackBounds = 0x8000;
constexpr std::uint32_t Visible = 0x40000;
constexpr std::uint32_t NoZWrite = 0x80000;
constexpr std::uint32_t IndexHint = 0x100000;
constexpr std::uint32_t BufferHint = 0x200000;
constexpr std::uint32_t CullCounterClockwise = 0x400000;
constexpr std::uint32_t Stencil = 0x800000;
}  // namespace ModelFlag

// One bone's share of a skinned vertex, in the bone's space.
struct SkinWeight {
    std::uint16_t bone = 0;
    float weight = 0.0f;
    Vector3 position;
    Vector3 normal;
};

struct SkinnedVertex {
    static constexpr std::uint16_t MaxWeights = 4;
    std::uint16_t weightCount = 0;
    SkinWeight weights[MaxWeights];
};

struct ModelBounds {
    Vector3 min;
    Vector3 max;
};

// What a model file holds, after the caller's extra flags were ORed in.
struct ModelFileData {
    static constexpr std::uint32_t CurrentVersion = 202;
    static constexpr std::uint32_t PivotlessVersion = 201;

    std::uint32_t version = CurrentVersion;
    std::uint32_t flags = 0;  // never 0: an empty word becomes BufferHint
    std::uint32_t frameCount = 1;
    float frameRate = 0.0f;
    std::unique_ptr<Skeleton> skeleton;  // Skinned only
    std::vector<BoneKey> keys;           // frame-major: frame f, bone b at f x bones + b
    std::vector<std::uint32_t> indices;  // every one below vertexCount
    std::uint32_t vertexCount = 0;
    // Static: vertexCount records; VertexAnimated: frameCount x vertexCount,
    // frame-major; Skinned: vertexCount records carrying only u and v; none
    // of the three: empty.
    std::vector<Vertex> vertices;
    std::vector<SkinnedVertex> skin;  // Skinned only, vertexCount records
    // VertexAnimated: one per frame; otherwise exactly one.
    std::vector<ModelBounds> bounds;
};

// Reads "data\\" + name. Throws FileError: "Incorrect "<name>" file format"
// (with the fault after a colon for faults past the header), "Incorrect
// "<name>" format version, current is 202", or the file layer's own error.
ModelFileData ReadModelFile(FileManager* files, MessageManager* log, const std::string& name,
                            std::uint32_t extraFlags);

}  // namespace Brassmoth
