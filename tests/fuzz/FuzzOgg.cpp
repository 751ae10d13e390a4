// Ogg Vorbis files, decoded by vorbisfile through the reader's callbacks to
// the end, rewound and read again, as a streaming sound reads them.

#include "engine/sound/SoundFileReaderOGG.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/SoundFixtures.h"

std::vector<std::string> FuzzSupport::Seeds() {
    std::string mono = SoundFixtures::EncodeOgg(1, 22050, 2000);
    std::string stereo = SoundFixtures::EncodeOgg(2, 44100, 5000, 1000.0);
    return {
        mono,
        stereo,
        stereo.substr(0, stereo.size() / 2),  // cut short
        mono.substr(0, 58),                   // the first page only
        mono + stereo,                        // two streams in a row
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/fuzz.ogg", data, size);
    FuzzSupport::Tolerate([&] {
        Brassmoth::SoundFileReaderOGG reader(&folder.log, &folder.files, "fuzz.ogg");
        FuzzSupport::ReadSound(reader);
    });
    return 0;
}
