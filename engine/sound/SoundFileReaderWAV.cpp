#include "engine/sound/SoundFileReaderWAV.h"

#include "engine/BinaryReader.h"
#include "engine/FileBinary.h"

#include <algorithm>

namespace Brassmoth {

namespace {

constexpr std::uint32_t RiffHeaderSize = 12;
constexpr std::uint32_t FormatFieldsSize = 16;
constexpr std::uint16_t FormatTagPcm = 1;

// A chunk id as ReadU32 reads its four characters.
constexpr std::uint32_t Id(const char (&id)[5])
{
    return std::uint32_t{static_cast<std::uint8_t>(id[0])} | (std::uint32_t{static_cast<std::uint8_t>(id[1])} << 8) |
           (std::uint32_t{static_cast<std::uint8_t>(id[2])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(id[3])} << 24);
}

}  // namespace

// The header, chunk headers and format fields are read strictly: a file that
// ends inside one gives the file layer's short-read error.
SoundFileReaderWAV::SoundFileReaderWAV(MessageManager* log, FileManager* files, const std::string& name)
    : SoundFileReader(log, files, name)
{
    BinaryReader in(*file);
    const std::uint32_t riff = in.ReadU32();
    const std::uint32_t riffSize = in.ReadU32();
    const std::uint32_t form = in.ReadU32();
    if (riff != Id("RIFF") || riffSize == 0 || form != Id("WAVE"))
        Fail("no RIFF header");
    FindFormatChunk();
    FindDataChunk();
}

bool SoundFileReaderWAV::SkipBytes(std::uint32_t count)
{
    // Checked against what is left before the seek, whose offset is signed.
    // The file layer's seek reports landing on the very end as a failure, so
    // a chunk that ends the file cannot be skipped; nothing to skip is no seek.
    if (count == 0)
        return true;
    const std::uint32_t left = file->GetSize() - file->GetPosition();
    return count <= left && count <= static_cast<std::uint32_t>(INT32_MAX) &&
           file->Seek(FileBinary::SeekFromCurrent, static_cast<std::int32_t>(count));
}

bool SoundFileReaderWAV::FindChunk(std::uint32_t id, std::uint32_t minimumSize, std::uint32_t& chunkSize)
{
    file->Seek(FileBinary::SeekFromStart, static_cast<std::int32_t>(RiffHeaderSize));
    // Every pass reads eight bytes or throws, so the walk ends.
    BinaryReader in(*file);
    for (;;) {
        const std::uint32_t chunkId = in.ReadU32();
        chunkSize = in.ReadU32();
        if (chunkId == id && chunkSize >= minimumSize)
            return true;
        if (!SkipBytes(chunkSize))
            return false;
    }
}

void SoundFileReaderWAV::FindFormatChunk()
{
    std::uint32_t chunkSize = 0;
    if (!FindChunk(Id("fmt "), FormatFieldsSize, chunkSize))
        Fail("no format chunk");
    // The format fields are one field: a chunk cut inside them reports all 16 bytes.
    std::uint8_t bytes[FormatFieldsSize];
    BinaryReader(*file).ReadBytes(bytes, FormatFieldsSize);
    BinaryReader fields(bytes, FormatFieldsSize, file->GetPath());
    const std::uint16_t formatTag = fields.ReadU16();
    channels = fields.ReadU16();
    sampleRate = fields.ReadU32();
    fields.Skip(6);  // bytes per second, block alignment
    bitsPerSample = fields.ReadU16();
    // No channels or a rate of 0 pass: the device then refuses the buffer,
    // which stays silent ("buffers overflow" in the log).
    if (formatTag != FormatTagPcm || channels > 2 || (bitsPerSample != 8 && bitsPerSample != 16))
        Fail("no format chunk");
    if (!SkipBytes(chunkSize - FormatFieldsSize))
        Fail("no format chunk");
}

void SoundFileReaderWAV::FindDataChunk()
{
    std::uint32_t chunkSize = 0;
    if (!FindChunk(Id("data"), 0, chunkSize))
        Fail("no data chunk");
    dataStart = file->GetPosition();
    dataSize = chunkSize;
    bytesRemaining = chunkSize;
}

void SoundFileReaderWAV::Rewind()
{
    bytesRemaining = dataSize;
    file->Seek(FileBinary::SeekFromStart, static_cast<std::int32_t>(dataStart));
}

void SoundFileReaderWAV::Read(void* destination, std::uint32_t count, std::uint32_t& bytesRead, bool& endReached)
{
    const std::uint32_t wanted = std::min(bytesRemaining, count);
    bytesRead = 0;
    if (wanted > 0) {
        file->Read(destination, wanted, &bytesRead);
        bytesRemaining -= wanted;
        if (bytesRead < wanted)
            bytesRemaining = 0;
    }
    endReached = count == 0 || bytesRemaining == 0;
}

}  // namespace Brassmoth
