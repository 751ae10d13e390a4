#pragma once

// Sound file readers turn one file of the data folder into PCM bytes on
// demand. The format (data size, channels, bits per sample, sample rate) is
// known once the reader is constructed; bytes are then delivered in order,
// with a rewind to the start. A constructor that fails throws FileError
// naming the file and the fault, and leaves nothing open. Reads after
// construction never throw: a damaged file just ends early.
//
// Main thread only (or one loading thread at a time); the reader owns its file.

#include <cstdint>
#include <memory>
#include <string>

namespace Brassmoth {

class FileBinary;
class FileManager;
class MessageManager;

class SoundFileReader {
public:
    // Opens "data\\" + name (a name holding ':' is taken as it is); the file
    // layer's FileError for a file that cannot be opened passes out.
    SoundFileReader(MessageManager* log, FileManager* files, const std::string& name);
    // A reader with no file.
    SoundFileReader(MessageManager* log, FileManager* files);
    virtual ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    virtual void Rewind() = 0;
    // Delivers up to count bytes into destination and reports how many came;
    // endReached when nothing remains after them. A count of 0 reads nothing
    // and reports the end. Never pads.
    virtual void Read(void* destination, std::uint32_t count, std::uint32_t& bytesRead, bool& endReached) = 0;

    std::uint32_t GetDataSize() const { return dataSize; }
    std::uint32_t GetChannels() const { return channels; }
    std::uint32_t GetBitsPerSample() const { return bitsPerSample; }
    std::uint32_t GetSampleRate() const { return sampleRate; }
    const std::string& GetDataPath() const { return dataPath; }

protected:
    // Closes the file and throws FileError
    // "Failed to load "<data path>" sound file - <fault>".
    [[noreturn]] void Fail(const std::string& fault);

    MessageManager* log;
    FileManager* files;
    std::string name;
    std::string dataPath;
    std::unique_ptr<FileBinary> file;
    std::uint32_t dataSize = 0;
    std::uint32_t channels = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t sampleRate = 0;
};

// Silence for a sound without a usable file: 8 bytes of 8-bit mono at 22050 Hz.
class SoundFileReaderEMP : public SoundFileReader {
public:
    SoundFileReaderEMP(MessageManager* log, FileManager* files);

    void Rewind() override;
    void Read(void* destination, std::uint32_t count, std::uint32_t& bytesRead, bool& endReached) override;

private:
    std::uint32_t position = 0;
};

}  // namespace Brassmoth
