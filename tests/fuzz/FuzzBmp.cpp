// BMP images.

#include "tests/fuzz/FuzzImage.h"

// The seeds are the saved BMP pictures the image helper returns.
std::vector<std::string> FuzzSupport::Seeds() {
    return FuzzImage::SavedPictures("bmp");
}

// Each input is loaded as a BMP, and the answer is 0 whatever the load did.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzImage::Load("bmp", data, size);
    return 0;
}
