#pragma once

// Keeps every live sound buffer, lets sounds of one static file share its
// decoded data by duplication (names compare lower-cased), and refills the
// streams once per frame. Slots of deleted buffers are reused, the first
// freed first. Owned by the SoundManager; main thread only.

#include "engine/SlotRegistry.h"
#include "engine/sound/SoundBuffer.h"

#include <cstdint>
#include <string>

namespace Brassmoth {

class FileManager;
class MessageManager;
class SoundSystem;

class SoundBufferManager {
public:
    SoundBufferManager(MessageManager* log, FileManager* files, SoundSystem* system);
    virtual ~SoundBufferManager();
    SoundBufferManager(const SoundBufferManager&) = delete;
    SoundBufferManager& operator=(const SoundBufferManager&) = delete;

    // A duplicate of the first live buffer of the same name when that one is
    // static, else a new buffer that reads the file. The reader's FileError
    // passes out, and then nothing is registered.
    SoundBuffer* CreateBuffer(const std::string& fileName);
    // Deletes a registered buffer; null or a buffer not held is left alone.
    void DeleteBuffer(SoundBuffer* buffer);
    // SoundBuffer::Update of every live buffer, oldest first.
    void Update();

    std::uint32_t GetBufferCount() const { return static_cast<std::uint32_t>(buffers.GetCount()); }
    // The slot a buffer occupies, or -1 when it is not held.
    int GetSlot(const SoundBuffer* buffer) const { return buffers.FindSlot(buffer); }

private:
    [[maybe_unused]] MessageManager* log;
    [[maybe_unused]] FileManager* files;
    SoundSystem* system;
    SlotRegistry<SoundBuffer> buffers;
};

}  // namespace Brassmoth
