/*
 * Rasterises DejaVu faces with FreeType into per-font alpha atlases with glyph tables, and
 * separately turns text into Cairo outline paths. WriteFonts takes its characters from
 * FontCharacters. For each FontSpec in id order, it sizes the face so that the
 * ascender-to-descender span fills the spec's line height, then renders every character into a
 * cell as wide as its advance. It packs the cells in shelf rows into the smallest power-of-two
 * atlas that holds them, then writes the glyph table and the TGA and adds one line to the font
 * list. TextPath instead walks unscaled outlines through OutlinePen.
 */
#include "tools/databuild/Fonts.h"

#include "engine/render/Image.h"
#include "tools/writers/FontWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace DataBuild {

namespace {

const char* const FaceFolder = "/usr/share/fonts/truetype/dejavu/";

// Owns the library so that every path out closes it (the sanitized build
// checks for leaks).
class FreeTypeLibrary {
public:
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&library) != 0)
            throw std::runtime_error("FreeType does not start");
    }
    ~FreeTypeLibrary() { FT_Done_FreeType(library); }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    FT_Library Get() const { return library; }

private:
    FT_Library library = nullptr;
};

// Owns one face in the same way; it must go before its library, which declaring the library first
// in TextPath and WriteFonts ensures.
class Face {
public:
    Face(FT_Library library, const std::string& path) {
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
            throw std::runtime_error("cannot open the font face " + path);
    }
    ~Face() { FT_Done_Face(face); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Face Get() const { return face; }

private:
    FT_Face face = nullptr;
};

// FreeType's outline calls turned into a Cairo path, y flipped to Cairo's
// downward rows; conic segments become cubic ones.
struct OutlinePen {
    cairo_t* cairo;
    double x, baseline, scale;
    double lastX = 0, lastY = 0;

    // Scale turns font units into pixels; y is subtracted because font units rise while Cairo's
    // rows go down.
    void Point(const FT_Vector* p, double& outX, double& outY) const {
        outX = x + p->x * scale;
        outY = baseline - p->y * scale;
    }
    static OutlinePen& Of(void* user) { return *static_cast<OutlinePen*>(user); }
    static int Move(const FT_Vector* to, void* user) {
        OutlinePen& pen = Of(user);
        pen.Point(to, pen.lastX, pen.lastY);
        cairo_move_to(pen.cairo, pen.lastX, pen.lastY);
        return 0;
    }
    static int Line(const FT_Vector* to, void* user) {
        OutlinePen& pen = Of(user);
        pen.Point(to, pen.lastX, pen.lastY);
        cairo_line_to(pen.cairo, pen.lastX, pen.lastY);
        return 0;
    }
    // A quadratic segment becomes a cubic one whose control points lie two thirds of the way from
    // each end toward the single control point: from (0,0) to (3,0) with control (0,3), they are
    // (0,2) and (1,2).
    static int Conic(const FT_Vector* control, const FT_Vector* to, void* user) {
        OutlinePen& pen = Of(user);
        double cx, cy, tx, ty;
        pen.Point(control, cx, cy);
        pen.Point(to, tx, ty);
        cairo_curve_to(pen.cairo, pen.lastX + 2.0 / 3 * (cx - pen.lastX), pen.lastY + 2.0 / 3 * (cy - pen.lastY),
                       tx + 2.0 / 3 * (cx - tx), ty + 2.0 / 3 * (cy - ty), tx, ty);
        pen.lastX = tx;
        pen.lastY = ty;
        return 0;
    }
    static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        OutlinePen& pen = Of(user);
        double x1, y1, x2, y2;
        pen.Point(c1, x1, y1);
        pen.Point(c2, x2, y2);
        pen.Point(to, pen.lastX, pen.lastY);
        cairo_curve_to(pen.cairo, x1, y1, x2, y2, pen.lastX, pen.lastY);
        return 0;
    }
};

}  // namespace

// Opens its own library and face on each call. FT_LOAD_NO_SCALE keeps outlines and advances in
// font units, so size / units_per_EM maps them to pixels: size 48 over a 2048-unit em gives
// 0.0234. Each byte is passed as a character code from 0 to 255.
double TextPath(cairo_t* cairo, const char* faceFile, const std::string& text, double size, double x, double baseline) {
    FreeTypeLibrary library;
    Face face(library.Get(), std::string(FaceFolder) + faceFile);
    const double scale = size / face.Get()->units_per_EM;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlinePen::Move;
    funcs.line_to = &OutlinePen::Line;
    funcs.conic_to = &OutlinePen::Conic;
    funcs.cubic_to = &OutlinePen::Cubic;
    for (unsigned char c : text) {
        if (FT_Load_Char(face.Get(), c, FT_LOAD_NO_SCALE) != 0)
            throw std::runtime_error("the font face has no glyph for a title letter");
        OutlinePen pen{cairo, x, baseline, scale};
        FT_Outline_Decompose(&face.Get()->glyph->outline, &funcs, &pen);
        cairo_close_path(cairo);
        x += face.Get()->glyph->advance.x * scale;
    }
    return x;
}

