#pragma once

// Ogg Vorbis files, decoded by vorbisfile into signed 16-bit little-endian
// PCM. vorbisfile reads the file through our callbacks over FileBinary,
// which keep their own position in 0..size and never throw.

#include "engine/sound/SoundFileReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Brassmoth {

class SoundFileReaderOGG : public SoundFileReader {
public:
    // Throws FileError "... sound file - incorrect format" when the stream
    // cannot be opened or its length is unknown. A stream that does not end
    // on its last page (a file cut short) opens with a warning naming the
    // file, and plays up to its last whole page.
    SoundFileReaderOGG(MessageManager* log, FileManager* files, const std::string& name);
    ~SoundFileReaderOGG() override;

    void Rewind() override;
    // Holes in the data are skipped, the first with a warning naming the
    // file; a run of MaxFailedReads failed decodes in a row ends the data, so
    // a broken stream cannot spin forever.
    void Read(void* destination, std::uint32_t count, std::uint32_t& bytesRead, bool& endReached) override;

    static constexpr int MaxFailedReads = 32;

    // What vorbisfile reads through: the file and a position of our own in
    // 0..size, since FileBinary cannot stand at the end itself. The
    // callbacks never throw. Read answers whole items, 0 with errno 0 at the
    // end; Seek answers 0, or -1 for a position outside the file; Close
    // leaves the file to the reader.
    struct Source {
        FileBinary* file;
        std::uint32_t position;

        static size_t Read(void* destination, size_t size, size_t count, void* source);
        static int Seek(void* source, std::int64_t offset, int whence);
        static int Close(void* source);
        static long Tell(void* source);
    };

private:
    struct Decoder;
    Source source{};
    std::unique_ptr<Decoder> decoder;
    bool damageLogged = false;
};

}  // namespace Brassmoth
