/*
 * Implements the reading side of a sound buffer. CreateReader picks a reader by file extension and
 * takes the format from it, or copies the format from a source buffer. Load then has the subclass
 * Create the device buffer; for a static file it writes all the data at once and drops the reader
 * and staging memory. A stream keeps its reader: SetStreamState fills the whole ring on a start
 * from stopped, and Update refills each segment that UnqueueProcessedBuffers reports as played.
 */
#include "engine/sound/SoundBuffer.h"

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/sound/SoundFileReader.h"
#include "engine/sound/SoundFileReaderOGG.h"
#include "engine/sound/SoundFileReaderWAV.h"

#include <algorithm>

namespace Brassmoth {

SoundBuffer::SoundBuffer(MessageManager* log, FileManager* files, const std::string& fileName)
    : log(log), files(files), fileName(ToLowerCopy(fileName))
{
}

SoundBuffer::SoundBuffer(const SoundBuffer& source)
    : log(source.log), files(source.files), fileName(source.fileName)
{
}

SoundBuffer::~SoundBuffer() = default;

void SoundBuffer::Update()
{
    // Static buffers and streams that are paused or stopped have nothing to refill.
    if (!streaming || streamState != StreamPlaying)
        return;
    std::vector<std::uint32_t> played;
    UnqueueProcessedBuffers(&played);
    for (std::uint32_t segment : played) {
        // A segment whose fill returns false, such as a once-played stream past its data, is not
        // queued.
        if (FillSegment(segment, SegmentSize))
            QueueSegment(segment);
    }
}

void SoundBuffer::Release()
{
    reader.reset();
}

void SoundBuffer::Load(const SoundBuffer* source)
{
    CreateReader(source);
    // Create comes after CreateReader because it needs the channels, rates and streaming flag.
    Create(source);
    if (source)
        return;
    if (streaming) {
        // The ring is filled when the stream first plays.
        loop = false;
        streamState = StreamStopped;
        return;
    }
    // The whole data goes into segment 0, the start of the static device buffer. A short read is
    // logged, and the rest is padded with silence.
    if (!FillSegment(0, dataSize))
        log->Error("\"" + fileName + "\" sound file - incorrect format");
    reader.reset();
    // Swapping with an empty vector frees the staging capacity, which clear would keep.
    std::vector<std::uint8_t>().swap(staging);
}

void SoundBuffer::CreateReader(const SoundBuffer* source)
{
    if (reader)
        return;
    if (source) {
        dataSize = source->dataSize;
        sampleRate = source->sampleRate;
        bitsPerSample = source->bitsPerSample;
        channels = source->channels;
        // A duplicate is always static, because the manager duplicates only static buffers.
        streaming = false;
        return;
    }
    if (fileName.empty()) {
        reader = std::make_unique<SoundFileReaderEMP>(log, files);
    } else {
        const std::string extension = FileManager::GetExtension(fileName);
        // The name is already lower-cased, so "WAV" matches too.
        if (extension == "wav") {
            reader = std::make_unique<SoundFileReaderWAV>(log, files, fileName);
        } else if (extension == "ogg") {
            reader = std::make_unique<SoundFileReaderOGG>(log, files, fileName);
        } else {
            log->Error("Failed to load \"" + fileName + "\" sound file - unknown type");
            reader = std::make_unique<SoundFileReaderEMP>(log, files);
        }
    }
    dataSize = reader->GetDataSize();
    sampleRate = reader->GetSampleRate();
    bitsPerSample = reader->GetBitsPerSample();
    channels = reader->GetChannels();
    // Exactly 0x100000 bytes stays static; one byte more makes the file stream.
    streaming = dataSize > StaticLimit;
}

bool SoundBuffer::FillSegment(std::uint32_t segment, std::uint32_t size)
{
    // A static file with a data size of 0 ends here, so Load logs an incorrect format.
    if (size == 0)
        return false;
    staging.resize(size);
    std::uint32_t total = 0;
    bool endReached = true;
    if (reader) {
        reader->Read(staging.data(), size, total, endReached);
        // A looping stream wraps to the start of its file as often as the
        // segment needs, however short the file.
        while (streaming && loop && total < size) {
            std::uint32_t got = 0;
            reader->Rewind();
            reader->Read(staging.data() + total, size - total, got, endReached);
            // A rewind that yields nothing, as with an empty file, would otherwise loop forever.
            if (got == 0)
                break;
            total += got;
        }
    }
    // Silence is 128 for unsigned 8-bit samples and 0 for wider ones.
    std::fill(staging.begin() + total, staging.end(), bitsPerSample == 8 ? 128 : 0);
    if (!WriteSegment(segment, staging.data(), size))
        return false;
    if (!streaming)
        return total == size;
    // For a stream that is not looping, a read of 1000 bytes that ends the file still returns
    // true; the next call reads 0 bytes and returns false.
    return loop || total > 0 || !endReached;
}

void SoundBuffer::SetStreamState(std::uint32_t state)
{
    if (state == streamState)
        return;
    // Resuming from paused keeps the ring and the file position as they are.
    if (streamState == StreamStopped && state == StreamPlaying && reader) {
        reader->Rewind();
        for (std::uint32_t segment = 0; segment < SegmentCount; ++segment) {
            if (FillSegment(segment, SegmentSize))
                QueueSegment(segment);
        }
    }
    streamState = state;
}

}  // namespace Brassmoth
