#pragma once

// RIFF WAVE files of PCM data: 8 or 16 bits, up to two channels. Chunks
// other than the first usable "fmt " and the first "data" are skipped. A
// format of no channels or a rate of 0 is read as it stands; the buffer made
// from it stays silent.

#include "engine/sound/SoundFileReader.h"

namespace Brassmoth {

class SoundFileReaderWAV : public SoundFileReader {
public:
    // Throws FileError "... sound file - no RIFF header", "- no format chunk"
    // or "- no data chunk", and the file layer's short-read FileError for a
    // file that ends inside a header.
    SoundFileReaderWAV(MessageManager* log, FileManager* files, const std::string& name);

    void Rewind() override;
    void Read(void* destination, std::uint32_t count, std::uint32_t& bytesRead, bool& endReached) override;

private:
    // From the first chunk on, leaves the file just past the header of the
    // first chunk with this id whose size is at least minimumSize; false when
    // skipping a chunk would reach the file's end.
    bool FindChunk(std::uint32_t id, std::uint32_t minimumSize, std::uint32_t& chunkSize);
    // Seeks count bytes on; false when that reaches the file's end.
    bool SkipBytes(std::uint32_t count);
    void FindFormatChunk();
    void FindDataChunk();

    std::uint32_t dataStart = 0;
    std::uint32_t bytesRemaining = 0;
};

}  // namespace Brassmoth
