// A frame of a live particle system allocates nothing: the simulation's and
// the sprite pool's free lists, the far-to-near sort and the vertex rebuild
// all work in buffers made with the system. This program replaces the global
// operator new to count the allocations made while counting is on, so it is
// a test program of its own.

#include "engine/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/SpriteGroupManager.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};

void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    void* block = nullptr;
    if (alignment <= alignof(std::max_align_t))
        block = std::malloc(size);
    else if (posix_memalign(&block, alignment, size) != 0)
        block = nullptr;
    if (!block && !nothrow)
        throw std::bad_alloc();
    return block;
}

// Counts the allocations made on any thread while it lives.
class AllocationCount {
public:
    AllocationCount() {
        allocations.store(0);
        counting.store(true);
    }
    ~AllocationCount() { counting.store(false); }
    std::size_t Made() const { return allocations.load(); }
};

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, 0, false); }
void* operator new[](std::size_t size) { return Allocate(size, 0, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0, true); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, std::size_t(a), false); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, std::size_t(a), false); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, std::size_t(a), true);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, std::size_t(a), true);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace Brassmoth;
using namespace ModelFixtures;

class ParticleAllocationTest : public SceneTest::RecordedScene {};

TEST_F(ParticleAllocationTest, AFrameOfALiveSystemAllocatesNothing) {
    // A steady stream: 400 particles a second from a box, each living half a
    // second and flying off at its own speed, so every frame sees births,
    // deaths and a new far-to-near order; the pool is larger than the live
    // count, so its free lists wrap around many times.
    ParticleParameters p;
    p.period = 1000.0f;  // one period outlasts the test
    p.gravityOn = 1;
    p.gravity = 2.0f;
    p.floorOn = 0;
    p.interpolate = 1;  // emission keys are rates per second
    for (std::uint32_t k = 0; k < ParticleKeyCount; ++k) {
        p.emission[k] = 400.0f;
        p.lifetimeCentre[k] = 0.5f;
        p.lifetimeSpread[k] = 0.2f;
        p.directionCentre[k] = Vector3(0, 1, 0);
        p.directionSpread[k] = Vector3(1, 1, 1);
        p.color[k] = Vector4(1, 0.5f, 0.25f, 1);
        p.size[k] = 0.1f;
        p.speedCentre[k] = 2.0f;
        p.speedSpread[k] = 1.0f;
    }
    ParticleFileImage image;
    image.capacity = 300;
    image.shape = ParticleEmitterBox;
    scene.dir.Write("data/fx/stream.psf", image.Bytes(p));
    scene.dir.Write("data/fx/stream.srf", Material(1, 1, 1, 1));
    std::unique_ptr<ParticleSystem> stream(scene.particles->LoadParticleSystem("fx\\stream.psf", nullptr));
    ASSERT_TRUE(stream);
    ParticleSystem* live = scene.particles->CreateParticleSystemInstance(stream.get());
    ASSERT_TRUE(live);
    ASSERT_EQ(1, live->GetSpriteGroup()->GetSort());
    SetRandomSeed(11);
    live->Start();
    for (int i = 0; i < 30; ++i)  // past the first lifetimes: births and deaths every frame
        scene.Frame(1.0 / 30.0);
    ASSERT_GT(live->GetLiveCount(), 100u);

    std::size_t made = 0;
    for (int i = 0; i < 60; ++i) {
        scene.clock->Advance(1.0 / 30.0);
        scene.timers->Update();
        {
            AllocationCount count;
            scene.particles->Update();
            scene.spriteGroups->Update();
            made += count.Made();
        }
        // The draw itself goes through the recording backend, which keeps a
        // trace; it is outside the particle system's frame.
        scene.lights->Update();
        scene.shaders->Update();
        scene.models->Render();
        scene.models->Present();
    }
    EXPECT_EQ(0u, made);
    EXPECT_GT(live->GetLiveCount(), 100u);
    EXPECT_EQ(0, scene.ErrorCount());
}

// The counter itself: an allocation while counting is on is seen.
TEST(AllocationCountTest, SeesAnAllocationOfTheStandardLibrary) {
    std::size_t made = 0;
    {
        AllocationCount count;
        std::vector<int> numbers(1000, 1);
        EXPECT_EQ(1000, numbers[999] * 1000);
        made = count.Made();
    }
    EXPECT_EQ(1u, made);
}

}  // namespace
