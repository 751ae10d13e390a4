#pragma once

// The sound system on our ring-buffer audio device (platform/Audio.h): opens
// the default output at priority level, gives the primary buffer its fixed
// format (22050 Hz, 2 channels, 16 bits), optionally takes the 3D listener,
// and passes every later device result through CheckResult, which turns a
// failure into one error line of the log.
//
// The constructor logs each start-up step; when the device, the cooperative
// level, the primary buffer or its format cannot be set up it logs the
// failing step as an error, releases what it made and throws Error with an
// empty message. A missing 3D listener only turns 3D off.

#include "engine/sound/SoundSystem.h"

#include "platform/Audio.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Brassmoth {

class TimerManager;
class Window;

class SoundSystem_DS7 : public SoundSystem {
public:
    SoundSystem_DS7(MessageManager* log, FileManager* files, TimerManager* timers, Config* config, Window* window,
                    bool sound3D);
    ~SoundSystem_DS7() override;

    // Restores a lost primary buffer and commits deferred 3D settings.
    void Refresh() override;
    std::unique_ptr<Sound> CreateSound(const std::string& fileName) override;
    std::unique_ptr<Sound> CreateSoundCopy(const Sound& sound) override;
    std::unique_ptr<SoundBuffer> CreateSoundBuffer(const std::string& fileName) override;
    std::unique_ptr<SoundBuffer> CreateSoundBufferCopy(const SoundBuffer& buffer) override;
    void SetListenerPosition(const Vector3& position) override;
    void SetListenerOrientation(const Vector3& front, const Vector3& top) override;

    // Logs "DirectSound Subsystem (<context>): <text of the code>" as an
    // error unless the code is 0. Nothing is thrown.
    void CheckResult(const std::string& context, Platform::AudioResult code) const;
    // The device's text for a result code; "Unknown error (Code: <signed
    // decimal>)" for a code it does not list.
    static std::string ResultText(Platform::AudioResult code);
    // Linear volume 0..1 to hundredths of a decibel, -10000 below 0.0001.
    static std::int32_t VolumeToAttenuation(float volume);

    Platform::AudioDevice* GetDevice() const { return device.get(); }
    Platform::AudioBuffer* GetPrimaryBuffer() const { return primaryBuffer.get(); }
    Platform::AudioListener* GetListener() const { return listener.get(); }
    TimerManager* GetTimerManager() const { return timers; }

private:
    [[noreturn]] void FailStartUp(const std::string& step);
    void Release();

    TimerManager* timers;
    [[maybe_unused]] Window* window;
    std::unique_ptr<Platform::AudioDevice> device;
    std::unique_ptr<Platform::AudioBuffer> primaryBuffer;
    std::unique_ptr<Platform::AudioListener> listener;
};

}  // namespace Brassmoth
