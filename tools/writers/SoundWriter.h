#pragma once

// Sound files: RIFF/WAVE built chunk by chunk, and Ogg Vorbis encoded with
// libvorbisenc in one logical stream of a fixed serial, so the same samples
// always give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace DataWriters {

// A RIFF chunk: id, size, body (no pad byte).
std::string Chunk(const std::string& id, const std::string& body);
std::string FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
// "RIFF", size, "WAVE", then the chunks as given.
std::string Riff(const std::string& chunks);
// A PCM WAV file: a 16-byte "fmt " chunk and the "data" chunk.
std::string Wav(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate, const std::string& data);
std::string Pcm16(const std::vector<std::int16_t>& samples);

constexpr int OggStreamSerial = 20261214;

// Interleaved samples in [-1, 1], channels per frame, at rate; VBR quality
// from -0.1 to 1. Throws std::runtime_error when the encoder refuses.
std::string EncodeOgg(const std::vector<float>& samples, int channels, long rate, float quality = 0.3f,
                      int serial = OggStreamSerial);

}  // namespace DataWriters
