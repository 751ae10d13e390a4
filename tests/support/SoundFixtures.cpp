/*
 * Builds sound test data and drives a sound system whose mix the tests read back. CounterPcm
 * writes stereo frames numbered in their own samples, and CounterOf turns a pulled frame back into
 * that number, so a test can tell which file frame reached the mix. SoundWorld puts its pulled
 * backend in as the default before it builds the sound system on it. The destructor takes the
 * manager and system down before it restores the previous default backend. The log helpers strip
 * or list the log's lines.
 */
#include "tests/support/SoundFixtures.h"

#include <cmath>
#include <stdexcept>

namespace SoundFixtures {

std::string CounterPcm(std::uint32_t frames)
{
    std::string bytes;
    // Four bytes a frame: two 16-bit halves.
    bytes.reserve(size_t{frames} * 4);
    // Frame 70000 (0x11170) writes 0x1170 on the left and 0x0001 on the right.
    for (std::uint32_t i = 0; i < frames; ++i)
        bytes += U16(static_cast<std::uint16_t>(i & 0xFFFF)) + U16(static_cast<std::uint16_t>(i >> 16));
    return bytes;
}

std::uint32_t CounterOf(std::int16_t left, std::int16_t right)
{
    // Reads the signed samples' bits as unsigned halves, so a low half pulled as -32768 gives back
    // 0x8000. Left 4464 with right 1 gives 65536 + 4464 = 70000.
    return std::uint32_t{static_cast<std::uint16_t>(left)} | (std::uint32_t{static_cast<std::uint16_t>(right)} << 16);
}

std::vector<std::int16_t> Samples16(const std::string& bytes)
{
    std::vector<std::int16_t> samples;
    // Bytes are read as little-endian pairs, and an odd last byte is dropped. The bytes 0x34, 0x12
    // give 0x1234.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                       (static_cast<std::uint8_t>(bytes[i + 1]) << 8))));
    return samples;
}

std::string EncodeOgg(int channels, long rate, std::uint32_t frames, double frequency)
{
    // Phase step per frame: 441 Hz at a rate of 44100 gives 2π/100, one cycle every 100 frames.
    const double step = 2.0 * 3.14159265358979323846 * frequency / static_cast<double>(rate);
    std::vector<float> samples;
    samples.reserve(size_t{frames} * static_cast<size_t>(channels));
    // Interleaved frames that hold the same sample on every channel.
    for (std::uint32_t i = 0; i < frames; ++i)
        for (int channel = 0; channel < channels; ++channel)
            samples.push_back(static_cast<float>(0.5 * std::sin(step * i)));
    return DataWriters::EncodeOgg(samples, channels, rate);
}

std::vector<std::string> ErrorLines(const Brassmoth::MessageManager& log)
{
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i) {
        const Brassmoth::LogEntry entry = log.GetMessage(i);
        if (entry.type != Brassmoth::LogError)
            continue;
        // Keeps the text between "Error: " and the last '!'.
        const size_t start = entry.text.find("Error: ") + 7;
        const size_t end = entry.text.rfind('!');
        lines.push_back(entry.text.substr(start, end - start));
    }
    return lines;
}

std::vector<std::string> LogLines(const Brassmoth::MessageManager& log)
{
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
        lines.push_back(log.GetMessage(i).text);
    return lines;
}

// Members are set up in declaration order. The backend reference and the default-backend swap come
// first, then the log and files, which use folder, declared before them.
SoundWorld::SoundWorld(bool sound3D, Platform::PulledAudioBackend* configured)
    : backend(configured ? *configured : ownBackend),
      previousBackend(Platform::SetDefaultAudioBackend(&backend)),
      log("Sound tests", false, false, folder.Path(), "log"),
      files(&log, folder.Path(), "")
{
    log.ClearMessages();
    // The sound system is made only after the pulled backend has become the default.
    system = std::make_unique<Brassmoth::SoundSystem_DS7>(&log, &files, &timers, nullptr, nullptr, sound3D);
    manager = std::make_unique<Brassmoth::SoundManager>(&log, &files, system.get());
}

SoundWorld::~SoundWorld()
{
    // The manager was given the system's pointer, so it is released first. The previous default
    // backend is put back last.
    manager.reset();
    system.reset();
    Platform::SetDefaultAudioBackend(previousBackend);
}

void SoundWorld::WriteData(const std::string& name, const std::string& bytes) const
{
    folder.Write("data/" + name, bytes);
}

std::vector<std::int16_t> SoundWorld::PullLeft(std::uint32_t frames)
{
    const std::vector<std::int16_t> mixed = backend.Pull(frames);
    std::vector<std::int16_t> left;
    left.reserve(frames);
    // The mix comes interleaved left, right, so the even indexes are the left channel.
    for (size_t i = 0; i < mixed.size(); i += 2)
        left.push_back(mixed[i]);
    return left;
}

std::vector<std::uint32_t> SoundWorld::PullCounters(std::uint32_t frames)
{
    const std::vector<std::int16_t> mixed = backend.Pull(frames);
    std::vector<std::uint32_t> counters;
    counters.reserve(frames);
    // Each left, right pair is turned back into the file's frame number.
    for (size_t i = 0; i < mixed.size(); i += 2)
        counters.push_back(CounterOf(mixed[i], mixed[i + 1]));
    return counters;
}

}  // namespace SoundFixtures