namespace {

// Coverage is stored row by row, width entries per row, and line rows in all.
struct RasterGlyph {
    char16_t character;
    std::uint32_t width;          // cell width = advance, texels
    std::vector<std::uint8_t> coverage;  // width x line height, top row first
};

// Glyph coverage lifted toward full, so that thin strokes of the small sizes
// show the print colour instead of a blend with whatever lies behind them.
std::uint8_t Ink(std::uint8_t coverage) {
    // Coverage 0 and 255 stay as they are, and the middle values rise: 64 becomes about 119.
    return static_cast<std::uint8_t>(std::lround(255.0 * std::pow(coverage / 255.0, 0.55)));
}

std::string Number(float value) {
    char text[32];
    // Keeps at most four significant digits and drops trailing zeros: 16 prints as "16" and 0.3125
    // as "0.3125".
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(value));
    return text;
}

}  // namespace

// Built once on first call; the vector index is the font id, and an entry without a seventh value
// leaves embolden at zero.
const std::vector<FontSpec>& FontSpecs() {
    static const std::vector<FontSpec> specs = {
        {"DejaVuSans.ttf", 12, 16, 255, 255, 255, 0.8f},        // 0 small info
        {"DejaVuSans-Bold.ttf", 16, 20, 255, 255, 255},         // 1 labels, captions
        {"DejaVuSans.ttf", 16, 20, 255, 255, 255, 0.8f},        // 2 body lines, bubbles
        // Rows hold a name of 20 letters: the profile list's 190-unit rows
        // and the high-score column from 301 to the score at 525.
        {"DejaVuSansCondensed.ttf", 14, 18, 255, 255, 255, 0.8f},   // 3 values, rows
        {"DejaVuSansCondensed-Bold.ttf", 14, 18, 255, 224, 128},    // 4 highlighted: amber
        {"DejaVuSansCondensed.ttf", 14, 18, 190, 240, 150, 0.8f},   // 5 hovered row: young leaf
        {"DejaVuSans-Bold.ttf", 18, 20, 255, 255, 255},         // 6 HUD numbers, name box
        {"DejaVuSerif-Bold.ttf", 22, 28, 255, 255, 255},        // 7 main menu
        {"DejaVuSerif-Bold.ttf", 22, 28, 255, 226, 140},        // 8 main menu hovered
        {"DejaVuSerif-Bold.ttf", 22, 28, 176, 214, 120},        // 9 main menu pressed
        // Thickened and without a dark rim: the points float over green
        // moss and dark soil alike, and only light strokes that make most of
        // what they draw stand out from both (a rim matches the soil).
        {"DejaVuSans-Bold.ttf", 22, 32, 255, 255, 255, 1.6f},   // 10 floating points
    };
    return specs;
}

std::string FontFileName(std::uint32_t id) {
    return "data\\ui\\fonts\\f" + std::to_string(id) + ".fnt";
}

std::string FontTextureName(std::uint32_t id) {
    return "ui\\fonts\\f" + std::to_string(id) + ".tga";
}

// The set sorts the characters and drops duplicates, so extras already inside the ranges add
// nothing, and the string comes out in ascending code order.
std::u16string FontCharacters(const std::u16string& extra) {
    std::set<char16_t> characters;
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        characters.insert(c);
    for (char16_t c = 0xA0; c <= 0x17F; ++c)
        characters.insert(c);
    for (char16_t c : {0x0192, 0x02C6, 0x02DC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,
                       0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122})
        characters.insert(c);
    characters.insert(extra.begin(), extra.end());
    return std::u16string(characters.begin(), characters.end());
}

