// Cost of the sound layer per second of audio: the mixer summing voices, and
// a stream's per-frame refill (decoding only the segments played since the
// last frame).

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystem_DS7.h"
#include "platform/Audio.h"
#include "platform/AudioBackend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Platform;

// Mixes one second of output with the given number of looping 16-bit
// stereo voices at differing rates (so every voice interpolates).
void MixOneSecond(benchmark::State& state)
{
    PulledAudioBackend backend;
    std::unique_ptr<AudioDevice> device;
    AudioDevice::Create(backend, &device);
    AudioFormat format;
    format.channels = 2;
    format.bitsPerSample = 16;
    format.samplesPerSecond = 44100;
    format.blockAlign = 4;
    format.averageBytesPerSecond = 44100 * 4;
    std::vector<std::unique_ptr<AudioBuffer>> voices;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        AudioBufferDescription description;
        description.flags = AudioBufferFlag::ControlVolume | AudioBufferFlag::ControlFrequency;
        description.bufferBytes = 0x10000;
        description.format = &format;
        std::unique_ptr<AudioBuffer> buffer;
        device->CreateBuffer(description, &buffer);
        buffer->SetFrequency(static_cast<std::uint32_t>(30000 + 1000 * i));
        buffer->SetVolume(static_cast<std::int32_t>(-100 * i));
        buffer->Play(AudioPlayLooping);
        voices.push_back(std::move(buffer));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(backend.Pull(22050));
    state.SetLabel("one second of output");
}
BENCHMARK(MixOneSecond)->Arg(1)->Arg(8)->Arg(16)->Arg(32);

std::string U32(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// One game frame (1/30 s) of a playing 44.1 kHz stereo stream: the mix
// and the manager's update, which refills the segments played.
void StreamOneGameFrame(benchmark::State& state)
{
    char pattern[] = "/tmp/mossgarden-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/data");
    const std::uint32_t dataBytes = 0x400000;
    {
        std::ofstream file(root + "/data/music.wav", std::ios::binary);
        file << "RIFF" << U32(36 + dataBytes) << "WAVEfmt " << U32(16) << std::string("\x01\x00\x02\x00", 4)
             << U32(44100) << U32(44100 * 4) << std::string("\x04\x00\x10\x00", 4) << "data" << U32(dataBytes);
        std::string samples(dataBytes, '\0');
        for (std::uint32_t i = 0; i < dataBytes; ++i)
            samples[i] = static_cast<char>(i * 31);
        file << samples;
    }
    PulledAudioBackend backend;
    AudioBackend* previous = SetDefaultAudioBackend(&backend);
    {
        Brassmoth::MessageManager log("Bench", false, false, root, "log");
        Brassmoth::FileManager files(&log, root, "");
        Brassmoth::TimerManager timers;
        Brassmoth::SoundSystem_DS7 system(&log, &files, &timers, nullptr, nullptr, false);
        Brassmoth::SoundManager manager(&log, &files, &system);
        Brassmoth::Sound* music = manager.AddSound("music.wav");
        music->SetLoop(true);
        manager.Play(music, true);
        for (auto _ : state) {
            benchmark::DoNotOptimize(backend.Pull(735));
            manager.Update(true);
        }
    }
    SetDefaultAudioBackend(previous);
    std::filesystem::remove_all(root);
    state.SetLabel("one game frame");
}
BENCHMARK(StreamOneGameFrame);

}  // namespace

BENCHMARK_MAIN();
