/*
 * Writes a font file by hand, with no Versioned helper: a length field counting itself, the magic,
 * the version, the glyph count, then 22-byte glyph records (a 2-byte unit and five floats).
 */
#include "tools/writers/FontWriter.h"

#include "tools/writers/Bytes.h"

namespace DataWriters {

std::string GlyphBytes(const GlyphRecord& record) {
    const Brassmoth::GUIGlyph& g = record.glyph;
    return U16(record.character) + F32s({g.u, g.v, g.w, g.h, g.widthFactor});
}

std::string FontFile(const std::vector<GlyphRecord>& records, std::uint32_t version, std::int64_t count) {
    std::string body = "QZFNT" + U32(version) +
                       U32(count < 0 ? static_cast<std::uint32_t>(records.size()) : static_cast<std::uint32_t>(count));
    for (const GlyphRecord& record : records)
        body += GlyphBytes(record);
    // The + 4 makes the length include its own field.
    return U32(static_cast<std::uint32_t>(body.size() + 4)) + body;
}

}  // namespace DataWriters
