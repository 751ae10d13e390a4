#pragma once

// Ogg Vorbis files, decoded by vorbisfile into signed 16-bit little-endian
// PCM. vorbisfile reads the file through our callbacks over FileBinary,
// which keep their own position in 0..size and never throw.

#include "engine/sound/SoundFileReader.h"

#include <memory>

namespace Brassmoth {

class SoundFileReaderOGG : public SoundFileReader {
public:
    // Throws FileError "... sound file - incorrect format" when the stream
    // cannot be opened or its length is unknown.
    SoundFileReaderOGG(MessageManager* log, FileManager* files, const std::string& name);
    ~SoundFileReaderOGG() override;

    void Rewind() override;
    // Holes in the data are skipped; a run of MaxFailedReads failed decodes
    // in a row ends the data, so a broken stream cannot spin forever.
    void Read(void* destination, std::uint32_t count, std::uint32_t& bytesRead, bool& endReached) override;

    static constexpr int MaxFailedReads = 32;

    // What vorbisfile's callbacks read from.
    struct Source {
        FileBinary* file;
        std::uint32_t position;
    };

private:
    struct Decoder;
    Source source{};
    std::unique_ptr<Decoder> decoder;
};

}  // namespace Brassmoth
