#pragma once

// The eleven fonts of the font list "data\\ui\\fonts\\en.ini": glyphs
// rasterised from the DejaVu faces with FreeType into one power-of-two TGA
// atlas per font (white glyphs, or the font's own colour, alpha = coverage),
// with a QZFNT glyph table each.

#include "tools/databuild/GameFolder.h"

#include <cstdint>
#include <string>
#include <vector>

// Cairo's drawing context, as cairo.h declares it.
typedef struct _cairo cairo_t;

namespace DataBuild {

struct FontSpec {
    const char* face;     // file under the DejaVu folder
    float size;           // glyph height in GUI units
    std::uint32_t pixels; // raster line height in texels
    std::uint8_t red, green, blue;
    // Strokes thickened by this many texels (regular faces at small sizes,
    // the floating points).
    float embolden = 0.0f;
};

// Font ids 0 to 10, in font-list order.
const std::vector<FontSpec>& FontSpecs();

std::string FontFileName(std::uint32_t id);     // root-relative
std::string FontTextureName(std::uint32_t id);  // data-relative

// Every character a font must draw: the Windows-1252 repertoire and extra.
std::u16string FontCharacters(const std::u16string& extra);

// Adds the outlines of an 8-bit text in a DejaVu face to Cairo's path, from x
// along the baseline (Cairo's rows, y down), size the em in pixels; answers
// the pen's x after the last letter.
double TextPath(cairo_t* cairo, const char* faceFile, const std::string& text, double size, double x,
                double baseline);

void WriteFonts(GameFolder& folder, const std::u16string& extraCharacters);

}  // namespace DataBuild
