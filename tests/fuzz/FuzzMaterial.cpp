// Material files, read as the shader manager reads them: through the file
// manager from the data folder.

#include "engine/render/ShaderDescriptor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/Bytes.h"

using TestSupport::CountedText;
using TestSupport::F32;
using TestSupport::U32;

namespace {

struct Stage {
    std::uint32_t type;
    std::string diffuse, opacity;
};

std::string Material(const std::vector<Stage>& stages, std::uint32_t version = 211) {
    std::string body = "QZSRF" + U32(version) + U32(1);
    for (int i = 0; i < 16; ++i)
        body += F32(i % 4 == 3 ? 1.0f : 0.5f);
    body += F32(0.25f) + F32(2.0f) + U32(5) + U32(6) + U32(static_cast<std::uint32_t>(stages.size()));
    for (const Stage& stage : stages) {
        body += U32(1) + U32(stage.type);
        if (stage.type != 0)
            body += U32(8) + F32(12.5f);
        if (stage.type == 1)
            body += U32(4) + U32(2);
        body += CountedText(stage.diffuse) + CountedText(stage.opacity) + U32(1) + U32(0) + F32(1) + F32(2) +
                F32(0.5f) + F32(-0.5f);
    }
    return U32(static_cast<std::uint32_t>(body.size() + 4)) + body;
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/materials/fuzz.srf", data, size);
    FuzzSupport::Tolerate([&] {
        Brassmoth::ShaderDescriptor material(&folder.log, &folder.files, "materials\\fuzz.srf");
        for (std::uint32_t i = 0; i < material.GetStageCount(); ++i) {
            const Brassmoth::ShaderStage& stage = material.GetStage(i);
            if (stage.animationType != 0 && stage.frameCount == 0)
                std::abort();  // every user's animation would divide by zero
            if (stage.animationType == 1 && (stage.columns == 0 || stage.rows == 0))
                std::abort();
        }
    }, [](const Brassmoth::FatalError& error) {
        // A third stage ends the program by design; no other input may.
        return error.GetMessage() == "Shader Stages: buffer is overflowed";
    });
    return 0;
}
