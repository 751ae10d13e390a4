#include "engine/sound/Sound.h"
#include "engine/sound/SoundBuffer_DS7.h"
#include "engine/sound/SoundFileReader.h"
#include "engine/sound/Sound_DS7.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Brassmoth;
using namespace SoundFixtures;

namespace {

// One frame of the game at 30 frames per second, in output frames.
constexpr std::uint32_t FrameStep = 735;
// Counter frames of a file larger than a static buffer.
constexpr std::uint32_t StreamFrames = 300000;

class SoundStreamTest : public ::testing::Test {
protected:
    SoundStreamTest() { world.WriteData("long.wav", Wav(2, 16, 22050, CounterPcm(StreamFrames))); }

    // Pulls frames a game frame at a time, with the manager's update after
    // each, and returns what was heard as counter frames.
    std::vector<std::uint32_t> Run(std::uint32_t frames)
    {
        std::vector<std::uint32_t> heard;
        while (heard.size() < frames) {
            const std::vector<std::uint32_t> step = world.PullCounters(FrameStep);
            heard.insert(heard.end(), step.begin(), step.end());
            world.manager->Update(true);
        }
        heard.resize(frames);
        return heard;
    }

    // The first index where heard differs from the expected counter, or -1.
    template <typename Expected>
    static long FirstMismatch(const std::vector<std::uint32_t>& heard, Expected expected, size_t from = 0)
    {
        for (size_t i = from; i < heard.size(); ++i) {
            if (heard[i] != expected(i))
                return static_cast<long>(i);
        }
        return -1;
    }

