#pragma once

// The description of a material: a flag word, four colours, two values, the
// blend factors and up to two texture stages, each naming a diffuse and an
// optional opacity image and saying how they are sampled and animated.
//
// Descriptors come from material files ("srf", see the file constructor) or
// are built in code (the convenience constructors, MakeTextureShader). The
// shader manager shares one set of loaded textures between every user whose
// descriptors are Equal; colours, values, blending, addressing, scale, offset
// and speed belong to each user and are not compared. A plain value; any
// thread may build one.

#include "engine/Vector4.h"

#include <cstdint>
#include <string>

namespace Brassmoth {

class FileManager;
class MessageManager;

struct ShaderStage {
    // Stage flags.
    static constexpr std::uint32_t MipMapping = 0x1;   // textures made with mip levels
    static constexpr std::uint32_t RandomStart = 0x2;  // each user starts its animation at a random time
    static constexpr std::uint32_t NoTexture = 0x4;    // the shader loads no texture for the stage

    // Animation types.
    static constexpr std::uint32_t AnimationNone = 0;
    static constexpr std::uint32_t AnimationGrid = 1;             // columns x rows frames in one texture
    static constexpr std::uint32_t AnimationDiffuseSequence = 2;  // one diffuse image per frame
    static constexpr std::uint32_t AnimationOpacitySequence = 3;  // one opacity image per frame
    static constexpr std::uint32_t AnimationBothSequences = 4;

    // Address modes: 0 clamps, any other value wraps.
    static constexpr std::uint32_t AddressClamp = 0;
    static constexpr std::uint32_t AddressWrap = 1;

    std::uint32_t flags = 0;
    std::uint32_t animationType = AnimationNone;
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
    std::uint32_t frameCount = 0;
    float speed = 0.0f;  // frames per second
    std::string diffuseName;  // lower case; empty for none
    std::string opacityName;  // lower case; empty for none
    std::uint32_t addressU = AddressClamp;
    std::uint32_t addressV = AddressClamp;
    float scaleU = 1.0f;
    float scaleV = 1.0f;
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    std::uint32_t currentFrame = 0;  // chosen by the shader user's animation
};

class ShaderDescriptor {
public:
    // Descriptor flags: bit 0 blends with the blend factors; the other bits
    // are carried along.
    static constexpr std::uint32_t AlphaBlend = 0x1;
    static constexpr std::uint32_t MaxStages = 2;
    static constexpr std::uint32_t FileVersion = 211;

    // The defaults, the given flags, no stages.
    explicit ShaderDescriptor(std::uint32_t flags = 0);
    // One stage animated as animationType over frameCount frames (a grid of
    // columns x rows when the type is a grid). A non-empty opacity name turns
    // on blending by source alpha; the opacity name "32bit" (in any case)
    // means the diffuse image carries its own alpha, so no opacity image is
    // named. clamp chooses clamping over wrapping.
    ShaderDescriptor(bool mipMapping, std::uint32_t animationType, std::uint32_t columns, std::uint32_t rows,
                     std::uint32_t frameCount, float speed, const std::string& diffuseName,
                     const std::string& opacityName, bool clamp);
    // One still stage when diffuseName is not empty, blending as above; here
    // only the exact opacity name "32bit" is dropped.
    ShaderDescriptor(bool mipMapping, const std::string& diffuseName, const std::string& opacityName, bool clamp);
    // Reads the material file "data\\" + name. Stage names without a folder
    // are taken from the material's folder. Every file fault (missing, short,
    // wrong length, magic or version, a stage without frames, a grid without
    // columns or rows, a speed that is not finite) is logged as an error and
    // thrown as an Error with the same text; a third stage throws FatalError.
    ShaderDescriptor(MessageManager* log, FileManager* files, const std::string& name);
    ShaderDescriptor(const ShaderDescriptor& other) = default;
    ShaderDescriptor& operator=(const ShaderDescriptor& other) = default;
    virtual ~ShaderDescriptor();

    // Adds a stage and returns its index. Names are stored in lower case; a
    // stage without animation keeps frame count 0; both address modes take
    // address. Throws FatalError "Shader Stages: buffer is overflowed" when
    // both stages are in use.
    std::uint32_t AddStage(std::uint32_t stageFlags, std::uint32_t animationType, std::uint32_t columns,
                           std::uint32_t rows, std::uint32_t frameCount, float speed, const std::string& diffuseName,
                           const std::string& opacityName, std::uint32_t address);
    // A stage without animation.
    std::uint32_t AddSimpleStage(std::uint32_t stageFlags, const std::string& diffuseName,
                                 const std::string& opacityName, std::uint32_t address);

    void SetColor1(const Vector4& color) { color1 = color; }
    void SetColor2(const Vector4& color) { color2 = color; }
    void SetColor3(const Vector4& color) { color3 = color; }
    void SetColor4(const Vector4& color) { color4 = color; }
    void SetValue1(float value) { value1 = value; }
    void SetValue2(float value) { value2 = value; }
    // index 0 sets the source factor, 1 the destination factor (the render
    // system's blend factor values); any other index is ignored.
    void SetBlend(std::uint32_t index, std::uint32_t factor);
    void AddFlags(std::uint32_t bits) { flags |= bits; }

    // Whether the two can share loaded textures: same stage names, same
    // flags apart from blending and the mip and random-start stage flags,
    // and for sequence animations the same type and frame count.
    bool Equals(const ShaderDescriptor& other) const;

    std::uint32_t GetFlags() const { return flags; }
    const Vector4& GetColor1() const { return color1; }
    const Vector4& GetColor2() const { return color2; }
    const Vector4& GetColor3() const { return color3; }
    const Vector4& GetColor4() const { return color4; }
    float GetValue1() const { return value1; }
    float GetValue2() const { return value2; }
    std::uint32_t GetBlendSource() const { return blendSource; }
    std::uint32_t GetBlendDestination() const { return blendDestination; }
    std::uint32_t GetStageCount() const { return stageCount; }
    // index below MaxStages; a larger one throws Error. Only the first
    // GetStageCount stages are in use.
    ShaderStage& GetStage(std::uint32_t index);
    const ShaderStage& GetStage(std::uint32_t index) const;
    // The sum, as signed bytes, of every character of the used stages' names.
    std::uint32_t GetChecksum() const { return checksum; }

    // The stage mip flag MakeTextureShader uses (off until set). Process-wide.
    static void SetDefaultMipMapping(bool on);
    static bool GetDefaultMipMapping();

private:
    void ReadFile(FileManager* files, const std::string& name);
    void UpdateChecksum();

    std::uint32_t flags = 0;
    Vector4 color1{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 color2{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 color3{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 color4{0.0f, 0.0f, 0.0f, 1.0f};
    float value1 = 0.0f;
    float value2 = 0.0f;
    std::uint32_t blendSource = 0;
    std::uint32_t blendDestination = 0;
    std::uint32_t stageCount = 0;
    ShaderStage stages[MaxStages];
    std::uint32_t checksum = 0;
};

// One stage over a grid of columns x rows frames (a still texture for 1 x 1),
// with the default mip flag and speed 0; blending by source alpha when the
// opacity name is not empty. An opacity name containing "32bit" names no
// image. No stage when the diffuse name is empty.
ShaderDescriptor MakeTextureShader(std::uint32_t columns, std::uint32_t rows, const std::string& diffuseName,
                                   const std::string& opacityName, bool clamp);
// MakeTextureShader over a 1 x 1 grid.
ShaderDescriptor MakeSingleTextureShader(const std::string& diffuseName, const std::string& opacityName, bool clamp);

}  // namespace Brassmoth
