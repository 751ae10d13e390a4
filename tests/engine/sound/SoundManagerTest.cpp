/*
 * Tests SoundManager's bookkeeping and request queue against a scripted system whose sounds only
 * record each call in a shared vector, plus one check through the real DS7 system and a pulled
 * backend. ScriptedSystem gives every ScriptedSound a pointer to its calls, so the order of the
 * entries is the order in which the manager drove the sounds. TakeCalls drops the update entries
 * and empties the vector between checks. Queued requests run only on Update(true), while the
 * immediate forms run at once.
 */
#include "engine/Error.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundBuffer.h"
#include "engine/sound/SoundBufferManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystem.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

using namespace Brassmoth;
using namespace SoundFixtures;

namespace {

// A sound system of scripted sounds: each records what is asked of it, and a
// sound whose file name starts with "refuse" answers false to Play.
class ScriptedBuffer : public SoundBuffer {
public:
    using SoundBuffer::SoundBuffer;
    explicit ScriptedBuffer(const SoundBuffer& source) : SoundBuffer(source) {}
    void Create(const SoundBuffer*) override {}
    void ReleaseBuffers() override {}
    bool WriteSegment(std::uint32_t, const std::uint8_t*, std::uint32_t) override { return true; }
    void QueueSegment(std::uint32_t) override {}
    void UnqueueProcessedBuffers(std::vector<std::uint32_t>*) override {}
};

class ScriptedSound : public Sound {
public:
    ScriptedSound(SoundBufferManager* buffers, const std::string& name, std::vector<std::string>* calls)
        : Sound(nullptr, buffers, name), calls(calls)
    {
    }
    bool Play() override
    {
        calls->push_back(fileName + " play");
        // This is a prefix test, so "refuse" and any name starting with it fail to play.
        if (fileName.rfind("refuse", 0) == 0)
            return false;
        // The state changes only on success, so a refused sound stays stopped.
        state = SoundPlaying;
        return true;
    }
    void Pause() override
    {
        calls->push_back(fileName + " pause");
        state = SoundPaused;
    }
    void Stop() override
    {
        calls->push_back(fileName + " stop");
        state = SoundStopped;
    }
    void Update() override { calls->push_back(fileName + " update"); }
    std::uint32_t GetState() const override { return state; }

private:
    std::vector<std::string>* calls;
    std::uint32_t state = SoundStopped;
};

class ScriptedSystem : public SoundSystem {
public:
    ScriptedSystem() : SoundSystem(nullptr, nullptr, nullptr, false) {}
    std::unique_ptr<Sound> CreateSound(const std::string& name) override
    {
        // A name starting with "missing" throws the same kind of FileError the file layer raises,
        // before any sound is made.
        if (name.rfind("missing", 0) == 0)
            throw FileError("Failed to open \"" + name + "\" file");
        return std::make_unique<ScriptedSound>(bufferManager, name, &calls);
    }
    std::unique_ptr<Sound> CreateSoundCopy(const Sound&) override { return nullptr; }
    std::unique_ptr<SoundBuffer> CreateSoundBuffer(const std::string& name) override
    {
        return std::make_unique<ScriptedBuffer>(nullptr, nullptr, name);
    }
    std::unique_ptr<SoundBuffer> CreateSoundBufferCopy(const SoundBuffer& source) override
    {
        return std::make_unique<ScriptedBuffer>(source);
    }

    std::vector<std::string> calls;
};

class SoundManagerTest : public ::testing::Test {
protected:
    // The manager gets no log and no file manager, only the scripted system, which is declared
    // first and so built first.
    SoundManagerTest() : manager(nullptr, nullptr, &system) {}

    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : system.calls) {
            // Each Update(true) adds one update entry per sound, which would drown out the calls
            // these tests check.
            if (call.find(" update") == std::string::npos)
                calls.push_back(call);
        }
        system.calls.clear();
        return calls;
    }

    ScriptedSystem system;
    SoundManager manager;
};

TEST_F(SoundManagerTest, ReusesFreedSlotsAndKeepsRegistrationOrder)
{
    Sound* first = manager.AddSound("a");
    Sound* second = manager.AddSound("b");
    Sound* third = manager.AddSound("c");
    manager.DeleteSound(second);
    Sound* fourth = manager.AddSound("d");
    EXPECT_EQ(manager.GetSoundCount(), 3u);
    EXPECT_EQ(manager.GetSound(0), first);
    EXPECT_EQ(manager.GetSound(1), third);
    EXPECT_EQ(manager.GetSound(2), fourth);
    EXPECT_EQ(manager.GetSound(3), nullptr);
    EXPECT_EQ(manager.GetSound(1000), nullptr);
    EXPECT_EQ(system.GetBufferManager()->GetBufferCount(), 3u);
    // Deleting b frees slot 1: d reuses that buffer slot but is listed last, because GetSound
    // follows registration order, not slot order.
    EXPECT_EQ(system.GetBufferManager()->GetSlot(fourth->GetBuffer()), 1) << "the freed buffer slot is reused";

    // A null pointer and a sound the manager never added are both ignored, and the count stays at
    // 3.
    manager.DeleteSound(nullptr);
    ScriptedSound stranger(system.GetBufferManager(), "x", &system.calls);
    manager.DeleteSound(&stranger);
    EXPECT_EQ(manager.GetSoundCount(), 3u);
}

