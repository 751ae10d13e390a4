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
    requests.clear();
    freeSlots.clear();
    for (std::uint32_t slot : live)
        slots[slot].reset();
    live.clear();
    slots.clear();
    bufferManager.reset();
    system->SetBufferManager(nullptr);
}

Sound* SoundManager::AddSound(const std::string& fileName)
{
    // The slot is taken only once the sound exists: a file that fails takes none.
    std::unique_ptr<Sound> sound = system->CreateSound(fileName);
    std::uint32_t slot;
    if (freeSlots.empty()) {
        slot = nextSlot++;
    } else {
        slot = freeSlots.front();
        freeSlots.pop_front();
    }
    live.push_back(slot);
    if (slot == slots.size())
        slots.push_back(std::move(sound));
    else
        slots[slot] = std::move(sound);
    return slots[slot].get();
}

void SoundManager::DeleteSound(Sound* sound)
{
    if (!sound)
        return;
    const auto entry = std::find_if(live.begin(), live.end(),
                                    [&](std::uint32_t slot) { return slots[slot].get() == sound; });
    if (entry == live.end())
        return;
    // A queued request must never reach a deleted sound.
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [&](const SoundRequest& request) { return request.sound == sound; }),
                   requests.end());
    const std::uint32_t slot = *entry;
    slots[slot].reset();
    freeSlots.push_back(slot);
    live.erase(entry);
}

Sound* SoundManager::GetSound(std::uint32_t index) const
{
    if (index >= live.size())
        return nullptr;
    return slots[live[index]].get();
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
    if (sound->Play())
        return;
    for (std::uint32_t slot : live) {
        Sound* other = slots[slot].get();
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
    for (std::uint32_t slot : live)
        slots[slot]->Update();
    bufferManager->Update();
}

}  // namespace Brassmoth
