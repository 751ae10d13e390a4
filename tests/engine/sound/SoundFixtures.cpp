/*
 * Builds the byte strings and the playback harness shared by the sound tests. Little-endian field
 * writers compose RIFF/WAVE files chunk by chunk, and EncodeOgg produces a real Ogg Vorbis sine
 * with libvorbis. Other helpers turn PCM bytes or mixed stereo frames back into samples or frame
 * counters. SoundWorld makes its pulled backend the platform default before it builds the DS7
 * system and manager, and on destruction it frees them before putting the previous default back.
 */
#include "tests/engine/sound/SoundFixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <stdexcept>

namespace SoundFixtures {

std::string U16(std::uint16_t value)
{
    // The low byte comes first: U16(0x1234) gives "\x34\x12".
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string U32(std::uint32_t value)
{
    return U16(static_cast<std::uint16_t>(value & 0xFFFF)) + U16(static_cast<std::uint16_t>(value >> 16));
}

std::string Chunk(const std::string& id, const std::string& body)
{
    // No pad byte is added after an odd-sized body, so the next chunk starts right after it.
    return id + U32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    // For example, 2 channels of 16 bits give a block align of 4 and a byte rate of 22050 × 4 =
    // 88200; the body is always 16 bytes.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    return U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

std::string Riff(const std::string& chunks)
{
    // The RIFF size counts the "WAVE" form id as well as the chunks, hence the + 4.
    return "RIFF" + U32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string Wav(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate, const std::string& data)
{
    // Tag 1 is integer PCM, the only tag these WAV files use.
    return Riff(Chunk("fmt ", FormatBody(1, channels, rate, bits)) + Chunk("data", data));
}

std::string Pcm16(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (std::int16_t sample : samples)
        bytes += U16(static_cast<std::uint16_t>(sample));
    return bytes;
}

std::string CounterPcm(std::uint32_t frames)
{
    std::string bytes;
    bytes.reserve(size_t{frames} * 4);
    for (std::uint32_t i = 0; i < frames; ++i)
        bytes += U16(static_cast<std::uint16_t>(i & 0xFFFF)) + U16(static_cast<std::uint16_t>(i >> 16));
    return bytes;
}

std::uint32_t CounterOf(std::int16_t left, std::int16_t right)
{
    // Casting to uint16_t first keeps negative samples from sign-extending: a left of -1 becomes
    // 0xFFFF.
    return std::uint32_t{static_cast<std::uint16_t>(left)} | (std::uint32_t{static_cast<std::uint16_t>(right)} << 16);
}

std::vector<std::int16_t> Samples16(const std::string& bytes)
{
    std::vector<std::int16_t> samples;
    // A trailing odd byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                       (static_cast<std::uint8_t>(bytes[i + 1]) << 8))));
    return samples;
}

std::string EncodeOgg(int channels, long rate, std::uint32_t frames, double frequency)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // Quality 0.3 VBR; a channel count or rate the encoder will not take throws after the info is
    // cleared.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the encoder refuses the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 20261214);

    std::string file;
    ogg_page page;
    auto appendPage = [&] {
        file.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        file.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    };
    ogg_packet header, commentHeader, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codebooks);
    // Flushing forces the three header packets onto their own pages before any audio packet is
    // added.
    while (ogg_stream_flush(&stream, &page))
        appendPage();

    auto drain = [&] {
        // Each finished block is analysed and passed through the bitrate manager, and every full
        // page is appended as soon as one is ready.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    appendPage();
            }
        }
    };
    const double step = 2.0 * 3.14159265358979323846 * frequency / static_cast<double>(rate);
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t count = std::min<std::uint32_t>(1024, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (std::uint32_t i = 0; i < count; ++i) {
            for (int channel = 0; channel < channels; ++channel)
                buffer[channel][i] = static_cast<float>(0.5 * std::sin(step * (done + i)));
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
        done += count;
    }
    // Writing 0 frames marks the end of the input, so the last blocks drain and the final packet
    // is flagged as the end of the stream.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        appendPage();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return file;
}

std::vector<std::string> ErrorLines(const Brassmoth::MessageManager& log)
{
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i) {
        const Brassmoth::LogEntry entry = log.GetMessage(i);
        if (entry.type != Brassmoth::LogError)
            continue;
        // Keeps the text between "Error: " and the last '!' of each error entry.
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

SoundWorld::SoundWorld(bool sound3D, Platform::PulledAudioBackend* configured)
    : backend(configured ? *configured : ownBackend),
      previousBackend(Platform::SetDefaultAudioBackend(&backend)),
      log("Sound tests", false, false, folder.Path(), "log"),
      files(&log, folder.Path(), "")
{
    // Clearing the log leaves only what the sound objects write for ErrorLines and LogLines to
    // see.
    log.ClearMessages();
    system = std::make_unique<Brassmoth::SoundSystem_DS7>(&log, &files, &timers, nullptr, nullptr, sound3D);
    manager = std::make_unique<Brassmoth::SoundManager>(&log, &files, system.get());
}

SoundWorld::~SoundWorld()
{
    manager.reset();
    system.reset();
    // The manager and system are freed first, while their backend is still the default, and only
    // then is the previous default restored.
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
    // Pull returns interleaved stereo samples, so the even indices are the left channel.
    for (size_t i = 0; i < mixed.size(); i += 2)
        left.push_back(mixed[i]);
    return left;
}

std::vector<std::uint32_t> SoundWorld::PullCounters(std::uint32_t frames)
{
    const std::vector<std::int16_t> mixed = backend.Pull(frames);
    std::vector<std::uint32_t> counters;
    counters.reserve(frames);
    for (size_t i = 0; i < mixed.size(); i += 2)
        counters.push_back(CounterOf(mixed[i], mixed[i + 1]));
    return counters;
}

}  // namespace SoundFixtures
