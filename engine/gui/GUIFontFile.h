#pragma once

// The font file (magic "QZFNT", version 201): the glyph table of a font.
//
// Layout (little-endian): u32 total length (the file's own length), the magic,
// u32 version, u32 glyph count N, then N records of 22 bytes: u16 character
// (a UTF-16 unit), f32 u, v, w, h (the glyph's cell in the texture: left,
// bottom, width, height), f32 width factor (glyph width and advance in units
// of the font size). A character met twice keeps its first record.
//
// The glyph count is checked against the bytes left before anything is
// allocated. Failures are FileErrors: "Incorrect "<name>" file format" (with
// the fault after a colon past the header), "Incorrect "<name>" format
// version, current is 201", or the file layer's own error.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Brassmoth {

class FileBinary;
class FileManager;

struct GUIGlyph {
    float u = 0.0f;
    float v = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float widthFactor = 0.0f;
};

using GUIGlyphTable = std::map<char16_t, GUIGlyph>;

constexpr std::uint32_t FontFileVersion = 201;

// Reads the font file name through the file manager (the name as given,
// relative to the root folder).
GUIGlyphTable ReadFontFile(FileManager* files, const std::string& name);
// Reads a font from an open file's current position to its end (a file
// read from memory, for one); name is used in messages.
GUIGlyphTable ReadFontFile(FileBinary& file, const std::string& name);

}  // namespace Brassmoth
