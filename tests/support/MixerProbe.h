#pragma once

// Measurements of what the mixer makes of tones, read through the pulled
// backend: the mixer's unit tests hold them to their targets and
// bench/sound prints them. Header-only, so the benchmarks need no test
// library.
//
// Levels are amplitudes of one frequency, taken by a Blackman-Harris
// windowed transform evaluated at exactly that frequency (no scalloping, and
// the window's side lobes lie below -92 dB), in sample units.

#include "platform/Audio.h"
#include "platform/AudioBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace TestSupport {

inline double Decibels(double ratio)
{
    return 20.0 * std::log10(std::max(ratio, 1e-12));
}

inline Platform::AudioFormat Pcm16Format(std::uint16_t channels, std::uint32_t rate)
{
    Platform::AudioFormat format;
    format.channels = channels;
    format.bitsPerSample = 16;
    format.samplesPerSecond = rate;
    format.blockAlign = static_cast<std::uint16_t>(2 * channels);
    format.averageBytesPerSecond = rate * format.blockAlign;
    return format;
}

// frames of a sine of the given amplitude, rounded to 16-bit samples.
inline std::vector<std::int16_t> Sine(double frequency, std::uint32_t rate, double amplitude, std::uint32_t frames)
{
    const double pi = std::acos(-1.0);
    std::vector<std::int16_t> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * pi * frequency * i / rate)));
    return samples;
}

inline std::vector<std::uint8_t> LittleEndian(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(samples[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(samples[i]) >> 8) & 0xFF);
    }
    return bytes;
}

