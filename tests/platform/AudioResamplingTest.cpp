// The mixer's resampling and limiting, measured on tones pulled from it.

#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "tests/support/MixerProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Platform;
using namespace TestSupport;

namespace {

TEST(AudioResamplingTest, TonesBeyondANyquistFrequencyLeaveNoAliasOrImage)
{
    struct Case {
        double tone;
        std::uint32_t sourceRate;
        double foldedTo;  // where linear interpolation puts it
    };
    const Case cases[] = {{15000, 44100, 7050}, {12500, 44100, 9550}, {4000, 11025, 7025}};
    for (const Case& c : cases)
        EXPECT_LT(MixedLevel(c.tone, c.sourceRate, c.foldedTo), -60.0)
            << c.tone << " Hz in a " << c.sourceRate << " Hz file";
}

TEST(AudioResamplingTest, TonesUpTo9kHzPassWithinHalfADecibel)
{
    struct Case {
        std::uint32_t sourceRate;
        double highest;
    };
    const Case cases[] = {{44100, 9000}, {48000, 9000}, {32000, 9000}, {24000, 9000}, {11025, 4000}};
    for (const Case& c : cases)
        EXPECT_LE(std::fabs(WorstPassBandDeviation(c.sourceRate, c.highest)), 0.5) << c.sourceRate << " Hz file";
}

TEST(AudioResamplingTest, MixIsMadeAtTheBackendsRate)
{
    // At 48000 Hz a 15 kHz tone is below the output's Nyquist frequency and
    // stays; its image at 44100 - 15000 Hz (folded to 18900 Hz by linear
    // interpolation) and those of lower rates are filtered.
    struct Case {
        double tone;
        std::uint32_t sourceRate;
        double measured;
        double low;
        double high;
    };
    const Case cases[] = {{1000, 22050, 1000, -0.5, 0.5},
                          {15000, 44100, 15000, -0.5, 0.5},
                          {15000, 44100, 18900, -400, -60},
                          {4000, 11025, 7025, -400, -60}};
    for (const Case& c : cases) {
        const double level = MixedLevel(c.tone, c.sourceRate, c.measured, 48000);
        EXPECT_GE(level, c.low) << c.tone << " Hz in a " << c.sourceRate << " Hz file, at " << c.measured;
        EXPECT_LE(level, c.high) << c.tone << " Hz in a " << c.sourceRate << " Hz file, at " << c.measured;
    }
}

TEST(AudioResamplingTest, VoiceAtTheOutputRateIsCopiedBitExact)
{
    struct Case {
        std::uint32_t outputRate;
        std::uint32_t sourceRate;
        std::uint32_t frequency;
    };
    const Case cases[] = {{22050, 22050, AudioFrequencyOriginal},
                          {22050, 44100, 22050},
                          {48000, 48000, AudioFrequencyOriginal},
                          {48000, 11025, 48000}};
    std::vector<std::int16_t> samples(500);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
    for (const Case& c : cases) {
        MixerProbe probe(c.outputRate);
        auto buffer = probe.Load(Pcm16Format(1, c.sourceRate), LittleEndian(samples));
        ASSERT_EQ(buffer->SetFrequency(c.frequency), AudioCode::Ok);
        buffer->Play(0);
        const std::vector<double> mixed = probe.PullLeft(static_cast<std::uint32_t>(samples.size()));
        EXPECT_EQ(mixed, std::vector<double>(samples.begin(), samples.end()))
            << c.sourceRate << " Hz at " << c.frequency << " into " << c.outputRate;
    }
}

TEST(AudioResamplingTest, LimiterKeepsLoudSumsBelowFullScaleAndRecovers)
{
    const LimiterFigures figures = MeasureLimiter();
    EXPECT_EQ(figures.overloadedFrameShare, 0.0);
    EXPECT_LT(figures.peak, 32767);
    EXPECT_GE(figures.recoverySeconds, 0.0);
    EXPECT_LE(figures.recoverySeconds, 0.2);
    EXPECT_EQ(figures.changedWithinFullScale, 0u);
}

// A 44.1 kHz signal of two tones, for comparing a voice that jumped or
// looped with one that played the same frames straight through.
std::vector<std::int16_t> TwoTones(std::uint32_t frames)
{
    const std::vector<std::int16_t> low = Sine(441, 44100, 9000, frames);
    const std::vector<std::int16_t> high = Sine(3087, 44100, 6000, frames);
    std::vector<std::int16_t> sum(frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        sum[i] = static_cast<std::int16_t>(low[i] + high[i]);
    return sum;
}

double LargestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

TEST(AudioResamplingTest, SetPositionFeedsTheFramesBeforeIt)
{
    // A voice set to frame 2000 sounds as one that played up to there: the
    // resampler is fed the frames before the new position, not silence.
    const std::vector<std::uint8_t> bytes = LittleEndian(TwoTones(8000));
    MixerProbe straight;
    auto through = straight.Load(Pcm16Format(1, 44100), bytes);
    through->Play(0);
    straight.PullLeft(1000);  // 2000 of its frames

    MixerProbe jumping;
    auto jumped = jumping.Load(Pcm16Format(1, 44100), bytes);
    jumped->Play(0);
    jumping.PullLeft(300);
    ASSERT_EQ(jumped->SetCurrentPosition(2000 * 2), AudioCode::Ok);
    EXPECT_LE(LargestDifference(jumping.PullLeft(1000), straight.PullLeft(1000)), 1.0);
}

TEST(AudioResamplingTest, LoopingVoiceIsResampledAcrossItsLoopPoint)
{
    // 4410 frames hold whole periods of both tones; looped, they sound as
    // the same frames written out three times and played once.
    const std::vector<std::int16_t> loop = TwoTones(4410);
    std::vector<std::int16_t> thrice;
    for (int i = 0; i < 3; ++i)
        thrice.insert(thrice.end(), loop.begin(), loop.end());
    MixerProbe looping;
    auto looped = looping.Load(Pcm16Format(1, 44100), LittleEndian(loop));
    looped->Play(AudioPlayLooping);
    MixerProbe once;
    auto written = once.Load(Pcm16Format(1, 44100), LittleEndian(thrice));
    written->Play(0);
    EXPECT_LE(LargestDifference(looping.PullLeft(6000), once.PullLeft(6000)), 1.0);
}

TEST(AudioResamplingTest, FrequencyChangesKeepTheResamplersHistory)
{
    // A 500 Hz sine at 16000 moves by at most 2 x 16000 x sin(pi x 500 /
    // 22050) = 2279 per output frame at its own rate, less when slower. A
    // change may shift the phase by the part of a frame the clock drops when
    // it starts the filter afresh or copies (5 % here); a resampler started
    // afresh without its history would fall toward silence and jump by
    // thousands.
    MixerProbe probe;
    auto buffer = probe.Load(Pcm16Format(1, 44100), LittleEndian(Sine(500, 44100, 16000, 44100)));
    buffer->Play(0);
    std::vector<double> mixed;
    for (std::uint32_t frequency : {44100u, 33075u, 44100u, 40000u, 22050u, 44100u}) {
        ASSERT_EQ(buffer->SetFrequency(frequency), AudioCode::Ok);
        const std::vector<double> part = probe.PullLeft(1000);
        mixed.insert(mixed.end(), part.begin(), part.end());
    }
    double largestStep = 0.0;
    for (size_t i = 1; i < mixed.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(mixed[i] - mixed[i - 1]));
    EXPECT_LE(largestStep, 2400.0);
    EXPECT_GT(largestStep, 2000.0);
}

}  // namespace
