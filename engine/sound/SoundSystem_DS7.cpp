/*
 * Opens the audio device step by step in the constructor and keeps the device, the primary buffer
 * and the optional listener in owning pointers. It makes Sound_DS7 and SoundBuffer_DS7 objects
 * that point back at this system. The listener setters record each value in the base and queue it
 * on the device for deferred application; Refresh, once a frame, commits that queue and restores a
 * lost primary buffer. Other device results go through CheckResult, which looks the code up in a
 * fixed table of texts.
 */
#include "engine/sound/SoundSystem_DS7.h"

#include "engine/Error.h"
#include "engine/MessageManager.h"
#include "engine/sound/SoundBuffer_DS7.h"
#include "engine/sound/Sound_DS7.h"

#include <algorithm>
#include <cmath>

namespace Brassmoth {

namespace {

// Pairs a device result code with its log text; ResultText searches ResultTexts linearly, and the
// first entry with an equal code wins.
struct ResultEntry {
    Platform::AudioResult code;
    const char* text;
};

const ResultEntry ResultTexts[] = {
    {0x80070005, "The request failed because access was denied."},
    {0x8878000A, "The request failed because resources, such as a priority level, were already in use by another caller."},
    {0x88780082, "The object is already initialized."},
    {0x88780064, "The specified wave format is not supported."},
    {0x88780096, "The buffer memory has been lost and must be restored."},
    {0x8878001E, "The buffer control (volume, pan, and so on) requested by the caller is not available."},
    {0x80004005, "An undetermined error occurred inside the DirectSound subsystem."},
    {0x88780032, "This function is not valid for the current state of this object."},
    {0x80070057, "An invalid parameter was passed to the returning function."},
    {0x80040110, "The object does not support aggregation."},
    {0x88780078, "No sound driver is available for use."},
    {0x80004002, "The requested COM interface is not available."},
    {0x887800A0, "Another application has a higher priority level, preventing this call from succeeding."},
    {0x8007000E, "The DirectSound subsystem could not allocate sufficient memory to complete the caller's request."},
    {0x88780046, "The caller does not have the priority level required for the function to succeed."},
    {0x887800AA, "The IDirectSound::Initialize method has not been called or has not been called successfully before other methods were called."},
    {0x80004001, "The function called is not supported at this time."},
};

// Both checks in Refresh share this context, so their log lines name the same step.
constexpr const char* RefreshContext = "SoundSystem_DS7::Refresh";

}  // namespace

SoundSystem_DS7::SoundSystem_DS7(MessageManager* log, FileManager* files, TimerManager* timers, Config* config,
                                 Window* window, bool sound3D)
    : SoundSystem(log, files, config, sound3D), timers(timers), window(window)
{
    log->Message("\nInitialization of DirectSound Subsystem:");

    log->Message("...Creating a device...");
    // Each failing step below ends in FailStartUp, which throws, so every later step can rely on
    // the objects made before it.
    if (Platform::AudioDevice::Create(&device) != Platform::AudioCode::Ok)
        FailStartUp("Failed to create a device");

    log->Message("...Set cooperative level...");
    if (device->SetCooperativeLevel(window, Platform::AudioCooperativeLevel::Priority) != Platform::AudioCode::Ok)
        FailStartUp("Failed to set cooperative level");

    log->Message("...Create primary buffer...");
    Platform::AudioBufferDescription description;
    // Volume control is always requested, 3D control only when the flag is on; this-> selects the
    // base member rather than the constructor parameter of the same name, because a missing
    // listener later clears the member.
    description.flags = Platform::AudioBufferFlag::Primary | Platform::AudioBufferFlag::ControlVolume |
                        (this->sound3D ? Platform::AudioBufferFlag::Control3D : 0u);
    if (device->CreateBuffer(description, &primaryBuffer) != Platform::AudioCode::Ok)
        FailStartUp("Failed to create primary buffer");

    log->Message("...Set primary buffer format...");
    Platform::AudioFormat format;
    format.formatTag = Platform::AudioFormatPcm;
    format.channels = 2;
    format.samplesPerSecond = 22050;
    // Follows from the lines around it: 22050 samples × 2 channels × 2 bytes gives 88200 bytes per
    // second, and one frame of 2 channels × 2 bytes gives the block alignment of 4.
    format.averageBytesPerSecond = 88200;
    format.blockAlign = 4;
    format.bitsPerSample = 16;
    format.extraSize = 0;
    if (primaryBuffer->SetFormat(format) != Platform::AudioCode::Ok)
        FailStartUp("Failed to set primary buffer format");

    if (this->sound3D) {
        log->Message("...Get the 3D listener from the primary buffer...");
        // A failure here is logged but not fatal: clearing the member makes Is3DEnabled report
        // false and leaves the listener empty, so every later listener call is skipped.
        if (primaryBuffer->GetListener(&listener) != Platform::AudioCode::Ok) {
            log->Error("Failed to get the 3D listener from the primary buffer");
            this->sound3D = false;
        }
    }
    log->Message("");
    // From this constructor the virtual setters already dispatch to this class, so a 3D listener
    // also receives the defaults, as deferred settings that the first Refresh commits.
    ResetListener();
}

SoundSystem_DS7::~SoundSystem_DS7()
{
    // Runs only for a fully built system; a constructor that threw has already released through
    // FailStartUp.
    Release();
}

void SoundSystem_DS7::FailStartUp(const std::string& step)
{
    log->Error(step);
    // Releases before throwing because no destructor runs for an object whose constructor threw,
    // and Release logs each object it frees.
    Release();
    throw Error("");
}

void SoundSystem_DS7::Release()
{
    log->Message("DirectSound system destroying:");
    // Released in the order listener, primary buffer, device, each before the object it was
    // obtained from; the checks make a second call, or a call after a partial start-up, skip
    // whatever is already gone.
    if (listener) {
        log->Message("...Releasing 3D listener...");
        listener.reset();
    }
    if (primaryBuffer) {
        log->Message("...Releasing primary buffer...");
        primaryBuffer.reset();
    }
    if (device) {
        log->Message("...Releasing device...");
        device.reset();
    }
}

void SoundSystem_DS7::Refresh()
{
    // Starts at zero so that a failed status query, which only logs, does not trigger a restore.
    std::uint32_t status = 0;
    CheckResult(RefreshContext, primaryBuffer->GetStatus(&status));
    if (status == Platform::AudioStatus::Lost)
        primaryBuffer->Restore();
    // Commits the position and orientation that the listener setters queued since the last
    // Refresh.
    if (listener)
        CheckResult(RefreshContext, listener->CommitDeferredSettings());
}

std::unique_ptr<Sound> SoundSystem_DS7::CreateSound(const std::string& fileName)
{
    // The new sound gets the buffer manager last stored by SetBufferManager, and this system as
    // its owner.
    return std::make_unique<Sound_DS7>(log, this, bufferManager, fileName);
}

std::unique_ptr<Sound> SoundSystem_DS7::CreateSoundCopy(const Sound& sound)
{
    // The cast is unchecked: the argument must be a Sound_DS7, as each sound this system creates
    // is.
    return std::make_unique<Sound_DS7>(static_cast<const Sound_DS7&>(sound));
}

std::unique_ptr<SoundBuffer> SoundSystem_DS7::CreateSoundBuffer(const std::string& fileName)
{
    return std::make_unique<SoundBuffer_DS7>(log, files, timers, this, fileName);
}

std::unique_ptr<SoundBuffer> SoundSystem_DS7::CreateSoundBufferCopy(const SoundBuffer& buffer)
{
    // Unchecked like the sound copy: the argument must be a SoundBuffer_DS7.
    return std::make_unique<SoundBuffer_DS7>(static_cast<const SoundBuffer_DS7&>(buffer));
}

void SoundSystem_DS7::SetListenerPosition(const Vector3& position)
{
    SoundSystem::SetListenerPosition(position);
    // Without a listener (3D off, or none obtained) only the stored value changes; with one, the
    // change waits for the next Refresh to commit it.
    if (listener)
        listener->SetPosition(position.x, position.y, position.z, Platform::AudioApplyDeferred);
}

void SoundSystem_DS7::SetListenerOrientation(const Vector3& front, const Vector3& top)
{
    SoundSystem::SetListenerOrientation(front, top);
    if (listener)
        listener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, Platform::AudioApplyDeferred);
}

