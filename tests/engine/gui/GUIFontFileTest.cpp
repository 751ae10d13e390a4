/*
 * Exercises the font file reader against files built by the data builder's font writer. The
 * fixture owns a temporary folder, a message log and a file manager rooted at that folder.
 * ReadFailure writes bytes to one fixed font path, reads them back and returns the FileError
 * message, or "" when reading succeeds. Tests check the glyphs read, the exact message for each
 * kind of damage, and reading from memory or from a missing file.
 */
#include "engine/gui/GUIFontFile.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/engine/gui/GUIFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace Brassmoth;
using namespace GUIFixtures;

namespace {

class GUIFontFileTest : public ::testing::Test {
protected:
    // The log and the file manager both use the temporary folder, which is declared first among
    // the members and so exists before they are built.
    GUIFontFileTest() : log("Font tests", false, false, folder.Path(), "log"), files(&log, folder.Path(), "") {}

    // The reader's message for the bytes, "" when it accepts them.
    std::string ReadFailure(const std::string& bytes)
    {
        folder.Write("data/ui/fonts/f.fnt", bytes);
        try {
            ReadFontFile(&files, "data\\ui\\fonts\\f.fnt");
        } catch (const FileError& error) {
            return error.GetMessage();
        }
        return "";
    }

    TestSupport::TempDir folder;
    MessageManager log;
    FileManager files;
};

}  // namespace

TEST_F(GUIFontFileTest, ReadsEveryGlyphAndKeepsTheFirstRecordOfACharacter)
{
    std::vector<GlyphRecord> records = LetterGlyphs();
    // A repeated 'A' and a character beyond Latin-1 are added; the table ends with four entries
    // because the second 'A' is dropped and 'A' keeps the first record's values.
    records.push_back({u'A', {0.9f, 0.9f, 0.9f, 0.9f, 3.0f}});
    records.push_back({u'\u0416', {0.25f, 0.75f, 0.125f, 0.25f, 0.75f}});
    folder.Write("data/ui/fonts/f.fnt", FontFile(records));
    const GUIGlyphTable glyphs = ReadFontFile(&files, "data\\ui\\fonts\\f.fnt");
    ASSERT_EQ(glyphs.size(), 4u);
    const GUIGlyph& a = glyphs.at(u'A');
    EXPECT_FLOAT_EQ(a.u, 0.1f);
    EXPECT_FLOAT_EQ(a.v, 0.2f);
    EXPECT_FLOAT_EQ(a.w, 0.3f);
    EXPECT_FLOAT_EQ(a.h, 0.4f);
    EXPECT_FLOAT_EQ(a.widthFactor, 0.5f);
    EXPECT_FLOAT_EQ(glyphs.at(u'\u0416').v, 0.75f);
}

TEST_F(GUIFontFileTest, RefusesDamagedFilesWithTheirMessages)
{
    const std::string good = FontFile(LetterGlyphs());
    const std::string format = "Incorrect \"data\\ui\\fonts\\f.fnt\" file format";
    std::string wrongMagic = good;
    // Length, magic and version take the first 13 bytes, as the short-read cases show, so byte 8
    // falls inside the magic.
    wrongMagic[8] = 'X';
    std::string wrongLength = good;
    // Bumping the first byte makes the stored length disagree with the real file size.
    wrongLength[0] = static_cast<char>(wrongLength[0] + 1);
    const std::string shortRead = "Failed to read % bytes from \"" + folder.Path() + "\\data\\ui\\fonts\\f.fnt\" file";
    auto readError = [&](const char* count) {
        std::string text = shortRead;
        return text.replace(text.find('%'), 1, count);
    };
    // 17 header bytes (the 13 plus a 4-byte glyph count), two 22-byte records, then 5 bytes of a
    // third; the length field is rewritten to this 66 so only the cut record is wrong.
    std::string recordCut = good.substr(0, 17 + 22 * 2 + 5);
    recordCut.replace(0, 4, TestSupport::U32(static_cast<std::uint32_t>(recordCut.size())));
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // the whole message, "" when the file is read
    } cases[] = {
        {"the current version", good, ""},
        {"an empty font", FontFile({}), ""},
        {"version 200", FontFile(LetterGlyphs(), 200),
         "Incorrect \"data\\ui\\fonts\\f.fnt\" format version, current is 201"},
        {"version 202", FontFile(LetterGlyphs(), 202),
         "Incorrect \"data\\ui\\fonts\\f.fnt\" format version, current is 201"},
        {"a wrong magic", wrongMagic, format},
        {"a length that is not the file's", wrongLength, format},
        {"an empty file", "", readError("13")},
        {"a header cut before the version", good.substr(0, 11), readError("13")},
        {"a header without glyph count", TestSupport::U32(13) + "QZFNT" + TestSupport::U32(201), readError("4")},
        {"a glyph count of 4 billion", FontFile(LetterGlyphs(), 201, 0xFFFFFFFF), format},
        {"one glyph more than the records", FontFile(LetterGlyphs(), 201, 4), format},
        {"a record cut short", recordCut, format},
    };
    // An empty file and an 11-byte one both fail the first 13-byte read, and a header ending after
    // the version fails reading the 4-byte count; counts the records cannot back, from 4 up to
    // 0xFFFFFFFF, give the format message.
    for (const Case& c : cases)
        EXPECT_EQ(ReadFailure(c.bytes), c.message) << c.name;
}

TEST_F(GUIFontFileTest, ReadsAFontHeldInMemoryAndNamesAMissingFile)
{
    const std::string bytes = FontFile(LetterGlyphs());
    // ReadFontFile also takes an open FileBinary, here one built over the in-memory bytes, and
    // reads the same three glyphs from it.
    FileBinary memory(&log, "memory.fnt", false, false, true, static_cast<std::uint32_t>(bytes.size()),
                      reinterpret_cast<const std::uint8_t*>(bytes.data()));
    EXPECT_EQ(ReadFontFile(memory, "memory.fnt").size(), 3u);
    try {
        ReadFontFile(&files, "data\\ui\\fonts\\none.fnt");
        ADD_FAILURE() << "a missing file was read";
    } catch (const FileError& error) {
        // Only the file name is required in the message, not its exact wording.
        EXPECT_NE(error.GetMessage().find("none.fnt"), std::string::npos) << error.GetMessage();
    }
}
