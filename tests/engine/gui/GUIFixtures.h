#pragma once

// Fonts for the GUI tests: font files written byte by byte, and glyph tables
// with round numbers for hand-computed layouts.

#include "engine/gui/GUIFontFile.h"
#include "tests/support/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GUIFixtures {

struct GlyphRecord {
    char16_t character;
    Brassmoth::GUIGlyph glyph;
};

inline std::string GlyphBytes(const GlyphRecord& record) {
    using TestSupport::F32;
    const Brassmoth::GUIGlyph& g = record.glyph;
    return TestSupport::U16(record.character) + F32(g.u) + F32(g.v) + F32(g.w) + F32(g.h) + F32(g.widthFactor);
}

// A font file: header with the true length, the magic, the version and the
// glyph count (the records' own count unless one is given), then the records.
inline std::string FontFile(const std::vector<GlyphRecord>& records,
                            std::uint32_t version = Brassmoth::FontFileVersion, std::int64_t count = -1) {
    std::string body = "QZFNT" + TestSupport::U32(version) +
                       TestSupport::U32(count < 0 ? static_cast<std::uint32_t>(records.size())
                                                  : static_cast<std::uint32_t>(count));
    for (const GlyphRecord& record : records)
        body += GlyphBytes(record);
    return TestSupport::U32(static_cast<std::uint32_t>(body.size() + 4)) + body;
}

// 'A' half as wide as it is high, 'B' square, 'i' a quarter wide; each in
// its own cell of the texture.
inline std::vector<GlyphRecord> LetterGlyphs() {
    return {
        {u'A', {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
        {u'B', {0.5f, 0.0f, 0.25f, 0.5f, 1.0f}},
        {u'i', {0.0f, 0.5f, 0.125f, 0.5f, 0.25f}},
    };
}

inline Brassmoth::GUIGlyphTable Table(const std::vector<GlyphRecord>& records) {
    Brassmoth::GUIGlyphTable table;
    for (const GlyphRecord& record : records)
        table.emplace(record.character, record.glyph);
    return table;
}

}  // namespace GUIFixtures