    SoundWorld world;
};

TEST_F(SoundStreamTest, PlaysItsFileInOrderThroughTheRingAndStopsAfterIt)
{
    Sound* sound = world.manager->AddSound("long.wav");
    ASSERT_TRUE(sound->GetBuffer()->IsStreaming());
    world.manager->Play(sound, true);

    const std::uint32_t margin = SoundBuffer::EndMargin / 4;  // in frames
    const std::vector<std::uint32_t> heard = Run(StreamFrames + margin);
    EXPECT_EQ(FirstMismatch(heard, [](size_t i) { return i < StreamFrames ? i : 0u; }), -1);
    EXPECT_EQ(sound->GetState(), SoundPlaying);

    // Once past its data by the margin the stream stops itself, and the
    // sound reads stopped after the next update.
    Run(3 * FrameStep);
    EXPECT_EQ(sound->GetState(), SoundStopped);
    EXPECT_EQ(world.PullCounters(10), std::vector<std::uint32_t>(10, 0));
    EXPECT_TRUE(ErrorLines(world.log).empty());
}

TEST_F(SoundStreamTest, TempoChangesTheRateWithoutBreakingTheStream)
{
    // At tempo 2 the stream is read at 44100 frames per second and resampled
    // band-limited to the mixer's 22050 Hz, so it is heard as audio, not as
    // frames: output frame i is the file at frame 2 i. Two slow sines (50 and 137 Hz
    // of the file, heard at 100 and 274 Hz), far inside the pass band, come out
    // within 0.01 dB of 16000 (18) plus rounding once the filter is past the
    // sound's start out of silence; a segment missed or filled out of order
    // would be off by thousands.
    const double pi = std::acos(-1.0);
    auto left = [&](double frame) { return 16000.0 * std::sin(2 * pi * 50.0 * frame / 22050); };
    auto right = [&](double frame) { return 16000.0 * std::sin(2 * pi * 137.0 * frame / 22050); };
    std::vector<std::int16_t> samples;
    for (std::uint32_t i = 0; i < StreamFrames; ++i) {
        samples.push_back(static_cast<std::int16_t>(std::lround(left(i))));
        samples.push_back(static_cast<std::int16_t>(std::lround(right(i))));
    }
    world.WriteData("tones.wav", Wav(2, 16, 22050, Pcm16(samples)));
    Sound* sound = world.manager->AddSound("tones.wav");
    ASSERT_TRUE(sound->GetBuffer()->IsStreaming());
    sound->SetTempo(2.0f);
    world.manager->Play(sound, true);

    double largestError = 0.0;
    std::uint32_t heard = 0;
    while (heard < StreamFrames / 2 - FrameStep) {
        const std::vector<std::int16_t> mixed = world.backend.Pull(FrameStep);
        for (std::uint32_t i = 0; i < FrameStep; ++i, ++heard) {
            if (heard < 32)
                continue;  // half a filter: the start out of silence rings there
            largestError = std::max(largestError, std::fabs(mixed[2 * i] - left(2.0 * heard)));
            largestError = std::max(largestError, std::fabs(mixed[2 * i + 1] - right(2.0 * heard)));
        }
        world.manager->Update(true);
    }
    EXPECT_LE(largestError, 20.0);
    EXPECT_TRUE(ErrorLines(world.log).empty());
}

TEST_F(SoundStreamTest, LoopingStreamWrapsToItsStart)
{
    Sound* sound = world.manager->AddSound("long.wav");
    sound->SetLoop(true);
    world.manager->Play(sound, true);
    const std::vector<std::uint32_t> heard = Run(StreamFrames * 3 / 2);
    EXPECT_EQ(FirstMismatch(heard, [](size_t i) { return static_cast<std::uint32_t>(i % StreamFrames); }), -1);
    EXPECT_EQ(sound->GetState(), SoundPlaying);
}

TEST_F(SoundStreamTest, LoopingStreamShorterThanASegmentFillsTheWholeRing)
{
    // The data chunk claims 2 MiB (a stream) but the file holds 1000 frames.
    world.WriteData("short.wav",
                    Riff(Chunk("fmt ", FormatBody(1, 2, 22050, 16)) + "data" + U32(0x200000) + CounterPcm(1000)));
    Sound* sound = world.manager->AddSound("short.wav");
    ASSERT_TRUE(sound->GetBuffer()->IsStreaming());
    sound->SetLoop(true);
    world.manager->Play(sound, true);
    const std::vector<std::uint32_t> heard = Run(300000);
    EXPECT_EQ(FirstMismatch(heard, [](size_t i) { return static_cast<std::uint32_t>(i % 1000); }), -1);
}

TEST_F(SoundStreamTest, PauseContinuesAndStopRestartsFromTheBeginning)
{
    Sound* sound = world.manager->AddSound("long.wav");
    world.manager->Play(sound, true);
    std::vector<std::uint32_t> heard = Run(10 * FrameStep);
    ASSERT_EQ(heard.back(), 10 * FrameStep - 1);

    world.manager->Pause(sound, true);
    EXPECT_EQ(sound->GetState(), SoundPaused);
    EXPECT_EQ(world.PullCounters(100), std::vector<std::uint32_t>(100, 0));
    world.manager->Update(true);
    world.manager->Play(sound, true);
    heard = Run(300000 - 10 * FrameStep);
    EXPECT_EQ(FirstMismatch(heard, [](size_t i) { return static_cast<std::uint32_t>(i + 10 * FrameStep); }), -1);

    world.manager->Stop(sound, true);
    world.manager->Play(sound, true);
    heard = Run(280000);
    EXPECT_EQ(FirstMismatch(heard, [](size_t i) { return static_cast<std::uint32_t>(i); }), -1);
}

TEST_F(SoundStreamTest, RefillsTheSegmentsThePlayPositionLeftBehind)
{
    // The clock is set by hand (nothing is pulled), in bytes of the
    // 4-byte frames; each call answers the segments played since the last.
    Sound* sound = world.manager->AddSound("long.wav");
    sound->SetLoop(true);
    world.manager->Play(sound, true);
    SoundBuffer_DS7* buffer = static_cast<Sound_DS7*>(sound)->GetDeviceBuffer();

    auto range = [](std::uint32_t first, std::uint32_t last) {
        std::vector<std::uint32_t> segments;
        for (std::uint32_t s = first; s <= last; ++s)
            segments.push_back(s);
        return segments;
    };
    struct Step {
        std::uint32_t clockBytes;
        std::vector<std::uint32_t> segments;
    };
    const Step steps[] = {
        {0x8000, {}},                    // still within the lag
        {0x18000, {}},                   // the lagged point sits on segments 0 and 1
        {0x20000, {0}},                  // segment 0 left behind
        {0x50000, range(1, 6)},          // several segments in one frame
        {0x104000, range(7, 29)},        // across the ring's end
        {0x118000, {30, 31}},
        {0x1C0000, range(0, 20)},        // second lap, from the segment left on the lap
        {0x218000, range(21, 31)},       // the range folded back by a lap
    };
    for (const Step& step : steps) {
        buffer->GetDeviceBuffer()->SetPlayedFrames(step.clockBytes / 4);
        std::vector<std::uint32_t> segments{99};
        buffer->UnqueueProcessedBuffers(&segments);
        EXPECT_EQ(segments, step.segments) << std::hex << step.clockBytes;
    }
    EXPECT_EQ(buffer->GetTotalPlayed(), 0x218000u);
    EXPECT_FLOAT_EQ(buffer->GetStreamTime(), (0x218000 / 4) / 22050.0f);
    buffer->SetStreamTime(2.0f);
    EXPECT_EQ(buffer->GetDeviceBuffer()->GetPlayedFrames(), 44100u);
}

TEST_F(SoundStreamTest, SoundsOfAStreamedFileEachReadTheirOwn)
{
    Sound* first = world.manager->AddSound("long.wav");
    Sound* second = world.manager->AddSound("LONG.wav");
    EXPECT_NE(first->GetBuffer()->GetReader(), nullptr);
    EXPECT_NE(second->GetBuffer()->GetReader(), nullptr);
    EXPECT_NE(first->GetBuffer()->GetReader(), second->GetBuffer()->GetReader());
    world.manager->Play(first, true);
    Run(20000);
    world.manager->Play(second, true);
    world.manager->Stop(first, true);
    const std::vector<std::uint32_t> heard = Run(270000);
    EXPECT_EQ(FirstMismatch(heard, [](size_t i) { return static_cast<std::uint32_t>(i); }), -1);
}

TEST_F(SoundStreamTest, LostStreamStartsAgainFromItsBeginning)
{
    Sound* sound = world.manager->AddSound("long.wav");
    world.manager->Play(sound, true);
    Run(50 * FrameStep);
    static_cast<Sound_DS7*>(sound)->GetDeviceBuffer()->GetDeviceBuffer()->MarkLost();
    world.manager->Update(true);
    EXPECT_EQ(sound->GetState(), SoundPlaying);
    const std::vector<std::uint32_t> heard = Run(100000);
    EXPECT_EQ(FirstMismatch(heard, [](size_t i) { return static_cast<std::uint32_t>(i); }), -1);
}

TEST_F(SoundStreamTest, LoopingOggStreamIsHeardWithoutGaps)
{
    // 1 080 000 bytes of 44.1 kHz stereo: a stream that wraps after 6 s.
    const std::uint32_t oggFrames = 270000;
    world.WriteData("music.ogg", EncodeOgg(2, 44100, oggFrames));
    Sound* sound = world.manager->AddSound("music.ogg");
    ASSERT_TRUE(sound->GetBuffer()->IsStreaming());
    sound->SetLoop(true);
    world.manager->Play(sound, true);

    // Every game frame of sound, through the wrap of the file, is the tone.
    for (std::uint32_t frame = 0; frame < oggFrames / 2 / FrameStep + 40; ++frame) {
        const std::vector<std::int16_t> heard = world.PullLeft(FrameStep);
        double sum = 0.0;
        for (std::int16_t sample : heard)
            sum += static_cast<double>(sample) * sample;
        ASSERT_GT(std::sqrt(sum / FrameStep), 8000.0) << "game frame " << frame;
        world.manager->Update(true);
    }
}

}  // namespace