void WriteFonts(GameFolder& folder, const std::u16string& extraCharacters) {
    const std::u16string characters = FontCharacters(extraCharacters);
    FreeTypeLibrary library;
    // The list opens with the font count and a 0, for example "11 0".
    std::vector<std::string> list = {std::to_string(FontSpecs().size()) + " 0"};
    for (std::uint32_t id = 0; id < FontSpecs().size(); ++id) {
        const FontSpec& spec = FontSpecs()[id];
        Face face(library.Get(), std::string(FaceFolder) + spec.face);
        FT_Face f = face.Get();
        // The pixel size at which ascender to descender spans the line height.
        const double unitsLine = static_cast<double>(f->ascender - f->descender);
        const FT_UInt ppem =
            static_cast<FT_UInt>(std::floor(spec.pixels * static_cast<double>(f->units_per_EM) / unitsLine));
        if (FT_Set_Pixel_Sizes(f, 0, ppem) != 0)
            throw std::runtime_error(std::string("cannot size the face ") + spec.face);
        const int line = static_cast<int>(spec.pixels);
        // The ascender in pixels is the baseline's row in each cell; a bitmap row lands at
        // ascender - bitmap_top + row.
        const int ascender = static_cast<int>(std::lround(f->ascender * static_cast<double>(ppem) / f->units_per_EM));

        std::vector<RasterGlyph> glyphs;
        float spaceWidth = 0.3f;
        for (char16_t c : characters) {
            const FT_UInt index = FT_Get_Char_Index(f, c);
            // Index 0 is FreeType's missing glyph, so a face lacking any requested character stops
            // the build.
            if (index == 0)
                throw std::runtime_error(std::string("the face ") + spec.face + " has no glyph for U+" +
                                         std::to_string(static_cast<unsigned>(c)));
            // Embolden is given in texels and converted to 26.6 fixed point (0.8 becomes 51). It
            // thickens the outline before rendering, and any failing step throws.
            if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_LIGHT) != 0 ||
                (spec.embolden > 0.0f && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
                 FT_Outline_Embolden(&f->glyph->outline, static_cast<FT_Pos>(spec.embolden * 64.0f)) != 0) ||
                FT_Render_Glyph(f->glyph, FT_RENDER_MODE_LIGHT) != 0)
                throw std::runtime_error(std::string("cannot render a glyph of ") + spec.face);
            const FT_GlyphSlot slot = f->glyph;
            RasterGlyph glyph;
            glyph.character = c;
            // The advance is in 26.6 fixed point: adding 32 and shifting by 6 rounds to whole
            // texels, so 620 becomes 10. A zero advance still gets a one-texel cell.
            glyph.width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>((slot->advance.x + 32) >> 6));
            if (c == u' ')
                spaceWidth = static_cast<float>(glyph.width) / static_cast<float>(line);
            glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * line, 0);
            const FT_Bitmap& bitmap = slot->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // Cells span exactly advance by line, so ink left of the origin, past the advance,
                // or above and below the line is dropped.
                const int y = ascender - slot->bitmap_top + static_cast<int>(row);
                if (y < 0 || y >= line)
                    continue;
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const int x = slot->bitmap_left + static_cast<int>(column);
                    if (x < 0 || x >= static_cast<int>(glyph.width))
                        continue;
                    const std::uint8_t value = Ink(bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column]);
                    std::uint8_t& cell = glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x];
                    cell = std::max(cell, value);
                }
            }
            glyphs.push_back(std::move(glyph));
        }

        // Rows of cells with a texel of gap, in the smallest power-of-two atlas.
        std::uint32_t width = 256, height = 256;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
        for (;;) {
            places.clear();
            std::uint32_t x = 1, y = 1;
            bool fits = true;
            for (const RasterGlyph& glyph : glyphs) {
                // A cell that would cross the right edge, counting its one-texel gap, starts a new
                // shelf one line plus one texel lower.
                if (x + glyph.width + 1 > width) {
                    x = 1;
                    y += static_cast<std::uint32_t>(line) + 1;
                }
                if (y + static_cast<std::uint32_t>(line) + 1 > height) {
                    fits = false;
                    break;
                }
                places.push_back({x, y});
                x += glyph.width + 1;
            }
            if (fits)
                break;
            if (width == height)
                width *= 2;
            else
                height *= 2;
            if (width > 2048)
                throw std::runtime_error(std::string("the glyphs of ") + spec.face + " do not fit 2048 x 2048");
        }

        Brassmoth::Image atlas;
        atlas.Create(&folder.Log(), width, height, 32);
        std::uint8_t* pixels = atlas.GetData();
        // Every texel takes the font's colour, and only alpha, written below, carries the glyph
        // shapes.
        for (std::size_t p = 0; p < static_cast<std::size_t>(width) * height; ++p) {
            pixels[4 * p] = spec.red;
            pixels[4 * p + 1] = spec.green;
            pixels[4 * p + 2] = spec.blue;
        }
        std::vector<DataWriters::GlyphRecord> records;
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            const RasterGlyph& glyph = glyphs[g];
            const std::uint32_t left = places[g].first, top = places[g].second;
            for (int row = 0; row < line; ++row) {
                // Image row 0 is the bottom of the picture.
                const std::uint32_t imageRow = height - 1 - (top + static_cast<std::uint32_t>(row));
                for (std::uint32_t column = 0; column < glyph.width; ++column) {
                    const std::size_t at = static_cast<std::size_t>(row) * glyph.width + column;
                    std::uint8_t* texel = pixels + 4 * (static_cast<std::size_t>(imageRow) * width + left + column);
                    texel[3] = glyph.coverage[at];
                }
            }
            Brassmoth::GUIGlyph record;
            record.u = static_cast<float>(left) / static_cast<float>(width);
            record.v = static_cast<float>(height - top - static_cast<std::uint32_t>(line)) / static_cast<float>(height);
            record.w = static_cast<float>(glyph.width) / static_cast<float>(width);
            record.h = static_cast<float>(line) / static_cast<float>(height);
            record.widthFactor = static_cast<float>(glyph.width) / static_cast<float>(line);
            records.push_back({glyph.character, record});
        }
        folder.WriteBinary(FontFileName(id), DataWriters::FontFile(records));
        folder.SaveImage("data\\" + FontTextureName(id), atlas);
        // Each font line holds the glyph file, the texture, "32bit", the GUI size, the space width
        // from the rendered space, and then "1 0 0".
        list.push_back(FontFileName(id) + " " + FontTextureName(id) + " 32bit " + Number(spec.size) + " " +
                       Number(spaceWidth) + " 1 0 0");
    }
    folder.WriteLines("data\\ui\\fonts\\en.ini", list);
}

}  // namespace DataBuild
