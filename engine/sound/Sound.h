#pragma once

// One playable instance of a sound file, with its own buffer (a duplicate of
// a shared static buffer, or a stream of its own), state, loop flag, volume,
// tempo and 3D position. Sounds are made and deleted only by the
// SoundManager (AddSound, DeleteSound); users keep the pointer it hands out.
// Main thread only.

#include "engine/Vector3.h"

#include <cstdint>
#include <string>

namespace Brassmoth {

class MessageManager;
class SoundBuffer;
class SoundBufferManager;

enum SoundState : std::uint32_t {
    SoundPlaying = 0,
    SoundPaused = 1,
    SoundStopped = 2,
};

class Sound {
public:
    // Takes its buffer from the manager; a file that cannot be read throws
    // FileError and no sound is made.
    Sound(MessageManager* log, SoundBufferManager* buffers, const std::string& fileName);
    // A buffer of its own for the same file, and the source's loop, volume,
    // tempo and position.
    Sound(const Sound& source);
    Sound& operator=(const Sound&) = delete;
    // Returns the buffer to the manager.
    virtual ~Sound();

    // Once per frame, from SoundManager::Update.
    virtual void Update() {}
    // False when the sound could not start.
    virtual bool Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void SetLoop(bool loop);
    // Linear, 0..1.
    virtual void SetVolume(float volume);
    // Playback-rate factor, 1 the file's own.
    virtual void SetTempo(float tempo);
    virtual void SetPosition(const Vector3& position);
    // SoundState.
    virtual std::uint32_t GetState() const = 0;

    const std::string& GetFileName() const { return fileName; }
    SoundBuffer* GetBuffer() const { return buffer; }
    bool GetLoop() const { return loop; }
    float GetVolume() const { return volume; }
    float GetTempo() const { return tempo; }
    const Vector3& GetPosition() const { return position; }

protected:
    MessageManager* log;
    SoundBufferManager* buffers;
    std::string fileName;
    SoundBuffer* buffer;  // owned by the buffer manager, given back by the destructor
    bool loop = false;
    float volume = 1.0f;
    float tempo = 1.0f;
    Vector3 position;
};

}  // namespace Brassmoth
