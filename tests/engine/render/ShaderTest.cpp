// Shaders, shader users and the shader manager without a device: frame names
// and the extension fall-back, the animation clocks and the sharing rules.
// Stages here load no texture (stage flag bit 2), so no render system is needed.

#include "engine/render/Shader.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/ShaderUser.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/Random.h"
#include "engine/TimerManager.h"
#include "tests/support/TempDir.h"
#include "tools/writers/MaterialWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

using namespace Brassmoth;
using TestSupport::TempDir;

namespace {

struct FrameNameCase {
    const char* name;
    std::uint32_t frameCount;
    std::uint32_t frame;
    const char* expected;
};

// Each case keeps the name up to the digits and the extension, and only the count of digits comes
// from the frame count: 16 frames need two digits, so frame 7 of "fire00.jpg" overwrites the two
// characters before ".jpg" with "07", while 100 frames need three, giving "smoke042.bmp".
TEST(ShaderFrameName, ReplacesTheDigitsBeforeTheExtension) {
    const FrameNameCase cases[] = {
        {"fx\\fire00.jpg", 16, 0, "fx\\fire00.jpg"},
        {"fx\\fire00.jpg", 16, 7, "fx\\fire07.jpg"},
        {"fx\\fire00.jpg", 16, 15, "fx\\fire15.jpg"},
        {"fx\\spark0.tga", 9, 8, "fx\\spark8.tga"},
        {"fx\\smoke000.bmp", 100, 42, "fx\\smoke042.bmp"},
        // The digits counted are those of the frame count, whatever the name holds.
        {"glow0.jpg", 10, 3, "glo03.jpg"},
        // Too short a name keeps none of its characters.
        {"a.jpg", 100, 5, "005.jpg"},
        {"", 4, 1, "1."},
    };
    for (const auto& c : cases) {
        // The streamed name and frame number tell the failing row apart, since several rows share
        // a name.
        EXPECT_EQ(Shader::MakeFrameName(c.name, c.frameCount, c.frame), c.expected) << c.name << " frame " << c.frame;
    }
}

// Builds a shader manager over a fresh temporary directory, with its file manager rooted there
// under "data" and no render device, so shaders and users can be created, shared and released with
// nothing drawn.
class ShaderManagerTest : public ::testing::Test {
protected:
    // A descriptor with one stage that loads no texture.
    static ShaderDescriptor Untextured(const std::string& diffuse, std::uint32_t type = ShaderStage::AnimationNone,
                                       std::uint32_t columns = 1, std::uint32_t rows = 1, std::uint32_t frames = 1,
                                       float speed = 0.0f) {
        ShaderDescriptor descriptor;
        // The NoTexture flag keeps the diffuse name from ever being loaded; animation type, grid
        // size, frame count and speed are passed through unchanged.
        descriptor.AddStage(ShaderStage::NoTexture, type, columns, rows, frames, speed, diffuse, "", 0);
        return descriptor;
    }

    // The one-byte content is enough for the image-name lookups, which only need the file to be
    // there.
    void WriteData(const std::string& relative) { dir.Write("data/" + relative, "x"); }

