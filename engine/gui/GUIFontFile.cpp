#include "engine/gui/GUIFontFile.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Brassmoth {

namespace {

constexpr char Magic[5] = {'Q', 'Z', 'F', 'N', 'T'};
constexpr std::uint32_t HeaderSize = 17;  // length, magic, version, glyph count
constexpr std::uint32_t GlyphSize = 22;

std::uint32_t U32At(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float F32At(const std::uint8_t* p) {
    const std::uint32_t bits = U32At(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

GUIGlyphTable ReadFontFile(FileManager* files, const std::string& name) {
    std::unique_ptr<FileBinary> file(files->Open(name, false, false));
    return ReadFontFile(*file, name);
}

GUIGlyphTable ReadFontFile(FileBinary& file, const std::string& name) {
    const std::string formatText = "Incorrect \"" + name + "\" file format";
    const std::uint32_t start = file.GetPosition();
    const std::uint32_t size = file.GetSize() > start ? file.GetSize() - start : 0;
    // A file shorter than its header gets the file layer's short-read error.
    std::uint8_t header[HeaderSize];
    file.Read(header, 13);
    if (U32At(header) != size || std::memcmp(header + 4, Magic, sizeof Magic) != 0)
        throw FileError(formatText);
    if (U32At(header + 9) != FontFileVersion)
        throw FileError("Incorrect \"" + name + "\" format version, current is " + std::to_string(FontFileVersion));
    file.Read(header + 13, 4);
    const std::uint32_t count = U32At(header + 13);
    if (count > (size - HeaderSize) / GlyphSize)
        throw FileError(formatText);

    std::vector<std::uint8_t> records(static_cast<std::size_t>(count) * GlyphSize);
    if (!records.empty())
        file.Read(records.data(), static_cast<std::uint32_t>(records.size()));
    GUIGlyphTable glyphs;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = records.data() + static_cast<std::size_t>(i) * GlyphSize;
        const char16_t character = static_cast<char16_t>(record[0] | (record[1] << 8));
        GUIGlyph glyph;
        glyph.u = F32At(record + 2);
        glyph.v = F32At(record + 6);
        glyph.w = F32At(record + 10);
        glyph.h = F32At(record + 14);
        glyph.widthFactor = F32At(record + 18);
        glyphs.emplace(character, glyph);  // the first record of a character wins
    }
    return glyphs;
}

}  // namespace Brassmoth
