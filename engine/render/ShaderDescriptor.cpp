/*
 * Builds material descriptors, either from a binary material file or in code, and decides which
 * descriptors may share loaded textures. Every path adds stages through AddStage, which
 * lower-cases names, resets the slot to defaults and recomputes the checksum over the names.
 * Equals first rejects on that checksum and then compares only the fields that decide which images
 * are loaded. The file constructor turns each FileError of ReadFile into a logged Error.
 * MakeTextureShader reads the process-wide default mip flag kept here.
 */
#include "engine/render/ShaderDescriptor.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace Brassmoth {

namespace {

// The render system's blend factors for blending by source alpha.
constexpr std::uint32_t BlendSourceAlpha = 4;
constexpr std::uint32_t BlendInverseSourceAlpha = 5;

// Stage flags that say how a user samples or starts the textures, not which
// textures are loaded.
constexpr std::uint32_t PerUserStageFlags = ShaderStage::MipMapping | ShaderStage::RandomStart;

// Passed to ReadVersionedHeader as the expected magic at the start of a material file.
constexpr char MaterialMagic[5] = {'Q', 'Z', 'S', 'R', 'F'};

// Atomic so a loading thread building a descriptor can read the flag while the main thread changes
// it; relaxed order suffices for a lone flag.
std::atomic<bool> defaultMipMapping{false};

std::uint32_t AddressFor(bool clamp) {
    return clamp ? ShaderStage::AddressClamp : ShaderStage::AddressWrap;
}

std::uint32_t StageFlagsFor(bool mipMapping) {
    return mipMapping ? ShaderStage::MipMapping : 0;
}

bool IsStillOrGrid(std::uint32_t animationType) {
    return animationType == ShaderStage::AnimationNone || animationType == ShaderStage::AnimationGrid;
}

// Reads four floats in x, y, z, w order, the layout of each colour in the file.
Vector4 ReadColor(BinaryReader& in) {
    Vector4 color;
    color.x = in.ReadF32();
    color.y = in.ReadF32();
    color.z = in.ReadF32();
    color.w = in.ReadF32();
    return color;
}

std::string IncorrectFormat(const std::string& name) {
    return "Incorrect \"" + name + "\" file format";
}

}  // namespace

ShaderDescriptor::ShaderDescriptor(std::uint32_t flags) : flags(flags) {}

ShaderDescriptor::ShaderDescriptor(bool mipMapping, std::uint32_t animationType, std::uint32_t columns,
                                   std::uint32_t rows, std::uint32_t frameCount, float speed,
                                   const std::string& diffuseName, const std::string& opacityName, bool clamp) {
    // Blending is switched on before the "32bit" check, so "32bit" still blends by source alpha
    // even though it names no image.
    if (!opacityName.empty()) {
        flags = AlphaBlend;
        blendSource = BlendSourceAlpha;
        blendDestination = BlendInverseSourceAlpha;
    }
    std::string opacity = ToLowerCopy(opacityName) == "32bit" ? std::string() : opacityName;
    AddStage(StageFlagsFor(mipMapping), animationType, columns, rows, frameCount, speed, diffuseName, opacity,
             AddressFor(clamp));
}

ShaderDescriptor::ShaderDescriptor(bool mipMapping, const std::string& diffuseName, const std::string& opacityName,
                                   bool clamp) {
    if (!opacityName.empty()) {
        flags = AlphaBlend;
        blendSource = BlendSourceAlpha;
        blendDestination = BlendInverseSourceAlpha;
    }
    // An empty diffuse name leaves the descriptor without stages, though blending may already be
    // on.
    if (!diffuseName.empty()) {
        // Here the comparison is case-sensitive, so "32BIT" stays as an opacity image name.
        std::string opacity = opacityName == "32bit" ? std::string() : opacityName;
        AddSimpleStage(StageFlagsFor(mipMapping), diffuseName, opacity, AddressFor(clamp));
    }
}

ShaderDescriptor::ShaderDescriptor(MessageManager* log, FileManager* files, const std::string& name) {
    try {
        ReadFile(files, name);
    } catch (const FileError& error) {
        // log may be null; then the fault is only thrown.
        if (log)
            log->Error(error.GetMessage());
        throw Error(error.GetMessage());
    }
}

ShaderDescriptor::~ShaderDescriptor() = default;