    MessageManager log{"Test", false, false, "", ""};
    TempDir dir;
    FileManager files{&log, dir.Path(), "data"};
    TimerManager timers;
    // The shaders of every test come from this manager, which shares the fixture's log, files and
    // timers.
    ShaderManager shaders{&log, &files, &timers, nullptr, nullptr};
};

TEST_F(ShaderManagerTest, ExtensionFallBackFindsJp2ThenBmpElseKeepsJpg) {
    // A shader with an empty descriptor, made only to call ResolveImageName against the files
    // written below.
    Shader shader(&log, &files, nullptr, nullptr, shaders.GetTextureManager(), ShaderDescriptor());
    WriteData("only_bmp.bmp");
    WriteData("both.jp2");
    WriteData("both.bmp");
    WriteData("real.jpg");
    WriteData("real.bmp");
    EXPECT_EQ(shader.ResolveImageName("data\\only_bmp.jpg"), "data\\only_bmp.bmp");
    // With both "both.jp2" and "both.bmp" present, jp2 wins, so jp2 is looked for before bmp.
    EXPECT_EQ(shader.ResolveImageName("data\\both.jpg"), "data\\both.jp2");
    // An existing jpg is kept even though "real.bmp" also exists: the fall-back only runs when the
    // jpg itself is absent.
    EXPECT_EQ(shader.ResolveImageName("data\\real.jpg"), "data\\real.jpg");
    // When no candidate exists the name is returned as given, not an empty or altered one.
    EXPECT_EQ(shader.ResolveImageName("data\\missing.jpg"), "data\\missing.jpg");
    // Only "jpg" falls back, in any case.
    EXPECT_EQ(shader.ResolveImageName("data\\only_bmp.JPG"), "data\\only_bmp.bmp");
    // A tga name is returned as is even if a same-named bmp were present, since only jpg names
    // fall back.
    EXPECT_EQ(shader.ResolveImageName("data\\only_bmp.tga"), "data\\only_bmp.tga");
}

// The variant differs from the first descriptor in colour, flags, blend and address mode only; the
// two users still get one shader, so these are per-user states and take no part in matching
// shaders.
TEST_F(ShaderManagerTest, EqualDescriptorsShareOneShaderUntilTheLastUserGoes) {
    ShaderUser* first = shaders.CreateShaderUser(Untextured("a.jpg"));
    ShaderDescriptor variant = Untextured("a.jpg");
    variant.SetColor1(Vector4(0.5f, 0.5f, 0.5f, 1.0f));
    variant.AddFlags(ShaderDescriptor::AlphaBlend);
    variant.SetBlend(0, 2);
    variant.SetBlend(1, 3);
    variant.GetStage(0).addressU = 1;
    ShaderUser* second = shaders.CreateShaderUser(variant);
    EXPECT_EQ(first->GetShader(), second->GetShader());
    EXPECT_EQ(shaders.GetShaderCount(), 1u);
    EXPECT_EQ(shaders.GetShaderUserCount(), 2u);
    EXPECT_EQ(first->GetShader()->GetUserCount(), 2u);
    // Each user keeps its own states.
    EXPECT_EQ(first->GetBlendSource(), 0u);
    EXPECT_EQ(second->GetBlendSource(), 2u);
    EXPECT_EQ(second->GetStage(0).addressU, 1u);

    ShaderUser* other = shaders.CreateShaderUser(Untextured("b.jpg"));
    EXPECT_NE(other->GetShader(), first->GetShader());
    EXPECT_EQ(shaders.GetShaderCount(), 2u);

    // The shader outlives the release of its first user because the second still holds it; only
    // when its user count reaches zero is it removed, taking the shader count from 2 to 1.
    shaders.ReleaseShaderUser(first);
    EXPECT_EQ(shaders.GetShaderCount(), 2u);
    EXPECT_EQ(second->GetShader()->GetUserCount(), 1u);
    shaders.ReleaseShaderUser(second);
    EXPECT_EQ(shaders.GetShaderCount(), 1u);
    EXPECT_EQ(shaders.GetShaderUserCount(), 1u);
    shaders.ReleaseShaderUser(other);
    EXPECT_EQ(shaders.GetShaderCount(), 0u);
    EXPECT_EQ(shaders.GetShaderUserCount(), 0u);
}

// Releasing null returns quietly, but a user from another manager is not found in this one and
// throws FatalError, while the owning manager still counts it.
TEST_F(ShaderManagerTest, ReleasingAnUnknownUserIsFatalAndNullIsIgnored) {
    shaders.ReleaseShaderUser(nullptr);
    ShaderManager elsewhere(&log, &files, &timers, nullptr, nullptr);
    ShaderUser* foreign = elsewhere.CreateShaderUser(Untextured("a.jpg"));
    try {
        shaders.ReleaseShaderUser(foreign);
        FAIL() << "no FatalError";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.GetMessage(), "Shader Manager: Failed to remove shader");
    }
    EXPECT_EQ(elsewhere.GetShaderUserCount(), 1u);
}

