/*
 * Implements the sound base. Each sound, a copy included, obtains its own buffer from the buffer
 * manager and hands it back when destroyed. The setters only record their value; SetLoop alone
 * also reaches a streaming buffer.
 */
#include "engine/sound/Sound.h"

#include "engine/sound/SoundBuffer.h"
#include "engine/sound/SoundBufferManager.h"

namespace Brassmoth {

Sound::Sound(MessageManager* log, SoundBufferManager* buffers, const std::string& fileName)
    : log(log), buffers(buffers), fileName(fileName), buffer(buffers->CreateBuffer(fileName))
{
}

Sound::Sound(const Sound& source)
    : log(source.log),
      buffers(source.buffers),
      fileName(source.fileName),
      buffer(source.buffers->CreateBuffer(source.fileName)),
      loop(source.loop),
      volume(source.volume),
      tempo(source.tempo),
      position(source.position)
{
}

Sound::~Sound()
{
    // The manager deletes the buffer and frees its slot.
    buffers->DeleteBuffer(buffer);
}

void Sound::SetLoop(bool newLoop)
{
    loop = newLoop;
    // A stream decides at each refill whether to wrap to its start.
    if (buffer->IsStreaming())
        buffer->SetLoop(newLoop);
}

void Sound::SetVolume(float newVolume)
{
    volume = newVolume;
}

void Sound::SetTempo(float newTempo)
{
    tempo = newTempo;
}

void Sound::SetPosition(const Vector3& newPosition)
{
    position = newPosition;
}

}  // namespace Brassmoth
