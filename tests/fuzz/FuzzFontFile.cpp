// Font files, read as a GUI font reads them: through the file manager, then
// laid out as the font lays out its text (measured, and drawn into a glyph
// batch held in memory).

#include "engine/gui/GUIFontLayout.h"
#include "tests/engine/gui/GUIFixtures.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Brassmoth;
using GUIFixtures::FontFile;
using GUIFixtures::GlyphRecord;

namespace {

class MemoryBatch : public GUIGlyphBatch {
protected:
    ColorVertex* QuadStorage(std::uint32_t quad) override { return quads + static_cast<std::size_t>(quad) * 4; }

private:
    ColorVertex quads[MaxQuads * 4];
};

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    std::vector<GlyphRecord> letters = GUIFixtures::LetterGlyphs();
    std::vector<GlyphRecord> twice = letters;
    twice.push_back({u'A', {0.9f, 0.9f, 0.1f, 0.1f, 2.0f}});  // the first 'A' is kept
    std::vector<GlyphRecord> wide = {{u' ', {0, 0, 0.1f, 0.1f, 0.5f}},
                                     {u'\n', {0, 0, 0.1f, 0.1f, 0.5f}},
                                     {u'\u0416', {0.2f, 0.3f, 0.1f, 0.1f, 1.5f}},
                                     {u'\u00C9', {0.4f, 0.3f, 0.1f, 0.1f, 0.75f}}};
    return {FontFile({}), FontFile(letters), FontFile(twice), FontFile(wide)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/ui/fonts/fuzz.fnt", data, size);
    FuzzSupport::Tolerate([&] {
        GUIGlyphTable glyphs = ReadFontFile(&folder.files, "data\\ui\\fonts\\fuzz.fnt");
        if (glyphs.size() > size / 22)
            std::abort();  // more glyphs than records the file can hold
        // A line of every character the font has (up to a batch's worth),
        // some it lacks, and a line feed.
        std::u16string text = u"iA \n\u00E9z";
        for (const auto& glyph : glyphs)
            if (text.size() < GUIGlyphBatch::MaxQuads + 8)
                text += glyph.first;
        static MemoryBatch batch;
        GUIFontLayout layout;
        layout.SetGlyphs(std::move(glyphs));
        layout.AddCaseVariants();
        for (bool monospace : {false, true}) {
            layout.monospace = monospace;
            layout.GetTextSize(text, 0.5f, -1.0f);
            batch.Reset();
            layout.AddLine(Vector2(10.0f, 20.0f), 0.25f, 0xFFFFFFFF, text, batch);
            if (batch.GetQuadCount() > GUIGlyphBatch::MaxQuads)
                std::abort();
        }
    });
    return 0;
}
