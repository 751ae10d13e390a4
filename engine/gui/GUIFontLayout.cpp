/*
 * Lays out lines of UTF-16 text from a glyph table and turns them into textured quads or measured
 * extents. WalkLine is the single place that advances the pen along the line's angle, monospace or
 * not. AddLine and MeasureText differ only in the visitor they pass to it. GUIGlyphBatch is the
 * sink for quads: NextQuad gives storage from the derived class, the layout fills positions and
 * UVs, and QuadWritten adds colour and counts. GetTextSize caches extents by text and every
 * parameter that affects them, and the cache is cleared whenever the glyph table changes.
 */
#include "engine/gui/GUIFontLayout.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace Brassmoth {

namespace {

// Bit patterns let float parameters be compared exactly and mixed into the cache hash.
std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// (x, y) turned by the angle about the origin and moved to p.
Vector2 Turn(float x, float y, float cosine, float sine, const Vector2& p) {
    // Standard 2D rotation by the angle given as cosine and sine, followed by a translation.
    return Vector2(x * cosine - y * sine + p.x, x * sine + y * cosine + p.y);
}

// The corners of the box (0, 0)-(width, height), turned by the angle of
// cosine and sine and moved, in quad order.
void TurnedBox(const Vector2& p, float cosine, float sine, float width, float height, Vector2 (&corners)[4]) {
    // The order is top-left, bottom-left, top-right, bottom-right; the index pattern in GUIFont
    // and the UV table in WriteGlyphQuad both depend on it.
    corners[0] = Turn(0.0f, height, cosine, sine, p);
    corners[1] = Turn(0.0f, 0.0f, cosine, sine, p);
    corners[2] = Turn(width, height, cosine, sine, p);
    corners[3] = Turn(width, 0.0f, cosine, sine, p);
}

void TurnedBox(const Vector2& p, float angle, float width, float height, Vector2 (&corners)[4]) {
    TurnedBox(p, std::cos(angle), std::sin(angle), width, height, corners);
}

}  // namespace

bool GUIGlyphBatch::AddGlyph(const GUIFontLayout& layout, const Vector2& position, float angle,
                             std::uint32_t color, char16_t c) {
    // Because fullness is tested first, NextQuad cannot return null below.
    if (quadCount >= MaxQuads || !layout.DrawsGlyph(c))
        return false;
    layout.MakeGlyphQuad(position, angle, c, NextQuad());
    QuadWritten(color);
    return true;
}

ColorVertex* GUIGlyphBatch::NextQuad() {
    return quadCount < MaxQuads ? QuadStorage(quadCount) : nullptr;
}

void GUIGlyphBatch::QuadWritten(std::uint32_t color) {
    // QuadStorage is asked again for the same index, so it must return the same place each time
    // within a frame.
    ColorVertex* quad = QuadStorage(quadCount);
    for (int i = 0; i < 4; ++i)
        quad[i].color = color;
    ++quadCount;
    QuadsChanged(quadCount);
}

void GUIFontLayout::SetGlyphs(GUIGlyphTable table) {
    // Cached extents depend on the glyphs, so they are dropped. maxWidth becomes the widest width
    // factor, the monospace cell; it is 0 for an empty table.
    glyphs = std::move(table);
    measured.clear();
    maxWidth = 0.0f;
    for (const auto& entry : glyphs)
        maxWidth = std::max(maxWidth, entry.second.widthFactor);
}

const GUIGlyph* GUIFontLayout::FindGlyph(char16_t c) const {
    const auto found = glyphs.find(c);
    return found == glyphs.end() ? nullptr : &found->second;
}

bool GUIFontLayout::DrawsGlyph(char16_t c) const {
    return c != u'\n' && !Platform::IsSpaceUnit(c) && HasGlyph(c);
}

void GUIFontLayout::AddCaseVariants() {
    // Collected first and inserted afterwards so that the map is not changed while it is being
    // iterated; a lower-case unit only gets a glyph when it had none.
    std::vector<std::pair<char16_t, GUIGlyph>> variants;
    for (const auto& [c, glyph] : glyphs) {
        const char16_t lower = Platform::ToLowerUnit(c);
        if (lower != c && !HasGlyph(lower))
            variants.emplace_back(lower, glyph);
    }
    // Two capitals with one lower-case form: the first keeps it.
    for (const auto& variant : variants)
        glyphs.insert(variant);
    measured.clear();
}

