/*
 * Serializes a material, with its optional texture stages, using its own length field so that the
 * magic, the version and the length can all be set to wrong values.
 */
#include "tools/writers/MaterialWriter.h"

#include "tools/writers/Bytes.h"

namespace DataWriters {

std::string MaterialRecord::Bytes() const {
    // The magic is written as it stands, so its length changes the header's size.
    std::string body = magic + U32(version) + U32(flags);
    // The 16 colour floats are four colours of four components each.
    for (float component : colors)
        body += F32(component);
    body += F32(value1) + F32(value2) + U32(blendSource) + U32(blendDestination) +
            U32(static_cast<std::uint32_t>(stages.size()));
    for (const StageRecord& stage : stages) {
        body += U32(stage.flags) + U32(stage.type);
        // The stage type picks the optional fields: type 0 writes no frame fields, every other
        // type writes the frame count and speed, and type 1 also writes columns and rows.
        if (stage.type != 0)
            body += U32(stage.frameCount) + F32(stage.speed);
        if (stage.type == 1)
            body += U32(stage.columns) + U32(stage.rows);
        body += CountedText(stage.diffuse) + CountedText(stage.opacity) + U32(stage.addressU) +
                U32(stage.addressV) + F32(stage.scaleU) + F32(stage.scaleV) + F32(stage.offsetU) +
                F32(stage.offsetV);
    }
    // The length counts its own 4 bytes; lengthError shifts it by a signed amount.
    return U32(static_cast<std::uint32_t>(body.size() + 4 + lengthError)) + body;
}

// The other fields keep their defaults, so this stage has type 0 and writes no frame fields.
StageRecord SimpleStage(const std::string& diffuse, const std::string& opacity) {
    StageRecord stage;
    stage.diffuse = diffuse;
    stage.opacity = opacity;
    return stage;
}

}  // namespace DataWriters
