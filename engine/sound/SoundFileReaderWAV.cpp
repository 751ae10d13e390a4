#include "engine/sound/SoundFileReaderWAV.h"

#include "engine/FileBinary.h"

#include <algorithm>
#include <cstring>

namespace Brassmoth {

namespace {

constexpr std::uint32_t RiffHeaderSize = 12;
constexpr std::uint32_t ChunkHeaderSize = 8;
constexpr std::uint32_t FormatFieldsSize = 16;
constexpr std::uint16_t FormatTagPcm = 1;

bool IdIs(std::uint32_t value, const char* id)
{
    return std::memcmp(&value, id, 4) == 0;  // ids are four bytes as stored
}

std::uint32_t IdOf(const std::uint8_t* bytes)
{
    std::uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

std::uint16_t U16At(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t U32At(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}

}  // namespace

SoundFileReaderWAV::SoundFileReaderWAV(MessageManager* log, FileManager* files, const std::string& name)
    : SoundFileReader(log, files, name)
{
    if (file->GetSize() < RiffHeaderSize)
        Fail("no RIFF header");
    std::uint8_t header[RiffHeaderSize];
    file->Read(header, RiffHeaderSize);
    if (!IdIs(IdOf(header), "RIFF") || U32At(header + 4) == 0 || !IdIs(IdOf(header + 8), "WAVE"))
        Fail("no RIFF header");
    FindFormatChunk();
    FindDataChunk();
}

bool SoundFileReaderWAV::FindChunk(const char* id, std::uint32_t minimumSize, std::uint32_t& chunkSize)
{
    const std::uint32_t size = file->GetSize();
    std::uint32_t position = RiffHeaderSize;
    // Every chunk header and skip is checked against what is left of the
    // file, so a damaged file ends the search instead of a read.
    while (size - position >= ChunkHeaderSize) {
        file->Seek(FileBinary::SeekFromStart, static_cast<std::int32_t>(position));
        std::uint8_t header[ChunkHeaderSize];
        file->Read(header, ChunkHeaderSize);
        position += ChunkHeaderSize;
        chunkSize = U32At(header + 4);
        if (IdIs(IdOf(header), id) && chunkSize >= minimumSize)
            return true;
        if (chunkSize > size - position)
            return false;
        position += chunkSize;
    }
    return false;
}

void SoundFileReaderWAV::FindFormatChunk()
{
    std::uint32_t chunkSize = 0;
    if (!FindChunk("fmt ", FormatFieldsSize, chunkSize) || chunkSize > file->GetSize() - file->GetPosition())
        Fail("no format chunk");
    std::uint8_t fields[FormatFieldsSize];
    file->Read(fields, FormatFieldsSize);
    const std::uint16_t formatTag = U16At(fields);
    channels = U16At(fields + 2);
    sampleRate = U32At(fields + 4);
    bitsPerSample = U16At(fields + 14);
    // No channels or no rate would leave nothing to play and nothing to
    // divide by: refused like any other unusable format.
    if (formatTag != FormatTagPcm || channels == 0 || channels > 2 || sampleRate == 0 ||
        (bitsPerSample != 8 && bitsPerSample != 16))
        Fail("no format chunk");
}

void SoundFileReaderWAV::FindDataChunk()
{
    std::uint32_t chunkSize = 0;
    if (!FindChunk("data", 0, chunkSize))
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
