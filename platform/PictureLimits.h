#pragma once

// What every picture reader accepts before it allocates anything: the
// engine's BMP, TGA and JPEG readers and the window layer's icon and cursor.
//
// A picture's header claims its size; a damaged header may claim far more
// than its few bytes could hold. Every reader checks the claimed sides
// against LargestPictureSide and, for uncompressed rows, the rows against
// the bytes the file holds, before it allocates. Any thread.

#include <cstdint>
#include <cstdio>
#include <string>

namespace Platform {

// Wider or higher pictures are refused: four times the largest picture the
// game ships.
constexpr std::uint32_t LargestPictureSide = 4096;

// The reason the BMP file open in the stream cannot be read into a picture of
// the size its header claims (a side above LargestPictureSide, uncompressed
// rows the file cannot hold, a header the file cannot hold), or "" when its
// header is sound. Reads only the header, from the start; the stream is left
// at the start again.
std::string BmpHeaderFault(std::FILE* file);

}  // namespace Platform