TEST_F(ShaderManagerTest, UnreadableMaterialGivesTheDefaultDescriptor) {
    const std::int32_t before = log.GetMessageCount();
    // A missing material file still yields a user, built from the default descriptor, with an
    // error as the last logged message.
    ShaderUser* user = shaders.LoadShaderUser("models\\missing.srf");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetStageCount(), 0u);
    EXPECT_EQ(user->GetFlags(), 0u);
    EXPECT_EQ(user->GetColor1().x, 1.0f);
    EXPECT_GT(log.GetMessageCount(), before);
    EXPECT_EQ(log.GetMessage(log.GetMessageCount() - 1).type, LogError);

    // A third stage in the file is caught as well.
    DataWriters::MaterialRecord three;
    std::fill(std::begin(three.colors), std::end(three.colors), 0.0f);
    for (int s = 0; s < 3; ++s) {
        DataWriters::StageRecord stage = DataWriters::SimpleStage("x");
        stage.addressU = stage.addressV = 0;
        stage.scaleU = stage.scaleV = 0;
        three.stages.push_back(stage);
    }
    dir.Write("data/three.srf", three.Bytes());
    // This file has three stages; the load falls back to the same default descriptor, and the
    // shader count staying at 1 shows it shares the shader made for the missing file above.
    ShaderUser* fallback = shaders.LoadShaderUser("three.srf");
    EXPECT_EQ(fallback->GetStageCount(), 0u);
    EXPECT_EQ(shaders.GetShaderCount(), 1u);
}

// Grid of 4 columns by 2 rows, 8 frames at 8 per second. After 0.3 s the clock is 2.4, frame 2,
// column 2, row 0. The window is 0.99 of a cell (0.25·0.99 = 0.2475, 0.5·0.99 = 0.495), inset by
// 0.005 of a cell, so offsetU is 0.25·2.005 = 0.50125. V counts rows from the bottom, so top row 0
// sits at 0.5·1.005 = 0.5025. currentFrame stays 0, since a grid moves its window rather than
// changing frames.
TEST_F(ShaderManagerTest, GridStageMovesItsWindowToTheCell) {
    ShaderUser* user = shaders.CreateShaderUser(Untextured("grid.jpg", ShaderStage::AnimationGrid, 4, 2, 8, 8.0f));
    user->Advance(0.3f);
    const ShaderStage& stage = user->GetStage(0);
    EXPECT_NEAR(user->GetAnimationTime(0), 2.4f, 1e-5f);
    EXPECT_EQ(stage.currentFrame, 0u);
    EXPECT_FLOAT_EQ(stage.scaleU, 0.2475f);
    EXPECT_FLOAT_EQ(stage.scaleV, 0.495f);
    EXPECT_FLOAT_EQ(stage.offsetU, 0.50125f);
    EXPECT_FLOAT_EQ(stage.offsetV, 0.5025f);

    // Frame 5: column 1, row 1, the bottom cell row.
    user->Advance(0.35f);
    // 2.4 + 0.35·8 = 5.2, frame 5: column 5 mod 4 = 1 gives 0.25·1.005, and row 1, the bottom one,
    // gives 0.5·0.005.
    EXPECT_FLOAT_EQ(stage.offsetU, 0.2475f * 1.005f / 0.99f);
    EXPECT_FLOAT_EQ(stage.offsetV, 0.495f * 0.005f / 0.99f);
    // Exactly 8.0 is not reduced and shows frame 8 mod 8 = 0: the top-left cell.
    ShaderUser* whole = shaders.CreateShaderUser(Untextured("grid.jpg", ShaderStage::AnimationGrid, 4, 2, 8, 8.0f));
    whole->Advance(1.0f);
    // A single 1.0 s step lands on exactly 8.0, which is not reduced, so the clock wraps only once
    // it passes the frame count.
    EXPECT_EQ(whole->GetAnimationTime(0), 8.0f);
    EXPECT_FLOAT_EQ(whole->GetStage(0).offsetU, 0.2475f * 0.005f / 0.99f);
    EXPECT_FLOAT_EQ(whole->GetStage(0).offsetV, 0.5025f);
}

// Ten frames at ten per second: 0.75 s gives 7.5, frame 7; another 0.25 s gives exactly 10.0,
// kept, showing frame 10 mod 10 = 0; a further 0.05 s passes 10 and wraps the clock to 0.5.
TEST_F(ShaderManagerTest, SequenceStageWrapsItsClock) {
    ShaderUser* user =
        shaders.CreateShaderUser(Untextured("fire00.jpg", ShaderStage::AnimationDiffuseSequence, 1, 1, 10, 10.0f));
    user->Advance(0.75f);
    EXPECT_EQ(user->GetStage(0).currentFrame, 7u);
    user->Advance(0.25f);
    EXPECT_FLOAT_EQ(user->GetAnimationTime(0), 10.0f);
    EXPECT_EQ(user->GetStage(0).currentFrame, 0u);
    user->Advance(0.05f);
    EXPECT_NEAR(user->GetAnimationTime(0), 0.5f, 1e-5f);
    EXPECT_EQ(user->GetStage(0).currentFrame, 0u);

    ShaderUser* other =
        shaders.CreateShaderUser(Untextured("fire00.jpg", ShaderStage::AnimationDiffuseSequence, 1, 1, 10, 10.0f));
    // One step of 1.05 s ends at the same 0.5, so wrapping does not depend on how the time was
    // split.
    other->Advance(1.05f);
    EXPECT_NEAR(other->GetAnimationTime(0), 0.5f, 1e-5f);
    EXPECT_EQ(other->GetStage(0).currentFrame, 0u);
    EXPECT_EQ(other->GetShader()->GetFrameCount(0), 10u);
}

