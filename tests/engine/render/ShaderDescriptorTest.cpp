/*
 * Tests ShaderDescriptor's defaults, stage building, checksum and equality. Stages are added
 * through AddStage or AddSimpleStage, which lower-case texture names, and at most two fit. The
 * checksum is the signed-byte sum of the names. Two parameterised tables drive the rest.
 * BuiltCases builds descriptors through each constructor and factory and checks the resulting
 * flags, blend and first stage. EqualityCases builds one two-stage material twice, changes one
 * copy, and checks Equals in both directions.
 */
#include "engine/render/ShaderDescriptor.h"

#include "engine/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Brassmoth;

TEST(ShaderDescriptorTest, StartsWithTheDefaultMaterial) {
    ShaderDescriptor descriptor(0x30);
    // Flags given to the constructor are kept unchanged; colours default to white, except colour
    // 4, which is opaque black.
    EXPECT_EQ(descriptor.GetFlags(), 0x30u);
    EXPECT_FALSE(descriptor.GetColor1().NotEquals(Vector4(1, 1, 1, 1)));
    EXPECT_FALSE(descriptor.GetColor3().NotEquals(Vector4(1, 1, 1, 1)));
    EXPECT_FALSE(descriptor.GetColor4().NotEquals(Vector4(0, 0, 0, 1)));
    EXPECT_EQ(descriptor.GetStageCount(), 0u);
    EXPECT_EQ(descriptor.GetBlendSource(), 0u);
    // With no stages there are no names to sum.
    EXPECT_EQ(descriptor.GetChecksum(), 0u);
}

TEST(ShaderDescriptorTest, AddStageStoresLowerCaseNamesAndAThirdStageIsFatal) {
    ShaderDescriptor descriptor;
    // Returns the new stage's index. The third argument becomes columns, the frame count 9 is
    // dropped because the animation is AnimationNone, and the last argument sets both addressU and
    // addressV.
    EXPECT_EQ(descriptor.AddStage(ShaderStage::RandomStart, ShaderStage::AnimationNone, 3, 2, 9, 4.0f,
                                  "Models\\Wood.JPG", "ALPHA.tga", 1),
              0u);
    EXPECT_EQ(descriptor.AddStage(0, ShaderStage::AnimationDiffuseSequence, 1, 1, 16, 12.5f, "fx\\fire.jpg", "", 0),
              1u);
    const ShaderStage& still = descriptor.GetStage(0);
    EXPECT_EQ(still.diffuseName, "models\\wood.jpg");
    EXPECT_EQ(still.opacityName, "alpha.tga");
    EXPECT_EQ(still.frameCount, 0u);  // no animation, whatever was asked
    EXPECT_EQ(still.columns, 3u);
    EXPECT_EQ(still.addressU, 1u);
    EXPECT_EQ(still.addressV, 1u);
    // Scale and offset are not arguments and take their defaults, 1 and 0.
    EXPECT_FLOAT_EQ(still.scaleU, 1.0f);
    EXPECT_FLOAT_EQ(still.offsetV, 0.0f);
    EXPECT_EQ(descriptor.GetStage(1).frameCount, 16u);
    EXPECT_FLOAT_EQ(descriptor.GetStage(1).speed, 12.5f);

    // The third stage throws FatalError with this exact message and leaves the count at 2; reading
    // stage 2 throws Error.
    try {
        descriptor.AddSimpleStage(0, "third.bmp", "", 0);
        FAIL() << "a third stage was accepted";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.GetMessage(), "Shader Stages: buffer is overflowed");
    }
    EXPECT_EQ(descriptor.GetStageCount(), 2u);
    EXPECT_THROW(descriptor.GetStage(2), Error);
}

TEST(ShaderDescriptorTest, ChecksumSumsTheNamesAsSignedBytes) {
    ShaderDescriptor descriptor;
    descriptor.AddSimpleStage(0, "ab", "c", 0);
    // Diffuse and opacity names both count: 'a' 97 + 'b' 98 + 'c' 99 = 294.
    EXPECT_EQ(descriptor.GetChecksum(), 97u + 98u + 99u);
    descriptor.AddSimpleStage(0, "\xE9", "", 0);  // -23 as a signed byte
    // The sum wraps in unsigned arithmetic: 294 − 23 = 271.
    EXPECT_EQ(descriptor.GetChecksum(), 97u + 98u + 99u - 23u);
    ShaderDescriptor copy(descriptor);
    EXPECT_EQ(copy.GetChecksum(), descriptor.GetChecksum());
    EXPECT_TRUE(copy.Equals(descriptor));
}

