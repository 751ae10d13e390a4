#include "engine/sound/SoundBufferManager.h"

#include "engine/StringUtils.h"
#include "engine/sound/SoundBuffer.h"
#include "engine/sound/SoundSystem.h"

#include <algorithm>

namespace Brassmoth {

SoundBufferManager::SoundBufferManager(MessageManager* log, FileManager* files, SoundSystem* system)
    : log(log), files(files), system(system)
{
}

SoundBufferManager::~SoundBufferManager()
{
    freeSlots.clear();
    for (std::uint32_t slot : live)
        slots[slot].reset();
}

SoundBuffer* SoundBufferManager::CreateBuffer(const std::string& fileName)
{
    const std::string name = ToLowerCopy(fileName);
    const SoundBuffer* source = nullptr;
    for (std::uint32_t slot : live) {
        if (slots[slot]->GetFileName() == name) {
            if (!slots[slot]->IsStreaming())
                source = slots[slot].get();
            break;
        }
    }

    // The slot is taken only once the buffer exists: a file that fails takes none.
    std::unique_ptr<SoundBuffer> created =
        source ? system->CreateSoundBufferCopy(*source) : system->CreateSoundBuffer(fileName);
    std::uint32_t slot;
    if (freeSlots.empty()) {
        slot = static_cast<std::uint32_t>(slots.size());
        slots.push_back(nullptr);
    } else {
        slot = freeSlots.front();
        freeSlots.pop_front();
    }
    slots[slot] = std::move(created);
    live.push_back(slot);
    return slots[slot].get();
}

void SoundBufferManager::DeleteBuffer(SoundBuffer* buffer)
{
    const int slot = GetSlot(buffer);
    if (slot < 0)
        return;
    slots[slot].reset();
    freeSlots.push_back(static_cast<std::uint32_t>(slot));
    live.erase(std::find(live.begin(), live.end(), static_cast<std::uint32_t>(slot)));
}

void SoundBufferManager::Update()
{
    for (std::uint32_t slot : live)
        slots[slot]->Update();
}

int SoundBufferManager::GetSlot(const SoundBuffer* buffer) const
{
    if (!buffer)
        return -1;
    for (std::uint32_t slot : live) {
        if (slots[slot].get() == buffer)
            return static_cast<int>(slot);
    }
    return -1;
}

}  // namespace Brassmoth
