#pragma once

// The font file (QZFNT 201): header, glyph count, then one record per glyph
// (UTF-16 unit, u, v, w, h, width factor).

#include "engine/gui/GUIFontFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DataWriters {

struct GlyphRecord {
    char16_t character;
    Brassmoth::GUIGlyph glyph;
};

std::string GlyphBytes(const GlyphRecord& record);

// The glyph count is the records' own unless one is given.
std::string FontFile(const std::vector<GlyphRecord>& records,
                     std::uint32_t version = Brassmoth::FontFileVersion, std::int64_t count = -1);

}  // namespace DataWriters
