/*
 * Sums every playing voice into float stereo frames, then limits them to signed 16-bit output.
 * Voice positions are 32.32 fixed-point source frames. A voice whose rate equals the output rate
 * is copied frame by frame; any other rate goes through a per-voice speex resampler that remembers
 * where it left the voice's clock and restarts when the position, rate filter or looping flag no
 * longer match. Mix, SetOutputRate and GetOutputRate hold the mixer's mutex for their whole run.
 */
#include "platform/AudioMixer.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

// Speex quality level used for every voice's filter; it also sets the filter length and so the
// input latency primed below.
constexpr int ResamplerQuality = 4;
constexpr std::uint32_t FeedFrames = 256;  // source frames handed to the resampler at a time

// One channel of one frame as a signed 16-bit value; a mono frame answers
// its one sample for both channels.
std::int32_t SampleAt(const AudioSamples& samples, std::uint32_t frame, std::uint32_t channel)
{
    // Clamping to channels - 1 makes a mono source answer sample 0 for both output channels.
    const AudioFormat& format = samples.format;
    channel = std::min<std::uint32_t>(channel, format.channels - 1u);
    const size_t bytesPerSample = format.bitsPerSample / 8u;
    const std::uint8_t* sample = samples.bytes.data() + size_t{frame} * format.blockAlign +
                            channel * bytesPerSample;
    // 8-bit PCM is unsigned: byte 0 gives -32768, 128 gives 0, 255 gives 32512.
    if (format.bitsPerSample == 8)
        return (std::int32_t{sample[0]} - 128) * 256;
    // Other depths are read as little-endian signed 16-bit from the sample's first two bytes.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(sample[0] | (sample[1] << 8)));
}

}  // namespace

// Per-voice resampling state, created lazily by ResampleVoice and dropped whenever the output rate
// changes.
struct AudioResampler {
    ~AudioResampler()
    {
        if (state)
            speex_resampler_destroy(state);
    }

    SpeexResamplerState* state = nullptr;
    std::uint32_t rate = 0;               // the rate the filter is set for
    bool primed = false;             // the filter stands at clockPosition
    bool looping = false;            // the looping flag it was fed with
    std::uint64_t clockPosition = 0;      // where the mixer left the voice's clock
    std::int64_t feedFrame = 0;           // the next frame to feed; before 0 is silence
    std::vector<float> input;
    std::vector<float> output;
};

AudioVoice::AudioVoice() = default;
AudioVoice::~AudioVoice() = default;

AudioMixer::AudioMixer(std::uint32_t refusedSteps) : refusedSteps(refusedSteps)
{
    // Also initialises limiterRelease, which Limit needs before the first Mix.
    SetOutputRate(DefaultOutputRate);
}

AudioMixer::~AudioMixer() = default;

void AudioMixer::SetOutputRate(std::uint32_t rate)
{
    std::lock_guard<std::mutex> guard(mutex);
    outputRate = rate;
    // Per-frame factor by which the limiter's gain reduction shrinks; after LimiterReleaseSeconds
    // the reduction has fallen to 1/e of its size.
    limiterRelease = std::exp(-1.0 / (LimiterReleaseSeconds * rate));
    // Every filter was built for the old output rate, so each voice rebuilds its resampler on its
    // next resampled mix.
    for (AudioVoice* voice : voices)
        voice->resampler.reset();
}

std::uint32_t AudioMixer::GetOutputRate()
{
    std::lock_guard<std::mutex> guard(mutex);
    return outputRate;
}

float AudioMixer::GainOf(std::int32_t hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= AudioVolumeMin)
        return 0.0f;
    // Amplitude from hundredths of a decibel: -600 gives 10^-0.3, about 0.501; at or below
    // AudioVolumeMin the gain is exactly 0, which lets the mix paths skip the voice's samples.
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

bool AudioMixer::Refuses(AudioStep step) const
{
    return (refusedSteps & static_cast<std::uint32_t>(step)) != 0;
}

void AudioMixer::AddVoice(AudioVoice* voice)
{
    voices.push_back(voice);
}

