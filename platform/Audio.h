#pragma once

// The sound device layer: a device, a primary buffer that carries the output
// format, and secondary buffers of PCM samples that our own mixer plays.
// Modelled on the classic ring-buffer sound API the engine's sound system was
// written against: buffers have a play cursor, a looping flag, an attenuation
// in hundredths of a decibel and a frequency; callers write samples through
// Lock/Unlock, which hand out the two pieces of a range that wraps.
//
// Ownership: the caller owns every object it is handed (unique_ptr). Buffers
// may outlive their device; they are then simply no longer heard. Duplicated
// buffers share their sample memory with the original (reference-counted) and
// keep their own cursor, volume, frequency and status.
//
// Threads: every call is made from one thread (the main thread); the mixer
// runs on the audio backend's thread and shares one lock with these calls.
//
// Errors: every operation returns an AudioResult, 0 on success, otherwise one
// of the codes below; nothing throws.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

class AudioBackend;
class AudioMixer;
struct AudioVoice;

using AudioResult = std::uint32_t;

namespace AudioCode {
constexpr AudioResult Ok = 0;
constexpr AudioResult InvalidParameter = 0x80070057;
constexpr AudioResult OutOfMemory = 0x8007000E;
constexpr AudioResult Generic = 0x80004005;
constexpr AudioResult NoInterface = 0x80004002;
constexpr AudioResult BadFormat = 0x88780064;
constexpr AudioResult ControlUnavailable = 0x8878001E;
constexpr AudioResult InvalidCall = 0x88780032;
constexpr AudioResult BufferLost = 0x88780096;
constexpr AudioResult NoDriver = 0x88780078;
}  // namespace AudioCode

constexpr std::uint16_t AudioFormatPcm = 1;

struct AudioFormat {
    std::uint16_t formatTag = AudioFormatPcm;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};

namespace AudioBufferFlag {
constexpr std::uint32_t Primary = 0x1;
constexpr std::uint32_t Static = 0x2;
constexpr std::uint32_t Control3D = 0x10;
constexpr std::uint32_t ControlFrequency = 0x20;
constexpr std::uint32_t ControlVolume = 0x80;
}  // namespace AudioBufferFlag

struct AudioBufferDescription {
    std::uint32_t flags = 0;
    std::uint32_t bufferBytes = 0;           // 0 for the primary buffer
    const AudioFormat* format = nullptr;  // none for the primary buffer
};

namespace AudioStatus {
constexpr std::uint32_t Playing = 0x1;
constexpr std::uint32_t Lost = 0x2;
constexpr std::uint32_t Looping = 0x4;
}  // namespace AudioStatus

constexpr std::uint32_t AudioPlayLooping = 0x1;

namespace AudioCooperativeLevel {
constexpr std::uint32_t Normal = 1;
constexpr std::uint32_t Priority = 2;
constexpr std::uint32_t Exclusive = 3;
constexpr std::uint32_t WritePrimary = 4;
}  // namespace AudioCooperativeLevel

// Attenuation in hundredths of a decibel; 0 is full volume, the minimum silence.
constexpr std::int32_t AudioVolumeMin = -10000;
constexpr std::int32_t AudioVolumeMax = 0;
// Frequency in samples per second; 0 means the buffer format's own rate.
constexpr std::uint32_t AudioFrequencyOriginal = 0;
constexpr std::uint32_t AudioFrequencyMin = 100;
constexpr std::uint32_t AudioFrequencyMax = 100000;
// Secondary buffer sizes the layer accepts, in bytes.
constexpr std::uint32_t AudioBufferBytesMin = 4;
constexpr std::uint32_t AudioBufferBytesMax = 0x0FFFFFFF;

// 3D settings are applied at once or held until the listener commits them.
constexpr std::uint32_t AudioApplyImmediate = 0;
constexpr std::uint32_t AudioApplyDeferred = 1;

struct AudioVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The 3D listener of a primary buffer. Positions are stored; the mixer does
// not place sounds in space.
class AudioListener {
public:
    AudioResult SetPosition(float x, float y, float z, std::uint32_t apply);
    AudioResult SetOrientation(float frontX, float frontY, float frontZ,
                               float topX, float topY, float topZ, std::uint32_t apply);
    AudioResult CommitDeferredSettings();

    AudioVector GetPosition() const { return position; }
    AudioVector GetFront() const { return front; }
    AudioVector GetTop() const { return top; }

private:
    AudioVector position;
    AudioVector front{0.0f, 0.0f, 1.0f};
    AudioVector top{0.0f, 1.0f, 0.0f};
};

