#pragma once
// The particle file (magic "QZPSF", version 204 of 453 bytes, version 203 of
// 429 bytes without the speed spread keys) and the parameter block a
// particle system keeps and copies.
//
// The reader refuses, as a format error, whatever would make the emitter
// misbehave: a capacity of 0 or one whose sprite group could not be indexed
// with 16-bit indices, a period that is not finite or not above 0, a value
// that is not finite, and an emission key above 1,000,000 particles, so that
// every truncation of a birth count to an integer is defined.
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include <cstdint>
#include <string>

namespace Brassmoth {

class FileManager;

constexpr std::uint32_t ParticleKeyCount = 6;

struct ParticleParameters {
    float period = 1.0f;
    std::uint8_t gravityOn = 1;
    float gravity = 1.0f;
    std::uint8_t floorOn = 1;
    float floorHeight = -1.0f;
    float bounce = 0.9f;
    std::uint8_t stopAtSlowBounce = 1;
    float slowestBounce = 0.4f;
    std::uint8_t interpolate = 1;
    float emission[ParticleKeyCount] = {10, 10, 10, 10, 10, 10};
    float lifetimeCentre[ParticleKeyCount] = {1, 1, 1, 1, 1, 1};
    float lifetimeSpread[ParticleKeyCount] = {};
    Vector3 directionCentre[ParticleKeyCount];
    Vector3 directionSpread[ParticleKeyCount] = {Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1),
                                                 Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1)};
    Vector4 color[ParticleKeyCount] = {Vector4(1, 1, 1, 1), Vector4(1, 1, 1, 1), Vector4(1, 1, 1, 1),
                                       Vector4(1, 1, 1, 1), Vector4(1, 1, 1, 1), Vector4(1, 1, 1, 1)};
    float size[ParticleKeyCount] = {1, 1, 1, 1, 1, 1};
    float speedCentre[ParticleKeyCount] = {1, 1, 1, 1, 1, 1};
    float speedSpread[ParticleKeyCount] = {};
};

enum ParticleEmitterShape : std::uint32_t {
    ParticleEmitterPoint = 0,
    ParticleEmitterBox = 1,
    ParticleEmitterPointList = 2,
};

struct ParticleFileData {
    static constexpr std::uint32_t CurrentVersion = 204;
    static constexpr std::uint32_t NoSpeedSpreadVersion = 203;
    static constexpr std::uint32_t CurrentSize = 453;
    static constexpr std::uint32_t NoSpeedSpreadSize = 429;
    // capacity x 6 indices must fit 16-bit indices.
    static constexpr std::uint32_t MaxCapacity = 10922;
    static constexpr float MaxEmission = 1000000.0f;

    std::uint32_t version = CurrentVersion;
    std::uint32_t capacity = 100;
    ParticleParameters parameters;
    std::uint32_t shape = ParticleEmitterPoint;
    Vector3 boundsMin;
    Vector3 boundsMax;
};

// Reads "data\\" + name. Throws FileError: "Incorrect "<name>" file format"
// (a fault past the header follows after a colon), "Incorrect "<name>" format
// version, current is 204", or the file layer's own error.
ParticleFileData ReadParticleFile(FileManager* files, const std::string& name);

}  // namespace Brassmoth
