// WAV files, opened and decoded to the end, rewound and read again, as a
// streaming sound reads them.

#include "engine/sound/SoundFileReaderWAV.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/SoundFixtures.h"

using namespace SoundFixtures;

std::vector<std::string> FuzzSupport::Seeds() {
    std::string format = Chunk("fmt ", FormatBody(1, 2, 22050, 16));
    return {
        Wav(1, 8, 11025, std::string(64, '\x80')),
        Wav(2, 16, 44100, CounterPcm(300)),
        Riff(Chunk("LIST", "INFOISFT" + U32(3) + "abc") + Chunk("fmt ", FormatBody(1, 1, 8000, 16) + U16(0)) +
             Chunk("data", Pcm16({1, -1, 300, -300, 32767}))),
        Riff(format + Chunk("data", std::string(40, '\x11')).substr(0, 30)),  // data shorter than its chunk
        Riff(Chunk("fmt ", FormatBody(3, 1, 48000, 32)) + Chunk("data", std::string(16, '\0'))),
        Riff(format),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/fuzz.wav", data, size);
    FuzzSupport::Tolerate([&] {
        Brassmoth::SoundFileReaderWAV reader(&folder.log, &folder.files, "fuzz.wav");
        FuzzSupport::ReadSound(reader);
    });
    return 0;
}
