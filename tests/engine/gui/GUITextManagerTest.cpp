/*
 * Checks how GUITextManager reads key-and-text tables from files or memory in ANSI, UTF-8 and both
 * byte orders of UTF-16, and what it logs. A helper encodes each test table with its byte-order
 * mark. The fixture gives each test a temporary folder, plus a log and a file manager rooted
 * there, and collects the log's error and warning texts. One table-driven test runs every case in
 * every encoding, another damages a real table in several ways, and the rest cover later files,
 * SetText, indexed keys, a missing file and memory input.
 */
#include "engine/gui/GUITextManager.h"

#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace Brassmoth;
using TestSupport::TempDir;

namespace {

enum class Encoding { Ansi, Utf8, Utf16Little, Utf16Big };

// The text with the encoding's byte-order mark (ANSI: plain Latin-1 bytes).
std::string Encode(const std::u16string& text, Encoding encoding) {
    std::string bytes;
    switch (encoding) {
    case Encoding::Ansi:
        for (char16_t unit : text)
            bytes += static_cast<char>(unit);
        break;
    case Encoding::Utf8:
        bytes = "\xEF\xBB\xBF";
        for (char16_t unit : text) {
            // Takes one to three bytes by the unit's size: U+0416 becomes 0xD0 0x96 and U+20AC
            // becomes 0xE2 0x82 0xAC. Each unit is encoded on its own.
            if (unit < 0x80) {
                bytes += static_cast<char>(unit);
            } else if (unit < 0x800) {
                bytes += static_cast<char>(0xC0 | (unit >> 6));
                bytes += static_cast<char>(0x80 | (unit & 0x3F));
            } else {
                bytes += static_cast<char>(0xE0 | (unit >> 12));
                bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                bytes += static_cast<char>(0x80 | (unit & 0x3F));
            }
        }
        break;
    case Encoding::Utf16Little:
    case Encoding::Utf16Big: {
        const bool big = encoding == Encoding::Utf16Big;
        bytes = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            // Splits each unit into a high and a low byte, written high first for big-endian and
            // low first for little-endian.
            bytes += big ? std::string{high, low} : std::string{low, high};
        }
        break;
    }
    }
    return bytes;
}

class GUITextManagerTest : public ::testing::Test {
protected:
    GUITextManagerTest()
        : log("Text tests", false, false, folder.Path(), "log"), files(&log, folder.Path(), ""), texts(&log, &files)
    {
        // Starts each test with an empty log.
        log.ClearMessages();
    }

    std::vector<std::string> LinesOf(LogEntryType type) const
    {
        std::vector<std::string> lines;
        for (std::int32_t i = 0; i < log.GetMessageCount(); ++i) {
            const LogEntry entry = log.GetMessage(i);
            if (entry.type == type)
                lines.push_back(entry.text);
        }
        return lines;
    }
    std::vector<std::string> ErrorLines() const { return LinesOf(LogError); }
    // The warnings' texts without the log's frame ("Warning: <text>!").
    std::vector<std::string> WarningLines() const
    {
        std::vector<std::string> texts;
        for (const std::string& line : LinesOf(LogWarning)) {
            const std::size_t start = line.find("Warning: ");
            const std::size_t end = line.rfind('!');
            // A warning outside the "Warning: ...!" frame fails the test and is left out of the
            // result.
            EXPECT_TRUE(start != std::string::npos && end != std::string::npos && end > start) << line;
            if (start != std::string::npos && end != std::string::npos && end > start)
                texts.push_back(line.substr(start + 9, end - start - 9));
        }
        return texts;
    }

    // Declared first, so the folder exists before the log and file manager are built on its path,
    // and it is removed after them.
    TempDir folder;
    MessageManager log;
    FileManager files;
    GUITextManager texts;
};

