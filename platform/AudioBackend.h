#pragma once

// Where a device's mix goes. A backend is opened when a device is created and
// closed when it is deleted; while open it pulls the mixer's output, on the
// backend's own thread or, for the pulled backend, when the caller asks.
//
// Two backends: SDL's audio output (the default) and a pulled backend with no
// device at all, which tests use to read the mix deterministically and to
// make a named step of the device fail. Each tells the mixer the rate it
// plays at before it pulls; the mixer then makes that rate itself, so no
// second conversion follows its band-limited one.

#include "platform/Audio.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

// Steps of the device layer a backend may refuse (tests only).
enum class AudioStep : std::uint32_t {
    CreateDevice = 1u << 0,
    SetCooperativeLevel = 1u << 1,
    CreatePrimaryBuffer = 1u << 2,
    SetPrimaryFormat = 1u << 3,
    GetListener = 1u << 4,
    CreateBuffer = 1u << 5,
    DuplicateBuffer = 1u << 6,
    Get3DBuffer = 1u << 7,
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts delivering the mixer's output; false when no output can be opened.
    virtual bool Open(const std::shared_ptr<AudioMixer>& mixer) = 0;
    virtual void Close() = 0;
    // AudioStep bits this backend refuses.
    virtual std::uint32_t RefusedSteps() const { return 0; }
};

// SDL's audio output. Opens and closes only SDL's audio subsystem. Asks for
// 22050 Hz, 2-channel, signed 16-bit and lets the device change the rate
// (SDL_AUDIO_ALLOW_FREQUENCY_CHANGE): the mixer makes the rate obtained.
std::unique_ptr<AudioBackend> CreateSdlAudioBackend();

// No device: the caller pulls the mix. Holds one open device at a time.
class PulledAudioBackend : public AudioBackend {
public:
    // outputRate: the rate of the mix pulled, in frames per second.
    explicit PulledAudioBackend(std::uint32_t outputRate = 22050) : outputRate(outputRate) {}

    bool Open(const std::shared_ptr<AudioMixer>& mixer) override;
    void Close() override;
    std::uint32_t RefusedSteps() const override { return refused; }

    void Refuse(AudioStep step) { refused |= static_cast<std::uint32_t>(step); }
    bool IsOpen() const { return mixer != nullptr; }
    std::uint32_t OutputRate() const { return outputRate; }
    // The next frames of the mix: interleaved left/right signed 16-bit
    // samples, 2 x frames of them; silence while no device is open.
    std::vector<std::int16_t> Pull(std::uint32_t frames);

private:
    std::shared_ptr<AudioMixer> mixer;
    std::uint32_t outputRate;
    std::uint32_t refused = 0;
};

// The backend AudioDevice::Create uses, not owned; none selects SDL. Returns
// the previous one. Tests point it at a PulledAudioBackend.
AudioBackend* SetDefaultAudioBackend(AudioBackend* backend);
AudioBackend* GetDefaultAudioBackend();

}  // namespace Platform
