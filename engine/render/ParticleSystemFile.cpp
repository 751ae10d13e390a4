/*
 * Reads a particle file into a ParticleFileData and checks each value as it is read, so that a
 * fault names both the field and the file. The versioned header selects one of two accepted
 * layouts. After the header comes a fixed sequence of counts, flags, floats and six-key arrays,
 * read through Fields, which turns any value that is not finite into a FileError. The file is
 * closed before the plain data is returned.
 */
#include "engine/render/ParticleSystemFile.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"

#include <cmath>
#include <memory>

namespace Brassmoth {

namespace {

// The fields are read one by one, so that a file cut inside a field gets the
// file layer's short-read error for that field; a float must be finite.
class Fields {
public:
    // Holds references only, so the reader and the name must outlive it, as they do inside
    // ReadParticleFile.
    Fields(BinaryReader& in, const std::string& name) : in(in), name(name) {}

    [[noreturn]] void Fail(const std::string& fault) const {
        throw FileError("Incorrect \"" + name + "\" file format: " + fault);
    }

    std::uint8_t U8() { return in.ReadU8(); }
    std::uint32_t U32() { return in.ReadU32(); }
    // The what text names the field in the message, so "the gravity" yields a format error ending
    // in "the gravity is not a finite number".
    float F32(const char* what) {
        const float value = in.ReadF32();
        if (!std::isfinite(value))
            Fail(std::string(what) + " is not a finite number");
        return value;
    }
    void Keys(float (&keys)[ParticleKeyCount], const char* what) {
        for (float& key : keys)
            key = F32(what);
    }
    // Each key is read as x, y, then z, so six Vector3 keys consume 18 floats in that order.
    void Keys(Vector3 (&keys)[ParticleKeyCount], const char* what) {
        for (Vector3& key : keys) {
            key.x = F32(what);
            key.y = F32(what);
            key.z = F32(what);
        }
    }
    // Each key is read as x, y, z, then w, so six Vector4 keys consume 24 floats.
    void Keys(Vector4 (&keys)[ParticleKeyCount], const char* what) {
        for (Vector4& key : keys) {
            key.x = F32(what);
            key.y = F32(what);
            key.z = F32(what);
            key.w = F32(what);
        }
    }

private:
    BinaryReader& in;
    const std::string& name;
};

}  // namespace

ParticleFileData ReadParticleFile(FileManager* files, const std::string& name) {
    std::unique_ptr<FileBinary> file(files->Open(FileManager::GetDataPath(name), false, false));
    const std::string formatText = "Incorrect \"" + name + "\" file format";
    BinaryReader reader(*file);
    ParticleFileData data;
    data.version = reader.ReadVersionedHeader("QZPSF", formatText);
    // Only the two known versions pass; any other version, older or newer, is refused with the
    // current version in the message.
    if (data.version != ParticleFileData::CurrentVersion && data.version != ParticleFileData::NoSpeedSpreadVersion)
        throw FileError("Incorrect \"" + name + "\" format version, current is " +
                        std::to_string(ParticleFileData::CurrentVersion));
    // Version 203 files lack the speed spread keys, which are set to 0 below so that such
    // particles take exactly their speed key.
    const bool hasSpeedSpread = data.version == ParticleFileData::CurrentVersion;

    // The fields are read in file order; bytes after the last one are not read.
    Fields in(reader, name);
    data.capacity = in.U32();
    // For example, 0 and 10923 are refused, while 1 and 10922 pass.
    if (data.capacity == 0 || data.capacity > ParticleFileData::MaxCapacity)
        in.Fail("capacity " + std::to_string(data.capacity) + " is not between 1 and " +
                std::to_string(ParticleFileData::MaxCapacity));
    ParticleParameters& p = data.parameters;
    p.period = in.F32("the emitter period");
    // Written as a negation, so 0 and every negative period fail; F32 has already refused values
    // that are not finite.
    if (!(p.period > 0.0f))
        in.Fail("the emitter period is not above 0");
    p.gravityOn = in.U8();
    p.gravity = in.F32("the gravity");
    p.floorOn = in.U8();
    p.floorHeight = in.F32("the floor height");
    p.bounce = in.F32("the bounce factor");
    p.stopAtSlowBounce = in.U8();
    p.slowestBounce = in.F32("the slowest bounce factor");
    p.interpolate = in.U8();
    in.Keys(p.emission, "an emission key");
    // Only the upper bound is checked, so negative emission keys are accepted as read.
    for (float key : p.emission)
        if (key > ParticleFileData::MaxEmission)
            in.Fail("an emission key is above 1000000");
    in.Keys(p.lifetimeCentre, "a lifetime key");
    in.Keys(p.lifetimeSpread, "a lifetime spread key");
    in.Keys(p.directionCentre, "a direction key");
    in.Keys(p.directionSpread, "a direction spread key");
    in.Keys(p.color, "a colour key");
    in.Keys(p.size, "a size key");
    in.Keys(p.speedCentre, "a speed key");
    if (hasSpeedSpread)
        in.Keys(p.speedSpread, "a speed spread key");
    else
        for (float& key : p.speedSpread)
            key = 0.0f;
    // The shape is stored as read and is not compared with the ParticleEmitterShape values.
    data.shape = in.U32();
    data.boundsMin.x = in.F32("the emission box");
    data.boundsMin.y = in.F32("the emission box");
    data.boundsMin.z = in.F32("the emission box");
    data.boundsMax.x = in.F32("the emission box");
    data.boundsMax.y = in.F32("the emission box");
    data.boundsMax.z = in.F32("the emission box");
    // Closes the file before returning; reader still refers to it but is not used again.
    file.reset();
    return data;
}

}  // namespace Brassmoth