TEST_F(SoundManagerTest, FileThatFailsRegistersNothing)
{
    Sound* first = manager.AddSound("a");
    EXPECT_THROW(manager.AddSound("missing.wav"), FileError);
    // The failed add registers nothing, so b takes index 1 right after a.
    EXPECT_EQ(manager.GetSoundCount(), 1u);
    Sound* second = manager.AddSound("b");
    EXPECT_EQ(manager.GetSound(0), first);
    EXPECT_EQ(manager.GetSound(1), second);
}

TEST_F(SoundManagerTest, QueuedRequestsRunInOrderAtTheNextFlush)
{
    Sound* a = manager.AddSound("a");
    Sound* b = manager.AddSound("b");
    manager.Play(a, false);
    manager.Stop(a, false);
    manager.Stop(b, false);
    manager.Play(b, false);
    manager.Pause(b, false);
    manager.Play(b, false);
    manager.Update(false);
    EXPECT_TRUE(TakeCalls().empty());
    // Update(false) runs none of the six queued requests.
    EXPECT_EQ(manager.GetRequestCount(), 6u);
    EXPECT_EQ(a->GetState(), SoundStopped);

    manager.Update(true);
    // The requests run in the order they were queued, so b ends playing from its last request.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"a play", "a stop", "b stop", "b play", "b pause", "b play"}));
    EXPECT_EQ(a->GetState(), SoundStopped);
    EXPECT_EQ(b->GetState(), SoundPlaying);
    EXPECT_EQ(manager.GetRequestCount(), 0u);
    manager.Update(true);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(SoundManagerTest, UpdateRunsRequestsThenEverySoundInOrder)
{
    Sound* a = manager.AddSound("a");
    manager.AddSound("b");
    manager.Play(a, false);
    manager.Update(true);
    // Queued requests run before the per-sound updates, which follow registration order.
    EXPECT_EQ(system.calls, (std::vector<std::string>{"a play", "a update", "b update"}));
}

TEST_F(SoundManagerTest, DeletingASoundDropsItsQueuedRequests)
{
    Sound* a = manager.AddSound("a");
    Sound* b = manager.AddSound("b");
    manager.Play(a, false);
    manager.Play(b, false);
    manager.Stop(a, false);
    manager.DeleteSound(a);
    // Deleting a removes its play and stop requests, leaving only b's.
    EXPECT_EQ(manager.GetRequestCount(), 1u);
    manager.Update(true);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"b play"});
}

TEST_F(SoundManagerTest, ImmediatePlayThatFailsStopsOneUnloopedSoundAndRetries)
{
    Sound* looping = manager.AddSound("looping");
    Sound* stopped = manager.AddSound("stopped");
    Sound* paused = manager.AddSound("paused");
    Sound* playing = manager.AddSound("playing");
    Sound* refused = manager.AddSound("refuse");
    looping->SetLoop(true);
    looping->Play();
    paused->Play();
    paused->Pause();
    playing->Play();
    (void)stopped;
    TakeCalls();

    // The first sound that is neither stopped nor looping gives way: a
    // paused one counts.
    manager.Play(refused, true);
    // The refused play tries again after stopping one sound. The looping and stopped sounds are
    // passed over, and "refuse" itself is stopped, so "paused" is the first that qualifies. The
    // retry is still refused.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"refuse play", "paused stop", "refuse play"}));
    manager.Play(refused, false);
    manager.Update(true);
    // A queued play follows the same rule; with "paused" now stopped, "playing" is the one that
    // gives way.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"refuse play", "playing stop", "refuse play"}));
    // Nothing left to stop: one try only.
    manager.Play(refused, true);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"refuse play"});
}

TEST_F(SoundManagerTest, ImmediatePauseAndStopRunAtOnce)
{
    Sound* a = manager.AddSound("a");
    manager.Play(a, true);
    manager.Pause(a, true);
    manager.Stop(a, true);
    // Requests for a null sound, immediate or queued, produce no call and queue nothing.
    manager.Play(nullptr, true);
    manager.Stop(nullptr, false);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"a play", "a pause", "a stop"}));
    EXPECT_EQ(manager.GetRequestCount(), 0u);
}

TEST(SoundManagerDeviceTest, QueuedSoundsOfAFrameStartTogether)
{
    SoundWorld world;
    world.WriteData("one.wav", Wav(1, 16, 22050, Pcm16({100, 100, 100})));
    world.WriteData("two.wav", Wav(1, 16, 22050, Pcm16({20, 20, 20, 20})));
    Sound* one = world.manager->AddSound("one.wav");
    Sound* two = world.manager->AddSound("two.wav");
    world.manager->Play(one, false);
    world.manager->Play(two, false);
    EXPECT_EQ(world.PullLeft(2), (std::vector<std::int16_t>{0, 0}));
    world.manager->Update(false);
    EXPECT_EQ(world.PullLeft(2), (std::vector<std::int16_t>{0, 0}));
    world.manager->Update(true);
    // Both sounds start on the same frame of the Update(true) flush and are summed: 100 + 20 = 120
    // for the three frames of one, then two's last 20, then silence.
    EXPECT_EQ(world.PullLeft(5), (std::vector<std::int16_t>{120, 120, 120, 20, 0}));
    world.manager->Update(true);
    EXPECT_EQ(one->GetState(), SoundStopped);
    EXPECT_EQ(two->GetState(), SoundStopped);
}

}  // namespace
