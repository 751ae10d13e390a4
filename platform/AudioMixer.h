#pragma once

// Our mixer: sums every playing buffer into one 22050 Hz, 2-channel, signed
// 16-bit stream. For each voice the cursor advances by frequency / output
// rate frames per output frame, with linear interpolation between frames;
// 8-bit samples are unsigned, 16-bit ones signed little-endian; a mono voice
// feeds both channels; the gain is 10^(hundredths / 2000), exactly 0 at the
// minimum. Voices are summed in 32 bits and clamped.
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
    std::vector<uint8_t> bytes;
    uint32_t FrameCount() const { return static_cast<uint32_t>(bytes.size() / format.blockAlign); }
};

// The playing state of one secondary buffer; guarded by the mixer's lock.
struct AudioVoice {
    std::shared_ptr<AudioSamples> samples;
    uint64_t position = 0;      // frames, 32.32 fixed point
    uint64_t playedFrames = 0;  // whole frames consumed since last set
    uint32_t frequency = AudioFrequencyOriginal;
    int32_t volume = AudioVolumeMax;
    float gain = 1.0f;
    bool playing = false;
    bool looping = false;
    bool lost = false;
};

class AudioMixer {
public:
    static constexpr uint32_t OutputRate = 22050;
    static constexpr uint32_t OutputChannels = 2;

    explicit AudioMixer(uint32_t refusedSteps = 0) : refusedSteps(refusedSteps) {}

    // Writes frames x 2 interleaved samples; takes the lock.
    void Mix(int16_t* output, uint32_t frames);

    std::mutex& Lock() { return mutex; }
    // Caller holds the lock.
    void AddVoice(AudioVoice* voice);
    void RemoveVoice(AudioVoice* voice);

    bool Refuses(AudioStep step) const;

    static float GainOf(int32_t hundredthsOfDecibel);

private:
    void MixVoice(AudioVoice& voice, int32_t* sums, uint32_t frames);

    std::mutex mutex;
    std::vector<AudioVoice*> voices;
    std::vector<int32_t> sums;
    uint32_t refusedSteps;
};

}  // namespace Platform
