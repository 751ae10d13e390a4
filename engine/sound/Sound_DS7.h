#pragma once

// A sound on the audio device. Its per-frame update notices the end of a
// sound played once and restores a buffer whose device memory was lost.

#include "engine/sound/Sound.h"

namespace Brassmoth {

class SoundBuffer_DS7;
class SoundSystem_DS7;

class Sound_DS7 : public Sound {
public:
    // Stopped; volume, tempo and position are pushed to the buffer.
    Sound_DS7(MessageManager* log, SoundSystem_DS7* system, SoundBufferManager* buffers, const std::string& fileName);
    // Volume and position are pushed; the new buffer keeps the file's own
    // rate and no stream loop flag until SetTempo or SetLoop.
    Sound_DS7(const Sound_DS7& source);

    void Update() override;
    // Restarts a playing sound, continues a paused one, starts a stopped one
    // from its beginning. Always true.
    bool Play() override;
    void Pause() override;
    void Stop() override;
    void SetLoop(bool loop) override;
    void SetVolume(float volume) override;
    void SetTempo(float tempo) override;
    void SetPosition(const Vector3& position) override;
    std::uint32_t GetState() const override { return state; }

    SoundBuffer_DS7* GetDeviceBuffer() const { return deviceBuffer; }

private:
    SoundSystem_DS7* system;
    SoundBuffer_DS7* deviceBuffer;  // the same object as the base's buffer
    std::uint32_t state = SoundStopped;
};

}  // namespace Brassmoth
