#pragma once

// Fonts for the GUI tests: font files from the data builder's font writer,
// and glyph tables with round numbers for hand-computed layouts.

#include "engine/gui/GUIFontFile.h"
#include "tests/support/Bytes.h"
#include "tools/writers/FontWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GUIFixtures {

using DataWriters::FontFile;
using DataWriters::GlyphBytes;
using DataWriters::GlyphRecord;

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