// With RandomStart each new user's clock begins somewhere in [0, 16), the stage's frame count;
// with seed 7, eight users give more than four distinct start times.
TEST_F(ShaderManagerTest, RandomStartGivesEachUserItsOwnTime) {
    ShaderDescriptor descriptor = Untextured("fire00.jpg", ShaderStage::AnimationDiffuseSequence, 1, 1, 16, 5.0f);
    descriptor.GetStage(0).flags |= ShaderStage::RandomStart;
    SetRandomSeed(7);
    std::set<float> times;
    for (int i = 0; i < 8; ++i) {
        float time = shaders.CreateShaderUser(descriptor)->GetAnimationTime(0);
        EXPECT_GE(time, 0.0f);
        EXPECT_LT(time, 16.0f);
        times.insert(time);
    }
    EXPECT_GT(times.size(), 4u);
    // A stage without the flag starts its clock at zero.
    EXPECT_EQ(shaders.CreateShaderUser(Untextured("still.jpg"))->GetAnimationTime(0), 0.0f);
}

// Each user below sets one bad parameter: zero frames, zero grid columns, a speed too large for
// the clock, and a negative speed. After three steps each must still show a frame in range: frame
// 0, an untouched window of scale 1, or for the fast stage a clock no greater than its 3 frames.
TEST_F(ShaderManagerTest, DegenerateAnimationsNeitherHangNorDivideByZero) {
    // No frames, no grid columns, a speed far beyond the clock's precision.
    ShaderUser* noFrames =
        shaders.CreateShaderUser(Untextured("a00.jpg", ShaderStage::AnimationDiffuseSequence, 1, 1, 0, 10.0f));
    ShaderUser* noColumns = shaders.CreateShaderUser(Untextured("b.jpg", ShaderStage::AnimationGrid, 0, 2, 4, 10.0f));
    ShaderUser* fast = shaders.CreateShaderUser(Untextured("c00.jpg", ShaderStage::AnimationDiffuseSequence, 1, 1, 3, 1e30f));
    ShaderUser* backwards =
        shaders.CreateShaderUser(Untextured("d00.jpg", ShaderStage::AnimationDiffuseSequence, 1, 1, 3, -5.0f));
    for (int i = 0; i < 3; ++i) {
        noFrames->Advance(0.1f);
        noColumns->Advance(0.1f);
        fast->Advance(0.1f);
        backwards->Advance(0.1f);
    }
    EXPECT_EQ(noFrames->GetStage(0).currentFrame, 0u);
    // With zero frames the shader holds no texture for frame 0 of stage 0.
    EXPECT_EQ(noFrames->GetShader()->GetTexture(0, 0), nullptr);
    EXPECT_EQ(noColumns->GetStage(0).currentFrame, 0u);
    EXPECT_EQ(noColumns->GetStage(0).scaleU, 1.0f);
    EXPECT_LE(fast->GetAnimationTime(0), 3.0f);
    EXPECT_LT(fast->GetStage(0).currentFrame, 3u);
    EXPECT_EQ(backwards->GetStage(0).currentFrame, 0u);
}

// Update moves every user's clock by speed times the timer's delta, so the timers must be updated
// first for the delta to be set.
TEST_F(ShaderManagerTest, UpdateAdvancesEveryUserByTheFrameStep) {
    ShaderUser* user =
        shaders.CreateShaderUser(Untextured("fire00.jpg", ShaderStage::AnimationDiffuseSequence, 1, 1, 10, 10.0f));
    timers.Update();
    shaders.Update();
    EXPECT_NEAR(user->GetAnimationTime(0), 10.0f * timers.GetDelta(), 1e-4f);
}

}  // namespace
