/*
 * Tests single sounds made through a SoundWorld's manager: play, pause and stop, looping, volume
 * and tempo reaching the device buffer, sharing of static buffers, the size at which files stream,
 * and how short, unknown, odd and lost files and refused devices are handled. Most tests play a
 * counter file whose frames read back as their own index through PullCounters, so a position is
 * checked by comparing exact runs of counters. A sound that runs out reads stopped only after the
 * manager's next Update, so tests expecting a stop call Update first.
 */
#include "engine/sound/Sound.h"
#include "engine/sound/SoundBuffer_DS7.h"
#include "engine/sound/SoundBufferManager.h"
#include "engine/sound/Sound_DS7.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

using namespace Brassmoth;
using namespace SoundFixtures;

namespace {

class SoundTest : public ::testing::Test {
protected:
    // Stored in mixed case while most tests add "count.wav", so the lookups below must not depend
    // on the name's case.
    SoundTest() { world.WriteData("Count.WAV", Wav(2, 16, 22050, CounterPcm(1000))); }

    // Reaches the platform buffer beneath a sound; the cast assumes the sound is a Sound_DS7.
    static Platform::AudioBuffer* Device(Sound* sound)
    {
        return static_cast<Sound_DS7*>(sound)->GetDeviceBuffer()->GetDeviceBuffer();
    }

    static std::vector<std::uint32_t> Counting(std::uint32_t from, std::uint32_t count)
    {
        std::vector<std::uint32_t> counters;
        for (std::uint32_t i = 0; i < count; ++i)
            counters.push_back(from + i);
        return counters;
    }

    SoundWorld world;
};

TEST_F(SoundTest, PlayPausePlayContinuesAndPlayAgainRestarts)
{
    Sound* sound = world.manager->AddSound("count.wav");
    EXPECT_EQ(sound->GetState(), SoundStopped);
    ASSERT_TRUE(sound->Play());
    EXPECT_EQ(world.PullCounters(300), Counting(0, 300));
    sound->Pause();
    EXPECT_EQ(sound->GetState(), SoundPaused);
    EXPECT_EQ(world.PullCounters(50), std::vector<std::uint32_t>(50, 0));
    // Pause keeps the position, so this Play resumes at 300; Play on a sound already playing
    // restarts at 0, and so does Play after Stop.
    sound->Play();
    EXPECT_EQ(sound->GetState(), SoundPlaying);
    EXPECT_EQ(world.PullCounters(100), Counting(300, 100));
    sound->Play();
    EXPECT_EQ(world.PullCounters(100), Counting(0, 100));
    sound->Stop();
    EXPECT_EQ(sound->GetState(), SoundStopped);
    sound->Play();
    EXPECT_EQ(world.PullCounters(10), Counting(0, 10));
}

TEST_F(SoundTest, SoundPlayedOnceReadsStoppedTheUpdateAfterItsEnd)
{
    Sound* sound = world.manager->AddSound("count.wav");
    sound->Play();
    // After 999 of the 1000 frames the sound still plays; the last frame ends it, but its state
    // changes only on the next Update.
    world.PullCounters(999);
    world.manager->Update(true);
    EXPECT_EQ(sound->GetState(), SoundPlaying);
    world.PullCounters(1);
    EXPECT_EQ(sound->GetState(), SoundPlaying) << "until the next update";
    world.manager->Update(true);
    EXPECT_EQ(sound->GetState(), SoundStopped);
}

TEST_F(SoundTest, SetLoopOnAPlayingStaticSoundSwitchesWithoutRestart)
{
    Sound* sound = world.manager->AddSound("count.wav");
    sound->Play();
    world.PullCounters(600);
    // Turning looping on at frame 600 keeps the position: counters run 600 to 999, then wrap to 0
    // through 199.
    sound->SetLoop(true);
    EXPECT_EQ(world.PullCounters(600), [] {
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 600; i < 1200; ++i)
            expected.push_back(i % 1000);
        return expected;
    }());
    sound->SetLoop(false);
    // From position 200, 900 frames run past the remaining 800, so with looping off the sound ends
    // and reads stopped after the update.
    world.PullCounters(900);
    world.manager->Update(true);
    EXPECT_EQ(sound->GetState(), SoundStopped);
}

