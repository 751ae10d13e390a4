#pragma once
// Particle files for the particle tests and the fuzz seeds, written by the
// data builder's particle writer. Files are built in code so every fault can
// be planted.
#include "engine/render/ParticleSystemFile.h"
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
        Brassmoth::ParticleParameters p;
        p.period = period;
        p.gravityOn = 1;
        p.gravity = 9.8f;
        p.floorOn = 1;
        p.floorHeight = -2.0f;
        p.bounce = 0.75f;
        p.stopAtSlowBounce = 0;
        p.slowestBounce = 0.3f;
        p.interpolate = 1;
        for (int k = 0; k < 6; ++k) {
            p.emission[k] = emission[k];
            p.lifetimeCentre[k] = 10.0f + k;
            p.lifetimeSpread[k] = 20.0f + k;
            p.directionCentre[k] = Brassmoth::Vector3(30.0f + k, 0, -1);
            p.directionSpread[k] = Brassmoth::Vector3(40.0f + k, 1, 1);
            p.color[k] = Brassmoth::Vector4(1, 0, 0, colorAlpha);
            p.size[k] = 50.0f + k;
            p.speedCentre[k] = 60.0f + k;
            p.speedSpread[k] = k == 5 ? lastSpeedSpread : 70.0f + k;
        }
        DataWriters::ParticleFileImage image;
        image.version = version;
        image.capacity = capacity;
        image.shape = shape;
        const float low[3] = {-1, -2, -3}, high[3] = {1, 2, 3};
        for (int i = 0; i < 3; ++i) {
            image.boundsMin[i] = low[i];
            image.boundsMax[i] = high[i];
        }
        std::string file = image.Bytes(p);
        file.replace(4, 5, magic);
        file.replace(0, 4, U32(static_cast<std::uint32_t>(file.size() + lengthError)));
        if (patch)
            patch(file);
        return file;
    }
};

}  // namespace ModelFixtures
