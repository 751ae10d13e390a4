#include "engine/sound/SoundFileReaderOGG.h"

#include "engine/FileBinary.h"

#include "engine/MessageManager.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace Brassmoth {

struct SoundFileReaderOGG::Decoder {
    OggVorbis_File file{};
};

using Source = SoundFileReaderOGG::Source;

size_t Source::Read(void* destination, size_t size, size_t count, void* data)
{
    Source& source = *static_cast<Source*>(data);
    const std::uint32_t fileSize = source.file->GetSize();
    if (size == 0 || count == 0 || source.position >= fileSize) {
        errno = 0;  // the end of the file, not an error
        return 0;
    }
    const std::uint32_t left = fileSize - source.position;
    const std::uint32_t asked = count > left / size ? left : static_cast<std::uint32_t>(count * size);
    std::uint32_t got = 0;
    try {
        source.file->Read(destination, asked, &got);
    } catch (...) {
        errno = EIO;  // nothing may cross vorbisfile
        return 0;
    }
    source.position += got;
    errno = 0;
    return got / size;
}

int Source::Seek(void* data, std::int64_t offset, int whence)
{
    Source& source = *static_cast<Source*>(data);
    const std::int64_t fileSize = source.file->GetSize();
    std::int64_t target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = source.position + offset;
        break;
    case SEEK_END:
        target = fileSize + offset;
        break;
    default:
        return -1;
    }
    if (target < 0 || target > fileSize)
        return -1;
    // The end itself is a valid position for vorbisfile, though not for
    // FileBinary, which would clamp it onto the last byte: reads at the end
    // are answered by the position alone.
    source.position = static_cast<std::uint32_t>(target);
    if (target < fileSize)
        source.file->Seek(FileBinary::SeekFromStart, static_cast<std::int32_t>(target));
    return 0;
}

namespace {

// The longest an Ogg page can be: its header with 255 lacing values and 255
// segments of 255 bytes.
constexpr std::uint32_t LongestPage = 27 + 255 + 255 * 255;

// Whether the stream ends as a whole stream does: on a page marked as the
// stream's last, with nothing after it. A file cut short ends inside a page or
// after a page that is not the last; vorbisfile plays such a file up to its
// last whole page without a word. Reads the tail of the file, where the last
// whole page must begin, and leaves the position at the start.
bool EndsOnItsLastPage(Source& source)
{
    const std::uint32_t size = source.file->GetSize();
    const std::uint32_t tail = std::min(size, 2 * LongestPage);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::uint32_t got = 0;
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(tail));
    if (buffer != nullptr && Source::Seek(&source, -static_cast<std::int64_t>(tail), SEEK_END) == 0)
        got = static_cast<std::uint32_t>(Source::Read(buffer, 1, tail, &source));
    ogg_sync_wrote(&sync, static_cast<long>(got));
    bool last = false;
    std::uint32_t consumed = 0, lastPageEnd = 0;
    ogg_page page;
    for (long step; (step = ogg_sync_pageseek(&sync, &page)) != 0;) {
        if (step > 0) {
            consumed += static_cast<std::uint32_t>(step);
            lastPageEnd = consumed;
            last = ogg_page_eos(&page) != 0;
        } else {
            consumed += static_cast<std::uint32_t>(-step);  // bytes that are no page
        }
    }
    ogg_sync_clear(&sync);
    Source::Seek(&source, 0, SEEK_SET);
    return last && lastPageEnd == got;
}

const char* ReadFault(long result)
{
    switch (result) {
    case OV_HOLE:
        return "a hole in its data";
    case OV_EBADLINK:
        return "a broken link in its stream";
    default:
        return "data that cannot be decoded";
    }
}

}  // namespace

int Source::Close(void*)
{
    return 0;  // the reader owns the file
}

long Source::Tell(void* data)
{
    return static_cast<long>(static_cast<Source*>(data)->position);
}

SoundFileReaderOGG::SoundFileReaderOGG(MessageManager* log, FileManager* files, const std::string& name)
    : SoundFileReader(log, files, name), decoder(std::make_unique<Decoder>())
{
    bitsPerSample = 16;
    source.file = file.get();
    source.position = 0;
    const bool whole = EndsOnItsLastPage(source);
    const ov_callbacks callbacks = {Source::Read, Source::Seek, Source::Close, Source::Tell};
    if (ov_open_callbacks(&source, &decoder->file, nullptr, 0, callbacks) < 0) {
        ov_clear(&decoder->file);
        Fail("incorrect format");
    }
    const vorbis_info* info = ov_info(&decoder->file, -1);
    const ogg_int64_t frames = ov_pcm_total(&decoder->file, -1);
    if (!info || frames < 0) {
        ov_clear(&decoder->file);
        Fail("incorrect format");
    }
    sampleRate = static_cast<std::uint32_t>(info->rate);
    channels = static_cast<std::uint32_t>(info->channels);
    dataSize = static_cast<std::uint32_t>(
        std::min<ogg_int64_t>(frames * info->channels * 2, UINT32_MAX));
    if (!whole && log)
        log->Warning("The sound \"" + dataPath + "\" ends before its stream does: only the part that is there plays");
}

SoundFileReaderOGG::~SoundFileReaderOGG()
{
    ov_clear(&decoder->file);
}

void SoundFileReaderOGG::Rewind()
{
    ov_pcm_seek(&decoder->file, 0);
}

void SoundFileReaderOGG::Read(void* destination, std::uint32_t count, std::uint32_t& bytesRead, bool& endReached)
{
    char* bytes = static_cast<char*>(destination);
    bytesRead = 0;
    endReached = count == 0;
    // vorbisfile answers 0, as at the end, when asked for less than a whole
    // frame: only whole frames are asked for.
    const std::uint32_t frameBytes = std::max<std::uint32_t>(channels, 1) * 2;
    int failedInARow = 0;
    while (!endReached && count - bytesRead >= frameBytes) {
        const std::uint32_t wanted = std::min<std::uint32_t>(count - bytesRead, INT32_MAX) / frameBytes * frameBytes;
        int bitstream = 0;
        const long result = ov_read(&decoder->file, bytes + bytesRead, static_cast<int>(wanted), 0 /* little-endian */,
                                    2, 1 /* signed */, &bitstream);
        if (result > 0) {
            bytesRead += static_cast<std::uint32_t>(result);
            failedInARow = 0;
        } else if (result == 0) {
            endReached = true;
        } else {
            if (!damageLogged && log)
                log->Warning("The sound \"" + dataPath + "\" has " + ReadFault(result) + ": that part is skipped");
            damageLogged = true;
            endReached = ++failedInARow >= MaxFailedReads;
        }
    }
}

}  // namespace Brassmoth
