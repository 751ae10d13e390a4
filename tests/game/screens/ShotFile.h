#pragma once

// Pictures of the screens for a person to look at: with MOSSGARDEN_SHOT_DIR
// set, a capture is saved there as a PNG through the test support's writer;
// without it nothing is written.

#include "engine/render/Image.h"
#include "tests/support/PictureFile.h"

#include <gtest/gtest.h>

#include <string>

namespace ScreenTest {

inline void WriteShot(const Brassmoth::Image& image, const std::string& fileName) {
    const std::string folder = TestSupport::ShotFolder();
    if (folder.empty())
        return;
    EXPECT_TRUE(TestSupport::WritePng(folder + "/" + fileName, image.GetData(), image.GetWidth(), image.GetHeight(),
                                      image.GetBytesPerPixel()))
        << fileName;
}

}  // namespace ScreenTest
