// Text files in each encoding (the byte-order mark picks it) read by lines,
// words, numbers or whole. The first byte of an input picks the reading and
// the code page; the rest is the file.

#include "engine/FileTextual.h"
#include "platform/CodePage.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

namespace {

// The low three bits of the choice byte pick a reading, taken modulo ReadingCount (7), so a value
// of 7 wraps round to Strings.
enum Reading : std::uint8_t { Strings, WideStrings, Lines, WideLines, Words, Numbers, Whole, ReadingCount };

// Bit 3 of the choice byte asks for comments to be stripped, and bit 4 asks for one word only;
// both flags reach every reading that takes them.
constexpr std::uint8_t StripComments = 0x08;
constexpr std::uint8_t WordOnly = 0x10;
// Bits 5 and 6 of the choice byte index this table: 0x20 gives 1250 and 0x40 gives 1251, and index
// 3 repeats 1252. Bit 7 is masked off.
const unsigned CodePages[] = {1252, 1250, 1251, 1252};

std::string Input(std::uint8_t choice, const std::string& file) {
    return std::string(1, static_cast<char>(choice)) + file;
}
}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    const std::string ansi = "v_mode 800x600x32 // the window\r\nname Zo\xEB\r\n\r\n  12 -7 3.5e2 true\rlast";
    const std::u16string wide = u"\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439 // hi\r\n42 0.5 1\n\u00E9t\u00E9";
    return {
        Input(Strings | StripComments, ansi),
        Input(Words | WordOnly | 0x40, ansi),
        Input(Numbers, "12 -7 3.5e2 true false 99999999999 0x1F"),
        Input(Lines | 0x20, "\xEF\xBB\xBF" "caf\xC3\xA9 // comment\r\nnext line\n"),
        Input(WideStrings | StripComments, FuzzSupport::Utf16(wide, false)),
        Input(WideLines | WordOnly, FuzzSupport::Utf16(wide, true)),
        Input(Whole | StripComments, FuzzSupport::Utf16(wide, false) + "\x41"),  // an odd byte at the end
        Input(Whole, std::string(3000, 'x') + "\n" + std::string(1100, ' ')),
        Input(Strings, ""),
    };
}

// An empty input has no choice byte, so there is nothing to pick a reading with.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const bool stripComments = choice & StripComments;
    const bool wordOnly = choice & WordOnly;
    // The code page is set before the file is opened, so the whole reading happens under it.
    Platform::SetCodePage(CodePages[(choice >> 5) & 3]);

    FuzzSupport::Tolerate([&] {
        // The memory file is released as a raw pointer, so the unique_ptr no longer deletes it.
        Brassmoth::FileTextual text(nullptr, FuzzSupport::MemoryFile("fuzz.txt", data + 1, size - 1).release(),
                                    Brassmoth::FileTextual::ModeRead, Brassmoth::TextEncoding::Ansi);
        std::string narrow;
        std::u16string wide;
        switch ((choice & 7) % ReadingCount) {
        case Strings:
            // Each loop runs until the reader reports no more and discards what it reads; only the
            // reader's own checks and the aborts count.
            while (text.ReadString(narrow, stripComments, wordOnly)) {
            }
            break;
        case WideStrings:
            while (text.ReadWString(wide, stripComments, wordOnly)) {
            }
            break;
        case Lines:
            while (text.ReadLine(narrow, stripComments, wordOnly)) {
            }
            break;
        case WideLines:
            while (text.ReadLineW(wide, stripComments, wordOnly)) {
            }
            break;
        case Words:
            while (text.ReadWord(narrow, wordOnly)) {
                if (narrow.empty())
                    std::abort();  // words are never empty
            }
            break;
        case Numbers:
            // The loop reads an int, then a float, then a bool, and repeats that cycle until the
            // end of the file.
            for (int i = 0; !text.IsEndOfFile(); ++i) {
                if (i % 3 == 0)
                    text.ReadInt();
                else if (i % 3 == 1)
                    text.ReadFloat();
                else
                    text.ReadBool();
            }
            break;
        default:
            text.ReadAll(wide, stripComments);
            break;
        }
        // Whatever state the reading left behind, rewinding must still allow one fresh read from
        // the start.
        text.Rewind();
        text.ReadString(narrow, stripComments, wordOnly);
    });
    return 0;
}
