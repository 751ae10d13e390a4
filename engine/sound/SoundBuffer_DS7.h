#pragma once

// A sound buffer on the audio device. A static buffer holds the whole file in
// one device buffer (shared with its duplicates); a stream plays a looping
// device ring and its position is derived from a clock: the count of the
// buffer's own sample frames the mixer has consumed. That clock advances only
// while the buffer plays, already follows the tempo and never drifts from
// what was heard, so the refill needs no device position query.
//
// Without a device buffer (creation refused: "buffers overflow" in the log)
// every operation does nothing and status queries answer false.

#include "engine/Vector3.h"
#include "engine/sound/SoundBuffer.h"

#include "platform/Audio.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Brassmoth {

class SoundSystem_DS7;
class TimerManager;

class SoundBuffer_DS7 : public SoundBuffer {
public:
    SoundBuffer_DS7(MessageManager* log, FileManager* files, TimerManager* timers, SoundSystem_DS7* system,
                    const std::string& fileName);
    // A duplicate of a static buffer: shares its device memory and format.
    SoundBuffer_DS7(const SoundBuffer_DS7& source);
    ~SoundBuffer_DS7() override;

    void Release() override;
    void Create(const SoundBuffer* source) override;
    void ReleaseBuffers() override;
    bool WriteSegment(std::uint32_t segment, const std::uint8_t* bytes, std::uint32_t size) override;
    void QueueSegment(std::uint32_t segment) override;
    void UnqueueProcessedBuffers(std::vector<std::uint32_t>* segments) override;

    // From the current position; a stream always loops on the device.
    void Play(bool loop);
    // Stops without rewinding.
    void Pause();
    // Stops and rewinds; a stream's clock and counters go back to 0.
    void Stop();
    bool IsPlaying() const;
    bool IsLost() const;
    // Restores lost device memory; a static buffer reads its file again.
    bool RestoreBuffer();
    void SetVolume(float volume);
    // Frequency := sample rate x factor.
    void SetTempo(float factor);
    void SetPosition(const Vector3& position);

    // The stream clock in seconds: consumed frames / sample rate. Setting it
    // stores seconds x rate frames.
    float GetStreamTime() const;
    void SetStreamTime(float seconds);

    float GetVolume() const { return volume; }
    bool IsFinished() const { return finished; }
    std::uint64_t GetTotalPlayed() const { return totalPlayed; }
    Platform::AudioBuffer* GetDeviceBuffer() const { return buffer.get(); }
    Platform::Audio3DBuffer* Get3DBuffer() const { return buffer3D.get(); }

private:
    std::uint32_t GetStatus(const char* context) const;

    TimerManager* timers;
    SoundSystem_DS7* system;
    Platform::AudioDevice* device;
    std::unique_ptr<Platform::AudioBuffer> buffer;
    std::unique_ptr<Platform::Audio3DBuffer> buffer3D;
    std::uint32_t lastRingPosition = 0;
    // 64 bits, so a long looping stream never wraps its count.
    std::uint64_t totalPlayed = 0;
    bool finished = false;
    float volume = 1.0f;
};

}  // namespace Brassmoth