TEST_F(SoundTest, VolumeAndTempoReachTheDevice)
{
    // 100 mono frames all at 20000, so any scaling of the level shows on every sample.
    world.WriteData("flat.wav", Wav(1, 16, 22050, Pcm16(std::vector<std::int16_t>(100, 20000))));
    Sound* sound = world.manager->AddSound("flat.wav");
    Platform::AudioBuffer* device = Device(sound);
    struct Case {
        float volume;
        std::int32_t attenuation;
    };
    // Volume reaches the device as attenuation in hundredths of a decibel: 0.5 gives -693, and 0
    // the -10000 floor.
    for (const Case& c : {Case{1.0f, 0}, Case{0.5f, -693}, Case{0.0f, -10000}}) {
        sound->SetVolume(c.volume);
        std::int32_t attenuation = 1;
        device->GetVolume(&attenuation);
        EXPECT_EQ(attenuation, c.attenuation) << c.volume;
    }
    sound->Play();
    EXPECT_EQ(world.PullLeft(5), std::vector<std::int16_t>(5, 0)) << "volume 0 is silence";
    sound->SetVolume(0.5f);
    // 20000 scaled by 10^(-693/2000), about 0.450, gives about 9006.
    EXPECT_NEAR(world.PullLeft(1)[0], 9006, 1);  // -6.93 dB

    sound->SetTempo(0.5f);
    std::uint32_t frequency = 0;
    device->GetFrequency(&frequency);
    // Tempo scales the device frequency: 22050 Hz at tempo 0.5 is 11025 Hz.
    EXPECT_EQ(frequency, 11025u);
    EXPECT_TRUE(ErrorLines(world.log).empty());

    // A copy keeps volume and position but plays at the file's own rate.
    std::unique_ptr<Sound> copy = world.system->CreateSoundCopy(*sound);
    EXPECT_EQ(copy->GetVolume(), 0.5f);
    EXPECT_EQ(copy->GetTempo(), 0.5f);
    Device(copy.get())->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 22050u);
}

TEST_F(SoundTest, TempoTheDeviceRefusesIsLogged)
{
    Sound* sound = world.manager->AddSound("count.wav");
    sound->SetTempo(5.0f);  // 110250 Hz, above the device's limit
    // The refusal is logged with the buffer call as context and does not throw.
    EXPECT_EQ(ErrorLines(world.log),
              std::vector<std::string>{"DirectSound Subsystem (SoundBuffer_DS7::SetTempo): An invalid parameter was "
                                       "passed to the returning function."});
}

TEST_F(SoundTest, StaticBufferIsSharedByNamesDifferingInCase)
{
    Sound* first = world.manager->AddSound("Count.wav");
    Sound* second = world.manager->AddSound("COUNT.wav");
    EXPECT_FALSE(first->GetBuffer()->IsStreaming());
    EXPECT_EQ(first->GetBuffer()->GetReader(), nullptr);
    // The name is kept lowercased, and each sound still gets its own buffer object, two in all.
    EXPECT_EQ(second->GetBuffer()->GetFileName(), "count.wav");
    EXPECT_NE(first->GetBuffer(), second->GetBuffer());
    EXPECT_EQ(world.manager->GetBufferManager()->GetBufferCount(), 2u);

    // The duplicate never read the file: it sounds through the shared memory.
    world.WriteData("Count.WAV", "gone");
    // The file now holds four bytes, so a full run of 1000 counters can only come from data loaded
    // before.
    second->Play();
    EXPECT_EQ(world.PullCounters(1000), Counting(0, 1000));
}

