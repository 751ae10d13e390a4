#pragma once

// Pictures the tests save for people to look at: a captured frame written as
// a PNG into the folder named by MOSSGARDEN_SHOT_DIR, when it is set; and how
// well two colours of a picture stand apart.

#include <cstdint>
#include <string>

namespace TestSupport {

// Pixels as the render system captures them: rows bottom first, blue, green,
// red (and any further bytes) per pixel. False when the file could not be
// written.
bool WritePng(const std::string& path, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
              std::uint32_t bytesPerPixel);

// The folder of MOSSGARDEN_SHOT_DIR (made when missing), or "" when unset.
std::string ShotFolder();

// sRGB relative luminance of an 8-bit colour (0 black, 1 white).
double RelativeLuminance(double red, double green, double blue);
// (lighter + 0.05) / (darker + 0.05).
double ContrastRatio(double luminanceA, double luminanceB);

}  // namespace TestSupport
