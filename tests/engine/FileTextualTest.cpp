/*
 * Tests FileTextual by writing bytes into a temporary folder, opening them through a FileBinary
 * wrapped in a FileTextual, and comparing what the line, word, number and whole-file readers
 * return. Writers are closed by leaving an inner scope before their bytes are read back. Several
 * reading tests show that the encoding comes from the file's own mark rather than from the one
 * requested. A MessageManager is passed only where a warning is to be counted; everywhere else the
 * log is null.
 */
#include "engine/FileTextual.h"

#include "engine/FileBinary.h"
#include "engine/MessageManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Brassmoth;
using TestSupport::TempDir;

namespace {

// Read mode still takes an encoding, but the tests below show the reader replaces it with whatever
// the file's mark says, so the Ansi default matters only when writing.
std::unique_ptr<FileTextual> OpenText(const std::string& path, bool forWrite,
                                      TextEncoding encoding = TextEncoding::Ansi) {
    return std::make_unique<FileTextual>(nullptr, new FileBinary(nullptr, path, forWrite, false),
                                         forWrite ? FileTextual::ModeWrite : FileTextual::ModeRead, encoding);
}

// Every line (or word) the reader gives, then "<end>".
std::vector<std::string> ReadAllPieces(FileTextual& text, bool words, bool stripComments) {
    std::vector<std::string> pieces;
    std::string piece;
    // The guard of 20 ends the loop if the reader never reports the end; the list then lacks
    // "<end>" and the comparison fails instead of hanging.
    for (int guard = 0; guard < 20; ++guard) {
        // Words are read with underscores kept, since a true second argument to ReadWord turns
        // them into spaces, as the numbers test shows.
        bool more = words ? text.ReadWord(piece, false) : text.ReadString(piece, stripComments, false);
        if (!more) {
            pieces.push_back("<end>");
            break;
        }
        pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace

TEST(FileTextual, EachEncodingWritesItsMarkAndReadsBack) {
    struct Case {
        TextEncoding encoding;
        std::string expectedBytes;
    } cases[] = {
        {TextEncoding::Ansi, std::string("caf\xE9\r\nx", 7)},
        {TextEncoding::Utf16LittleEndian,
         std::string("\xFF\xFE" "c\0a\0f\0\xE9\0\r\0\n\0x\0", 16)},
        {TextEncoding::Utf16BigEndian,
         std::string("\xFE\xFF" "\0c\0a\0f\0\xE9\0\r\0\n\0x", 16)},
        {TextEncoding::Utf8, std::string("\xEF\xBB\xBF" "caf\xC3\xA9\r\nx", 11)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        {
            // The writer lives only in this block, so it is destroyed and its bytes are on disk
            // before the file is read below.
            auto text = OpenText(dir.File("t.txt"), true, c.encoding);
            text->WriteString("caf\xE9");  // e with acute accent in Windows-1252
            text->WriteNewLine();
            text->WriteString("x");
        }
        // Ansi keeps the single accented byte and a CR LF; each UTF-16 order puts its two-byte
        // mark first and widens every byte to two; UTF-8 adds a three-byte mark and spreads the
        // accented byte over two bytes, giving 7, 16, 16 and 11 bytes.
        EXPECT_EQ(dir.Read("t.txt"), c.expectedBytes) << static_cast<int>(c.encoding);

        // Opened with the Ansi default, yet GetEncoding must equal the written encoding, so the
        // mark decides.
        auto text = OpenText(dir.File("t.txt"), false);
        EXPECT_EQ(text->GetEncoding(), c.encoding);
        std::u16string wide;
        // ReadWString widens the stored text, so the Windows-1252 byte comes back as U+00E9
        // whatever encoding the file used.
        ASSERT_TRUE(text->ReadWString(wide, false, false));
        EXPECT_EQ(wide, u"caf\u00E9");
        std::string narrow;
        ASSERT_TRUE(text->ReadString(narrow, false, false));
        EXPECT_EQ(narrow, "x");
        // The last line has no line end yet is still returned; only the following call reports the
        // end.
        EXPECT_FALSE(text->ReadString(narrow, false, false));
    }
}

TEST(FileTextual, AFileWithoutACompleteMarkIsReadAsAnsiFromItsFirstByte) {
    TempDir dir;
    // A mark cut short before its last byte, a single high byte and an empty file: none holds a
    // whole mark, so each is read as Ansi with no byte skipped.
    for (const std::string& content : {std::string("\xEF\xBB" "A"), std::string("\xFF"), std::string()}) {
        dir.Write("t.txt", content);
        // Utf8 is requested here to show that the request does not override what the file holds.
        auto text = OpenText(dir.File("t.txt"), false, TextEncoding::Utf8);
        EXPECT_EQ(text->GetEncoding(), TextEncoding::Ansi);
        std::string line;
        // Even the empty file gives one empty line before the end.
        EXPECT_TRUE(text->ReadString(line, false, false));
        EXPECT_EQ(line, content);
    }
}

TEST(FileTextual, LinesAndWordsSplitAsTheirReadersExpect) {
    struct Case {
        std::string content;
        bool words;
        bool stripComments;
        std::vector<std::string> pieces;
    } cases[] = {
        {"alpha beta\r\ngamma", true, true, {"alpha", "beta", "gamma", "<end>"}},
        {"alpha beta\r\ngamma", false, false, {"alpha beta", "gamma", "<end>"}},
        {"alpha beta\r\ngamma\r\n", false, false, {"alpha beta", "gamma", "", "<end>"}},
        {"a\nb\rc\n\nd", false, false, {"a", "b", "c", "", "d", "<end>"}},
        {"key value //note", false, true, {"key value ", "<end>"}},
        {"key value //note", false, false, {"key value //note", "<end>"}},
        {"key value //note\r\nnext", true, true, {"key", "value", "next", "<end>"}},
        {"//comment words\r\nx", true, true, {"x", "<end>"}},
        {"ab//cd ef", true, true, {"ab", "ef", "<end>"}},
        {"  \t lone  \r\n", true, true, {"lone", "<end>"}},
    };
    // The cases show the rules: CR LF, a lone LF and a lone CR each end a line; a blank line and a
    // trailing line end each give an empty line; stripping cuts from // to the line end but keeps
    // the space before it; in word mode a word starting with // hides the rest of its line, while
    // // inside a word cuts that word and reading resumes after the next blank, so "ab//cd ef"
    // gives ab and ef; blank-only lines give no words.
    TempDir dir;
    for (const Case& c : cases) {
        dir.Write("t.txt", c.content);
        auto text = OpenText(dir.File("t.txt"), false);
        EXPECT_EQ(ReadAllPieces(*text, c.words, c.stripComments), c.pieces) << c.content;
    }
}

TEST(FileTextual, WordsBecomeNumbersAndUnderscoresBlanks) {
    TempDir dir;
    dir.Write("t.txt", "-1 0 2.5 42abc New_Game");
    auto text = OpenText(dir.File("t.txt"), false);
    // ReadBool takes -1 as true and 0 as false, so a nonzero number counts as true.
    EXPECT_TRUE(text->ReadBool());
    EXPECT_FALSE(text->ReadBool());
    EXPECT_FLOAT_EQ(text->ReadFloat(), 2.5f);
    // ReadInt takes the leading digits of "42abc" and drops the rest of that word.
    EXPECT_EQ(text->ReadInt(), 42);
    std::string word;
    EXPECT_TRUE(text->ReadWord(word, true));
    EXPECT_EQ(word, "New Game");
    // Past the last word the number readers give 0 instead of failing.
    EXPECT_EQ(text->ReadInt(), 0);
    EXPECT_FLOAT_EQ(text->ReadFloat(), 0.0f);
    EXPECT_FALSE(text->ReadWord(word, false));
    EXPECT_TRUE(text->IsEndOfFile());
}

TEST(FileTextual, Utf8SequencesDecodeAndStrayBytesBecomeReplacements) {
    TempDir dir;
    // e acute, euro sign, a stray continuation byte, a four-byte lead, then z.
    dir.Write("t.txt", "\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\x80\xF0z");
    auto text = OpenText(dir.File("t.txt"), false);
    std::u16string line;
    ASSERT_TRUE(text->ReadWString(line, false, false));
    // Each bad byte becomes one U+FFFD: the stray continuation byte, and the four-byte lead whose
    // sequence z interrupts; z itself still decodes.
    EXPECT_EQ(line, u"\u00E9\u20AC\uFFFD\uFFFDz");
}

// A UTF-16 file cut inside its last character: the whole characters read,
// the odd byte is skipped and one warning names the file; a whole file
// warns of nothing.
TEST(FileTextual, AUtf16FileEndingInsideACharacterWarnsOnceNamingTheFile) {
    TempDir dir;
    // The mark plus "hi", CR LF, "ok" in little-endian UTF-16 make 14 bytes; the cut case adds one
    // byte so the length is odd.
    const std::string whole("\xFF\xFEh\0i\0\r\0\n\0o\0k\0", 14);
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "whole");
        dir.Write("t.txt", cut ? whole + "x" : whole);
        // The log is created disabled, so it writes no file but still keeps its lines for the
        // warning count below.
        MessageManager log("Test", false, false, "", "");
        auto text = std::make_unique<FileTextual>(&log, new FileBinary(&log, dir.File("t.txt"), false, false),
                                                  FileTextual::ModeRead, TextEncoding::Ansi);
        EXPECT_EQ(ReadAllPieces(*text, false, false), (std::vector<std::string>{"hi", "ok", "<end>"}));
        // A second pass after Rewind must not add a second warning, so the single warning holds
        // across passes.
        text->Rewind();
        ReadAllPieces(*text, false, false);
        std::vector<std::string> warnings;
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
            if (log.GetMessage(i).type == LogWarning)
                warnings.push_back(log.GetMessage(i).text);
        if (!cut) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        // The warning must quote the full path in double quotes.
        EXPECT_NE(warnings[0].find("\"" + dir.File("t.txt") + "\" ends inside a character"), std::string::npos)
            << warnings[0];
    }
}

TEST(FileTextual, UnitsOutsideTheCodePageBecomeQuestionMarks) {
    TempDir dir;
    dir.Write("t.txt", std::string("\xFF\xFE" "a\0\x2D\x4E\xAC\x20", 8));  // a, a CJK ideograph, euro sign
    auto text = OpenText(dir.File("t.txt"), false);
    EXPECT_EQ(text->GetLength(), 4u);
    std::string line;
    ASSERT_TRUE(text->ReadString(line, false, false));
    // Reading narrow maps each UTF-16 unit to Windows-1252, and a unit with no byte there becomes
    // '?'.
    EXPECT_EQ(line, "a?\x80");  // the euro sign is 0x80 in Windows-1252
}

TEST(FileTextual, ReadAllJoinsLinesWithCrLf) {
    TempDir dir;
    dir.Write("t.txt", "a\r\nb // note\nc\r\n");
    auto text = OpenText(dir.File("t.txt"), false);
    std::u16string all;
    // Stripping drops "// note" but keeps the space before it, and the LF-only line end comes out
    // as CR LF like the others.
    text->ReadAll(all, true);
    EXPECT_EQ(all, u"a\r\nb \r\nc\r\n");

    // Rewind lets the same reader pass over the file again.
    text->Rewind();
    text->ReadAll(all, false);
    // Without stripping the comment stays, and the result ends with a single CR LF.
    EXPECT_EQ(all, u"a\r\nb // note\r\nc\r\n");
}

TEST(FileTextual, TextLongerThanTheBufferSurvivesTheRoundTrip) {
    TempDir dir;
    // The 400 "line number N" lines come to 6690 characters with their CR LF, which is 13382 bytes
    // in UTF-16 with the two-byte mark.
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i)
        lines.push_back("line number " + std::to_string(i));
    {
        auto text = OpenText(dir.File("long.txt"), true, TextEncoding::Utf16LittleEndian);
        for (const std::string& line : lines) {
            text->WriteString(line);
            text->WriteNewLine();
        }
    }
    // Read back with the Ansi default; the mark written above switches the reader to UTF-16.
    auto text = OpenText(dir.File("long.txt"), false);
    std::vector<std::string> read;
    std::string line;
    while (text->ReadString(line, false, false))
        read.push_back(line);
    ASSERT_EQ(read.size(), lines.size() + 1);
    read.pop_back();  // the final line end gives a last empty line
    EXPECT_EQ(read, lines);
}