TEST_F(SoundTest, StaticLimitIsOneMebibyteOfData)
{
    // Exactly 0x100000 bytes of 8-bit silence (0x80) still loads static; one byte more makes the
    // file stream.
    world.WriteData("limit.wav", Wav(1, 8, 22050, std::string(0x100000, '\x80')));
    world.WriteData("over.wav", Wav(1, 8, 22050, std::string(0x100001, '\x80')));
    EXPECT_FALSE(world.manager->AddSound("limit.wav")->GetBuffer()->IsStreaming());
    EXPECT_TRUE(world.manager->AddSound("over.wav")->GetBuffer()->IsStreaming());
}

TEST_F(SoundTest, StaticFileShorterThanItsDataIsLoggedAndPaddedWithSilence)
{
    // The data chunk claims 100 bytes but holds two; the missing 98 are played as silence after
    // the two loud samples.
    world.WriteData("short.wav", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 8)) + "data" + U32(100) + "\xFF\xFF"));
    Sound* sound = world.manager->AddSound("short.wav");
    EXPECT_EQ(ErrorLines(world.log), std::vector<std::string>{"\"short.wav\" sound file - incorrect format"});
    sound->Play();
    // Each 8-bit 0xFF sample becomes 32512 in the 16-bit mix, that is (0xFF - 0x80) times 256.
    EXPECT_EQ(world.PullLeft(4), (std::vector<std::int16_t>{32512, 32512, 0, 0}));
}

TEST_F(SoundTest, UnknownTypePlaysSilence)
{
    world.WriteData("music.mp3", "ID3");
    // The logged name is lowercased; the sound is still created, holds 8 bytes, plays silence and
    // reads stopped after an update.
    Sound* sound = world.manager->AddSound("Music.MP3");
    EXPECT_EQ(ErrorLines(world.log), std::vector<std::string>{"Failed to load \"music.mp3\" sound file - unknown type"});
    EXPECT_EQ(sound->GetBuffer()->GetDataSize(), 8u);
    sound->Play();
    EXPECT_EQ(world.PullLeft(10), std::vector<std::int16_t>(10, 0));
    world.manager->Update(true);
    EXPECT_EQ(sound->GetState(), SoundStopped);
}

TEST_F(SoundTest, OggSoundsPlay)
{
    world.WriteData("tone.ogg", EncodeOgg(1, 22050, 2205));
    Sound* sound = world.manager->AddSound("tone.ogg");
    // 2205 mono frames decode to 16-bit samples of 2 bytes each, giving 4410 bytes.
    EXPECT_EQ(sound->GetBuffer()->GetDataSize(), 4410u);
    sound->Play();
    const std::vector<std::int16_t> heard = world.PullLeft(2300);
    int loud = 0;
    // The tone must have over 1000 of its 2205 samples above 8000 in size, and the 95 samples
    // pulled past its end must be silent.
    for (size_t i = 0; i < 2205; ++i)
        loud += std::abs(heard[i]) > 8000;
    EXPECT_GT(loud, 1000);
    EXPECT_EQ(std::vector<std::int16_t>(heard.begin() + 2205, heard.end()), std::vector<std::int16_t>(95, 0));
}

TEST_F(SoundTest, RefusedDeviceBufferLeavesASilentSoundThatTakesEveryCall)
{
    Platform::PulledAudioBackend refusing;
    refusing.Refuse(Platform::AudioStep::CreateBuffer);
    // A world on a backend that refuses buffer creation, so the sound gets no device buffer.
    SoundWorld silent(false, &refusing);
    silent.WriteData("count.wav", Wav(2, 16, 22050, CounterPcm(1000)));
    Sound* sound = silent.manager->AddSound("count.wav");
    // The refusal is logged once as an overflow; the count at the end confirms no later call adds
    // a line.
    EXPECT_EQ(ErrorLines(silent.log), std::vector<std::string>{"Sound System: DirectSound buffers overflow"});
    sound->SetVolume(0.5f);
    sound->SetTempo(2.0f);
    sound->SetLoop(true);
    sound->SetPosition(Vector3(1, 2, 3));
    // Play still reports success, while the output stays silent and the sound reads stopped after
    // the next update.
    EXPECT_TRUE(sound->Play());
    EXPECT_EQ(silent.PullCounters(10), std::vector<std::uint32_t>(10, 0));
    silent.manager->Update(true);
    EXPECT_EQ(sound->GetState(), SoundStopped);
    sound->Pause();
    sound->Stop();
    EXPECT_EQ(ErrorLines(silent.log).size(), 1u);
}

