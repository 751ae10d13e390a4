/*
 * Implements a sound buffer on the platform audio layer. The constructor loads the file into one
 * secondary device buffer, or duplicates a source's buffer, and gets a 3D interface when 3D is
 * enabled and the file is mono. A static file fills its buffer once. A stream plays a RingSize
 * buffer in a loop and writes segments in place. UnqueueProcessedBuffers works out play progress
 * from the played-frame count, reports the segments that can be overwritten, and stops a
 * non-looping stream once its data plus EndMargin has played. Device errors go through the sound
 * system's CheckResult.
 */
#include "engine/sound/SoundBuffer_DS7.h"

#include "engine/Error.h"
#include "engine/MessageManager.h"
#include "engine/sound/SoundSystem_DS7.h"

#include <algorithm>
#include <cstring>

namespace Brassmoth {

namespace {
constexpr const char* OverflowMessage = "Sound System: DirectSound buffers overflow";
}

SoundBuffer_DS7::SoundBuffer_DS7(MessageManager* log, FileManager* files, TimerManager* timers,
                                 SoundSystem_DS7* system, const std::string& fileName)
    : SoundBuffer(log, files, fileName), timers(timers), system(system), device(system->GetDevice())
{
    // Called here, in the derived constructor, so that Create and WriteSegment dispatch to this
    // class; a reader's FileError leaves the constructor.
    Load(nullptr);
}

SoundBuffer_DS7::SoundBuffer_DS7(const SoundBuffer_DS7& source)
    : SoundBuffer(source), timers(source.timers), system(source.system), device(source.device)
{
    Load(&source);
}

SoundBuffer_DS7::~SoundBuffer_DS7()
{
    // Release also calls ReleaseBuffers, so the device buffers go with the reader.
    Release();
}

void SoundBuffer_DS7::Release()
{
    SoundBuffer::Release();
    ReleaseBuffers();
}

void SoundBuffer_DS7::ReleaseBuffers()
{
    // The 3D interface, got from the buffer, is released before the buffer.
    buffer3D.reset();
    buffer.reset();
}

void SoundBuffer_DS7::Create(const SoundBuffer* source)
{
    // An existing buffer is kept. This is how RestoreBuffer's reload only rewrites the data.
    if (buffer)
        return;
    // Only mono data is given 3D control.
    const bool spatial = system->Is3DEnabled() && channels == 1;
    if (source) {
        const auto* original = static_cast<const SoundBuffer_DS7*>(source);
        // On failure the buffer stays null: the later calls return early, and WriteSegment counts
        // as done.
        if (!original->buffer || device->DuplicateBuffer(*original->buffer, &buffer) != Platform::AudioCode::Ok) {
            log->Error(OverflowMessage);
            return;
        }
    } else {
        Platform::AudioFormat format;
        format.formatTag = Platform::AudioFormatPcm;
        // The format's fields are 16-bit, so larger values are clamped.
        format.channels = static_cast<std::uint16_t>(std::min<std::uint32_t>(channels, UINT16_MAX));
        format.samplesPerSecond = sampleRate;
        format.bitsPerSample = static_cast<std::uint16_t>(std::min<std::uint32_t>(bitsPerSample, UINT16_MAX));
        format.blockAlign = static_cast<std::uint16_t>(std::min<std::uint32_t>(GetBlockAlign(), UINT16_MAX));
        // For example, 44100 Hz stereo 16-bit gives a block align of 4 and 176400 bytes per
        // second.
        format.averageBytesPerSecond = sampleRate * format.blockAlign;
        format.extraSize = 18;
        Platform::AudioBufferDescription description;
        description.flags = Platform::AudioBufferFlag::ControlFrequency | Platform::AudioBufferFlag::ControlVolume |
                            (spatial ? Platform::AudioBufferFlag::Control3D : 0u) |
                            (streaming ? 0u : Platform::AudioBufferFlag::Static);
        // A stream's buffer is the 1 MiB ring, whatever the file's size.
        description.bufferBytes = streaming ? RingSize : dataSize;
        description.format = &format;
        if (device->CreateBuffer(description, &buffer) != Platform::AudioCode::Ok) {
            log->Error(OverflowMessage);
            return;
        }
    }
    if (streaming)
        buffer->SetPlayedFrames(0);
    if (spatial && buffer->Get3DBuffer(&buffer3D) != Platform::AudioCode::Ok)
        log->Error("Sound System: Failed to get the 3D buffer from the secondary buffer");
}

bool SoundBuffer_DS7::WriteSegment(std::uint32_t segment, const std::uint8_t* bytes, std::uint32_t size)
{
    // With no device buffer, FillSegment's result rests on the read alone.
    if (!buffer)
        return true;
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0;
    std::uint32_t secondBytes = 0;
    const Platform::AudioResult locked =
        buffer->Lock(segment * SegmentSize, size, &first, &firstBytes, &second, &secondBytes);
    system->CheckResult("SoundBuffer_DS7::WriteSegment", locked);
    if (locked != Platform::AudioCode::Ok)
        return false;
    const std::uint32_t firstCopied = std::min(size, firstBytes);
    // The lock may return two pieces when the range wraps, and each copy is clipped so that no
    // more than size bytes are written.
    const std::uint32_t secondCopied = std::min(secondBytes, size - firstCopied);
    std::memcpy(first, bytes, firstCopied);
    if (secondCopied > 0)
        std::memcpy(second, bytes + firstCopied, secondCopied);
    const Platform::AudioResult unlocked = buffer->Unlock(first, firstCopied, second, secondCopied);
    system->CheckResult("SoundBuffer_DS7::WriteSegment", unlocked);
    return unlocked == Platform::AudioCode::Ok;
}

void SoundBuffer_DS7::QueueSegment(std::uint32_t)
{
    // The ring is written in place: a written segment is already queued.
}

void SoundBuffer_DS7::UnqueueProcessedBuffers(std::vector<std::uint32_t>* segments)
{
    if (!segments)
        return;
    segments->clear();
    // Once a stream has finished, nothing is reported until Play clears the flag.
    if (!buffer || !IsPlaying() || finished)
        return;

    // Where the ring's play cursor is, from the frames consumed: the clock
    // counts whole frames, so the position is exact and needs no rewinding
    // of the clock at each lap.
    const std::uint64_t blockAlign = GetBlockAlign();
    // For example, 300000 frames at block align 4 is 1200000 bytes, which modulo 1048576 is
    // position 151424.
    const std::uint32_t position =
        static_cast<std::uint32_t>((buffer->GetPlayedFrames() * blockAlign) % RingSize);
    // The distance is taken modulo the ring: from 1000000 to 151424 the advance is 151424 +
    // 1048576 - 1000000 = 200000. At most one lap is seen per call.
    const std::uint32_t advance =
        position >= lastRingPosition ? position - lastRingPosition : position + RingSize - lastRingPosition;

    // The range played since the last call, held back by the lag.
    const std::uint64_t lagBefore = std::min<std::uint64_t>(totalPlayed, Lag);
    std::int64_t rangeStart = static_cast<std::int64_t>(totalPlayed - lagBefore);
    totalPlayed += advance;
    const std::uint64_t lagAfter = std::min<std::uint64_t>(totalPlayed, Lag);
    std::int64_t rangeEnd = static_cast<std::int64_t>(totalPlayed - lagAfter);
    // Whole laps are removed so that the end lies in the second lap and the start in the first or
    // second, the two laps the loop below scans.
    if (rangeEnd >= 2 * std::int64_t{RingSize}) {
        const std::int64_t laps = (rangeEnd - RingSize) / RingSize;
        rangeStart -= laps * RingSize;
        rangeEnd -= laps * RingSize;
    }

    // Every segment the range touches, over two laps of the ring, except
    // the one holding its end, which is still being played.
    const std::int64_t rangeHalf = (rangeEnd - rangeStart) / 2;
    const std::int64_t rangeCentre = rangeStart + rangeHalf;
    const std::int64_t segmentHalf = SegmentSize / 2;
    for (std::uint32_t k = 0; k < 2 * SegmentCount; ++k) {
        const std::int64_t segmentStart = std::int64_t{k} * SegmentSize;
        const std::int64_t segmentEnd = segmentStart + SegmentSize;
        // An end exactly on a boundary skips the segments on both sides of it.
        if (segmentStart <= rangeEnd && rangeEnd <= segmentEnd)
            continue;
        const std::int64_t distance = segmentStart + segmentHalf - rangeCentre;
        if ((distance < 0 ? -distance : distance) <= segmentHalf + rangeHalf) {
            const std::uint32_t index = k % SegmentCount;
            // A segment touched in both laps is listed once.
            if (std::find(segments->begin(), segments->end(), index) == segments->end())
                segments->push_back(index);
        }
    }
    // Stored only after use, so the next call measures from here.
    lastRingPosition = position;

    // For example, with 2000000 bytes of data the stream stops once more than 2032768 bytes have
    // played.
    if (!loop && totalPlayed > std::uint64_t{dataSize} + EndMargin) {
        system->CheckResult("SoundBuffer_DS7::UnqueueProcessedBuffers", buffer->Stop());
        finished = true;
        buffer->SetPlayedFrames(0);
    }
}

std::uint32_t SoundBuffer_DS7::GetStatus(const char* context) const
{
    // The status starts at 0, so a status left unwritten reads as neither playing nor lost;
    // callers check the buffer first.
    std::uint32_t status = 0;
    system->CheckResult(context, buffer->GetStatus(&status));
    return status;
}

void SoundBuffer_DS7::Play(bool loopPlay)
{
    if (!buffer)
        return;
    system->CheckResult("SoundBuffer_DS7::Play",
                        buffer->Play(streaming || loopPlay ? Platform::AudioPlayLooping : 0u));
    finished = false;
}

void SoundBuffer_DS7::Pause()
{
    if (!buffer)
        return;
    // Unlike Stop, this keeps the play position and the counters.
    system->CheckResult("SoundBuffer_DS7::Pause", buffer->Stop());
}

void SoundBuffer_DS7::Stop()
{
    if (!buffer)
        return;
    system->CheckResult("SoundBuffer_DS7::Stop", buffer->Stop());
    system->CheckResult("SoundBuffer_DS7::Stop", buffer->SetCurrentPosition(0));
    // The counters start over, so the lag and the end test restart from the beginning of the data.
    lastRingPosition = 0;
    totalPlayed = 0;
    buffer->SetPlayedFrames(0);
}

bool SoundBuffer_DS7::IsPlaying() const
{
    return buffer && (GetStatus("SoundBuffer_DS7::IsPlaying") & Platform::AudioStatus::Playing) != 0;
}

bool SoundBuffer_DS7::IsLost() const
{
    return buffer && (GetStatus("SoundBuffer_DS7::IsPlaying") & Platform::AudioStatus::Lost) != 0;
}

bool SoundBuffer_DS7::RestoreBuffer()
{
    if (!buffer)
        return false;
    const Platform::AudioResult restored = buffer->Restore();
    system->CheckResult("SoundBuffer_DS7::RestoreBuffer", restored);
    if (restored != Platform::AudioCode::Ok)
        return false;
    // A stream's ring gets new data as its segments are reported played, so only a static buffer
    // is reloaded.
    if (!streaming) {
        // The file is read anew into the restored memory. A file that has
        // gone since is logged; the buffer stays, with what it holds.
        try {
            // Makes a new reader. Create returns early because the buffer exists, and the whole
            // data is then written again.
            Load(nullptr);
        } catch (const Error& error) {
            log->Error(error.GetMessage());
        }
    }
    return true;
}

void SoundBuffer_DS7::SetVolume(float newVolume)
{
    // The volume is kept even without a device buffer.
    volume = newVolume;
    if (buffer)
        system->CheckResult("SoundBuffer_DS7::SetVolume",
                            buffer->SetVolume(SoundSystem_DS7::VolumeToAttenuation(newVolume)));
}

void SoundBuffer_DS7::SetTempo(float factor)
{
    if (!buffer)
        return;
    // For example, 22050 Hz with a factor of 2 gives 44100. A negative factor clamps to 0.
    const double frequency = std::clamp(static_cast<double>(sampleRate) * factor, 0.0, double{UINT32_MAX});
    system->CheckResult("SoundBuffer_DS7::SetTempo", buffer->SetFrequency(static_cast<std::uint32_t>(frequency)));
}

void SoundBuffer_DS7::SetPosition(const Vector3& position)
{
    if (buffer3D)
        system->CheckResult("SoundBuffer_DS7::SetPosition",
                            buffer3D->SetPosition(position.x, position.y, position.z, Platform::AudioApplyDeferred));
}

float SoundBuffer_DS7::GetStreamTime() const
{
    if (!buffer || sampleRate == 0)
        return 0.0f;
    // Played frames count across laps, so 88200 frames at 44100 Hz is 2.0 seconds.
    return static_cast<float>(static_cast<double>(buffer->GetPlayedFrames()) / sampleRate);
}

void SoundBuffer_DS7::SetStreamTime(float seconds)
{
    // Negative times clamp to 0. The frame count set here is the one UnqueueProcessedBuffers
    // derives the ring position from.
    if (buffer)
        buffer->SetPlayedFrames(static_cast<std::uint64_t>(std::max(0.0, static_cast<double>(seconds) * sampleRate)));
}

}  // namespace Brassmoth