namespace {

// Expected results for one builder: descriptor flags, blend factors, stage count and, when there
// is a stage, that stage's fields.
struct BuiltCase {
    const char* name;
    std::function<ShaderDescriptor()> build;
    std::uint32_t flags;
    std::uint32_t blendSource;
    std::uint32_t blendDestination;
    std::uint32_t stageCount;
    // The first stage, when there is one.
    std::uint32_t stageFlags;
    std::uint32_t animationType;
    std::uint32_t frameCount;
    float speed;
    const char* diffuseName;
    const char* opacityName;
    std::uint32_t address;
};

// Lets gtest print a failing parameter by its name.
std::ostream& operator<<(std::ostream& out, const BuiltCase& c) {
    return out << c.name;
}

// From the rows: a non-empty opacity always sets flag 1 with blend 4/5, even when the name is
// dropped. The first bool gives the MipMapping stage flag. The last bool picks address 0 when true
// and 1 when false. A 4 by 2 texture shader grid has 8 frames. An opacity name holding "32bit" in
// lower case is dropped, as is a grid's "32BIT". An empty diffuse yields no stage.
const BuiltCase BuiltCases[] = {
    {"GridDropsThe32BitOpacityInAnyCaseButStillBlends",
     [] { return ShaderDescriptor(true, ShaderStage::AnimationGrid, 4, 2, 8, 5.0f, "Fire.TGA", "32BIT", true); },
     1, 4, 5, 1, ShaderStage::MipMapping, ShaderStage::AnimationGrid, 8, 5.0f, "fire.tga", "", 0},
    {"GridWithoutOpacityNeitherBlendsNorClamps",
     [] { return ShaderDescriptor(false, ShaderStage::AnimationGrid, 2, 2, 4, 1.0f, "a.bmp", "", false); },
     0, 0, 0, 1, 0, ShaderStage::AnimationGrid, 4, 1.0f, "a.bmp", "", 1},
    {"SingleDropsTheExact32Bit", [] { return ShaderDescriptor(false, "A.bmp", "32bit", true); },
     1, 4, 5, 1, 0, ShaderStage::AnimationNone, 0, 0.0f, "a.bmp", "", 0},
    {"SingleKeepsAnother32BitSpelling", [] { return ShaderDescriptor(true, "a.bmp", "32BIT", false); },
     1, 4, 5, 1, ShaderStage::MipMapping, ShaderStage::AnimationNone, 0, 0.0f, "a.bmp", "32bit", 1},
    {"SingleWithoutDiffuseHasNoStage", [] { return ShaderDescriptor(false, "", "o.bmp", true); },
     1, 4, 5, 0, 0, 0, 0, 0.0f, "", "", 0},
    {"TextureShaderOverAGridAnimatesItsFrames", [] { return MakeTextureShader(4, 2, "Sheet.tga", "", true); },
     0, 0, 0, 1, 0, ShaderStage::AnimationGrid, 8, 0.0f, "sheet.tga", "", 0},
    {"TextureShaderDropsAnyNameHolding32Bit",
     [] { return MakeTextureShader(1, 1, "a.tga", "cursor_32bit_alpha", false); },
     1, 4, 5, 1, 0, ShaderStage::AnimationNone, 0, 0.0f, "a.tga", "", 1},
    {"TextureShaderMatches32BitByCase", [] { return MakeTextureShader(1, 1, "a.tga", "cursor_32BIT", false); },
     1, 4, 5, 1, 0, ShaderStage::AnimationNone, 0, 0.0f, "a.tga", "cursor_32bit", 1},
    {"SingleTextureShaderWithoutDiffuse", [] { return MakeSingleTextureShader("", "o.tga", false); },
     1, 4, 5, 0, 0, 0, 0, 0.0f, "", "", 0},
};

class ShaderDescriptorBuiltTest : public ::testing::TestWithParam<BuiltCase> {};

}  // namespace

TEST_P(ShaderDescriptorBuiltTest, BuildsTheExpectedMaterial) {
    const BuiltCase& c = GetParam();
    ShaderDescriptor descriptor = c.build();
    EXPECT_EQ(descriptor.GetFlags(), c.flags);
    EXPECT_EQ(descriptor.GetBlendSource(), c.blendSource);
    EXPECT_EQ(descriptor.GetBlendDestination(), c.blendDestination);
    ASSERT_EQ(descriptor.GetStageCount(), c.stageCount);
    // Zero-stage rows have no stage to check.
    if (c.stageCount == 0)
        return;
    const ShaderStage& stage = descriptor.GetStage(0);
    EXPECT_EQ(stage.flags, c.stageFlags);
    EXPECT_EQ(stage.animationType, c.animationType);
    EXPECT_EQ(stage.frameCount, c.frameCount);
    EXPECT_EQ(stage.diffuseName, c.diffuseName);
    EXPECT_EQ(stage.opacityName, c.opacityName);
    EXPECT_EQ(stage.addressU, c.address);
    EXPECT_EQ(stage.addressV, c.address);
    EXPECT_FLOAT_EQ(stage.speed, c.speed);
}

