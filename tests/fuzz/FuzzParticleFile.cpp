// Particle files, read as the particle system manager reads them: through the
// file manager from the data folder. A file the reader accepts must keep the
// reader's promises, on which the emitter relies without checking again.

#include "engine/render/ParticleSystemFile.h"
#include "tests/engine/render/ParticleFixtures.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>

using namespace Brassmoth;
using ModelFixtures::ParticleFile;

namespace {

// Ends the process with abort on any broken promise, so libFuzzer counts the input as a finding;
// Tolerate catches only the reader's own errors and lets an abort through.
void Require(bool promise) {
    if (!promise)
        std::abort();
}

void Finite(float value) { Require(std::isfinite(value)); }
void Finite(const Vector3& value) {
    Finite(value.x);
    Finite(value.y);
    Finite(value.z);
}
void Finite(const Vector4& value) {
    Finite(value.x);
    Finite(value.y);
    Finite(value.z);
    Finite(value.w);
}
// Checks every one of the ParticleKeyCount keys, each through the float, Vector3 or Vector4
// overload that fits Key.
template <class Key>
void Finite(const Key (&keys)[ParticleKeyCount]) {
    for (const Key& key : keys)
        Finite(key);
}

// What ReadParticleFile promises of the data it returns.
void CheckPromises(const ParticleFileData& data) {
    // A returned file has one of just two versions; any other version must have been refused by
    // the reader.
    Require(data.version == ParticleFileData::CurrentVersion ||
            data.version == ParticleFileData::NoSpeedSpreadVersion);
    // Capacity lies in 1..MaxCapacity, so zero, or anything over the maximum, means the reader let
    // bad data through.
    Require(data.capacity >= 1 && data.capacity <= ParticleFileData::MaxCapacity);
    const ParticleParameters& p = data.parameters;
    Finite(p.period);
    // The period must be strictly positive, so both 0 and negative periods fail here.
    Require(p.period > 0.0f);
    for (float value : {p.gravity, p.floorHeight, p.bounce, p.slowestBounce})
        Finite(value);
    Finite(p.emission);
    // Emission keys are bounded only from above; no lower bound is checked.
    for (float key : p.emission)
        Require(key <= ParticleFileData::MaxEmission);
    Finite(p.lifetimeCentre);
    Finite(p.lifetimeSpread);
    Finite(p.directionCentre);
    Finite(p.directionSpread);
    Finite(p.color);
    Finite(p.size);
    Finite(p.speedCentre);
    Finite(p.speedSpread);
    // A file of the version without speed spread must come back with every speed spread key zero.
    if (data.version == ParticleFileData::NoSpeedSpreadVersion)
        for (float key : p.speedSpread)
            Require(key == 0.0f);
    Finite(data.boundsMin);
    Finite(data.boundsMax);
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    // Each seed is a default fixture with at most one to three fields changed. The last one sits
    // at the edges the checks allow: the largest capacity, the largest emission and a period of
    // 1e-6.
    ParticleFile current, older, point, pointList, busiest;
    older.version = ParticleFileData::NoSpeedSpreadVersion;
    point.shape = ParticleEmitterPoint;
    pointList.shape = ParticleEmitterPointList;
    busiest.capacity = ParticleFileData::MaxCapacity;
    busiest.emission[0] = ParticleFileData::MaxEmission;
    busiest.period = 1e-6f;
    return {current.Bytes(), older.Bytes(), point.Bytes(), pointList.Bytes(), busiest.Bytes()};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/effects/fuzz.psf", data, size);
    // The file is written under data/ with '/' separators but named to the file manager with '\\'.
    // The promises are checked only when the reader returns; a refusal skips them.
    FuzzSupport::Tolerate([&] { CheckPromises(ReadParticleFile(&folder.files, "effects\\fuzz.psf")); });
    return 0;
}