void AudioMixer::RemoveVoice(AudioVoice* voice)
{
    // Erase-remove drops every occurrence of the pointer.
    voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

void AudioMixer::Mix(std::int16_t* output, std::uint32_t frames)
{
    std::lock_guard<std::mutex> guard(mutex);
    // Sums are float so voices can exceed full scale before Limit scales them back.
    sums.assign(size_t{frames} * OutputChannels, 0.0f);
    for (AudioVoice* voice : voices) {
        if (!voice->playing)
            continue;
        // An empty buffer cannot advance its clock, so it is stopped instead.
        if (voice->samples->FrameCount() == 0) {
            voice->playing = false;
            continue;
        }
        const std::uint32_t rate = voice->frequency != AudioFrequencyOriginal ? voice->frequency
                                                                         : voice->samples->format.samplesPerSecond;
        // Equal rates bypass filtering; CopyVoice marks any resampler unprimed because the clock
        // moves without it.
        if (rate == outputRate)
            CopyVoice(*voice, frames);
        else
            ResampleVoice(*voice, rate, frames);
    }
    Limit(output, frames);
}

void AudioMixer::CopyVoice(AudioVoice& voice, std::uint32_t frames)
{
    if (voice.resampler)
        voice.resampler->primed = false;
    const AudioSamples& samples = *voice.samples;
    const std::uint64_t end = std::uint64_t{samples.FrameCount()} << 32;
    const float gain = voice.gain;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint32_t index = static_cast<std::uint32_t>(voice.position >> 32);
        if (gain > 0.0f) {
            for (std::uint32_t channel = 0; channel < OutputChannels; ++channel)
                sums[size_t{i} * OutputChannels + channel] += static_cast<float>(SampleAt(samples, index, channel)) * gain;
        }
        // One source frame per output frame at equal rates.
        voice.position += std::uint64_t{1} << 32;
        ++voice.playedFrames;
        // A voice played once stops and rewinds, leaving the rest of this call silent for it; a
        // looping voice wraps.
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

void AudioMixer::ResampleVoice(AudioVoice& voice, std::uint32_t rate, std::uint32_t frames)
{
    const AudioSamples& samples = *voice.samples;
    const std::uint32_t frameCount = samples.FrameCount();
    const std::uint32_t channels = samples.format.channels;

    // The clock first: how many of the frames the voice sounds in.
    const std::uint64_t start = voice.position;
    // Source frames per output frame in 32.32: 11025 Hz into 22050 Hz gives 0x80000000, half a
    // frame.
    const std::uint64_t step = (std::uint64_t{rate} << 32) / outputRate;
    const std::uint64_t end = std::uint64_t{frameCount} << 32;
    std::uint32_t sounding = frames;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint64_t advanced = voice.position + step;
        // Counts whole frame boundaries crossed: moving from 1.75 to 2.25 adds one.
        voice.playedFrames += (advanced >> 32) - (voice.position >> 32);
        voice.position = advanced;
        if (voice.position >= end) {
            if (!voice.looping) {
                voice.playing = false;
                voice.position = 0;
                // The output frame in which the end is reached still sounds.
                sounding = i + 1;
                break;
            }
            voice.position %= end;
        }
    }

    if (!voice.resampler)
        voice.resampler = std::make_unique<AudioResampler>();
    AudioResampler& resampler = *voice.resampler;
    // A silent voice still advances its clock but skips filtering; unprimed, it restarts cleanly
    // at its clock once audible.
    if (voice.gain <= 0.0f) {
        resampler.primed = false;
        return;
    }
    if (!resampler.state) {
        int error = 0;
        resampler.state = speex_resampler_init(channels, rate, outputRate, ResamplerQuality, &error);
        if (!resampler.state)
            return;  // out of memory: this voice stays silent
        resampler.rate = rate;
        resampler.primed = false;
    } else if (resampler.rate != rate) {
        // Changing the ratio keeps the filter's memory, so a frequency sweep does not click.
        speex_resampler_set_rate(resampler.state, rate, outputRate);
        resampler.rate = rate;
    }

    // Hands the resampler the frames from feedFrame on (silence before frame
    // 0, and past the end of a voice played once; wrapped when looping)
    // until it has made count frames into resampler.output.
    auto produce = [&](std::uint32_t count) {
        resampler.output.resize(size_t{count} * channels);
        resampler.input.resize(size_t{FeedFrames} * channels);
        std::uint32_t made = 0;
        while (made < count) {
            for (std::uint32_t i = 0; i < FeedFrames; ++i) {
                std::int64_t frame = resampler.feedFrame + i;
                bool silent = frame < 0;
                // Looping wraps the feed modulo the frame count; otherwise frames past the end are
                // fed as silence so the filter can drain.
                if (!silent && voice.looping)
                    frame %= frameCount;
                else if (frame >= frameCount)
                    silent = true;
                for (std::uint32_t channel = 0; channel < channels; ++channel)
                    resampler.input[size_t{i} * channels + channel] =
                        silent ? 0.0f : static_cast<float>(SampleAt(samples, static_cast<std::uint32_t>(frame), channel));
            }
            // Both counts are in/out: speex returns how many input frames it consumed and how many
            // output frames it made.
            spx_uint32_t taken = FeedFrames;
            spx_uint32_t given = count - made;
            speex_resampler_process_interleaved_float(resampler.state, resampler.input.data(), &taken,
                                                      resampler.output.data() + size_t{made} * channels, &given);
            resampler.feedFrame += taken;
            made += given;
            // No progress either way would loop forever, so the remainder is zero-filled.
            if (taken == 0 && given == 0) {
                std::fill(resampler.output.begin() + size_t{made} * channels, resampler.output.end(), 0.0f);
                break;
            }
        }
    };

    // Reprimes when the filter was reset or stopped, when the position was moved outside the mix
    // (it no longer equals where the last mix left it), or when the looping flag changed what was
    // fed.
    if (!resampler.primed || resampler.clockPosition != start || resampler.looping != voice.looping) {
        // Afresh at the clock: fed half a filter of the frames before it,
        // whose output is dropped, so the first frame kept is centred on the
        // clock.
        speex_resampler_reset_mem(resampler.state);
        speex_resampler_skip_zeros(resampler.state);
        const std::int64_t history = speex_resampler_get_input_latency(resampler.state);
        // Feeding starts history frames before the clock: at frame 0 with a history of 40 the feed
        // begins at -40, read as silence.
        resampler.feedFrame = static_cast<std::int64_t>(start >> 32) - history;
        resampler.looping = voice.looping;
        // The history expressed in output frames: 40 frames at 11025 Hz into 22050 Hz drops 80.
        const auto dropped = static_cast<std::uint32_t>(std::lround(static_cast<double>(history) * outputRate / rate));
        if (dropped > 0)
            produce(dropped);
        resampler.primed = true;
    }

    produce(sounding);
    const float gain = voice.gain;
    for (std::uint32_t i = 0; i < sounding; ++i) {
        for (std::uint32_t channel = 0; channel < OutputChannels; ++channel)
            sums[size_t{i} * OutputChannels + channel] +=
                resampler.output[size_t{i} * channels + std::min(channel, channels - 1)] * gain;
    }
    // The next mix continues without repriming only if the position is still this one.
    resampler.clockPosition = voice.position;
    if (!voice.playing)
        resampler.primed = false;
}

// Peak limiter: when a frame would leave the 16-bit range, or while the gain is already reduced
// and the scaled peak passes LimiterCeiling, the gain drops at once to LimiterCeiling / peak, so a
// peak of 40000 is scaled to the ceiling; it then recovers towards 1 each frame by limiterRelease.
void AudioMixer::Limit(std::int16_t* output, std::uint32_t frames)
{
    for (std::uint32_t i = 0; i < frames; ++i) {
        float* frame = sums.data() + size_t{i} * OutputChannels;
        float peak = 0.0f;
        bool beyondFullScale = false;
        for (std::uint32_t channel = 0; channel < OutputChannels; ++channel) {
            const float value = std::nearbyint(frame[channel]);
            beyondFullScale = beyondFullScale || value > 32767.0f || value < -32768.0f;
            peak = std::max(peak, std::fabs(frame[channel]));
        }
        if (beyondFullScale || (limiterGain < 1.0 && peak * limiterGain > LimiterCeiling))
            limiterGain = std::min(limiterGain, static_cast<double>(LimiterCeiling) / peak);
        for (std::uint32_t channel = 0; channel < OutputChannels; ++channel) {
            // At unity gain the sum passes unscaled, so in-range mixes are bit-exact.
            const double value = limiterGain == 1.0 ? frame[channel] : frame[channel] * limiterGain;
            output[size_t{i} * OutputChannels + channel] =
                static_cast<std::int16_t>(std::clamp<long>(std::lrint(value), INT16_MIN, INT16_MAX));
        }
        if (limiterGain < 1.0) {
            limiterGain = 1.0 - (1.0 - limiterGain) * limiterRelease;
            // Snaps to exactly 1 so the unscaled path resumes instead of approaching unity
            // forever.
            if (1.0 - limiterGain < 1e-6)
                limiterGain = 1.0;
        }
    }
}

}  // namespace Platform