std::string SoundSystem_DS7::ResultText(Platform::AudioResult code)
{
    for (const ResultEntry& entry : ResultTexts) {
        if (entry.code == code)
            return entry.text;
    }
    // The code is printed as a signed 32-bit number, so codes with the top bit set appear
    // negative.
    return "Unknown error (Code: " + std::to_string(static_cast<std::int32_t>(code)) + ")";
}

void SoundSystem_DS7::CheckResult(const std::string& context, Platform::AudioResult code) const
{
    if (code == Platform::AudioCode::Ok)
        return;
    log->Error("DirectSound Subsystem (" + context + "): " + ResultText(code));
}

std::int32_t SoundSystem_DS7::VolumeToAttenuation(float volume)
{
    if (!(volume >= 0.0001f))  // also a volume that is not a number
        return Platform::AudioVolumeMin;
    // Example: volume 0.5 gives -1000 × ln 2 ≈ -693.1, truncated toward zero to -693; volume 1
    // gives 0; volume 0.0001 gives about -9210. Results below the minimum are raised to it.
    const double attenuation = std::trunc(-1000.0 * std::log(1.0 / static_cast<double>(volume)));
    // Volumes above 1 give positive values, which the device refuses; the
    // upper clamp only keeps an infinite volume representable.
    return static_cast<std::int32_t>(std::clamp(attenuation, static_cast<double>(Platform::AudioVolumeMin), 1.0e9));
}

}  // namespace Brassmoth
