#pragma once

// Our mixer: sums every playing buffer into one stream of signed 16-bit
// stereo at the output rate, the rate the backend's device obtained (22050 Hz
// unless the device asks for another); 8-bit samples are unsigned, 16-bit
// ones signed little-endian; a mono voice feeds both channels; the gain is
// 10^(hundredths / 2000), exactly 0 at the minimum.
//
// Each voice has a clock: its position in its own frames (32.32 fixed
// point), advanced by frequency / output rate frames per output frame. The
// clock alone decides the played count (the streams' clock), the play cursor
// and the end of a voice played once, as it did before the voices were
// resampled.
//
// Resampling: a voice whose rate (its frequency, or its format's rate) equals
// the output rate is copied sample for sample from its clock, bit-exact. Any
// other is resampled band-limited by the Speex resampler (its default
// quality, 4): tones above the lower of the two Nyquist frequencies are
// filtered out instead of folding back (at 22050 Hz out, the aliases of 15
// and 12.5 kHz tones of a 44.1 kHz file stay below -95 dB, and tones up to
// 9 kHz pass within 0.01 dB; bench/sound prints these figures). The filter
// is linear-phase and centred on the clock:
//   - Filter delay: none against the clock. Output frame n sounds the voice's
//     position at frame n; to make it, the resampler reads ahead of the clock
//     by half its filter, 32 of the voice's frames when it plays at or below
//     the output rate and about 32 x rate / output rate frames above it (64
//     for a 44.1 kHz voice into 22050 Hz).
//   - A voice played once is silent past its end, as its clock stops there:
//     the filter's ringing past the last frame is cut.
//   - A looping voice is fed across its loop point, so a loop sounds as the
//     same samples played back to back would.
//   - A frequency change keeps the filter's history (the new ratio applies
//     from the next mix). A move of the clock by anyone but the mixer (a set
//     position, a rewind), a change of the looping flag, a change from
//     copying to resampling, or a gain coming back from 0 starts the filter
//     afresh at the clock, fed the voice's own frames before it (silence
//     before frame 0), so a jump sounds the frames jumped to.
//
// Limiter: the voices are summed in floating point; a sum within full scale
// (-32768..32767) leaves with gain 1, unchanged. A frame beyond it lowers the
// gain at once, to bring that frame to LimiterCeiling, so no sample reaches
// full scale; while the gain is below 1 no frame leaves above the ceiling.
// The gain then returns to 1 exponentially with a time constant of
// LimiterReleaseSeconds: within 0.1 dB of 1 at most 180 ms after the sum
// falls back within full scale, exactly 1 (bit-exact again) after about
// 0.6 s.
//
// One lock guards the voices and the mixing: the backend mixes on its own
// thread while the main thread changes voices.

#include "platform/Audio.h"
#include "platform/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

// Sample memory, shared by a buffer and its duplicates.
struct AudioSamples {
    AudioFormat format;
    std::vector<std::uint8_t> bytes;
    std::uint32_t FrameCount() const { return static_cast<std::uint32_t>(bytes.size() / format.blockAlign); }
};

// A voice's resampler and where it stands; the mixer's alone.
struct AudioResampler;

// The playing state of one secondary buffer; guarded by the mixer's lock.
struct AudioVoice {
    AudioVoice();
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    std::shared_ptr<AudioSamples> samples;
    std::uint64_t position = 0;      // frames, 32.32 fixed point
    std::uint64_t playedFrames = 0;  // whole frames consumed since last set
    std::uint32_t frequency = AudioFrequencyOriginal;
    std::int32_t volume = AudioVolumeMax;
    float gain = 1.0f;
    bool playing = false;
    bool looping = false;
    bool lost = false;
    std::unique_ptr<AudioResampler> resampler;  // made when first needed
};

class AudioMixer {
public:
    static constexpr std::uint32_t DefaultOutputRate = 22050;
    static constexpr std::uint32_t OutputChannels = 2;
    static constexpr float LimiterCeiling = 32000.0f;  // about -0.2 dB of full scale
    static constexpr double LimiterReleaseSeconds = 0.04;

    explicit AudioMixer(std::uint32_t refusedSteps = 0);
    ~AudioMixer();

    // The backend sets the rate its device plays before it starts mixing;
    // takes the lock.
    void SetOutputRate(std::uint32_t rate);
    std::uint32_t GetOutputRate();

    // Writes frames x 2 interleaved samples; takes the lock.
    void Mix(std::int16_t* output, std::uint32_t frames);

    std::mutex& Lock() { return mutex; }
    // Caller holds the lock.
    void AddVoice(AudioVoice* voice);
    void RemoveVoice(AudioVoice* voice);

    bool Refuses(AudioStep step) const;

    static float GainOf(std::int32_t hundredthsOfDecibel);

private:
    // Each adds the voice's next frames to the sums and runs its clock.
    void CopyVoice(AudioVoice& voice, std::uint32_t frames);
    void ResampleVoice(AudioVoice& voice, std::uint32_t rate, std::uint32_t frames);
    void Limit(std::int16_t* output, std::uint32_t frames);

    std::mutex mutex;
    std::vector<AudioVoice*> voices;
    std::vector<float> sums;
    std::uint32_t outputRate = DefaultOutputRate;
    double limiterGain = 1.0;
    double limiterRelease = 0.0;  // the gain's distance from 1 kept per frame
    std::uint32_t refusedSteps;
};

}  // namespace Platform
