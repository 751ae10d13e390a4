// Material files, read as the shader manager reads them: through the file
// manager from the data folder.

#include "engine/render/ShaderDescriptor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/writers/MaterialWriter.h"

namespace {

// One seed stage: its animation type and the two texture names handed to SimpleStage.
struct Stage {
    std::uint32_t type;
    std::string diffuse, opacity;
};

// Builds a material record's bytes with fixed field values. The version defaults to 211, and the
// last seed writes 210 instead.
std::string Material(const std::vector<Stage>& stages, std::uint32_t version = 211) {
    DataWriters::MaterialRecord record;
    record.version = version;
    record.flags = 1;
    // Every fourth colour value is 1.0 (indices 3, 7, 11 and 15) and the rest are 0.5.
    for (int i = 0; i < 16; ++i)
        record.colors[i] = i % 4 == 3 ? 1.0f : 0.5f;
    record.value1 = 0.25f;
    record.value2 = 2.0f;
    record.blendSource = 5;
    record.blendDestination = 6;
    for (const Stage& stage : stages) {
        DataWriters::StageRecord written = DataWriters::SimpleStage(stage.diffuse, stage.opacity);
        written.flags = 1;
        written.type = stage.type;
        // These values are nonzero frame, column and row counts, so a well-formed seed passes the
        // checks below and the fuzzer mutates from valid stages.
        written.frameCount = 8;
        written.speed = 12.5f;
        written.columns = 4;
        written.rows = 2;
        written.addressU = 1;
        written.addressV = 0;
        written.scaleU = 1;
        written.scaleV = 2;
        written.offsetU = 0.5f;
        written.offsetV = -0.5f;
        record.stages.push_back(written);
    }
    return record.Bytes();
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    return {
        Material({}),
        Material({{0, "stone.tga", ""}}),
        Material({{1, "fire.tga", "fire_a.tga"}, {2, "textures\\water", "32bit"}}),
        Material({{3, "a", "b"}, {4, "c", "d"}, {0, "third", ""}}),
        Material({{0, "x", ""}}, 210),
    };
}

// The input is written under data/materials and opened by the path relative to the data folder, as
// the shader manager names it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/materials/fuzz.srf", data, size);
    FuzzSupport::Tolerate([&] {
        Brassmoth::ShaderDescriptor material(&folder.log, &folder.files, "materials\\fuzz.srf");
        // Each stage the reader accepts is checked for the counts that animation later divides by.
        for (std::uint32_t i = 0; i < material.GetStageCount(); ++i) {
            const Brassmoth::ShaderStage& stage = material.GetStage(i);
            if (stage.animationType != 0 && stage.frameCount == 0)
                std::abort();  // every user's animation would divide by zero
            // Animation type 1 uses a grid of columns by rows, so both must be nonzero.
            if (stage.animationType == 1 && (stage.columns == 0 || stage.rows == 0))
                std::abort();
        }
    }, [](const Brassmoth::FatalError& error) {
        // A third stage ends the program by design; no other input may.
        return error.GetMessage() == "Shader Stages: buffer is overflowed";
    });
    return 0;
}
