#pragma once

// The engine's single entry point for sounds. Every sound is created,
// started, paused, stopped and deleted through it; callers keep the Sound it
// hands out and pass it back to every operation. Requests can run at once or
// be queued until the next flushing Update, so that the requests of a frame
// take effect together, in the order they were made.
//
// The engine makes one right after the sound system and deletes it before;
// when the sound system could not start there is no sound manager at all.
// Main thread only. AddSound passes on the FileError of a missing or
// malformed file; nothing else reports errors.

#include "engine/SlotRegistry.h"
#include "engine/sound/Sound.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {

class FileManager;
class MessageManager;
class SoundBufferManager;
class SoundSystem;

enum SoundCommand : std::uint32_t {
    SoundCommandPlay = 0,
    SoundCommandPause = 1,
    SoundCommandStop = 2,
};

struct SoundRequest {
    std::uint32_t command;
    Sound* sound;
};

class SoundManager {
public:
    // Creates the SoundBufferManager and hands it to the sound system.
    SoundManager(MessageManager* log, FileManager* files, SoundSystem* system);
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // A new stopped sound of a file under the data folder. A file of
    // another type than wav or ogg plays silence.
    Sound* AddSound(const std::string& fileName);
    // Deletes a registered sound and drops its queued requests; null or a
    // sound not held is left alone.
    void DeleteSound(Sound* sound);
    std::uint32_t GetSoundCount() const { return static_cast<std::uint32_t>(sounds.GetCount()); }
    // Sounds in order of registration; none for an index at or past the count.
    Sound* GetSound(std::uint32_t index) const;

    // With immediate false the request waits for the next flushing Update.
    // An immediate play that fails stops the first other sound that plays
    // (or is paused) once and tries again.
    void Play(Sound* sound, bool immediate);
    void Pause(Sound* sound, bool immediate);
    void Stop(Sound* sound, bool immediate);

    // With flush, runs the queued requests in order and empties the queue;
    // then updates every sound, then refills the streams.
    void Update(bool flush);

    SoundBufferManager* GetBufferManager() const { return bufferManager.get(); }
    std::uint32_t GetRequestCount() const { return static_cast<std::uint32_t>(requests.size()); }

private:
    void PlayWithRetry(Sound* sound);

    [[maybe_unused]] MessageManager* log;
    [[maybe_unused]] FileManager* files;
    SoundSystem* system;
    std::unique_ptr<SoundBufferManager> bufferManager;
    SlotRegistry<Sound> sounds;
    std::vector<SoundRequest> requests;
};

}  // namespace Brassmoth