inline double ToneAmplitude(const std::vector<double>& samples, double frequency, double rate)
{
    const double pi = std::acos(-1.0);
    const size_t n = samples.size();
    double re = 0.0, im = 0.0, weights = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = 2.0 * pi * static_cast<double>(i) / static_cast<double>(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        const double phase = 2.0 * pi * frequency * static_cast<double>(i) / rate;
        re += w * samples[i] * std::cos(phase);
        im -= w * samples[i] * std::sin(phase);
        weights += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / weights;
}

// One device on a pulled backend, with helpers to load buffers and read the
// mix.
class MixerProbe {
public:
    static constexpr std::uint32_t Controls =
        Platform::AudioBufferFlag::ControlVolume | Platform::AudioBufferFlag::ControlFrequency;

    explicit MixerProbe(std::uint32_t outputRate = 22050) : backend(outputRate)
    {
        if (Platform::AudioDevice::Create(backend, &device) != Platform::AudioCode::Ok)
            throw std::runtime_error("the pulled backend refused a device");
    }

    std::uint32_t OutputRate() const { return backend.OutputRate(); }

    std::unique_ptr<Platform::AudioBuffer> Load(const Platform::AudioFormat& format,
                                                const std::vector<std::uint8_t>& bytes, std::uint32_t flags = Controls)
    {
        Platform::AudioBufferDescription description;
        description.flags = flags;
        description.bufferBytes = static_cast<std::uint32_t>(bytes.size());
        description.format = &format;
        std::unique_ptr<Platform::AudioBuffer> buffer;
        if (device->CreateBuffer(description, &buffer) != Platform::AudioCode::Ok)
            throw std::runtime_error("the device refused a buffer");
        void* first = nullptr;
        void* second = nullptr;
        std::uint32_t firstBytes = 0, secondBytes = 0;
        buffer->Lock(0, description.bufferBytes, &first, &firstBytes, &second, &secondBytes);
        std::memcpy(first, bytes.data(), firstBytes);
        buffer->Unlock(first, firstBytes, second, secondBytes);
        return buffer;
    }

    // A mono 16-bit sine buffer of one second at the source rate.
    std::unique_ptr<Platform::AudioBuffer> LoadSine(double frequency, std::uint32_t sourceRate, double amplitude)
    {
        return Load(Pcm16Format(1, sourceRate), LittleEndian(Sine(frequency, sourceRate, amplitude, sourceRate)));
    }

    // Both channels of the next frames, interleaved.
    std::vector<std::int16_t> Pull(std::uint32_t frames) { return backend.Pull(frames); }

    std::vector<double> PullLeft(std::uint32_t frames)
    {
        const std::vector<std::int16_t> mixed = backend.Pull(frames);
        std::vector<double> left;
        for (size_t i = 0; i < mixed.size(); i += 2)
            left.push_back(mixed[i]);
        return left;
    }

private:
    Platform::PulledAudioBackend backend;
    std::unique_ptr<Platform::AudioDevice> device;
};

// A looping sine at sourceRate, amplitude 16384, played at its own rate;
// the level of measuredFrequency in the mix, in dB against the sine's
// amplitude, over 0.5 s taken after 0.1 s of settling.
inline double MixedLevel(double toneFrequency, std::uint32_t sourceRate, double measuredFrequency,
                         std::uint32_t outputRate = 22050)
{
    MixerProbe probe(outputRate);
    const double amplitude = 16384.0;
    auto buffer = probe.LoadSine(toneFrequency, sourceRate, amplitude);
    buffer->Play(Platform::AudioPlayLooping);
    probe.PullLeft(probe.OutputRate() / 10);
    const std::vector<double> mixed = probe.PullLeft(probe.OutputRate() / 2);
    return Decibels(ToneAmplitude(mixed, measuredFrequency, probe.OutputRate()) / amplitude);
}

// The largest deviation in dB of a tone's level from its source level over
// tones from 100 Hz to highest in 100 Hz steps, for one source rate.
inline double WorstPassBandDeviation(std::uint32_t sourceRate, double highest)
{
    double worst = 0.0;
    for (double frequency = 100.0; frequency <= highest; frequency += 100.0) {
        const double level = MixedLevel(frequency, sourceRate, frequency);
        if (std::fabs(level) > std::fabs(worst))
            worst = level;
    }
    return worst;
}

// Three in-phase voices of a 1 kHz sine at 20000 from 22050 Hz sources (so
// at 0 dB each sums to 60000): two end after overloadSeconds, one plays on
// alone, well within full scale.
struct LimiterFigures {
    double overloadedFrameShare = 0.0;  // frames with a sample at +-full scale while three play
    int peak = 0;                       // the largest |sample| while three play
    double recoverySeconds = -1.0;      // after the two end, until every later 10 ms window is within 0.1 dB
    size_t changedWithinFullScale = 0;  // samples of a sum within full scale that differ from the sum
};

inline LimiterFigures MeasureLimiter()
{
    constexpr std::uint32_t rate = 22050;
    constexpr double amplitude = 20000.0;
    constexpr std::uint32_t overloadFrames = rate / 2;
    constexpr std::uint32_t aloneFrames = rate;
    LimiterFigures figures;
    {
        MixerProbe probe;
        const std::vector<std::int16_t> tone = Sine(1000.0, rate, amplitude, overloadFrames + aloneFrames);
        const std::vector<std::int16_t> shortTone(tone.begin(), tone.begin() + overloadFrames);
        auto longVoice = probe.Load(Pcm16Format(1, rate), LittleEndian(tone));
        auto shortA = probe.Load(Pcm16Format(1, rate), LittleEndian(shortTone));
        auto shortB = probe.Load(Pcm16Format(1, rate), LittleEndian(shortTone));
        longVoice->Play(0);
        shortA->Play(0);
        shortB->Play(0);
        const std::vector<double> loud = probe.PullLeft(overloadFrames);
        size_t overloaded = 0;
        for (double sample : loud) {
            figures.peak = std::max(figures.peak, static_cast<int>(std::fabs(sample)));
            if (sample >= 32767.0 || sample <= -32768.0)
                ++overloaded;
        }
        figures.overloadedFrameShare = static_cast<double>(overloaded) / loud.size();

        const std::vector<double> alone = probe.PullLeft(aloneFrames);
        constexpr std::uint32_t window = rate / 100;
        for (std::uint32_t start = 0; start + window <= aloneFrames; start += window) {
            double peakOut = 0.0, peakIn = 0.0;
            for (std::uint32_t i = start; i < start + window; ++i) {
                peakOut = std::max(peakOut, std::fabs(alone[i]));
                peakIn = std::max(peakIn, std::fabs(static_cast<double>(tone[overloadFrames + i])));
            }
            const bool within = std::fabs(Decibels(peakOut / peakIn)) <= 0.1;
            if (!within)
                figures.recoverySeconds = -1.0;
            else if (figures.recoverySeconds < 0.0)
                figures.recoverySeconds = static_cast<double>(start) / rate;
        }
    }
    {
        MixerProbe probe;
        const std::vector<std::int16_t> a = Sine(1000.0, rate, 16000.0, rate / 10);
        const std::vector<std::int16_t> b = Sine(1000.0, rate, 16383.0, rate / 10);
        auto first = probe.Load(Pcm16Format(1, rate), LittleEndian(a));
        auto second = probe.Load(Pcm16Format(1, rate), LittleEndian(b));
        first->Play(0);
        second->Play(0);
        const std::vector<double> mixed = probe.PullLeft(rate / 10);
        for (size_t i = 0; i < mixed.size(); ++i) {
            if (mixed[i] != static_cast<double>(a[i] + b[i]))
                ++figures.changedWithinFullScale;
        }
    }
    return figures;
}

}  // namespace TestSupport
