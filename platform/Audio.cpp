/*
 * Provides a buffer-based sound interface on top of an AudioMixer. AudioDevice opens a backend and
 * shares one mixer with every buffer it creates; each secondary buffer owns an AudioVoice
 * registered with that mixer, and duplicated buffers have their own voices pointing at shared
 * AudioSamples. Voice state and sample bytes are read and written under the mixer's lock, the same
 * lock AddVoice and RemoveVoice run under. The primary buffer has no voice and only records a
 * format and a lost flag. Refuses checks, seeded from the backend's refused steps, let chosen
 * operations fail with a fixed code.
 */
#include "platform/Audio.h"

#include "platform/AudioBackend.h"
#include "platform/AudioMixer.h"

#include <algorithm>
#include <new>

namespace Platform {

namespace {

AudioResult CheckFormat(const AudioFormat& format)
{
    // Accepts only PCM with one or two channels of 8 or 16 bits, and a blockAlign equal to one
    // frame: stereo 16-bit must give 4, mono 8-bit must give 1.
    if (format.formatTag != AudioFormatPcm || format.channels == 0 || format.channels > 2 ||
        format.samplesPerSecond == 0 || (format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
        format.blockAlign != format.channels * format.bitsPerSample / 8)
        return AudioCode::BadFormat;
    return AudioCode::Ok;
}

AudioFormat OutputFormat()
{
    // Reported by the primary buffer until SetFormat replaces it.
    AudioFormat format;
    format.channels = AudioMixer::OutputChannels;
    format.samplesPerSecond = AudioMixer::DefaultOutputRate;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    format.averageBytesPerSecond = AudioMixer::DefaultOutputRate * 4;
    return format;
}

}  // namespace

// --- 3D -------------------------------------------------------------------

AudioResult AudioListener::SetPosition(float x, float y, float z, std::uint32_t)
{
    // The listener and 3D buffers only store what they are given; the deferral flag is ignored,
    // and nothing here passes the values on to the mixer.
    position = {x, y, z};
    return AudioCode::Ok;
}

AudioResult AudioListener::SetOrientation(float frontX, float frontY, float frontZ, float topX,
                                          float topY, float topZ, std::uint32_t)
{
    front = {frontX, frontY, frontZ};
    top = {topX, topY, topZ};
    return AudioCode::Ok;
}

AudioResult AudioListener::CommitDeferredSettings()
{
    // Settings are stored at once, so there is nothing to commit.
    return AudioCode::Ok;
}

AudioResult Audio3DBuffer::SetPosition(float x, float y, float z, std::uint32_t)
{
    position = {x, y, z};
    return AudioCode::Ok;
}

// --- Buffers --------------------------------------------------------------

AudioBuffer::AudioBuffer(std::shared_ptr<AudioMixer> mixer, std::uint32_t flags)
    : mixer(std::move(mixer)), flags(flags), primaryFormat(OutputFormat())
{
}

AudioBuffer::~AudioBuffer()
{
    // The voice is removed under the lock before the unique_ptr frees it, so the mixer's list
    // never keeps a pointer to a freed voice. A primary buffer has no voice to remove.
    if (voice) {
        std::lock_guard<std::mutex> guard(mixer->Lock());
        mixer->RemoveVoice(voice.get());
    }
}

bool AudioBuffer::IsPrimary() const
{
    return (flags & AudioBufferFlag::Primary) != 0;
}

AudioResult AudioBuffer::GetStatus(std::uint32_t* status) const
{
    if (!status)
        return AudioCode::InvalidParameter;
    if (IsPrimary()) {
        *status = primaryLost ? AudioStatus::Lost : 0;
        return AudioCode::Ok;
    }
    std::lock_guard<std::mutex> guard(mixer->Lock());
    *status = (voice->playing ? AudioStatus::Playing : 0) |
              (voice->playing && voice->looping ? AudioStatus::Looping : 0) |
              (voice->lost ? AudioStatus::Lost : 0);
    return AudioCode::Ok;
}

AudioResult AudioBuffer::Play(std::uint32_t playFlags)
{
    if (IsPrimary())
        return AudioCode::InvalidCall;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    // A lost voice refuses to play until Restore is called; Play does not rewind the position.
    if (voice->lost)
        return AudioCode::BufferLost;
    voice->looping = (playFlags & AudioPlayLooping) != 0;
    voice->playing = true;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::Stop()
{
    if (IsPrimary())
        return AudioCode::InvalidCall;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    voice->playing = false;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::SetCurrentPosition(std::uint32_t bytes)
{
    if (IsPrimary())
        return AudioCode::InvalidCall;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    const AudioSamples& samples = *voice->samples;
    if (bytes >= samples.bytes.size())
        return AudioCode::InvalidParameter;
    // The position is fixed-point frames, with whole frames in the upper 32 bits. With blockAlign
    // 4, byte 1000 becomes frame 250; byte 1002 rounds down to the same frame.
    voice->position = std::uint64_t{bytes / samples.format.blockAlign} << 32;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::GetCurrentPosition(std::uint32_t* playBytes) const
{
    if (IsPrimary())
        return AudioCode::InvalidCall;
    if (!playBytes)
        return AudioCode::InvalidParameter;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    *playBytes = static_cast<std::uint32_t>(voice->position >> 32) * voice->samples->format.blockAlign;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** first, std::uint32_t* firstBytes,
                              void** second, std::uint32_t* secondBytes)
{
    if (IsPrimary())
        return AudioCode::InvalidCall;
    if (!first || !firstBytes || !second || !secondBytes)
        return AudioCode::InvalidParameter;
    // Only one lock may be outstanding per buffer.
    if (locked)
        return AudioCode::InvalidCall;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    if (voice->lost)
        return AudioCode::BufferLost;
    const std::vector<std::uint8_t>& memory = voice->samples->bytes;
    const size_t size = memory.size();
    if (bytes == 0 || bytes > size || offset >= size)
        return AudioCode::InvalidParameter;

    lockedOffset = offset;
    // A range past the end wraps to the start. With 1000 bytes, offset 900 and 300 bytes give 100
    // bytes from 900 as the first part and 200 bytes from 0 as the second.
    lockedFirst = static_cast<std::uint32_t>(std::min<size_t>(bytes, size - offset));
    lockedSecond = bytes - lockedFirst;
    // The caller gets a copy, so the voice keeps playing the old samples until Unlock writes the
    // copy back.
    lockedBytes.assign(memory.begin() + offset, memory.begin() + offset + lockedFirst);
    lockedBytes.insert(lockedBytes.end(), memory.begin(), memory.begin() + lockedSecond);
    locked = true;

    *first = lockedBytes.data();
    *firstBytes = lockedFirst;
    *second = lockedSecond > 0 ? lockedBytes.data() + lockedFirst : nullptr;
    *secondBytes = lockedSecond;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::Unlock(void* first, std::uint32_t firstBytes, void* second, std::uint32_t secondBytes)
{
    if (IsPrimary() || !locked)
        return AudioCode::InvalidCall;
    // Unlock accepts only the pointers Lock handed out, and no more bytes than each part held; a
    // smaller count writes back only that prefix of the part.
    if (first != lockedBytes.data() || firstBytes > lockedFirst ||
        (secondBytes > 0 && (second != lockedBytes.data() + lockedFirst || secondBytes > lockedSecond)))
        return AudioCode::InvalidParameter;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    std::vector<std::uint8_t>& memory = voice->samples->bytes;
    // Written back under the mixer's lock, so no one holding that lock sees a half-copied range.
    std::copy_n(lockedBytes.begin(), firstBytes, memory.begin() + lockedOffset);
    std::copy_n(lockedBytes.begin() + lockedFirst, secondBytes, memory.begin());
    locked = false;
    // A static sound is locked once, whole: keeping its copy would hold its
    // samples twice for the buffer's life.
    std::vector<std::uint8_t>().swap(lockedBytes);
    return AudioCode::Ok;
}

AudioResult AudioBuffer::SetVolume(std::int32_t hundredthsOfDecibel)
{
    if (IsPrimary() || !(flags & AudioBufferFlag::ControlVolume))
        return AudioCode::ControlUnavailable;
    // Checked before locking, so an out-of-range volume leaves the voice untouched.
    if (hundredthsOfDecibel > AudioVolumeMax || hundredthsOfDecibel < AudioVolumeMin)
        return AudioCode::InvalidParameter;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    voice->volume = hundredthsOfDecibel;
    // Keeps both the value GetVolume returns and the gain computed from it.
    voice->gain = AudioMixer::GainOf(hundredthsOfDecibel);
    return AudioCode::Ok;
}

AudioResult AudioBuffer::GetVolume(std::int32_t* hundredthsOfDecibel) const
{
    if (IsPrimary() || !(flags & AudioBufferFlag::ControlVolume))
        return AudioCode::ControlUnavailable;
    if (!hundredthsOfDecibel)
        return AudioCode::InvalidParameter;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    *hundredthsOfDecibel = voice->volume;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::SetFrequency(std::uint32_t samplesPerSecond)
{
    if (IsPrimary() || !(flags & AudioBufferFlag::ControlFrequency))
        return AudioCode::ControlUnavailable;
    // AudioFrequencyOriginal stands for the samples' own rate, which is what GetFrequency reports
    // while it is set.
    if (samplesPerSecond != AudioFrequencyOriginal &&
        (samplesPerSecond < AudioFrequencyMin || samplesPerSecond > AudioFrequencyMax))
        return AudioCode::InvalidParameter;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    voice->frequency = samplesPerSecond;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::GetFrequency(std::uint32_t* samplesPerSecond) const
{
    if (IsPrimary() || !(flags & AudioBufferFlag::ControlFrequency))
        return AudioCode::ControlUnavailable;
    if (!samplesPerSecond)
        return AudioCode::InvalidParameter;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    *samplesPerSecond = voice->frequency != AudioFrequencyOriginal
                            ? voice->frequency
                            : voice->samples->format.samplesPerSecond;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::SetFormat(const AudioFormat& format)
{
    if (!IsPrimary())
        return AudioCode::InvalidCall;
    // Only the primary buffer's format can change; a secondary buffer's format is fixed when it is
    // created.
    if (mixer->Refuses(AudioStep::SetPrimaryFormat))
        return AudioCode::Generic;
    if (const AudioResult result = CheckFormat(format))
        return result;
    primaryFormat = format;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::GetFormat(AudioFormat* format) const
{
    if (!format)
        return AudioCode::InvalidParameter;
    *format = IsPrimary() ? primaryFormat : voice->samples->format;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::Restore()
{
    if (IsPrimary()) {
        primaryLost = false;
        return AudioCode::Ok;
    }
    std::lock_guard<std::mutex> guard(mixer->Lock());
    // Restore clears only the lost flag: MarkLost also stopped the voice, so Play must be called
    // again.
    voice->lost = false;
    return AudioCode::Ok;
}

AudioResult AudioBuffer::GetListener(std::unique_ptr<AudioListener>* listener)
{
    if (!listener)
        return AudioCode::InvalidParameter;
    // A listener comes only from a primary buffer created with Control3D.
    if (!IsPrimary() || !(flags & AudioBufferFlag::Control3D) || mixer->Refuses(AudioStep::GetListener))
        return AudioCode::NoInterface;
    *listener = std::make_unique<AudioListener>();
    return AudioCode::Ok;
}

AudioResult AudioBuffer::Get3DBuffer(std::unique_ptr<Audio3DBuffer>* buffer)
{
    if (!buffer)
        return AudioCode::InvalidParameter;
    // 3D control is offered only for mono secondary buffers created with Control3D.
    if (IsPrimary() || !(flags & AudioBufferFlag::Control3D) || voice->samples->format.channels != 1 ||
        mixer->Refuses(AudioStep::Get3DBuffer))
        return AudioCode::NoInterface;
    *buffer = std::make_unique<Audio3DBuffer>();
    return AudioCode::Ok;
}

std::uint64_t AudioBuffer::GetPlayedFrames() const
{
    if (IsPrimary())
        return 0;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    // Read under the lock; SetPlayedFrames below lets the owner reset or move this counter.
    return voice->playedFrames;
}

void AudioBuffer::SetPlayedFrames(std::uint64_t frames)
{
    if (IsPrimary())
        return;
    std::lock_guard<std::mutex> guard(mixer->Lock());
    voice->playedFrames = frames;
}

void AudioBuffer::MarkLost()
{
    if (IsPrimary()) {
        primaryLost = true;
        return;
    }
    std::lock_guard<std::mutex> guard(mixer->Lock());
    voice->lost = true;
    voice->playing = false;
}

// --- Device ---------------------------------------------------------------

AudioDevice::AudioDevice(AudioBackend& backend, std::unique_ptr<AudioBackend> ownedBackend,
                         std::shared_ptr<AudioMixer> mixer)
    : ownedBackend(std::move(ownedBackend)), backend(backend), mixer(std::move(mixer))
{
}

AudioDevice::~AudioDevice()
{
    // The backend is closed when the device goes away. Buffers hold their own shared_ptr to the
    // mixer, so the mixer stays alive while any buffer remains.
    backend.Close();
}

AudioResult AudioDevice::Create(std::unique_ptr<AudioDevice>* device)
{
    // A default backend is used without being owned; otherwise an SDL backend is created, and the
    // device owns it.
    if (AudioBackend* backend = GetDefaultAudioBackend())
        return Open(*backend, nullptr, device);
    std::unique_ptr<AudioBackend> sdl = CreateSdlAudioBackend();
    // The reference is taken before the pointer is moved into Open, so the backend can still be
    // reached after ownership passes.
    AudioBackend& backend = *sdl;
    return Open(backend, std::move(sdl), device);
}

AudioResult AudioDevice::Create(AudioBackend& backend, std::unique_ptr<AudioDevice>* device)
{
    return Open(backend, nullptr, device);
}

AudioResult AudioDevice::Open(AudioBackend& backend, std::unique_ptr<AudioBackend> ownedBackend,
                              std::unique_ptr<AudioDevice>* device)
{
    if (!device)
        return AudioCode::InvalidParameter;
    if (backend.RefusedSteps() & static_cast<std::uint32_t>(AudioStep::CreateDevice))
        return AudioCode::NoDriver;
    // The mixer inherits the backend's refused steps, so every later Refuses check follows the
    // backend.
    auto mixer = std::make_shared<AudioMixer>(backend.RefusedSteps());
    if (!backend.Open(mixer))
        return AudioCode::NoDriver;
    // The device is built only after the backend opened; on the earlier failures an owned backend
    // is destroyed when Open returns.
    device->reset(new AudioDevice(backend, std::move(ownedBackend), std::move(mixer)));
    return AudioCode::Ok;
}

AudioResult AudioDevice::SetCooperativeLevel(void*, std::uint32_t level)
{
    // The level must lie between Normal and WritePrimary; the window argument is ignored.
    if (level < AudioCooperativeLevel::Normal || level > AudioCooperativeLevel::WritePrimary)
        return AudioCode::InvalidParameter;
    if (mixer->Refuses(AudioStep::SetCooperativeLevel))
        return AudioCode::Generic;
    cooperativeLevel = level;
    return AudioCode::Ok;
}

AudioResult AudioDevice::CreateBuffer(const AudioBufferDescription& description,
                                      std::unique_ptr<AudioBuffer>* buffer)
{
    if (!buffer)
        return AudioCode::InvalidParameter;
    if (description.flags & AudioBufferFlag::Primary) {
        if (mixer->Refuses(AudioStep::CreatePrimaryBuffer))
            return AudioCode::Generic;
        // A primary buffer must be requested with no size and no format.
        if (description.bufferBytes != 0 || description.format)
            return AudioCode::InvalidParameter;
        buffer->reset(new AudioBuffer(mixer, description.flags));
        return AudioCode::Ok;
    }

    if (mixer->Refuses(AudioStep::CreateBuffer))
        return AudioCode::OutOfMemory;
    if (!description.format || description.bufferBytes < AudioBufferBytesMin ||
        description.bufferBytes > AudioBufferBytesMax)
        return AudioCode::InvalidParameter;
    if (const AudioResult result = CheckFormat(*description.format))
        return result;

    auto samples = std::make_shared<AudioSamples>();
    samples->format = *description.format;
    try {
        // Filled with silence: 128 is the midpoint of unsigned 8-bit samples, and 0 of signed
        // 16-bit samples.
        samples->bytes.assign(description.bufferBytes, description.format->bitsPerSample == 8 ? 128 : 0);
    } catch (const std::bad_alloc&) {
        return AudioCode::OutOfMemory;
    }
    std::unique_ptr<AudioBuffer> created(new AudioBuffer(mixer, description.flags));
    created->voice = std::make_unique<AudioVoice>();
    created->voice->samples = std::move(samples);
    {
        std::lock_guard<std::mutex> guard(mixer->Lock());
        // The voice is registered only once its samples are attached.
        mixer->AddVoice(created->voice.get());
    }
    *buffer = std::move(created);
    return AudioCode::Ok;
}

AudioResult AudioDevice::DuplicateBuffer(const AudioBuffer& source, std::unique_ptr<AudioBuffer>* buffer)
{
    if (!buffer)
        return AudioCode::InvalidParameter;
    if (source.IsPrimary())
        return AudioCode::InvalidCall;
    if (mixer->Refuses(AudioStep::DuplicateBuffer))
        return AudioCode::OutOfMemory;
    std::unique_ptr<AudioBuffer> created(new AudioBuffer(mixer, source.flags));
    created->voice = std::make_unique<AudioVoice>();
    std::lock_guard<std::mutex> guard(mixer->Lock());
    // The duplicate shares the source's samples, so a write through either buffer's Lock is heard
    // by both. Its new voice starts with default position, volume and play state, and the lock is
    // held before the source voice is read.
    created->voice->samples = source.voice->samples;
    mixer->AddVoice(created->voice.get());
    *buffer = std::move(created);
    return AudioCode::Ok;
}

}  // namespace Platform
