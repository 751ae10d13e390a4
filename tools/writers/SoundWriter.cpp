/*
 * Builds test audio in two forms: WAV files assembled from RIFF chunks with a PCM format body, and
 * Ogg Vorbis streams encoded through libvorbis.
 */
#include "tools/writers/SoundWriter.h"

#include "tools/writers/Bytes.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace DataWriters {

std::string Chunk(const std::string& id, const std::string& body) {
    // The size field counts only the body, not the id or the size field itself.
    return id + U32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    // For stereo 16-bit sound at 44100 Hz, align is 4 and the byte rate is 176400.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    return U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

std::string Riff(const std::string& chunks) {
    // The + 4 counts the "WAVE" tag, which sits inside the RIFF size.
    return "RIFF" + U32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string Wav(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate, const std::string& data) {
    // Format tag 1 is plain PCM.
    return Riff(Chunk("fmt ", FormatBody(1, channels, rate, bits)) + Chunk("data", data));
}

std::string Pcm16(const std::vector<std::int16_t>& samples) {
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (std::int16_t sample : samples)
        bytes += U16(static_cast<std::uint16_t>(sample));
    return bytes;
}

// Takes samples interleaved by channel; a trailing partial frame is dropped by the integer
// division below.
std::string EncodeOgg(const std::vector<float>& samples, int channels, long rate, float quality, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    // channels is checked before the encoder is set up, which also rules out a division by zero
    // further down; info is cleared before the throw.
    if (channels < 1 || vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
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
    ogg_stream_init(&stream, serial);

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
    // Flushing here puts the three header packets on their own pages, ahead of any audio.
    while (ogg_stream_flush(&stream, &page))
        appendPage();

    // This takes every block the analysis has ready, then writes out every page the stream can
    // fill.
    auto drain = [&] {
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
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    // Samples go in batches of at most 1024 frames, split from the interleaved input into
    // per-channel buffers.
    for (std::size_t done = 0; done < frames;) {
        const std::size_t count = std::min<std::size_t>(1024, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i)
            for (int channel = 0; channel < channels; ++channel)
                buffer[channel][i] = samples[(done + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
        done += count;
    }
    // Writing 0 frames marks the end of the stream, so the last drain and flush emit the final,
    // end-of-stream page.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        appendPage();

    // The encoder state is cleared in the reverse order of its setup.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return file;
}

}  // namespace DataWriters
