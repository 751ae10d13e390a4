// Model files, read as the model manager reads them: through the file manager
// from the data folder. A file the reader accepts must keep the reader's
// promises, on which the model builds its buffers without checking again.

#include "engine/render/ModelFile.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>

using namespace Brassmoth;
using ModelFixtures::ModelFile;

namespace {

void Require(bool promise) {
    if (!promise)
        std::abort();
}

// What ReadModelFile promises of the data it returns.
void CheckPromises(const ModelFileData& data) {
    const std::uint32_t flags = data.flags;
    Require(flags != 0);
    Require(data.version == ModelFileData::CurrentVersion || data.version == ModelFileData::PivotlessVersion);
    const bool animated = (flags & (ModelFlag::VertexAnimated | ModelFlag::Skinned)) != 0;
    Require(data.frameCount >= 1 && (animated || data.frameCount == 1));
    Require(std::isfinite(data.frameRate));

    for (std::uint32_t index : data.indices)
        Require(index < data.vertexCount);

    // The skeleton and its keys: Skinned only, one key per bone and frame.
    const std::uint32_t bones = data.skeleton ? data.skeleton->GetBoneCount() : 0;
    Require(static_cast<bool>(data.skeleton) == ((flags & ModelFlag::Skinned) != 0));
    Require(data.keys.size() == static_cast<std::uint64_t>(bones) * data.frameCount);

    // The vertex records by flag, the first of the three flags deciding.
    std::uint64_t vertices = 0, skin = 0;
    if (flags & ModelFlag::Static)
        vertices = data.vertexCount;
    else if (flags & ModelFlag::VertexAnimated)
        vertices = static_cast<std::uint64_t>(data.frameCount) * data.vertexCount;
    else if (flags & ModelFlag::Skinned)
        vertices = skin = data.vertexCount;
    Require(data.vertices.size() == vertices);
    // Without vertex data the model makes zero-filled vertices 16-bit
    // indices can reach.
    const bool withData = (flags & (ModelFlag::Static | ModelFlag::VertexAnimated | ModelFlag::Skinned)) != 0;
    Require(withData || data.vertexCount <= 65536);
    Require(data.skin.size() == skin);
    for (const SkinnedVertex& vertex : data.skin) {
        Require(vertex.weightCount <= SkinnedVertex::MaxWeights);
        for (std::uint16_t w = 0; w < vertex.weightCount; ++w)
            Require(vertex.weights[w].bone < bones);
    }

    Require(data.bounds.size() == ((flags & ModelFlag::VertexAnimated) ? data.frameCount : 1u));
}

ModelFile Animated() {
    ModelFile file = ModelFixtures::Triangle();
    file.flags = ModelFlag::VertexAnimated | ModelFlag::TriangleList;
    file.frameCount = 2;
    file.vertices.insert(file.vertices.end(), file.vertices.begin(), file.vertices.end());
    file.bounds.insert(file.bounds.end(), file.bounds.begin(), file.bounds.end());
    return file;
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    ModelFile pivotless = ModelFixtures::Triangle();
    pivotless.version = ModelFileData::PivotlessVersion;
    ModelFile bare;  // an empty flag word: indices only
    bare.flags = 0;
    bare.indices = {0, 1, 2, 2, 1, 0};
    bare.declaredVertexCount = 3;
    ModelFile trailing = ModelFixtures::Triangle();
    trailing.trailer = "unread";
    return {
        ModelFixtures::Triangle().Bytes(),
        pivotless.Bytes(),
        bare.Bytes(),
        trailing.Bytes(),
        Animated().Bytes(),
        ModelFixtures::SkinnedFile(ModelFileData::CurrentVersion).Bytes(),
        ModelFixtures::SkinnedFile(ModelFileData::PivotlessVersion).Bytes(),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/models/fuzz.mlf", data, size);
    FuzzSupport::Tolerate(
        [&] { CheckPromises(ReadModelFile(&folder.files, &folder.log, "models\\fuzz.mlf", 0)); });
    return 0;
}
