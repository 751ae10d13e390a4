#pragma once

// The sound device as the rest of the engine sees it: it makes sounds and
// sound buffers for the sound layer and holds the 3D listener.
//
// The engine creates one implementation (SoundSystem_DS7) inside a guarded
// step: when its constructor throws Error, the game runs silent with no sound
// system and no sound manager. The SoundManager, created right after, hands
// its SoundBufferManager over through SetBufferManager before any sound is
// made. Objects the create operations return belong to the caller.
// Main thread only; device failures are logged, never thrown, after start-up.

#include "engine/Vector3.h"

#include <memory>
#include <string>

namespace Brassmoth {

class Config;
class FileManager;
class MessageManager;
class Sound;
class SoundBuffer;
class SoundBufferManager;

class SoundSystem {
public:
    SoundSystem(MessageManager* log, FileManager* files, Config* config, bool sound3D);
    virtual ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Once per frame, before SoundManager::Update.
    virtual void Refresh() {}
    virtual std::unique_ptr<Sound> CreateSound(const std::string& fileName) = 0;
    virtual std::unique_ptr<Sound> CreateSoundCopy(const Sound& sound) = 0;
    virtual std::unique_ptr<SoundBuffer> CreateSoundBuffer(const std::string& fileName) = 0;
    virtual std::unique_ptr<SoundBuffer> CreateSoundBufferCopy(const SoundBuffer& buffer) = 0;
    virtual void SetListenerPosition(const Vector3& position);
    virtual void SetListenerOrientation(const Vector3& front, const Vector3& top);
    // Position (0, 0, 0), facing (0, 0, -1), top (0, 1, 0).
    virtual void ResetListener();

    void SetBufferManager(SoundBufferManager* manager) { bufferManager = manager; }
    SoundBufferManager* GetBufferManager() const { return bufferManager; }
    bool Is3DEnabled() const { return sound3D; }
    const Vector3& GetListenerPosition() const { return listenerPosition; }
    const Vector3& GetListenerFront() const { return listenerFront; }
    const Vector3& GetListenerTop() const { return listenerTop; }

protected:
    MessageManager* log;
    FileManager* files;
    Config* config;  // kept for the implementations; the sound layer reads nothing of it
    SoundBufferManager* bufferManager = nullptr;
    Vector3 listenerPosition;
    Vector3 listenerFront;
    Vector3 listenerTop;
    bool sound3D;
};

}  // namespace Brassmoth
