/*
 * Keeps a playing, paused or stopped state of its own next to a SoundBuffer_DS7 that does the
 * device work, and mirrors each setting into both the base Sound and that buffer. Play, Pause and
 * Stop also move a streaming buffer's stream state, and Update reconciles the state with the
 * device each frame.
 */
#include "engine/sound/Sound_DS7.h"

#include "engine/sound/SoundBuffer_DS7.h"

namespace Brassmoth {

// deviceBuffer can read the base's buffer because the base is built before the members; that
// buffer must be a SoundBuffer_DS7, since the cast is unchecked.
Sound_DS7::Sound_DS7(MessageManager* log, SoundSystem_DS7* system, SoundBufferManager* buffers,
                     const std::string& fileName)
    : Sound(log, buffers, fileName), system(system), deviceBuffer(static_cast<SoundBuffer_DS7*>(buffer))
{
    deviceBuffer->SetVolume(volume);
    deviceBuffer->SetTempo(tempo);
    deviceBuffer->SetPosition(position);
}

Sound_DS7::Sound_DS7(const Sound_DS7& source)
    : Sound(source), system(source.system), deviceBuffer(static_cast<SoundBuffer_DS7*>(buffer))
{
    deviceBuffer->SetVolume(volume);
    deviceBuffer->SetPosition(position);
}

void Sound_DS7::Update()
{
    if (deviceBuffer->IsLost()) {
        // When the restore fails, the rest of Update is skipped and the next Update tries again.
        if (!deviceBuffer->RestoreBuffer())
            return;
        if (deviceBuffer->IsStreaming()) {
            // A restored stream starts again from its beginning.
            const std::uint32_t previous = state;
            Stop();
            if (previous == SoundPaused) {
                Play();
                Pause();
            } else if (previous == SoundPlaying) {
                Play();
            }
        }
    }
    // Catches a buffer that stopped by itself, as a sound played once does at its end.
    if (state == SoundPlaying && !deviceBuffer->IsPlaying())
        Stop();
}

bool Sound_DS7::Play()
{
    const bool streaming = deviceBuffer->IsStreaming();
    // Stopping first turns Play on a playing sound into a restart; a stream's state passes through
    // stopped before playing.
    if (deviceBuffer->IsPlaying()) {
        deviceBuffer->Stop();
        if (streaming)
            deviceBuffer->SetStreamState(StreamStopped);
    }
    if (streaming)
        deviceBuffer->SetStreamState(StreamPlaying);
    deviceBuffer->Play(loop);
    state = SoundPlaying;
    return true;
}

void Sound_DS7::Pause()
{
    deviceBuffer->Pause();
    if (deviceBuffer->IsStreaming())
        deviceBuffer->SetStreamState(StreamPaused);
    state = SoundPaused;
}

void Sound_DS7::Stop()
{
    deviceBuffer->Stop();
    if (deviceBuffer->IsStreaming())
        deviceBuffer->SetStreamState(StreamStopped);
    state = SoundStopped;
}

void Sound_DS7::SetLoop(bool newLoop)
{
    Sound::SetLoop(newLoop);
    // The device's looping mode changes without a restart.
    if (!deviceBuffer->IsStreaming() && deviceBuffer->IsPlaying())
        deviceBuffer->Play(newLoop);
}

void Sound_DS7::SetVolume(float newVolume)
{
    Sound::SetVolume(newVolume);
    deviceBuffer->SetVolume(newVolume);
}

void Sound_DS7::SetTempo(float newTempo)
{
    Sound::SetTempo(newTempo);
    deviceBuffer->SetTempo(newTempo);
}

void Sound_DS7::SetPosition(const Vector3& newPosition)
{
    Sound::SetPosition(newPosition);
    deviceBuffer->SetPosition(newPosition);
}

}  // namespace Brassmoth