// The warnings a table that is not well formed leaves, for the file
// "ui\\texts\\en\\t.ini".
std::string Stray(std::uint32_t count)
{
    // Picks singular or plural wording by count: Stray(1) says "1 line that is", Stray(2) says "2
    // lines that are".
    return "The text table \"ui\\texts\\en\\t.ini\" has " + std::to_string(count) +
           (count == 1 ? " line that is" : " lines that are") + " neither a key line nor a key's text";
}

std::string Waiting(const std::string& key)
{
    // The key appears as the file spells it, as the case with "[b]" expecting "b" shows.
    return "The text table \"ui\\texts\\en\\t.ini\" ends with the key \"" + key + "\" still waiting for its text";
}

std::string NoKey()
{
    return "The text table \"ui\\texts\\en\\t.ini\" holds no key";
}

struct TableCase {
    const char* name;
    std::u16string file;
    std::map<std::string, std::u16string> defined;
    std::vector<std::string> undefined;
    std::vector<std::string> warnings;  // none for a well-formed table
};

const std::vector<TableCase>& TableCases() {
    // A key line is "[...]" with blanks outside the brackets trimmed and any "//" comment cut off;
    // blanks inside the brackets stay. The next line that is not empty, blank or comment-only is
    // that key's text, even "[]" or another key line, and keeps its blanks before any comment.
    // Lines after a text and before the next key are stray. Keys match in any case. A key with no
    // text by the end defines nothing. In "x [A]\n[B]\nb\n[C\n[D]\n", the lines "x [A]" and "[C"
    // are stray and [D] waits.
    static const std::vector<TableCase> cases = {
        {"plain key and text", u"[TITLE]\r\nMossgarden\r\n", {{"TITLE", u"Mossgarden"}}, {}, {}},
        {"blanks before the key and a comment after it", u"   [Menu Start]   // the start button\nStart",
         {{"MENU START", u"Start"}}, {}, {}},
        {"empty, blank and comment-only lines are skipped", u"// head\n  \n[A]\n\n// note\n\nthe text\n \t\n  // end\n",
         {{"A", u"the text"}}, {}, {}},
        {"a text keeps its leading blanks and loses its comment", u"[A]\n   indented  // why\n",
         {{"A", u"   indented  "}}, {}, {}},
        {"lines before the first key and after a text are ignored",
         u"stray\n[A]\nfirst\nsecond\n[B]\nthird\n", {{"A", u"first"}, {"B", u"third"}}, {"STRAY", "SECOND"},
         {Stray(2)}},
        {"a key at the end of the file defines nothing", u"[A]\ntext\n[b]\n\n// last\n", {{"A", u"text"}}, {"B"},
         {Waiting("b")}},
        {"a key line right after a key line is the first key's text", u"[A]\n[B]\nx\n", {{"A", u"[B]"}}, {"B", "X"},
         {Stray(1)}},
        {"\"[]\" is the text of a pending key", u"[A]\n[]\n", {{"A", u"[]"}}, {}, {}},
        {"\"[]\" and \"[\" hold no key", u"[]\nnot a text\n[\nnor this\n[A]\nyes\n", {{"A", u"yes"}}, {},
         {Stray(4)}},
        {"stray lines and a key left waiting", u"x [A]\n[B]\nb\n[C\n[D]\n", {{"B", u"b"}}, {"A", "C", "D"},
         {Stray(2), Waiting("D")}},
        {"keys of any case are one entry, the later wins", u"[key]\nfirst\n[KEY]\nsecond\n", {{"Key", u"second"}}, {},
         {}},
        {"inner blanks of a key stay", u"[ A B ]\nt\n", {{" A B ", u"t"}}, {"AB"}, {}},
        {"non-Latin text", u"[GREETING]\n\u00C9t\u00E9 \u0416\u20AC\n", {{"GREETING", u"\u00C9t\u00E9 \u0416\u20AC"}}, {},
         {}},
    };
    return cases;
}

}  // namespace