void ShaderDescriptor::ReadFile(FileManager* files, const std::string& name) {
    // Held by unique_ptr so the file object is deleted on every throw below.
    std::unique_ptr<FileBinary> file(files->Open(FileManager::GetDataPath(name), false, false));
    BinaryReader in(*file);

    // A file too short for the header is rejected before any read.
    if (in.GetSize() < BinaryReader::VersionedHeaderSize)
        throw FileError(IncorrectFormat(name));
    // A well-formed header of another version, say 210, fails with a message naming the current
    // version 211.
    if (in.ReadVersionedHeader(MaterialMagic, IncorrectFormat(name)) != FileVersion)
        throw FileError("Incorrect \"" + name + "\" format version, current is " + std::to_string(FileVersion));

    // The fixed part follows in this order: flags, four colours, two values, source and
    // destination blend factors, then the stage count.
    flags = in.ReadU32();
    SetColor1(ReadColor(in));
    SetColor2(ReadColor(in));
    SetColor3(ReadColor(in));
    SetColor4(ReadColor(in));
    SetValue1(in.ReadF32());
    SetValue2(in.ReadF32());
    blendSource = in.ReadU32();
    blendDestination = in.ReadU32();
    const std::uint32_t fileStageCount = in.ReadU32();

    const std::string directory = FileManager::GetDirectory(name);
    // Never more than MaxStages + 1 turns: the extra one overflows AddStage.
    for (std::uint32_t index = 0; index < fileStageCount; ++index) {
        std::uint32_t stageFlags = in.ReadU32();
        std::uint32_t animationType = in.ReadU32();
        std::uint32_t frameCount = 1;
        float speed = 0.0f;
        std::uint32_t columns = 1;
        std::uint32_t rows = 1;
        // A still stage stores no frame count or speed in the file; every other type stores both.
        if (animationType != ShaderStage::AnimationNone) {
            frameCount = in.ReadU32();
            speed = in.ReadF32();
            // Such a stage would make every user's animation divide by zero
            // or never settle on a frame.
            if (frameCount == 0 || !std::isfinite(speed))
                throw FileError(IncorrectFormat(name));
        }
        // Only grids store columns and rows; other types keep 1 x 1.
        if (animationType == ShaderStage::AnimationGrid) {
            columns = in.ReadU32();
            rows = in.ReadU32();
            if (columns == 0 || rows == 0)
                throw FileError(IncorrectFormat(name));
        }
        std::string names[2];
        for (std::string& stageName : names) {
            stageName = in.ReadString();
            // A name without any backslash is taken as relative to the material's own folder; a
            // name with one is kept as written.
            if (!stageName.empty() && stageName.find('\\') == std::string::npos)
                stageName = directory + "\\" + stageName;
        }
        std::uint32_t stageIndex =
            AddStage(stageFlags, animationType, columns, rows, frameCount, speed, names[0], names[1], 0);
        ShaderStage& stage = stages[stageIndex];
        stage.addressU = in.ReadU32();
        stage.addressV = in.ReadU32();
        stage.scaleU = in.ReadF32();
        stage.scaleV = in.ReadF32();
        stage.offsetU = in.ReadF32();
        stage.offsetV = in.ReadF32();
    }
}

std::uint32_t ShaderDescriptor::AddStage(std::uint32_t stageFlags, std::uint32_t animationType,
                                         std::uint32_t columns, std::uint32_t rows, std::uint32_t frameCount,
                                         float speed, const std::string& diffuseName,
                                         const std::string& opacityName, std::uint32_t address) {
    // Checked before anything is written, so an overflow leaves the existing stages and checksum
    // untouched.
    if (stageCount >= MaxStages)
        throw FatalError("Shader Stages: buffer is overflowed");
    ShaderStage& stage = stages[stageCount];
    // Resetting to defaults clears scale, offset and currentFrame left in the slot by earlier use.
    stage = ShaderStage();
    stage.flags = stageFlags;
    stage.animationType = animationType;
    stage.columns = columns;
    stage.rows = rows;
    stage.frameCount = animationType == ShaderStage::AnimationNone ? 0 : frameCount;
    stage.speed = speed;
    stage.diffuseName = ToLowerCopy(diffuseName);
    stage.opacityName = ToLowerCopy(opacityName);
    stage.addressU = address;
    stage.addressV = address;
    ++stageCount;
    // Runs after stageCount grows, so the new stage's names are part of the sum.
    UpdateChecksum();
    return stageCount - 1;
}

