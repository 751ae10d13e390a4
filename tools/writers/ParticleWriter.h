#pragma once

// The particle-system file (QZPSF 204, 203 without the speed spread keys),
// written from a block of the engine's particle parameters.

#include "tools/writers/Bytes.h"

#include <cstdint>
#include <string>

namespace DataWriters {

struct ParticleFileImage {
    std::uint32_t version = 204;
    std::uint32_t capacity = 100;
    std::uint32_t shape = 0;  // 0 point, 1 box
    float boundsMin[3] = {-0.5f, -0.5f, -0.5f};
    float boundsMax[3] = {0.5f, 0.5f, 0.5f};

    // Parameters: the engine's ParticleParameters (a template, so that this
    // library needs none of the engine's code).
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

}  // namespace DataWriters
