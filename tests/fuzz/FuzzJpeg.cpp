// JPEG images.

#include "tests/fuzz/FuzzImage.h"

// Seeds are the engine's own JPEG saves, one for each picture the saver accepts.
std::vector<std::string> FuzzSupport::Seeds() {
    return FuzzImage::SavedPictures("jpg");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzImage::Load("jpg", data, size);
    return 0;
}