TEST_F(GUITextManagerTest, ReadsTablesByTheKeyAndTextRulesInEveryEncoding)
{
    const Encoding encodings[] = {Encoding::Ansi, Encoding::Utf8, Encoding::Utf16Little, Encoding::Utf16Big};
    for (const TableCase& c : TableCases()) {
        for (Encoding encoding : encodings) {
            // ANSI narrows each unit to one byte, so cases with any unit from 0x80 up run only in
            // the Unicode encodings.
            bool latin = true;
            for (char16_t unit : c.file)
                latin = latin && unit < 0x80;
            if (encoding == Encoding::Ansi && !latin)
                continue;
            // A fresh manager for each run, so entries from one case or encoding never answer for
            // another.
            GUITextManager table(&log, &files);
            // Written under a slash path and loaded under the backslash form of the same path.
            folder.Write("ui/texts/en/t.ini", Encode(c.file, encoding));
            // Cleared after writing, so the warnings compared are only this load's.
            log.ClearMessages();
            table.LoadFile("ui\\texts\\en\\t.ini");
            // The encoding shows as its enumerator's number, from 0 for ANSI to 3 for big-endian
            // UTF-16.
            const std::string where = std::string(c.name) + ", encoding " + std::to_string(static_cast<int>(encoding));
            EXPECT_EQ(WarningLines(), c.warnings) << where;
            for (const auto& [key, text] : c.defined)
                EXPECT_EQ(table.GetText(key), text) << where << ", key " << key;
            for (const std::string& key : c.undefined)
                EXPECT_EQ(table.GetText(key), u"UNKNOWN") << where << ", key " << key;
        }
    }
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(GUITextManagerTest, LaterFilesAndSetTextReplaceEntries)
{
    folder.Write("a.ini", "[ONE]\none\n[TWO]\ntwo\n");
    folder.Write("b.ini", "[one]\nuno\n");
    texts.LoadFile("a.ini");
    texts.LoadFile("b.ini");
    // b.ini's "[one]" replaces ONE from a.ini while TWO stays. SetText below replaces entries in
    // the same case-blind way.
    EXPECT_EQ(texts.GetText("ONE"), u"uno");
    EXPECT_EQ(texts.GetText("two"), u"two");
    texts.SetText("Two", u"dos");
    EXPECT_EQ(texts.GetText("TWO"), u"dos");
}

TEST_F(GUITextManagerTest, AnIndexAppendsItsDigitsToTheKey)
{
    texts.SetText("HELP_TEXT_3", u"three");
    texts.SetText("HELP_TEXT_12", u"twelve");
    texts.SetText("HELP_TEXT_", u"bare");
    // The index's decimal digits are appended to the key before lookup, so ("Help_Text_", 12)
    // finds "HELP_TEXT_12", while -1 appends nothing.
    EXPECT_EQ(texts.GetText("help_text_", 3), u"three");
    EXPECT_EQ(texts.GetText("Help_Text_", 12), u"twelve");
    EXPECT_EQ(texts.GetText("HELP_TEXT_", -1), u"bare");
    EXPECT_EQ(texts.GetText("HELP_TEXT_", 4), u"UNKNOWN");
    EXPECT_EQ(texts.GetText("NOWHERE"), u"UNKNOWN");
}

TEST_F(GUITextManagerTest, AMissingFileLeavesOneErrorLineAndTheTableAsItWas)
{
    texts.SetText("KEPT", u"kept");
    texts.LoadFile("ui\\texts\\en\\missing.ini");
    const std::vector<std::string> errors = ErrorLines();
    // A missing file gives exactly one error line, which names it, and entries set earlier stay.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("missing.ini"), std::string::npos) << errors[0];
    EXPECT_EQ(texts.GetText("KEPT"), u"kept");
}

TEST_F(GUITextManagerTest, ReadsATableHeldInMemory)
{
    // Little-endian UTF-16 with its mark: A gets U+0416 and B is left waiting for a text.
    const std::string bytes = Encode(u"[A]\n\u0416\n[B]\n", Encoding::Utf16Little);
    texts.LoadFromMemory("memory.ini", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(texts.GetText("A"), u"\u0416");
    EXPECT_EQ(texts.GetText("B"), u"UNKNOWN");
    // A null pointer with size 0 reads as an empty table: no error, only the no-key warning under
    // the given name.
    texts.LoadFromMemory("empty.ini", nullptr, 0);
    EXPECT_TRUE(ErrorLines().empty());
    // An empty table is read without error but holds no key: said, like a file.
    EXPECT_EQ(WarningLines(),
              (std::vector<std::string>{"The text table \"memory.ini\" ends with the key \"B\" still waiting for its text",
                                        "The text table \"empty.ini\" holds no key"}));
}

// A table as the data builder writes it (UTF-16, CR LF), damaged the ways a
// broken install damages it. What reads still reads; the log names the file
// once for its stray lines and once for a key left waiting. A cut between
// two entries, or inside a text, leaves a table that is still well formed.
TEST_F(GUITextManagerTest, ADamagedTableReadsWhatItCanAndTheLogNamesTheFile)
{
    // 39 UTF-16 units follow a 2-byte mark: "[START]\r\n" takes units 0 to 8, "Start\r\n" 9 to 15,
    // "[EXIT]\r\n" 16 to 23 and "Exit the game\r\n" 24 to 38. The cuts below are 2 + 2 × units
    // bytes long.
    const std::string whole = Encode(u"[START]\r\nStart\r\n[EXIT]\r\nExit the game\r\n", Encoding::Utf16Little);
    std::string noise;
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A fixed-seed linear congruential generator, so the noise is the same on every run; the
        // top byte of each state gives one of the 80 bytes.
        seed = seed * 1664525u + 1013904223u;
        const char byte = static_cast<char>(seed >> 24);
        noise += byte == '\r' || byte == '\n' || byte == '\0' ? '#' : byte;  // one line
    }
    noise[0] = 'x';  // no byte-order mark: read as ANSI
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> warnings;
        std::u16string start;
    };
    // Ten bytes keep "[STA", a stray line. 18 units end in "[E", also stray. 24 units end right
    // after "[EXIT]\r\n", so EXIT waits. 16 units end after START's text. 28 units cut EXIT's text
    // to "Exit", which is still a text.
    const Case cases[] = {
        {"whole", whole, {}, u"Start"},
        {"cut to ten bytes inside the first key", whole.substr(0, 10), {Stray(1)}, u"UNKNOWN"},
        {"cut inside the second key", whole.substr(0, 2 + 2 * 18), {Stray(1)}, u"Start"},
        {"cut after the second key", whole.substr(0, 2 + 2 * 24), {Waiting("EXIT")}, u"Start"},
        {"cut between two entries", whole.substr(0, 2 + 2 * 16), {}, u"Start"},
        {"cut inside a text", whole.substr(0, 2 + 2 * 28), {}, u"Start"},
        {"bytes that hold no key", noise, {Stray(1)}, u"UNKNOWN"},
        {"emptied", "", {NoKey()}, u"UNKNOWN"},
        {"cut to its byte-order mark", whole.substr(0, 2), {NoKey()}, u"UNKNOWN"},
        {"blank lines and comments only", "\r\n  \r\n// [START]\r\n", {NoKey()}, u"UNKNOWN"},
    };
    for (const Case& c : cases) {
        // Tags any failure below with the case's name.
        SCOPED_TRACE(c.name);
        GUITextManager table(&log, &files);
        folder.Write("ui/texts/en/t.ini", c.bytes);
        log.ClearMessages();
        table.LoadFile("ui\\texts\\en\\t.ini");
        EXPECT_EQ(WarningLines(), c.warnings);
        EXPECT_TRUE(ErrorLines().empty());
        EXPECT_EQ(table.GetText("START"), c.start);
    }
}
