/*
 * Implements the buffer registry. CreateBuffer looks for a live buffer with the same lower-cased
 * name. Only when that first match is static does it ask the sound system for a duplicate;
 * otherwise it asks for a new buffer that reads the file. The buffers live in a SlotRegistry,
 * which Update walks once per frame.
 */
#include "engine/sound/SoundBufferManager.h"

#include "engine/StringUtils.h"
#include "engine/sound/SoundBuffer.h"
#include "engine/sound/SoundSystem.h"

namespace Brassmoth {

SoundBufferManager::SoundBufferManager(MessageManager* log, FileManager* files, SoundSystem* system)
    : log(log), files(files), system(system)
{
}

SoundBufferManager::~SoundBufferManager()
{
    // Deletes every buffer still held.
    buffers.DeleteAll();
}

SoundBuffer* SoundBufferManager::CreateBuffer(const std::string& fileName)
{
    const std::string name = ToLowerCopy(fileName);
    const SoundBuffer* source = nullptr;
    for (std::size_t index = 0; index < buffers.GetCount(); ++index) {
        const SoundBuffer* buffer = buffers.Get(index);
        if (buffer->GetFileName() == name) {
            if (!buffer->IsStreaming())
                source = buffer;
            // The search stops at the first name match even when it streams, so a streamed file
            // always gets a buffer with its own reader.
            break;
        }
    }

    // The slot is taken only once the buffer exists: a file that fails takes none.
    std::unique_ptr<SoundBuffer> created =
        source ? system->CreateSoundBufferCopy(*source) : system->CreateSoundBuffer(fileName);
    return buffers.Add(std::move(created));
}

void SoundBufferManager::DeleteBuffer(SoundBuffer* buffer)
{
    buffers.Destroy(buffer);
}

void SoundBufferManager::Update()
{
    buffers.ForEach([](SoundBuffer* buffer) { buffer->Update(); });
}

}  // namespace Brassmoth
