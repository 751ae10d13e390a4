// The emitter fields the game writes between frames (emission time,
// emitting, start-once, emitter box, emission keys, colour keys), each shown
// through registered systems run by the scene's frames: births counted,
// sprites placed, and, on the GL backend, the drawn alpha read back.

#include "engine/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/SpriteGroupPool.h"
#include "tools/writers/MaterialWriter.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/engine/render/ParticleParameterSets.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Brassmoth;
using namespace ModelFixtures;
using namespace ParticleParameterSets;
using SceneTest::RecordedScene;
using SceneTest::Scene;

namespace {

constexpr double FieldStep = 1.0 / 16.0;

// Five particles as the period begins, none after, in a one-second period.
ParticleParameters Burst() {
    ParticleParameters p = Quiet();
    p.interpolate = 0;
    Fill(p.emission, 0.0f);
    p.emission[0] = 5.0f;
    return p;
}

// Sixteen particles a second, one per frame of the scene's step.
ParticleParameters Steady() {
    ParticleParameters p = Quiet();
    Fill(p.emission, 16.0f);
    return p;
}

class ParticleFieldsTest : public RecordedScene {
protected:
    // A registered copy of a template read from a file with these parameters.
    ParticleSystem* Make(const ParticleParameters& parameters, std::uint32_t capacity = 200) {
        ParticleFileImage image;
        image.capacity = capacity;
        scene.dir.Write("data/fx/field.psf", image.Bytes(parameters));
        scene.dir.Write("data/fx/field.srf", Material(1, 1, 1, 1));
        templates.emplace_back(scene.particles->LoadParticleSystem("fx\\field.psf", nullptr));
        EXPECT_EQ("fx\\field.psf", templates.back()->GetName());
        return scene.particles->CreateParticleSystemInstance(templates.back().get());
    }

    // The births of each frame; before runs ahead of frame i.
    std::vector<std::uint32_t> Births(ParticleSystem* system, int frames,
                                      const std::function<void(int)>& before = {}) {
        std::vector<std::uint32_t> births;
        for (int i = 0; i < frames; ++i) {
            if (before)
                before(i);
            const std::uint32_t alive = system->GetLiveCount();
            scene.Frame(FieldStep);
            births.push_back(system->GetLiveCount() - alive);
        }
        return births;
    }

    // The live sprites of the system inside [low, high].
    static std::uint32_t CountInside(ParticleSystem* system, const Vector3& low, const Vector3& high) {
        SpritePool& sprites = system->GetSpriteGroup()->GetSprites();
        std::uint32_t inside = 0;
        for (std::uint32_t i = 0; i < sprites.GetCapacity(); ++i) {
            const Sprite* sprite = sprites.Get(i);
            if (sprite == nullptr || sprite->free)
                continue;
            const Vector3& p = sprite->position;
            inside += p.x >= low.x && p.y >= low.y && p.z >= low.z && p.x <= high.x && p.y <= high.y &&
                      p.z <= high.z;
        }
        return inside;
    }

