/*
 * Base readers open one data file at construction, or none for a fileless reader, and Fail closes
 * that file before throwing. The EMP reader has no file: it fixes a tiny format and moves a
 * position through its eight bytes, filling each read with silence.
 */
#include "engine/sound/SoundFileReader.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"

#include <algorithm>
#include <cstring>

namespace Brassmoth {

SoundFileReader::SoundFileReader(MessageManager* log, FileManager* files, const std::string& name)
    : log(log), files(files), name(name), dataPath(FileManager::GetDataPath(name))
{
    file.reset(files->Open(dataPath, false, false));
}

SoundFileReader::SoundFileReader(MessageManager* log, FileManager* files) : log(log), files(files)
{
}

SoundFileReader::~SoundFileReader() = default;

void SoundFileReader::Fail(const std::string& fault)
{
    file.reset();
    throw FileError("Failed to load \"" + dataPath + "\" sound file - " + fault);
}

SoundFileReaderEMP::SoundFileReaderEMP(MessageManager* log, FileManager* files) : SoundFileReader(log, files)
{
    dataSize = 8;
    channels = 1;
    bitsPerSample = 8;
    sampleRate = 22050;
}

void SoundFileReaderEMP::Rewind()
{
    position = 0;
}

void SoundFileReaderEMP::Read(void* destination, std::uint32_t count, std::uint32_t& bytesRead, bool& endReached)
{
    bytesRead = std::min(dataSize - position, count);
    // 128 is the midpoint of unsigned 8-bit PCM, so every byte delivered is silence.
    std::memset(destination, 128, bytesRead);
    position += bytesRead;
    // With 8 bytes, reading 5 and then 5 gives 5 bytes (not ended) and then 3 bytes (ended).
    endReached = count == 0 || position == dataSize;
}

}  // namespace Brassmoth
