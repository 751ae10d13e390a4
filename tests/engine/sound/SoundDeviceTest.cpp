/*
 * Plays a WAV square wave and then an OGG sine through SoundManager and SoundSystem_DS7, with
 * SDL's disk driver writing the output to capture.raw. It then reads the capture back and checks
 * that it holds exactly two heard stretches of the expected length. The driver variables are set
 * before any sound object exists and restored only after the scope that owns those objects has
 * closed, so the capture is read once the system that writes it is gone.
 */
#include "engine/sound/Sound.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace Brassmoth;
using namespace SoundFixtures;

namespace {

// Plays a WAV and then an OGG on SDL's disk driver, which writes what a real
// device would play to a file at a real device's pace, and finds both in it.
TEST(SoundDeviceTest, WavAndOggAreHeardThroughARealAudioDriver)
{
    TestSupport::TempDir folder;
    const char* previousDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string restoreDriver = previousDriver ? previousDriver : "";
    // These variables must be set before SoundSystem_DS7 is built below, or it opens whatever
    // device the environment already names.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", folder.File("capture.raw").c_str(), 1);

    const std::uint32_t frames = 2205;  // 0.1 s
    std::vector<std::int16_t> square;
    // The square flips every 25 frames between -9000 and +9000 and is never zero, so no sample of
    // the WAV can be mistaken for silence when the capture is split.
    for (std::uint32_t i = 0; i < frames; ++i)
        square.push_back((i / 25) % 2 ? 9000 : -9000);
    folder.Write("data/square.wav", Wav(1, 16, 22050, Pcm16(square)));
    folder.Write("data/tone.ogg", EncodeOgg(1, 22050, frames));
    {
        MessageManager log("Device test", false, false, folder.Path(), "log");
        FileManager files(&log, folder.Path(), "");
        TimerManager timers;
        SoundSystem_DS7 system(&log, &files, &timers, nullptr, nullptr, false);
        SoundManager manager(&log, &files, &system);
        for (const char* name : {"square.wav", "tone.ogg"}) {
            Sound* sound = manager.AddSound(name);
            manager.Play(sound, false);
            manager.Update(true);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Refresh drives the device side and Update(true) drives the manager; the ten-second
            // deadline ends the wait if the sound never reports stopped.
            while (sound->GetState() != SoundStopped && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                system.Refresh();
                manager.Update(true);
            }
            EXPECT_EQ(sound->GetState(), SoundStopped) << name;
            // A pause between the sounds leaves a run of silent frames in the capture, so the two
            // sounds fall into separate stretches.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_TRUE(ErrorLines(log).empty());
    }
    if (previousDriver)
        setenv("SDL_AUDIODRIVER", restoreDriver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    // Stretches of sound, split at runs of 40 or more silent frames.
    const std::string bytes = folder.Read("capture.raw");
    std::vector<std::int16_t> left;
    // Steps four bytes per frame, taken as two 16-bit samples, and keeps the first; the i + 3
    // bound drops a trailing partial frame.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        std::int16_t sample;
        std::memcpy(&sample, bytes.data() + i, 2);
        left.push_back(sample);
    }
    std::vector<std::pair<size_t, size_t>> stretches;  // first, last heard
    // Starting the run high lets the first nonzero sample open a stretch even with no leading
    // silence, so stretches.back() below always exists.
    size_t silentRun = 1000;
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] == 0) {
            ++silentRun;
            continue;
        }
        // Short zero runs inside a sound, such as where the decoded sine crosses zero, do not
        // start a new stretch.
        if (silentRun >= 40)
            stretches.push_back({i, i});
        stretches.back().second = i;
        silentRun = 0;
    }
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(stretches[0].second + 1 - stretches[0].first, frames) << "the WAV, sample for sample";
    // The WAV must keep its exact 2205 frames, while the lossy OGG only needs to come within 30
    // frames of that.
    EXPECT_NEAR(static_cast<double>(stretches[1].second + 1 - stretches[1].first), frames, 30) << "the OGG";
    EXPECT_GE(left.size(), stretches[1].second + 1);
}

}  // namespace