    std::vector<std::unique_ptr<ParticleSystem>> templates;
};

TEST_F(ParticleFieldsTest, EmissionTimeZeroRestartsABurst) {
    ParticleSystem* restarted = Make(Burst());
    ParticleSystem* untouched = Make(Burst());
    restarted->Start();
    untouched->Start();
    // Frame 3 is still in the first fifth of the period: only the restart
    // gives a second burst there.
    const auto restart = [&](int frame) {
        if (frame == 2) {
            restarted->SetEmissionTime(0.0f);
            EXPECT_EQ(0.0f, restarted->GetEmissionTime());
        }
    };
    EXPECT_EQ((std::vector<std::uint32_t>{5, 0, 5, 0}), Births(restarted, 4, restart));
    EXPECT_EQ(10u, restarted->GetPeakCount());
    EXPECT_EQ(5u, untouched->GetPeakCount());
}

TEST_F(ParticleFieldsTest, EmittingOffAndOnPausesAndResumesBirths) {
    ParticleSystem* system = Make(Steady());
    system->SetLooping(1);
    system->SetEmitting(1);
    const auto toggle = [&](int frame) {
        if (frame == 2)
            system->SetEmitting(0);
        if (frame == 5)
            system->SetEmitting(1);
    };
    EXPECT_EQ((std::vector<std::uint32_t>{1, 1, 0, 0, 0, 1, 1}), Births(system, 7, toggle));
    EXPECT_TRUE(system->IsEmitting());
    EXPECT_TRUE(system->IsLooping());
}

TEST_F(ParticleFieldsTest, StartOnceEmitsOnePeriodAndThenStops) {
    ParticleParameters half = Steady();
    half.period = 0.5f;  // eight frames
    ParticleSystem* once = Make(half);
    ParticleSystem* looping = Make(half);
    for (ParticleSystem* system : {once, looping}) {
        system->SetLooping(1);
        system->SetEmissionTime(0.25f);
    }
    once->SetStartOnce(1);
    looping->Start();
    EXPECT_TRUE(once->IsEmitting());
    EXPECT_EQ(0.0f, once->GetEmissionTime());

    // The period's last frame reaches its end and emits nothing.
    const std::vector<std::uint32_t> expected = {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(expected, Births(once, 12));
    EXPECT_FALSE(once->IsEmitting());
    EXPECT_FALSE(once->IsStartOnce());
    EXPECT_EQ(0.0f, once->GetEmissionTime());
    EXPECT_EQ((std::vector<std::uint32_t>(12, 1)), Births(looping, 12));

    // Started once again, the next period runs the same way.
    once->SetStartOnce(1);
    EXPECT_EQ(expected, Births(once, 12));
}

TEST_F(ParticleFieldsTest, ParticlesAreBornInsideTheWrittenBox) {
    ParticleSystem* system = Make(Steady());  // a point emitter in its file
    system->SetLooping(1);
    system->SetPosition(Vector3(100, 0, 0));
    system->Start();
    EXPECT_EQ(0, system->GetEmitterBox().GetUse());

    // The box is offset by the emitter position, as a box from a file is.
    const Vector3 firstLow(110, 20, 30), firstHigh(112, 22, 32);
    system->SetEmitterBox(BoundingBox(Vector3(10, 20, 30), Vector3(12, 22, 32)));
    EXPECT_EQ(1, system->GetEmitterBox().GetUse());
    Births(system, 6);
    EXPECT_EQ(6u, CountInside(system, firstLow, firstHigh));

    // Moved: the particles born from now on lie in the new box. Writing sets
    // the use field whatever the written box holds.
    BoundingBox moved = system->GetEmitterBox();
    moved.SetBounds(Vector3(-5, -5, 40), Vector3(-4, -4, 41));
    moved.SetUse(0);
    system->SetEmitterBox(moved);
    EXPECT_EQ(1, system->GetEmitterBox().GetUse());
    Births(system, 5);
    EXPECT_EQ(6u, CountInside(system, firstLow, firstHigh));
    EXPECT_EQ(5u, CountInside(system, Vector3(95, -5, 40), Vector3(96, -4, 41)));

    // A copy carries the written box; with the use field cleared the file's
    // point emitter is back.
    ParticleSystem* copy = scene.particles->CreateParticleSystemInstance(system);
    EXPECT_EQ(1, copy->GetEmitterBox().GetUse());
    EXPECT_EQ(-5.0f, copy->GetEmitterBox().GetMin().x);
    system->SetEmitterBoxUse(0);
    system->SetPosition(Vector3(7, 8, 9));
    Births(system, 3);
    EXPECT_EQ(3u, CountInside(system, Vector3(7, 8, 9), Vector3(7, 8, 9)));
    EXPECT_EQ(14u, system->GetLiveCount());
}

TEST_F(ParticleFieldsTest, HalvedEmissionValuesGiveHalfTheParticles) {
    struct Case {
        const char* what;
        std::uint8_t interpolate;
        float emission;
        int frames;
        std::uint32_t full;
    };
    // Per second over one looping second, and per fifth of a 1.25 s period
    // (five bursts: the frame that ends the period bursts key 0 again).
    const Case cases[] = {
        {"per second", 1, 40.0f, 16, 40},
        {"per fifth", 0, 6.0f, 20, 36},
    };
    for (const Case& c : cases) {
        ParticleParameters parameters = Quiet();
        parameters.interpolate = c.interpolate;
        parameters.period = c.interpolate ? 1.0f : 1.25f;
        Fill(parameters.emission, c.emission);
        ParticleSystem* full = Make(parameters);
        ParticleSystem* half = Make(parameters);
        for (std::uint32_t k = 0; k < ParticleKeyCount; ++k)
            half->SetEmission(k, templates.back()->GetEmission(k) * 0.5f);
        EXPECT_EQ(c.emission * 0.5f, half->GetEmission(5)) << c.what;
        EXPECT_EQ(c.emission, full->GetEmission(5)) << c.what;
        for (ParticleSystem* system : {full, half}) {
            system->SetLooping(1);
            system->Start();
        }
        for (int i = 0; i < c.frames; ++i)
            scene.Frame(FieldStep);
        EXPECT_EQ(c.full, full->GetLiveCount()) << c.what;
        EXPECT_EQ(c.full / 2, half->GetLiveCount()) << c.what;
        scene.particles->DestroyParticleSystem(full);
        scene.particles->DestroyParticleSystem(half);
    }
}

TEST_F(ParticleFieldsTest, WrittenValuesStayWithinWhatAFileMayHold) {
    ParticleSystem* system = Make(Steady());
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float written;
        float kept;
    } cases[] = {{2.5f, 2.5f}, {-3.0f, 0.0f}, {5e6f, 1e6f}, {infinity, 0.0f}, {nan, 0.0f}};
    for (const Case& c : cases) {
        system->SetEmission(2, c.written);
        EXPECT_EQ(c.kept, system->GetEmission(2)) << c.written;
    }
    system->SetEmission(6, 9.0f);  // past the sixth key: ignored
    EXPECT_EQ(16.0f, system->GetEmission(5));
    system->SetEmissionTime(nan);
    EXPECT_EQ(0.0f, system->GetEmissionTime());
}

// The colour keys' alpha scaled by an owner is the alpha the sprites are
// drawn with: a white sprite blended over black shows half its brightness.
TEST(ParticleFieldsGLTest, AlphaScaledByHalfDrawsHalfAlphaSprites) {
    Scene scene(nullptr);
    ParticleParameters parameters = Burst();
    parameters.emission[0] = 1.0f;
    Fill(parameters.size, 2.0f);
    Fill(parameters.color, Vector4(1, 1, 1, 1));
    scene.dir.Write("data/fx/glow.psf", ParticleFileImage().Bytes(parameters));
    // An alpha-blended material: source alpha over the inverse source alpha.
    DataWriters::MaterialRecord material;
    material.flags = ShaderDescriptor::AlphaBlend;
    material.blendSource = 4;
    material.blendDestination = 5;
    scene.dir.Write("data/fx/glow.srf", material.Bytes());
    std::unique_ptr<ParticleSystem> source(scene.particles->LoadParticleSystem("fx\\glow.psf", nullptr));
    ASSERT_EQ("fx\\glow.psf", source->GetName());
    ParticleSystem* system = scene.particles->CreateParticleSystemInstance(source.get());
    system->Start();
    const Vector2 centre = scene.cameras->Project(scene.GetCamera(), Vector3(0, 0, 0));

    struct Case {
        float scale;
        int brightness;
    } cases[] = {{1.0f, 255}, {0.5f, 128}, {0.25f, 64}};
    for (const Case& c : cases) {
        for (std::uint32_t k = 0; k < ParticleKeyCount; ++k) {
            Vector4 color = source->GetColorKey(k);
            color.w *= c.scale;
            system->SetColorKey(k, color);
        }
        scene.Frame(FieldStep);
        ASSERT_EQ(1u, system->GetLiveCount());
        const Sprite* sprite = system->GetSpriteGroup()->GetSprites().Get(system->GetSimulation().GetParticle(99).sprite);
        ASSERT_NE(nullptr, sprite);
        EXPECT_FLOAT_EQ(c.scale, sprite->color.w);
        const Scene::Rgb pixel =
            Scene::PixelOf(scene.Capture(), std::uint32_t(centre.x), std::uint32_t(centre.y));
        for (int channel : {pixel.r, pixel.g, pixel.b})
            EXPECT_NEAR(c.brightness, channel, 3) << "alpha x " << c.scale;
    }
    EXPECT_EQ(1.0f, source->GetColorKey(0).w) << "the template keeps its keys";
}

}  // namespace
