#pragma once

// The geometry of a font's text, free of any model or device: the glyph table
// and the font's parameters, the pen walk of one line (proportional or
// monospace), text measuring, glyph quads turned about their lower-left
// corner, and the placement of aligned text in an area. GUIFont draws with
// it; the edit box measures with it.
//
// Units are virtual-screen units; angles are radians, counter-clockwise.
// Text is one line of UTF-16 units: a line feed draws nothing and advances
// like a character without glyph. White space is the C library's iswspace
// over single units, case the simple one-to-one mapping, both independent
// of the process locale. A layout is not for concurrent use: measuring
// writes its store of remembered measures.

#include "engine/Vector2.h"
#include "engine/gui/GUIFontFile.h"
#include "engine/render/Vertex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace Brassmoth {

// Alignment flags of a text in its area; per axis the first in this order
// wins, and with none the text's offset is used on that axis.
namespace GUIAlign {
constexpr std::uint32_t CenterX = 1;
constexpr std::uint32_t Left = 4;
constexpr std::uint32_t Right = 8;
constexpr std::uint32_t CenterY = 2;
constexpr std::uint32_t Top = 16;
constexpr std::uint32_t Bottom = 32;
}  // namespace GUIAlign

class GUIFontLayout;

// One frame's glyph quads of one font at one depth: four coloured vertex
// records per quad, at most MaxQuads quads; further glyphs are dropped.
class GUIGlyphBatch {
public:
    static constexpr std::uint32_t MaxQuads = 1024;

    virtual ~GUIGlyphBatch() = default;

    // Writes the quad of c at position when c draws (see
    // GUIFontLayout::DrawsGlyph) and the batch has room; false otherwise.
    bool AddGlyph(const GUIFontLayout& layout, const Vector2& position, float angle, std::uint32_t color,
                  char16_t c);
    std::uint32_t GetQuadCount() const { return quadCount; }
    void Reset() { quadCount = 0; }

protected:
    // The four records of quad number quad (0-based), valid until the batch
    // is reset.
    virtual ColorVertex* QuadStorage(std::uint32_t quad) = 0;
    // Called after each quad with the new count.
    virtual void QuadsChanged(std::uint32_t count) { (void)count; }

private:
    friend class GUIFontLayout;
    // The records of the next quad, null when the batch is full; the quad
    // counts once QuadWritten gives it its colour.
    ColorVertex* NextQuad();
    void QuadWritten(std::uint32_t color);

    std::uint32_t quadCount = 0;
};

class GUIFontLayout {
public:
    // Takes the glyphs; max width becomes the largest width factor (0 for none).
    void SetGlyphs(GUIGlyphTable table);
    const GUIGlyphTable& GetGlyphs() const { return glyphs; }
    const GUIGlyph* FindGlyph(char16_t c) const;
    bool HasGlyph(char16_t c) const { return FindGlyph(c) != nullptr; }
    // A glyph quad is made for c: it has a glyph and is neither a line feed
    // nor white space.
    bool DrawsGlyph(char16_t c) const;
    // Every character whose lower-case form differs and has no glyph lends
    // its glyph to that form.
    void AddCaseVariants();
    float GetMaxWidth() const { return maxWidth; }

    // Writes the four records of c's quad at p (corner order: top-left,
    // bottom-left, top-right, bottom-right before turning), with texture
    // coordinates, at the font's size; the colour is left alone. False, with
    // nothing written, when c draws nothing.
    bool MakeGlyphQuad(const Vector2& p, float angle, char16_t c, ColorVertex* quad) const;
    // Adds the quads of the line to the batch, the pen starting at p.
    void AddLine(const Vector2& p, float angle, std::uint32_t color, const std::u16string& text,
                 GUIGlyphBatch& batch) const;
    // Width and height of the bounding box of the turned line; size < 0 means
    // the font's size. A given size sets the advances only: each character's
    // box is GetCharBox's, at the font's size. Results are remembered per
    // text, angle, sizes, space width, spacing and monospace (the GUI measures
    // the same lines every frame); new glyphs forget them.
    Vector2 GetTextSize(const std::u16string& text, float angle, float size) const;
    // The corners of c's box at p, in quad order, at the font's size: a
    // character that draws is size x width factor wide, any other size x space
    // width.
    void GetCharBox(const Vector2& p, float angle, char16_t c, Vector2 (&corners)[4]) const;

    // Where a line of textSize starts in the area (lower-left corner base,
    // extent area) for the alignment flags; an axis without flag takes
    // base + offset. A line turned backwards (cos < 0, sin < 0) is moved by
    // its extent so that it stays inside the area.
    static Vector2 AlignPosition(std::uint32_t alignment, const Vector2& base, const Vector2& area,
                                 const Vector2& textSize, float angle, const Vector2& offset);

    // Glyph height and advance unit; 1 after loading.
    float size = 1.0f;
    // Advance of a character without glyph, in units of size.
    float spaceWidth = 1.0f;
    // Factor on every glyph advance.
    float spacing = 1.0f;
    // Every character advances by size x max width x spacing, glyphs centred.
    bool monospace = false;

private:
    // Calls visit(box pen, draw pen, c, c's glyph or null) for each
    // character, pens relative to the line's start, with the advances of
    // size s; the box pen is where the character's box is measured, the draw
    // pen where its glyph goes.
    template <typename Visit>
    void WalkLine(const std::u16string& text, float angle, float s, Visit visit) const;
    // MakeGlyphQuad's records of the glyph at p, turned by the angle of
    // cosine and sine.
    void WriteGlyphQuad(const Vector2& p, float cosine, float sine, const GUIGlyph& glyph, ColorVertex* quad) const;

    Vector2 MeasureText(const std::u16string& text, float angle, float s) const;

    // A remembered measure: the inputs that decide it, bit for bit, and the
    // result. Stored under the hash of its inputs; a colliding measure takes
    // the slot.
    struct MeasuredText {
        std::u16string text;
        std::uint32_t angle = 0, advanceSize = 0, size = 0, spaceWidth = 0, spacing = 0;
        bool monospace = false;
        Vector2 extent;
    };
    // At most this many are kept; a full store is emptied before the next.
    static constexpr std::size_t MaxMeasuredTexts = 256;

    GUIGlyphTable glyphs;
    float maxWidth = 0.0f;
    mutable std::unordered_map<std::size_t, MeasuredText> measured;
};

}  // namespace Brassmoth