std::uint32_t ShaderDescriptor::AddSimpleStage(std::uint32_t stageFlags, const std::string& diffuseName,
                                               const std::string& opacityName, std::uint32_t address) {
    return AddStage(stageFlags, ShaderStage::AnimationNone, 1, 1, 1, 0.0f, diffuseName, opacityName, address);
}

void ShaderDescriptor::SetBlend(std::uint32_t index, std::uint32_t factor) {
    if (index == 0)
        blendSource = factor;
    else if (index == 1)
        blendDestination = factor;
}

bool ShaderDescriptor::Equals(const ShaderDescriptor& other) const {
    // The checksum is a cheap first test: equal names give equal sums, but equal sums do not prove
    // equal names, so names are compared again below. AlphaBlend is masked out because blending
    // belongs to each user.
    if (checksum != other.checksum || (flags & ~AlphaBlend) != (other.flags & ~AlphaBlend) ||
        stageCount != other.stageCount)
        return false;
    for (std::uint32_t index = 0; index < stageCount; ++index) {
        const ShaderStage& a = stages[index];
        const ShaderStage& b = other.stages[index];
        if ((a.flags & ~PerUserStageFlags) != (b.flags & ~PerUserStageFlags))
            return false;
        // A grid is one image however it is cut; sequences load one image
        // per frame, so their length matters.
        if (!(IsStillOrGrid(a.animationType) && IsStillOrGrid(b.animationType)) &&
            (a.animationType != b.animationType || a.frameCount != b.frameCount))
            return false;
        if (a.diffuseName != b.diffuseName || a.opacityName != b.opacityName)
            return false;
    }
    return true;
}

ShaderStage& ShaderDescriptor::GetStage(std::uint32_t index) {
    // Bounded by MaxStages, not stageCount, so an unused slot can still be reached.
    if (index >= MaxStages)
        throw Error("Shader Stages: no stage " + std::to_string(index));
    return stages[index];
}

const ShaderStage& ShaderDescriptor::GetStage(std::uint32_t index) const {
    return const_cast<ShaderDescriptor*>(this)->GetStage(index);
}

void ShaderDescriptor::SetDefaultMipMapping(bool on) {
    defaultMipMapping.store(on, std::memory_order_relaxed);
}

bool ShaderDescriptor::GetDefaultMipMapping() {
    return defaultMipMapping.load(std::memory_order_relaxed);
}

void ShaderDescriptor::UpdateChecksum() {
    std::uint32_t sum = 0;
    for (std::uint32_t index = 0; index < stageCount; ++index) {
        // Each char is widened as signed, so a byte above 127 lowers the sum, and the sum wraps
        // modulo 2^32; "ab" gives 97 + 98 = 195.
        for (const std::string* name : {&stages[index].diffuseName, &stages[index].opacityName})
            for (char character : *name)
                sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(character)));
    }
    checksum = sum;
}

ShaderDescriptor MakeTextureShader(std::uint32_t columns, std::uint32_t rows, const std::string& diffuseName,
                                   const std::string& opacityName, bool clamp) {
    ShaderDescriptor descriptor(0);
    if (!opacityName.empty()) {
        descriptor.AddFlags(ShaderDescriptor::AlphaBlend);
        descriptor.SetBlend(0, BlendSourceAlpha);
        descriptor.SetBlend(1, BlendInverseSourceAlpha);
    }
    if (!diffuseName.empty()) {
        // In 64 bits, so that a huge grid cannot wrap round to no frames.
        std::uint64_t frames = std::min<std::uint64_t>(static_cast<std::uint64_t>(columns) * rows, 0xFFFFFFFFu);
        // Unlike the constructors, any opacity name merely containing "32bit", anywhere, is
        // dropped.
        std::string opacity = opacityName.find("32bit") != std::string::npos ? std::string() : opacityName;
        // 4 x 2 gives 8 frames and a grid stage; 1 x 1 gives 1 and a still stage; a 0 in either
        // gives 0 frames and also a still stage.
        descriptor.AddStage(StageFlagsFor(ShaderDescriptor::GetDefaultMipMapping()),
                            frames > 1 ? ShaderStage::AnimationGrid : ShaderStage::AnimationNone, columns, rows,
                            static_cast<std::uint32_t>(frames), 0.0f, diffuseName, opacity, AddressFor(clamp));
    }
    return descriptor;
}

ShaderDescriptor MakeSingleTextureShader(const std::string& diffuseName, const std::string& opacityName, bool clamp) {
    return MakeTextureShader(1, 1, diffuseName, opacityName, clamp);
}

}  // namespace Brassmoth
