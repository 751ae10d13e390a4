#pragma once
// Model and material files for the model, sprite and particle tests: the data
// builder's writers, with the small files the tests share. Files are built in
// code so every fault can be planted.
#include "tools/writers/Bytes.h"
#include "tools/writers/MaterialWriter.h"
#include "tools/writers/ModelWriter.h"
#include "tools/writers/ParticleWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ModelFixtures {

using DataWriters::F32;
using DataWriters::F32s;
using DataWriters::FileBone;
using DataWriters::FileSkinnedVertex;
using DataWriters::FileVertex;
using DataWriters::FileWeight;
using DataWriters::ModelFile;
using DataWriters::ParticleFileImage;
using DataWriters::U16;
using DataWriters::U32;
using DataWriters::U8;

inline std::string Text(const std::string& text) { return DataWriters::CountedText(text); }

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
    DataWriters::MaterialRecord record;
    record.colors[0] = red;
    record.colors[1] = green;
    record.colors[2] = blue;
    record.colors[3] = alpha;
    return record.Bytes();
}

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
