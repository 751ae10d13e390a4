#pragma once

// Sound files and a sound world for the tests: WAV and OGG files from the
// data builder's sound writers, and a complete sound system on
// the pulled audio backend, whose mix the tests read sample by sample.

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystem_DS7.h"
#include "platform/AudioBackend.h"
#include "tests/support/TempDir.h"
#include "tools/writers/Bytes.h"
#include "tools/writers/SoundWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SoundFixtures {

using DataWriters::Chunk;
using DataWriters::FormatBody;
using DataWriters::Pcm16;
using DataWriters::Riff;
using DataWriters::U16;
using DataWriters::U32;
using DataWriters::Wav;

// 16-bit stereo frames that count: frame i holds the low half of i on the
// left and the high half on the right, so every frame of a mix tells which
// frame of the file it came from.
std::string CounterPcm(std::uint32_t frames);
// The frame number a mixed frame came from (left, right as pulled).
std::uint32_t CounterOf(std::int16_t left, std::int16_t right);
std::vector<std::int16_t> Samples16(const std::string& bytes);
// A sine tone at half scale, Ogg Vorbis encoded by the data builder's writer.
std::string EncodeOgg(int channels, long rate, std::uint32_t frames, double frequency = 441.0);

// The texts of the log's error lines, without their framing.
std::vector<std::string> ErrorLines(const Brassmoth::MessageManager& log);
// Every line of the log, as written.
std::vector<std::string> LogLines(const Brassmoth::MessageManager& log);

// Files, log, timers and a sound system on a pulled backend.
class SoundWorld {
public:
    explicit SoundWorld(bool sound3D = false, Platform::PulledAudioBackend* backend = nullptr);
    ~SoundWorld();

    // Writes root\data\<name>.
    void WriteData(const std::string& name, const std::string& bytes) const;
    // The next frames of the mix, left channel only.
    std::vector<std::int16_t> PullLeft(std::uint32_t frames);
    // The next frames of the mix read as counter frames (see CounterPcm).
    std::vector<std::uint32_t> PullCounters(std::uint32_t frames);

    TestSupport::TempDir folder;
    Platform::PulledAudioBackend ownBackend;
    Platform::PulledAudioBackend& backend;
    Platform::AudioBackend* previousBackend;
    Brassmoth::MessageManager log;
    Brassmoth::FileManager files;
    Brassmoth::TimerManager timers;
    std::unique_ptr<Brassmoth::SoundSystem_DS7> system;
    std::unique_ptr<Brassmoth::SoundManager> manager;
};

}  // namespace SoundFixtures