TEST_F(SoundTest, WavWithoutChannelsOrRateIsRegisteredSilent)
{
    // The device refuses such a format: the sound is registered, logs the
    // overflow line, takes every call and plays nothing; nothing divides by
    // the missing channels or rate. One case streams.
    struct Case {
        std::uint16_t channels;
        std::uint32_t rate;
        std::uint32_t dataBytes;
    };
    // The third case holds 0x100002 bytes, over the static limit, so it takes the streaming path.
    const Case cases[] = {{0, 22050, 4000}, {1, 0, 4000}, {0, 0, 0x100002}};
    for (const Case& c : cases) {
        SoundWorld odd;
        odd.WriteData("odd.wav", Riff(Chunk("fmt ", FormatBody(1, c.channels, c.rate, 16)) +
                                      Chunk("data", std::string(c.dataBytes, '\x40'))));
        Sound* sound = odd.manager->AddSound("odd.wav");
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(odd.manager->GetSoundCount(), 1u);
        EXPECT_EQ(sound->GetBuffer()->IsStreaming(), c.dataBytes > 0x100000);
        EXPECT_EQ(ErrorLines(odd.log), std::vector<std::string>{"Sound System: DirectSound buffers overflow"})
            << c.channels << " channels at " << c.rate;
        sound->SetTempo(1.5f);
        sound->SetLoop(true);
        EXPECT_TRUE(sound->Play());
        EXPECT_EQ(odd.PullLeft(100), std::vector<std::int16_t>(100, 0));
        odd.manager->Update(true);
        EXPECT_EQ(sound->GetState(), SoundStopped);
        sound->Stop();
        // Deleting the sound must also work without a device buffer and log nothing further.
        odd.manager->DeleteSound(sound);
        EXPECT_EQ(ErrorLines(odd.log).size(), 1u);
    }
}

TEST_F(SoundTest, LostStaticBufferIsRestoredFromItsFileAndStopped)
{
    Sound* sound = world.manager->AddSound("count.wav");
    sound->SetLoop(true);
    sound->Play();
    world.PullCounters(10);
    // The restore reads the file anew: new contents show it was read.
    world.WriteData("Count.WAV", Wav(2, 16, 22050, CounterPcm(1000).replace(0, 4, U16(500) + U16(0))));
    Device(sound)->MarkLost();
    world.manager->Update(true);
    std::uint32_t status = 0;
    Device(sound)->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // The restore clears the lost status but leaves the looping sound stopped; the next Play
    // starts from the reread first frame.
    EXPECT_EQ(sound->GetState(), SoundStopped);
    sound->Play();
    EXPECT_EQ(world.PullCounters(2), (std::vector<std::uint32_t>{500, 1}));
}

TEST_F(SoundTest, ThreeDimensionalSoundsCarryTheirPosition)
{
    SoundWorld spatial(true);
    spatial.WriteData("mono.wav", Wav(1, 16, 22050, Pcm16({1, 2, 3})));
    spatial.WriteData("stereo.wav", Wav(2, 16, 22050, Pcm16({1, 2, 3, 4})));
    Sound* mono = spatial.manager->AddSound("mono.wav");
    Sound* stereo = spatial.manager->AddSound("stereo.wav");
    mono->SetPosition(Vector3(4, 5, 6));
    // Only the mono sound gets a 3D buffer, carrying the position set on it; the stereo one has
    // none, and neither logs an error.
    Platform::Audio3DBuffer* placed = static_cast<Sound_DS7*>(mono)->GetDeviceBuffer()->Get3DBuffer();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetPosition().y, 5.0f);
    EXPECT_EQ(static_cast<Sound_DS7*>(stereo)->GetDeviceBuffer()->Get3DBuffer(), nullptr);
    EXPECT_TRUE(ErrorLines(spatial.log).empty());
}

}  // namespace
