#include "platform/AudioBackend.h"

#include "platform/AudioMixer.h"

#include <SDL.h>

namespace Platform {

namespace {

// SDL's audio output at the rate the device plays, which the mixer makes
// itself (SDL would otherwise convert it a second time, filtering only at
// the mixer's Nyquist frequency). Only the audio subsystem is opened and closed here: the rest
// of SDL belongs to the window, which outlives the sound system.
class SdlAudioBackend : public AudioBackend {
public:
    ~SdlAudioBackend() override { Close(); }

    bool Open(const std::shared_ptr<AudioMixer>& opened) override
    {
        if (device != 0)
            return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        mixer = opened;
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(AudioMixer::DefaultOutputRate);
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(AudioMixer::OutputChannels);
        wanted.samples = 1024;
        wanted.callback = &SdlAudioBackend::Callback;
        wanted.userdata = mixer.get();
        SDL_AudioSpec obtained{};
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device == 0) {
            mixer.reset();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        mixer->SetOutputRate(static_cast<std::uint32_t>(obtained.freq));
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    void Close() override
    {
        if (device == 0)
            return;
        SDL_CloseAudioDevice(device);  // waits for a running callback
        device = 0;
        mixer.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int length)
    {
        const std::uint32_t frames = static_cast<std::uint32_t>(length) / (AudioMixer::OutputChannels * 2u);
        static_cast<AudioMixer*>(userdata)->Mix(reinterpret_cast<std::int16_t*>(stream), frames);
    }

    std::shared_ptr<AudioMixer> mixer;
    SDL_AudioDeviceID device = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateSdlAudioBackend()
{
    return std::make_unique<SdlAudioBackend>();
}

}  // namespace Platform
