#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

// One channel of one frame as a signed 16-bit value; a mono frame answers
// its one sample for both channels.
int32_t SampleAt(const AudioSamples& samples, uint32_t frame, uint32_t channel)
{
    const AudioFormat& format = samples.format;
    channel = std::min<uint32_t>(channel, format.channels - 1u);
    const size_t bytesPerSample = format.bitsPerSample / 8u;
    const uint8_t* sample = samples.bytes.data() + size_t{frame} * format.blockAlign +
                            channel * bytesPerSample;
    if (format.bitsPerSample == 8)
        return (int32_t{sample[0]} - 128) * 256;
    return static_cast<int16_t>(static_cast<uint16_t>(sample[0] | (sample[1] << 8)));
}

}  // namespace

float AudioMixer::GainOf(int32_t hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= AudioVolumeMin)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

bool AudioMixer::Refuses(AudioStep step) const
{
    return (refusedSteps & static_cast<uint32_t>(step)) != 0;
}

void AudioMixer::AddVoice(AudioVoice* voice)
{
    voices.push_back(voice);
}

void AudioMixer::RemoveVoice(AudioVoice* voice)
{
    voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

void AudioMixer::Mix(int16_t* output, uint32_t frames)
{
    std::lock_guard<std::mutex> guard(mutex);
    sums.assign(size_t{frames} * OutputChannels, 0);
    for (AudioVoice* voice : voices) {
        if (voice->playing)
            MixVoice(*voice, sums.data(), frames);
    }
    for (size_t i = 0; i < sums.size(); ++i)
        output[i] = static_cast<int16_t>(std::clamp<int32_t>(sums[i], INT16_MIN, INT16_MAX));
}

void AudioMixer::MixVoice(AudioVoice& voice, int32_t* voiceSums, uint32_t frames)
{
    const AudioSamples& samples = *voice.samples;
    const uint32_t frameCount = samples.FrameCount();
    if (frameCount == 0) {
        voice.playing = false;
        return;
    }
    const uint32_t rate = voice.frequency != AudioFrequencyOriginal
                              ? voice.frequency
                              : samples.format.samplesPerSecond;
    const uint64_t step = (uint64_t{rate} << 32) / OutputRate;
    const uint64_t end = uint64_t{frameCount} << 32;
    const double gain = voice.gain;

    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t index = static_cast<uint32_t>(voice.position >> 32);
        if (gain > 0.0) {
            uint32_t next = index + 1;
            if (next >= frameCount)
                next = voice.looping ? 0 : index;
            const double fraction = static_cast<double>(voice.position & 0xFFFFFFFFu) / 4294967296.0;
            for (uint32_t channel = 0; channel < OutputChannels; ++channel) {
                const int32_t a = SampleAt(samples, index, channel);
                const int32_t b = SampleAt(samples, next, channel);
                const double value = a + (b - a) * fraction;
                voiceSums[size_t{i} * OutputChannels + channel] +=
                    static_cast<int32_t>(std::lround(value * gain));
            }
        }
        const uint64_t advanced = voice.position + step;
        voice.playedFrames += (advanced >> 32) - index;
        voice.position = advanced;
        if (voice.position >= end) {
            if (!voice.looping) {
                voice.playing = false;
                voice.position = 0;
                return;
            }
            voice.position %= end;
        }
    }
}

}  // namespace Platform