INSTANTIATE_TEST_SUITE_P(Constructors, ShaderDescriptorBuiltTest, ::testing::ValuesIn(BuiltCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShaderDescriptorTest, TextureShaderTakesTheDefaultMipFlag) {
    // Process-wide state, so it is restored to false before any assertion can stop the test.
    EXPECT_FALSE(ShaderDescriptor::GetDefaultMipMapping());
    ShaderDescriptor::SetDefaultMipMapping(true);
    ShaderDescriptor mipped = MakeSingleTextureShader("a.tga", "", true);
    ShaderDescriptor::SetDefaultMipMapping(false);
    ShaderDescriptor plain = MakeSingleTextureShader("a.tga", "", true);
    EXPECT_EQ(mipped.GetStage(0).flags, ShaderStage::MipMapping);
    EXPECT_EQ(plain.GetStage(0).flags, 0u);
    // The mip flag alone does not make two descriptors unequal.
    EXPECT_TRUE(mipped.Equals(plain));
}

namespace {

ShaderDescriptor SequenceMaterial() {
    // Stage 0 is an 8-frame diffuse sequence with an opacity mask; stage 1 is a still texture, so
    // the changes below can hit either kind.
    ShaderDescriptor descriptor(0x10);
    descriptor.AddStage(0, ShaderStage::AnimationDiffuseSequence, 1, 1, 8, 10.0f, "fx\\fire.jpg", "fx\\mask.jpg", 1);
    descriptor.AddSimpleStage(0, "detail.tga", "", 1);
    return descriptor;
}

struct EqualityCase {
    const char* name;
    std::function<void(ShaderDescriptor&)> change;
    bool equal;
};

std::ostream& operator<<(std::ostream& out, const EqualityCase& c) {
    return out << c.name;
}

// Equal rows change what, by the test's name, does not decide the loaded textures: colours,
// values, blending, addressing, scale and offset, speed, mip and random-start flags, and a still
// stage's grid. Unequal rows change descriptor flag 0x20, NoTexture, a sequence's frame count or
// type, or a name.
const EqualityCase EqualityCases[] = {
    {"Colours", [](ShaderDescriptor& d) { d.SetColor2(Vector4(0.5f, 0, 0, 1)); d.SetColor4(Vector4(1, 1, 1, 1)); },
     true},
    {"Values", [](ShaderDescriptor& d) { d.SetValue1(3.0f); d.SetValue2(-1.0f); }, true},
    {"BlendAndBlendFlag", [](ShaderDescriptor& d) { d.SetBlend(0, 4); d.SetBlend(1, 5); d.AddFlags(1); }, true},
    {"AddressScaleOffsetSpeed",
     [](ShaderDescriptor& d) {
         ShaderStage& s = d.GetStage(0);
         s.addressU = 0;
         s.scaleV = 2.0f;
         s.offsetU = 0.5f;
         s.speed = 30.0f;
     },
     true},
    {"MipAndRandomStartStageFlags",
     [](ShaderDescriptor& d) { d.GetStage(0).flags |= ShaderStage::MipMapping | ShaderStage::RandomStart; }, true},
    {"GridSizeOfAStillStage", [](ShaderDescriptor& d) { d.GetStage(1).columns = 4; }, true},
    {"StillStageBecomesAGridOverTheSameImage",
     [](ShaderDescriptor& d) {
         ShaderStage& s = d.GetStage(1);
         s.animationType = ShaderStage::AnimationGrid;
         s.frameCount = 4;
     },
     true},
    {"OtherDescriptorFlag", [](ShaderDescriptor& d) { d.AddFlags(0x20); }, false},
    {"NoTextureStageFlag", [](ShaderDescriptor& d) { d.GetStage(1).flags |= ShaderStage::NoTexture; }, false},
    {"SequenceFrameCount", [](ShaderDescriptor& d) { d.GetStage(0).frameCount = 9; }, false},
    {"SequenceType",
     [](ShaderDescriptor& d) { d.GetStage(0).animationType = ShaderStage::AnimationOpacitySequence; }, false},
    {"OpacityName", [](ShaderDescriptor& d) { d.GetStage(0).opacityName = "fx\\mbsk.jpg"; }, false},
    {"SameChecksumOtherDiffuse", [](ShaderDescriptor& d) { d.GetStage(1).diffuseName = "detail.gta"; }, false},
};

class ShaderDescriptorEqualityTest : public ::testing::TestWithParam<EqualityCase> {};

}  // namespace

TEST_P(ShaderDescriptorEqualityTest, ComparesOnlyWhatDecidesTheLoadedTextures) {
    const EqualityCase& c = GetParam();
    ShaderDescriptor base = SequenceMaterial();
    ShaderDescriptor changed = SequenceMaterial();
    c.change(changed);
    EXPECT_EQ(changed.Equals(base), c.equal);
    // Checked both ways so neither side's stages alone decide the result.
    EXPECT_EQ(base.Equals(changed), c.equal);
}

INSTANTIATE_TEST_SUITE_P(Changes, ShaderDescriptorEqualityTest, ::testing::ValuesIn(EqualityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShaderDescriptorTest, StageCountsMustMatch) {
    ShaderDescriptor one;
    one.AddSimpleStage(0, "a.bmp", "", 0);
    ShaderDescriptor two(one);
    // An empty name adds 0, so the checksums match and only the differing stage count makes the
    // descriptors unequal.
    two.AddSimpleStage(0, "", "", 0);  // adds nothing to the checksum
    EXPECT_EQ(one.GetChecksum(), two.GetChecksum());
    EXPECT_FALSE(one.Equals(two));
}