// The 3D side of a mono secondary buffer; stores its position.
class Audio3DBuffer {
public:
    AudioResult SetPosition(float x, float y, float z, std::uint32_t apply);
    AudioVector GetPosition() const { return position; }

private:
    AudioVector position;
};

class AudioBuffer {
public:
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // AudioStatus bits.
    AudioResult GetStatus(std::uint32_t* status) const;
    // Plays from the current position. On a playing buffer only the looping
    // flag changes. A buffer played once stops at its end and rewinds.
    AudioResult Play(std::uint32_t flags);
    // Stops without moving the play cursor.
    AudioResult Stop();
    AudioResult SetCurrentPosition(std::uint32_t bytes);
    AudioResult GetCurrentPosition(std::uint32_t* playBytes) const;
    // Hands out the range [offset, offset + bytes) of the ring as two pieces:
    // the part up to the ring's end and the part wrapped to its start (none
    // when the range does not wrap). The pieces hold the current samples;
    // what is written there reaches the buffer at Unlock, given the same
    // pointers. One lock at a time.
    AudioResult Lock(std::uint32_t offset, std::uint32_t bytes, void** first, std::uint32_t* firstBytes,
                     void** second, std::uint32_t* secondBytes);
    AudioResult Unlock(void* first, std::uint32_t firstBytes, void* second, std::uint32_t secondBytes);
    AudioResult SetVolume(std::int32_t hundredthsOfDecibel);
    AudioResult GetVolume(std::int32_t* hundredthsOfDecibel) const;
    AudioResult SetFrequency(std::uint32_t samplesPerSecond);
    AudioResult GetFrequency(std::uint32_t* samplesPerSecond) const;
    // Primary buffer only: the output format.
    AudioResult SetFormat(const AudioFormat& format);
    AudioResult GetFormat(AudioFormat* format) const;
    AudioResult Restore();
    // Primary buffer created with Control3D only.
    AudioResult GetListener(std::unique_ptr<AudioListener>* listener);
    // Mono secondary buffer created with Control3D only.
    AudioResult Get3DBuffer(std::unique_ptr<Audio3DBuffer>* buffer);

    // The buffer's own sample frames the mixer has consumed since the count
    // was last set; it grows only while the buffer plays, by frequency /
    // output rate frames per output frame. Streams use it as their clock.
    std::uint64_t GetPlayedFrames() const;
    void SetPlayedFrames(std::uint64_t frames);
    // The bytes of the copy a lock hands out, held from Lock to Unlock only.
    std::size_t LockCopyBytes() const { return lockedBytes.capacity(); }

    // Test hook: the buffer loses its memory as a device may; it stops and
    // refuses to play or lock until restored.
    void MarkLost();

private:
    friend class AudioDevice;
    AudioBuffer(std::shared_ptr<AudioMixer> mixer, std::uint32_t flags);

    bool IsPrimary() const;

    std::shared_ptr<AudioMixer> mixer;
    std::uint32_t flags;
    std::unique_ptr<AudioVoice> voice;  // secondary buffers only
    AudioFormat primaryFormat;
    bool primaryLost = false;

    std::vector<std::uint8_t> lockedBytes;
    std::uint32_t lockedOffset = 0;
    std::uint32_t lockedFirst = 0;
    std::uint32_t lockedSecond = 0;
    bool locked = false;
};

class AudioDevice {
public:
    // Opens a device on the default backend (SetDefaultAudioBackend), or on
    // SDL's audio output when none is set. Fails with NoDriver when no output
    // can be opened.
    static AudioResult Create(std::unique_ptr<AudioDevice>* device);
    static AudioResult Create(AudioBackend& backend, std::unique_ptr<AudioDevice>* device);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    AudioResult SetCooperativeLevel(void* window, std::uint32_t level);
    AudioResult CreateBuffer(const AudioBufferDescription& description,
                             std::unique_ptr<AudioBuffer>* buffer);
    // A new buffer over the source's sample memory: stopped, at position 0,
    // at the format's own frequency and at 0 dB.
    AudioResult DuplicateBuffer(const AudioBuffer& source, std::unique_ptr<AudioBuffer>* buffer);

private:
    AudioDevice(AudioBackend& backend, std::unique_ptr<AudioBackend> ownedBackend,
                std::shared_ptr<AudioMixer> mixer);
    static AudioResult Open(AudioBackend& backend, std::unique_ptr<AudioBackend> ownedBackend,
                            std::unique_ptr<AudioDevice>* device);

    std::unique_ptr<AudioBackend> ownedBackend;
    AudioBackend& backend;
    std::shared_ptr<AudioMixer> mixer;
    std::uint32_t cooperativeLevel = 0;
};

}  // namespace Platform