bool GUIFontLayout::MakeGlyphQuad(const Vector2& p, float angle, char16_t c, ColorVertex* quad) const {
    if (!DrawsGlyph(c))
        return false;
    // Dereferencing is valid only because DrawsGlyph just found a glyph for c.
    WriteGlyphQuad(p, std::cos(angle), std::sin(angle), *FindGlyph(c), quad);
    return true;
}

void GUIFontLayout::WriteGlyphQuad(const Vector2& p, float cosine, float sine, const GUIGlyph& glyph,
                                   ColorVertex* quad) const {
    Vector2 corners[4];
    // The width is size times the width factor and the height is size. For the corners at y =
    // height v is v + h, so v marks the bottom edge of the texture cell.
    TurnedBox(p, cosine, sine, size * glyph.widthFactor, size, corners);
    const float us[4] = {glyph.u, glyph.u, glyph.u + glyph.w, glyph.u + glyph.w};
    const float vs[4] = {glyph.v + glyph.h, glyph.v, glyph.v + glyph.h, glyph.v};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = Vector3(corners[i].x, corners[i].y, 0.0f);
        quad[i].normal = Vector3();
        quad[i].u = us[i];
        quad[i].v = vs[i];
    }
}

template <typename Visit>
void GUIFontLayout::WalkLine(const std::u16string& text, float angle, float s, Visit visit) const {
    const Vector2 d(std::cos(angle), std::sin(angle));
    Vector2 pen;
    auto advance = [&](float distance) {
        pen.x += d.x * distance;
        pen.y += d.y * distance;
    };
    for (char16_t c : text) {
        const GUIGlyph* glyph = FindGlyph(c);
        if (!monospace) {
            visit(pen, pen, c, glyph);
            // Without monospace, a character without a glyph (space, line feed, missing) advances
            // by spaceWidth without spacing, and a glyph advances by its width factor times
            // spacing.
            advance(glyph == nullptr ? s * spaceWidth : s * glyph->widthFactor * spacing);
        } else if (glyph == nullptr) {
            visit(pen, pen, c, glyph);
            advance(s * maxWidth * spacing);
        } else {
            const Vector2 box = pen;
            // A glyph is centred in a cell of maxWidth: with maxWidth 1, width factor 0.6, s 20
            // and spacing 1, halfGap is 4, so the glyph is drawn 4 in and the pen ends 20 on. The
            // box argument stays at the cell start.
            const float halfGap = (maxWidth - glyph->widthFactor) * s * spacing * 0.5f;
            advance(halfGap);
            visit(box, pen, c, glyph);
            advance(s * glyph->widthFactor * spacing);
            advance(halfGap);
        }
    }
}

void GUIFontLayout::AddLine(const Vector2& p, float angle, std::uint32_t color, const std::u16string& text,
                            GUIGlyphBatch& batch) const {
    // What AddGlyph does for each character, with the glyph the walk found
    // and the angle's cosine and sine taken once.
    const float cosine = std::cos(angle), sine = std::sin(angle);
    WalkLine(text, angle, size, [&](const Vector2&, const Vector2& pen, char16_t c, const GUIGlyph* glyph) {
        if (glyph == nullptr || c == u'\n' || Platform::IsSpaceUnit(c))
            return;
        // Once the batch is full NextQuad returns null, and the rest of the line is dropped
        // without notice.
        if (ColorVertex* quad = batch.NextQuad()) {
            WriteGlyphQuad(Vector2(p.x + pen.x, p.y + pen.y), cosine, sine, *glyph, quad);
            batch.QuadWritten(color);
        }
    });
}

