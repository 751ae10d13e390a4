#pragma once

// The sound data of one file on the device. A file whose decoded size is at
// most StaticLimit is decoded once into a static device buffer, which other
// sounds of the same file share by duplication; a larger file streams
// through a looping ring of SegmentCount segments that is refilled every
// frame from the file reader. Each Sound owns exactly one buffer, obtained
// from and returned to the SoundBufferManager.
//
// Main thread only. Construction throws the reader's FileError for a
// missing or malformed file; device failures are logged and leave a buffer
// that plays nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {

class FileManager;
class MessageManager;
class SoundFileReader;

enum StreamState : std::uint32_t {
    StreamStopped = 0,
    StreamPaused = 1,
    StreamPlaying = 2,
};

class SoundBuffer {
public:
    static constexpr std::uint32_t StaticLimit = 0x100000;
    static constexpr std::uint32_t RingSize = 0x100000;
    static constexpr std::uint32_t SegmentSize = 0x8000;
    static constexpr std::uint32_t SegmentCount = RingSize / SegmentSize;
    static constexpr std::uint32_t Lag = 2 * SegmentSize;
    // A stream played once ends this many bytes after its data.
    static constexpr std::uint32_t EndMargin = 32768;

    // fileName is kept lower-cased: it names the buffer in messages and for sharing.
    SoundBuffer(MessageManager* log, FileManager* files, const std::string& fileName);
    // Same managers and name as the source, no reader of its own.
    SoundBuffer(const SoundBuffer& source);
    SoundBuffer& operator=(const SoundBuffer&) = delete;
    virtual ~SoundBuffer();

    // Refills the segments of a playing stream that were played since the last update.
    virtual void Update();
    // Drops the reader (and, in an implementation, the device buffers).
    virtual void Release();
    // Reader, device buffer and, for a static buffer, its whole data; with a
    // source, shares the source's data instead of reading the file.
    virtual void Load(const SoundBuffer* source);
    virtual void Create(const SoundBuffer* source) = 0;
    virtual void ReleaseBuffers() = 0;
    virtual bool WriteSegment(std::uint32_t segment, const std::uint8_t* bytes, std::uint32_t size) = 0;
    virtual void QueueSegment(std::uint32_t segment) = 0;
    // Replaces the list's contents with the segments played since the last
    // call, which are ready for new data; nothing without a list.
    virtual void UnqueueProcessedBuffers(std::vector<std::uint32_t>* segments) = 0;

    void CreateReader(const SoundBuffer* source);
    // Reads size bytes into the segment, padding what the file did not give
    // with silence. Static: true when the whole size was read. Stream: true
    // when looping, when anything was read or when the file has not ended.
    bool FillSegment(std::uint32_t segment, std::uint32_t size);
    // Going from stopped to playing rewinds the file and fills the whole ring.
    void SetStreamState(std::uint32_t state);
    void SetLoop(bool loop) { this->loop = loop; }

    std::uint32_t GetStreamState() const { return streamState; }
    bool GetLoop() const { return loop; }
    bool IsStreaming() const { return streaming; }
    const std::string& GetFileName() const { return fileName; }
    std::uint32_t GetDataSize() const { return dataSize; }
    std::uint32_t GetSampleRate() const { return sampleRate; }
    std::uint32_t GetBitsPerSample() const { return bitsPerSample; }
    std::uint32_t GetChannels() const { return channels; }
    // Bytes of one sample frame (all channels).
    std::uint32_t GetBlockAlign() const { return channels * bitsPerSample / 8; }
    const SoundFileReader* GetReader() const { return reader.get(); }

protected:
    MessageManager* log;
    FileManager* files;
    std::string fileName;
    std::uint32_t dataSize = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t channels = 0;
    bool streaming = false;
    bool loop = false;
    std::unique_ptr<SoundFileReader> reader;
    std::vector<std::uint8_t> staging;
    std::uint32_t streamState = StreamStopped;
};

}  // namespace Brassmoth
