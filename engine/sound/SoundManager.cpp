/*
 * Keeps the set of sounds and shares one buffer manager with the sound system. Play, pause and
 * stop either act at once or queue a request that Update runs when it flushes. Each Update then
 * ticks every sound and the buffer manager. Deleting a sound first drops its queued requests.
 */
#include "engine/sound/SoundManager.h"

#include "engine/sound/Sound.h"
#include "engine/sound/SoundBufferManager.h"
#include "engine/sound/SoundSystem.h"

#include <algorithm>

namespace Brassmoth {

SoundManager::SoundManager(MessageManager* log, FileManager* files, SoundSystem* system)
    : log(log), files(files), system(system),
      bufferManager(std::make_unique<SoundBufferManager>(log, files, system))
{
    system->SetBufferManager(bufferManager.get());
}

SoundManager::~SoundManager()
{
    // Requests go first, then the sounds, and only then the buffer manager; the system is told to
    // drop its pointer last.
    requests.clear();
    sounds.DeleteAll();
    bufferManager.reset();
    system->SetBufferManager(nullptr);
}

Sound* SoundManager::AddSound(const std::string& fileName)
{
    // The slot is taken only once the sound exists: a file that fails takes none.
    return sounds.Add(system->CreateSound(fileName));
}

void SoundManager::DeleteSound(Sound* sound)
{
    // A sound this manager does not hold is left alone.
    if (sounds.FindSlot(sound) < 0)
        return;
    // A queued request must never reach a deleted sound.
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [&](const SoundRequest& request) { return request.sound == sound; }),
                   requests.end());
    sounds.Destroy(sound);
}

Sound* SoundManager::GetSound(std::uint32_t index) const
{
    return sounds.Get(index);
}

void SoundManager::Play(Sound* sound, bool immediate)
{
    if (!sound)
        return;
    if (!immediate)
        requests.push_back({SoundCommandPlay, sound});
    else
        PlayWithRetry(sound);
}

void SoundManager::Pause(Sound* sound, bool immediate)
{
    if (!sound)
        return;
    if (!immediate)
        requests.push_back({SoundCommandPause, sound});
    else
        sound->Pause();
}

void SoundManager::Stop(Sound* sound, bool immediate)
{
    if (!sound)
        return;
    if (!immediate)
        requests.push_back({SoundCommandStop, sound});
    else
        sound->Stop();
}

void SoundManager::PlayWithRetry(Sound* sound)
{
    // When the first play fails, the first other sound that is not stopped and does not loop is
    // stopped, and play is tried once more with its result unchecked. With no such sound, the play
    // just fails.
    if (sound->Play())
        return;
    for (std::size_t index = 0; index < sounds.GetCount(); ++index) {
        Sound* other = sounds.Get(index);
        if (other != sound && other->GetState() != SoundStopped && !other->GetLoop()) {
            other->Stop();
            sound->Play();
            return;
        }
    }
}

void SoundManager::Update(bool flush)
{
    if (flush) {
        // Taken out first: a request may not add to the list it runs from.
        std::vector<SoundRequest> running;
        running.swap(requests);
        // Requests run in queue order, so a play then a stop queued for one sound leave it stopped
        // after the flush.
        for (const SoundRequest& request : running) {
            switch (request.command) {
            case SoundCommandPlay:
                Play(request.sound, true);
                break;
            case SoundCommandPause:
                Pause(request.sound, true);
                break;
            case SoundCommandStop:
                Stop(request.sound, true);
                break;
            }
        }
    }
    sounds.ForEach([](Sound* sound) { sound->Update(); });
    bufferManager->Update();
}

}  // namespace Brassmoth