Vector2 GUIFontLayout::GetTextSize(const std::u16string& text, float angle, float givenSize) const {
    // Empty text returns (0, 0) and is never cached.
    if (text.empty())
        return Vector2();
    const float s = givenSize < 0.0f ? size : givenSize;
    MeasuredText key;
    key.angle = Bits(angle);
    key.advanceSize = Bits(s);
    key.size = Bits(size);
    key.spaceWidth = Bits(spaceWidth);
    key.spacing = Bits(spacing);
    key.monospace = monospace;
    std::size_t hash = std::hash<std::u16string>()(text);
    for (const std::uint32_t bits :
         {key.angle, key.advanceSize, key.size, key.spaceWidth, key.spacing, std::uint32_t(key.monospace)})
        hash = (hash ^ bits) * std::size_t(1099511628211u);
    const auto found = measured.find(hash);
    if (found != measured.end()) {
        const MeasuredText& entry = found->second;
        // Equal hashes with any differing field fall through, so the new extent is measured and
        // replaces the cached one.
        if (entry.angle == key.angle && entry.advanceSize == key.advanceSize && entry.size == key.size &&
            entry.spaceWidth == key.spaceWidth && entry.spacing == key.spacing && entry.monospace == key.monospace &&
            entry.text == text)
            return entry.extent;
    } else if (measured.size() >= MaxMeasuredTexts) {
        // On a new hash with a full cache, the whole cache is emptied instead of evicting single
        // entries.
        measured.clear();
    }
    key.text = text;
    key.extent = MeasureText(text, angle, s);
    const Vector2 extent = key.extent;
    measured[hash] = std::move(key);
    return extent;
}

Vector2 GUIFontLayout::MeasureText(const std::u16string& text, float angle, float s) const {
    Vector2 low(10000.0f, 10000.0f), high(-10000.0f, -10000.0f);
    // Every character, including spaces and ones without glyphs, adds its box at the cell start.
    // With size 20, spacing 1 and two glyphs of factor 0.5 at angle 0, the boxes span 0-10 and
    // 10-20, giving (20, 20).
    WalkLine(text, angle, s, [&](const Vector2& pen, const Vector2&, char16_t c, const GUIGlyph*) {
        Vector2 corners[4];
        GetCharBox(pen, angle, c, corners);
        for (const Vector2& corner : corners) {
            low.x = std::min(low.x, corner.x);
            low.y = std::min(low.y, corner.y);
            high.x = std::max(high.x, corner.x);
            high.y = std::max(high.y, corner.y);
        }
    });
    return Vector2(high.x - low.x, high.y - low.y);
}

void GUIFontLayout::GetCharBox(const Vector2& p, float angle, char16_t c, Vector2 (&corners)[4]) const {
    const GUIGlyph* glyph = FindGlyph(c);
    // Spaces, line feeds and characters without a glyph take spaceWidth, so the dereference only
    // happens for drawn glyphs.
    const float width = DrawsGlyph(c) ? size * glyph->widthFactor : size * spaceWidth;
    TurnedBox(p, angle, width, size, corners);
}

Vector2 GUIFontLayout::AlignPosition(std::uint32_t alignment, const Vector2& base, const Vector2& area,
                                     const Vector2& textSize, float angle, const Vector2& offset) {
    Vector2 result;
    // CenterX takes precedence over Left, and Left over Right. The offset is used only when no
    // horizontal flag is set; for example, area 100 and text 40 centred give base.x + 30.
    if (alignment & (GUIAlign::CenterX | GUIAlign::Left | GUIAlign::Right)) {
        if (alignment & GUIAlign::CenterX)
            result.x = base.x + (area.x - textSize.x) * 0.5f;
        else if (alignment & GUIAlign::Left)
            result.x = base.x;
        else
            result.x = base.x + area.x - textSize.x;
        // Text running leftward starts at its right end, so the start moves right by the text
        // width to keep the line in place.
        if (std::cos(angle) < 0.0f)
            result.x += textSize.x;
    } else {
        result.x = base.x + offset.x;
    }
    if (alignment & (GUIAlign::CenterY | GUIAlign::Top | GUIAlign::Bottom)) {
        if (alignment & GUIAlign::CenterY)
            result.y = base.y + (area.y - textSize.y) * 0.5f;
        else if (alignment & GUIAlign::Top)
            result.y = base.y + area.y - textSize.y;
        else
            result.y = base.y;
        if (std::sin(angle) < 0.0f)
            result.y += textSize.y;
    } else {
        result.y = base.y + offset.y;
    }
    return result;
}

}  // namespace Brassmoth
