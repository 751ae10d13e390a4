/*
 * Keeps the process-wide default backend pointer and implements the pulled backend, which binds
 * one mixer at a time, sets its output rate on open, and mixes only when Pull is called.
 */
#include "platform/AudioBackend.h"

#include "platform/AudioMixer.h"

namespace Platform {

namespace {
AudioBackend* defaultBackend = nullptr;
}

AudioBackend* SetDefaultAudioBackend(AudioBackend* backend)
{
    AudioBackend* previous = defaultBackend;
    defaultBackend = backend;
    return previous;
}

AudioBackend* GetDefaultAudioBackend()
{
    return defaultBackend;
}

bool PulledAudioBackend::Open(const std::shared_ptr<AudioMixer>& opened)
{
    // A second Open while a mixer is held is refused, so one device at a time drives this backend.
    if (mixer)
        return false;
    mixer = opened;
    mixer->SetOutputRate(outputRate);
    return true;
}

void PulledAudioBackend::Close()
{
    mixer.reset();
}

std::vector<std::int16_t> PulledAudioBackend::Pull(std::uint32_t frames)
{
    std::vector<std::int16_t> output(size_t{frames} * AudioMixer::OutputChannels, 0);
    if (mixer)
        mixer->Mix(output.data(), frames);
    return output;
}

}  // namespace Platform
