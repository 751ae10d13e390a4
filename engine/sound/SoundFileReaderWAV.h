#pragma once

// RIFF WAVE files of PCM data: 8 or 16 bits, one or two channels. Chunks
// other than the first usable "fmt " and the first "data" are skipped.

#include "engine/sound/SoundFileReader.h"

namespace Brassmoth {

class SoundFileReaderWAV : public SoundFileReader {
public:
    // Throws FileError "... sound file - no RIFF header", "- no format chunk"
    // or "- no data chunk".
    SoundFileReaderWAV(MessageManager* log, FileManager* files, const std::string& name);

    void Rewind() override;
    void Read(void* destination, std::uint32_t count, std::uint32_t& bytesRead, bool& endReached) override;

private:
    // Leaves the file just past the header of the first chunk with this id
    // whose size is at least minimumSize, and returns that size; false when
    // the chunks run out first.
    bool FindChunk(const char* id, std::uint32_t minimumSize, std::uint32_t& chunkSize);
    void FindFormatChunk();
    void FindDataChunk();

    std::uint32_t dataStart = 0;
    std::uint32_t bytesRemaining = 0;
};

}  // namespace Brassmoth
