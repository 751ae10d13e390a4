// Prints what the mixer makes of tones and loud sums, and what mixing costs:
// the figures behind the mixer's unit tests, with their targets, for
// comparing one mixer against another. Measured through the pulled backend,
// so no sound card is needed.

#include "tests/support/MixerProbe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace Platform;
using namespace TestSupport;

// Milliseconds of work per second of output with 16 looping 16-bit stereo
// 44.1 kHz voices; with changedRates each plays at its own frequency
// between 30000 and 45000 Hz. The best of five runs of ten seconds.
double MixingCost(bool changedRates)
{
    MixerProbe probe;
    const AudioFormat format = Pcm16Format(2, 44100);
    std::vector<std::uint8_t> bytes(0x10000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31);
    std::vector<std::unique_ptr<AudioBuffer>> voices;
    for (int i = 0; i < 16; ++i) {
        voices.push_back(probe.Load(format, bytes));
        if (changedRates)
            voices.back()->SetFrequency(static_cast<std::uint32_t>(30000 + 1000 * i));
        voices.back()->SetVolume(-100 * i);
        voices.back()->Play(AudioPlayLooping);
    }
    const std::uint32_t block = probe.OutputRate() / 100;  // 10 ms, as a device pulls
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            probe.Pull(block);
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / 10.0);
    }
    return best;
}

}  // namespace

int main()
{
    std::printf("Mixer output: %u Hz, 2 channels, 16 bits\n\n", MixerProbe().OutputRate());

    std::printf("Aliasing (target: below -60 dB)\n");
    std::printf("  15 kHz in a 44.1 kHz file, its alias at 7050 Hz:   %7.1f dB\n", MixedLevel(15000, 44100, 7050));
    std::printf("  12.5 kHz in a 44.1 kHz file, its alias at 9550 Hz: %7.1f dB\n", MixedLevel(12500, 44100, 9550));
    std::printf("  4 kHz in an 11025 Hz file, its image at 7025 Hz:   %7.1f dB\n", MixedLevel(4000, 11025, 7025));

    std::printf("\nPass band, worst deviation of tones 100 Hz - 9 kHz (target: within 0.5 dB)\n");
    for (std::uint32_t rate : {44100u, 48000u, 32000u, 24000u})
        std::printf("  %5u Hz file: %+7.3f dB\n", rate, WorstPassBandDeviation(rate, 9000.0));
    std::printf("  4 kHz in an 11025 Hz file: %+7.3f dB\n", MixedLevel(4000, 11025, 4000));

    const LimiterFigures limiter = MeasureLimiter();
    std::printf("\nLimiter: three in-phase 1 kHz voices at 20000 (sum 60000)\n");
    std::printf("  frames at full scale while three play (target 0): %.1f %%\n",
                100.0 * limiter.overloadedFrameShare);
    std::printf("  largest |sample| while three play (target below 32767): %d\n", limiter.peak);
    if (limiter.recoverySeconds >= 0.0)
        std::printf("  gain within 0.1 dB of 1 after the sum fell below full scale (target 200 ms): %.0f ms\n",
                    1000.0 * limiter.recoverySeconds);
    else
        std::printf("  gain within 0.1 dB of 1 after the sum fell below full scale (target 200 ms): never\n");
    std::printf("  samples changed in a sum within full scale (target 0): %zu\n", limiter.changedWithinFullScale);

    std::printf("\nMixing cost for 16 voices, per second of output\n");
    std::printf("  16 stereo 44.1 kHz voices at 30-45 kHz: %.2f ms\n", MixingCost(true));
    std::printf("  16 stereo 44.1 kHz voices at their own rate: %.2f ms\n", MixingCost(false));
    return 0;
}
