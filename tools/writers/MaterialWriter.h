#pragma once

// The material file (QZSRF 211): flags, four colours, two values, the blend
// pair, then the texture stages.

#include <cstdint>
#include <string>
#include <vector>

namespace DataWriters {

// Stage animation types: 0 still, 1 a grid of frames in one picture, others a
// run of numbered pictures.
struct StageRecord {
    std::uint32_t flags = 0;
    std::uint32_t type = 0;
    std::uint32_t frameCount = 1;
    float speed = 0.0f;
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
    std::string diffuse;
    std::string opacity;
    std::uint32_t addressU = 1;
    std::uint32_t addressV = 1;
    float scaleU = 1.0f, scaleV = 1.0f, offsetU = 0.0f, offsetV = 0.0f;
};

struct MaterialRecord {
    std::uint32_t flags = 0;
    float colors[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
    float value1 = 0.0f, value2 = 0.0f;
    std::uint32_t blendSource = 0, blendDestination = 0;
    std::vector<StageRecord> stages;
    // Faults to plant.
    std::string magic = "QZSRF";
    std::uint32_t version = 211;
    std::int32_t lengthError = 0;

    std::string Bytes() const;
};

// A still stage showing diffuse, with an opacity picture when one is named.
StageRecord SimpleStage(const std::string& diffuse, const std::string& opacity = "");

}  // namespace DataWriters
