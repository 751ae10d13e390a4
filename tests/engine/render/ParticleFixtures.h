#pragma once
// A particle-file writer for the particle tests and the fuzz seeds. Files are
// built in code so every fault can be planted.
#include "tests/engine/render/ModelFixtures.h"

#include <functional>

namespace ModelFixtures {

// A particle file; each key array holds its index plus a per-array base so a
// field read from the wrong offset shows.
struct ParticleFile {
    std::string magic = "QZPSF";
    std::uint32_t version = 204;
    std::uint32_t capacity = 50;
    float period = 2.0f;
    float emission[6] = {1, 2, 3, 4, 5, 6};
    float colorAlpha = 0.5f;
    float lastSpeedSpread = 0.25f;
    std::uint32_t shape = 1;
    std::int32_t lengthError = 0;
    std::function<void(std::string&)> patch;  // edits the body (offsets from the file's start)

    std::string Bytes() const {
        std::string body = U32(capacity) + F32(period) + U8(1) + F32(9.8f) + U8(1) + F32(-2.0f) + F32(0.75f) +
                           U8(0) + F32(0.3f) + U8(1);
        for (float key : emission)
            body += F32(key);
        for (int k = 0; k < 6; ++k) body += F32(10.0f + k);   // lifetime centre
        for (int k = 0; k < 6; ++k) body += F32(20.0f + k);   // lifetime spread
        for (int k = 0; k < 6; ++k) body += F32s({30.0f + k, 0, -1});  // direction centre
        for (int k = 0; k < 6; ++k) body += F32s({40.0f + k, 1, 1});   // direction spread
        for (int k = 0; k < 6; ++k) body += F32s({1, 0, 0, colorAlpha});
        for (int k = 0; k < 6; ++k) body += F32(50.0f + k);   // size
        for (int k = 0; k < 6; ++k) body += F32(60.0f + k);   // speed centre
        if (version != 203)
            for (int k = 0; k < 6; ++k) body += F32(k == 5 ? lastSpeedSpread : 70.0f + k);
        body += U32(shape) + F32s({-1, -2, -3, 1, 2, 3});
        std::string file = U32(static_cast<std::uint32_t>(body.size() + 13 + lengthError)) + magic + U32(version) + body;
        if (patch)
            patch(file);
        return file;
    }
};

}  // namespace ModelFixtures
