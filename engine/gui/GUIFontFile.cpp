#include "engine/gui/GUIFontFile.h"

#include "engine/BinaryReader.h"
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"

#include <memory>

namespace Brassmoth {

namespace {

constexpr std::uint32_t GlyphSize = 22;

}  // namespace

GUIGlyphTable ReadFontFile(FileManager* files, const std::string& name) {
    std::unique_ptr<FileBinary> file(files->Open(name, false, false));
    return ReadFontFile(*file, name);
}

GUIGlyphTable ReadFontFile(FileBinary& file, const std::string& name) {
    const std::string formatText = "Incorrect \"" + name + "\" file format";
    // The file is read from its position on; a file shorter than its header
    // gets the file layer's short-read error.
    BinaryReader in(file);
    if (in.ReadVersionedHeader("QZFNT", formatText) != FontFileVersion)
        throw FileError("Incorrect \"" + name + "\" format version, current is " + std::to_string(FontFileVersion));
    const std::uint32_t count = in.ReadCount(GlyphSize, formatText);
    GUIGlyphTable glyphs;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char16_t character = static_cast<char16_t>(in.ReadU16());
        GUIGlyph glyph;
        glyph.u = in.ReadF32();
        glyph.v = in.ReadF32();
        glyph.w = in.ReadF32();
        glyph.h = in.ReadF32();
        glyph.widthFactor = in.ReadF32();
        glyphs.emplace(character, glyph);  // the first record of a character wins
    }
    return glyphs;
}

}  // namespace Brassmoth
