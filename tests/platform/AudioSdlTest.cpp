/*
 * Runs the audio device on SDL's own drivers, each picked through the SDL_AUDIODRIVER variable
 * that a test sets with ScopedEnvironment. The dummy driver is used for repeated opening, an
 * unknown name for the failure path, and the disk driver to capture what a played buffer sends
 * out. The capture test writes a square wave into a buffer through Lock, plays it once and waits
 * for the Playing flag to clear. It then checks that the file holds exactly that many non-silent
 * frames in one unbroken run.
 */
#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

using namespace Platform;

namespace {

using TestSupport::ScopedEnvironment;

TEST(AudioSdlTest, OpensAndClosesOnTheDummyDriverAgainAndAgain)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    // The second round shows that a device can be created again after the first one has been
    // destroyed.
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<AudioDevice> device;
        ASSERT_EQ(AudioDevice::Create(&device), AudioCode::Ok) << "round " << round;
        EXPECT_EQ(device->SetCooperativeLevel(nullptr, AudioCooperativeLevel::Priority), AudioCode::Ok);
    }
}

TEST(AudioSdlTest, FailsWhenNoOutputCanBeOpened)
{
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    std::unique_ptr<AudioDevice> device;
    // Failure returns NoDriver and leaves the out-pointer empty.
    EXPECT_EQ(AudioDevice::Create(&device), AudioCode::NoDriver);
    EXPECT_EQ(device, nullptr);
}

TEST(AudioSdlTest, PlayedBufferReachesTheDeviceAtItsLength)
{
    // SDL's disk driver writes what the device would play to a file, at
    // the pace of a real device.
    TestSupport::TempDir folder;
    const std::string capture = folder.File("capture.raw");
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", capture);

    const std::uint32_t frames = 2205;  // 0.1 s of a square wave that is never 0
    std::vector<std::uint8_t> wave;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The sign flips every 50 frames, so every frame is ±8000 and none can be mistaken for
        // silence.
        const std::int16_t sample = (i / 50) % 2 ? 8000 : -8000;
        wave.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        // Casting to uint16_t before the shift takes the high byte of a negative sample without
        // shifting a negative int.
        wave.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(sample) >> 8) & 0xFF));
    }
    {
        std::unique_ptr<AudioDevice> device;
        ASSERT_EQ(AudioDevice::Create(&device), AudioCode::Ok);
        AudioFormat format;
        format.channels = 1;
        format.bitsPerSample = 16;
        format.samplesPerSecond = 22050;
        format.blockAlign = 2;
        format.averageBytesPerSecond = 44100;
        AudioBufferDescription description;
        description.flags = AudioBufferFlag::ControlVolume;
        description.bufferBytes = static_cast<std::uint32_t>(wave.size());
        description.format = &format;
        std::unique_ptr<AudioBuffer> buffer;
        ASSERT_EQ(device->CreateBuffer(description, &buffer), AudioCode::Ok);
        void* first = nullptr;
        void* second = nullptr;
        std::uint32_t firstBytes = 0, secondBytes = 0;
        ASSERT_EQ(buffer->Lock(0, description.bufferBytes, &first, &firstBytes, &second, &secondBytes),
                  AudioCode::Ok);
        // A lock of the whole buffer from offset 0 does not wrap, so the first piece takes all the
        // bytes.
        std::memcpy(first, wave.data(), firstBytes);
        buffer->Unlock(first, firstBytes, second, secondBytes);
        ASSERT_EQ(buffer->Play(0), AudioCode::Ok);

        // The deadline keeps the wait bounded if the buffer never reports that it stopped.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::uint32_t status = AudioStatus::Playing;
        while ((status & AudioStatus::Playing) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            buffer->GetStatus(&status);
        }
        EXPECT_EQ(status & AudioStatus::Playing, 0u);
        // Waits a little longer before the end of the block destroys the device, so the last
        // played frames have time to reach the capture.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    const std::string bytes = folder.Read("capture.raw");
    ASSERT_GE(bytes.size(), frames * 4u);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    size_t firstHeard = samples.size(), lastHeard = 0, heard = 0;
    // Samples are read as left-right pairs, and a frame counts as heard if either channel is
    // non-zero. firstHeard starts at samples.size() so that the first heard frame always replaces
    // it.
    for (size_t i = 0; i < samples.size(); i += 2) {
        if (samples[i] != 0 || samples[i + 1] != 0) {
            firstHeard = std::min(firstHeard, i / 2);
            lastHeard = i / 2;
            ++heard;
        }
    }
    EXPECT_EQ(heard, frames);
    // Heard frames must form one unbroken run as long as the wave: no gaps, and no extra frames.
    EXPECT_EQ(lastHeard + 1 - firstHeard, frames);
}

}  // namespace
