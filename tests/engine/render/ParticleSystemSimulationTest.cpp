/*
 * Drives ParticleSimulation directly, with no scene or renderer. Emitter pairs a SpritePool with a
 * simulation of the same capacity, and each Step passes the pool to Update, which both births
 * particles into free sprites and places them. The tests count births per step and then read
 * particle and sprite state back. The behaviour covered is fifth-of-period bursts without
 * interpolation, looping over long steps, a full pool, short lifetimes, movement and colour along
 * the keys, floor bounces, and repeatable runs under a fixed random seed.
 */
#include "engine/render/ParticleSystemSimulation.h"

#include "engine/Random.h"
#include "engine/render/SpriteGroupPool.h"
#include "tests/engine/render/ParticleParameterSets.h"

#include <gtest/gtest.h>

using namespace Brassmoth;
using namespace ParticleParameterSets;

namespace {

// One particle as each fifth of the period begins.
ParticleParameters OneAFifth() {
    // Starts from the still, long-lived Quiet parameters, so only the emission keys decide how
    // many particles exist.
    ParticleParameters p = Quiet();
    p.interpolate = 0;
    Fill(p.emission, 1.0f);
    return p;
}

// sprites is declared before simulation, so the pool exists first. The bounds (-1,-1,-1) to
// (1,1,1) are the emitter box passed to every simulation made here.
struct Emitter {
    explicit Emitter(const ParticleParameters& parameters, std::uint32_t capacity = 100,
                 std::uint32_t shape = ParticleEmitterPoint)
        : sprites(capacity), simulation(capacity, parameters, shape, Vector3(-1, -1, -1), Vector3(1, 1, 1)) {}
    SpritePool sprites;
    ParticleSimulation simulation;
    void Step(float dt) { simulation.Update(dt, sprites); }
};

// Without interpolation, each fifth's emission value is a count emitted once, when the elapsed
// time passes that fifth's start. With 0.0625 s steps in a one-second period, the starts 0, 0.2,
// 0.4, 0.6 and 0.8 fall in frames 1, 4, 7, 10 and 13. Frame 16 reaches 1.0, emits nothing and,
// without looping, stops emission. That gives 5 × 3 = 15 live sprites, since none die within their
// 100 s lifetime.
TEST(ParticleSimulationTest, BurstsOncePerFifthWithoutInterpolation) {
    ParticleParameters p = Quiet();
    p.interpolate = 0;
    Fill(p.emission, 3.0f);
    Emitter run(p);
    run.simulation.Start();
    std::vector<std::uint32_t> births;
    std::uint32_t before = 0;
    for (int frame = 1; frame <= 17; ++frame) {
        run.Step(0.0625f);
        births.push_back(run.simulation.GetLiveCount() - before);
        before = run.simulation.GetLiveCount();
    }
    // Fifths begin at frames 1, 4, 7, 10 and 13; frame 16 ends the period.
    const std::vector<std::uint32_t> expected = {3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 0, 0};
    EXPECT_EQ(expected, births);
    EXPECT_FALSE(run.simulation.IsEmitting());
    EXPECT_EQ(15u, run.sprites.GetLiveCount());
}

// With a 0.03 s period each fifth lasts 0.006 s. 0.1 s wraps to 0.01, inside the second fifth, so
// key 1 gives 2. The total 0.2 s wraps to 0.02, inside the fourth fifth, so key 3 adds 4, for 6.
// Only the fifth holding the wrapped time bursts, not every fifth the step crossed.
TEST(ParticleSimulationTest, LoopingWrapsLongStepsAndEmitsByTheWrappedTime) {
    ParticleParameters p = Quiet();
    p.interpolate = 0;
    p.period = 0.03f;
    const float emission[ParticleKeyCount] = {1, 2, 3, 4, 5, 6};
    std::copy(std::begin(emission), std::end(emission), p.emission);
    Emitter run(p);
    run.simulation.SetLooping(1);
    run.simulation.Start();
    run.Step(0.1f);  // wrapped to 0.01: second fifth
    EXPECT_EQ(2u, run.simulation.GetLiveCount());
    run.Step(0.1f);  // wrapped to 0.02: fourth fifth
    EXPECT_EQ(6u, run.simulation.GetLiveCount());
    EXPECT_TRUE(run.simulation.IsEmitting());
}

// 100 a second for 0.1 s asks for ten particles, but the pool holds two. The rest are dropped, not
// queued, so the second step cannot raise the peak above 2 either.
TEST(ParticleSimulationTest, ExhaustedPoolDropsTheRest) {
    ParticleParameters p = Quiet();
    Fill(p.emission, 100.0f);  // ten per 0.1 s step
    Emitter run(p, 2);
    run.simulation.Start();
    run.Step(0.1f);
    EXPECT_EQ(2u, run.simulation.GetLiveCount());
    EXPECT_EQ(2u, run.sprites.GetLiveCount());
    run.Step(0.1f);
    EXPECT_EQ(2u, run.simulation.GetPeakCount());
}

// A 0.01 s lifetime is shorter than the 0.05 s step, so the particle is born and removed in the
// same Update, and its sprite is freed with it.
TEST(ParticleSimulationTest, ShortLivedParticleDiesAtItsFirstUpdate) {
    ParticleParameters p = OneAFifth();
    Fill(p.lifetimeCentre, 0.01f);
    Emitter run(p);
    run.simulation.Start();
    run.Step(0.05f);
    EXPECT_EQ(0u, run.simulation.GetLiveCount());
    EXPECT_EQ(0u, run.sprites.GetLiveCount());
}

// With speed 1 along (1,0,0), x reaches 10 after 0.1 s. Over a one-second lifetime, age 0.1 lies
// halfway from key 0 to key 1, so alpha goes from 1 toward 0 and reaches 0.5. The lone particle is
// read from slot 99, the last of the hundred.
TEST(ParticleSimulationTest, MovesAlongItsDirectionAndFades) {
    ParticleParameters p = OneAFifth();
    Fill(p.lifetimeCentre, 1.0f);
    Fill(p.speedCentre, 1.0f);
    Fill(p.color, Vector4(1, 1, 1, 1));
    p.color[1] = Vector4(1, 1, 1, 0);
    Fill(p.size, 2.0f);
    Emitter run(p);
    run.simulation.SetPosition(Vector3(0, 0, 3));
    run.simulation.Start();
    run.Step(0.1f);  // age 0.1: halfway from key 0 to key 1
    const Sprite* sprite = run.sprites.Get(run.simulation.GetParticle(99).sprite);
    ASSERT_NE(nullptr, sprite);
    EXPECT_NEAR(10.0f, sprite->position.x, 1e-4f);  // one hundred units a second
    EXPECT_EQ(3.0f, sprite->position.z);
    EXPECT_NEAR(0.5f, sprite->color.w, 1e-5f);
    EXPECT_EQ(2.0f, sprite->size);
}

// The particle starts at z 0 and falls toward the floor at -1, which it reaches within the first
// 0.1 s step. It is set just above the floor at -0.999, its fall speed is cleared, and its
// direction is turned to +z. Its speed factor becomes the bounce 0.9 only when 0.9 is above the
// slowest bounce; otherwise it becomes 0. With stop set, a zero factor removes the particle at the
// next update. Stop() ends emission, so that update adds no new particle.
TEST(ParticleSimulationTest, FloorBounces) {
    struct Case {
        const char* what;
        float slowest;
        std::uint8_t stop;
        std::uint32_t liveAfterSecond;
    };
    const Case cases[] = {
        {"bounces back up", 0.4f, 1, 1},
        {"too slow a bounce dies next update", 0.95f, 1, 0},
        {"too slow a bounce lives on without stop", 0.95f, 0, 1},
    };
    for (const Case& c : cases) {
        ParticleParameters p = OneAFifth();
        Fill(p.directionCentre, Vector3(0, 0, -1));
        Fill(p.speedCentre, 1.0f);
        p.gravityOn = 1;
        p.floorOn = 1;
        p.floorHeight = -1.0f;
        p.bounce = 0.9f;
        p.slowestBounce = c.slowest;
        p.stopAtSlowBounce = c.stop;
        Emitter run(p);
        run.simulation.Start();
        run.Step(0.1f);
        const Particle& particle = run.simulation.GetParticle(99);
        const Sprite* sprite = run.sprites.Get(particle.sprite);
        EXPECT_NEAR(-0.999f, sprite->position.z, 1e-5f) << c.what;
        EXPECT_EQ(0.0f, particle.fallSpeed) << c.what;
        EXPECT_EQ(1.0f, particle.direction.z) << c.what;
        EXPECT_EQ(c.slowest < 0.9f ? 0.9f : 0.0f, particle.speedFactor) << c.what;
        run.simulation.Stop();
        run.Step(0.1f);
        EXPECT_EQ(c.liveAfterSecond, run.simulation.GetLiveCount()) << c.what;
        EXPECT_EQ(c.liveAfterSecond, run.sprites.GetLiveCount()) << c.what;
    }
}

// Default parameters with a box emitter draw random directions and lifetimes. Seeding right before
// each run must reproduce the same x and z positions. The non-empty check keeps the comparison
// from passing on two empty lists.
TEST(ParticleSimulationTest, SameSeedSameParticles) {
    ParticleParameters p;  // the self-made defaults: random directions and lifetimes
    Fill(p.lifetimeSpread, 0.5f);
    Fill(p.speedSpread, 0.5f);
    auto positions = [&p] {
        SetRandomSeed(42);
        Emitter run(p, 100, ParticleEmitterBox);
        run.simulation.SetLooping(1);
        run.simulation.Start();
        for (int i = 0; i < 30; ++i)
            run.Step(0.05f);
        std::vector<float> out;
        for (std::uint32_t i = 0; i < 100; ++i)
            if (!run.sprites.Get(i)->free)
                out.insert(out.end(), {run.sprites.Get(i)->position.x, run.sprites.Get(i)->position.z});
        return out;
    };
    const std::vector<float> first = positions();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, positions());
}

}  // namespace
