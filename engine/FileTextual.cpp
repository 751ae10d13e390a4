/*
 * Reads and writes text over a FileBinary through one 1024-byte buffer, which serves whichever
 * direction the mode picks. The constructor runs DetectEncoding first: in write mode it puts the
 * encoding's mark into the buffer, and in read mode it consumes a mark or goes back to the first
 * byte. Reading is layered: ReadByte fills and walks the buffer, ReadCharW turns bytes into UTF-16
 * units, ReadLineOf builds lines or words from either, and ReadString, ReadWord and the number
 * readers convert and filter what it returns. ReadLineOf leaves each terminating character pushed
 * back, so every later call begins by skipping it. Writes collect in the buffer until it fills,
 * Flush is called or the destructor flushes.
 */
#include "engine/FileTextual.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "platform/CodePage.h"

namespace Brassmoth {

namespace {

// Written as one UTF-16 unit, so WriteCharW's byte order turns it into FE FF for big-endian and FF
// FE for little-endian, the pairs DetectEncoding looks for.
constexpr char16_t ByteOrderMark = 0xFEFF;

// The two overloads let ReadLineOf choose the blank test by its unit type; the cast keeps bytes
// above 0x7F from reaching the test as negative values.
bool IsBlankUnit(char unit) {
    return Platform::IsSpaceByte(static_cast<unsigned char>(unit));
}

bool IsBlankUnit(char16_t unit) {
    return Platform::IsSpaceUnit(unit);
}

// Erases everything from the first "//" to the end, and leaves text without one as it is: "speed 5
// // fast" becomes "speed 5 ".
template <typename Text>
void CutAtComment(Text& text) {
    const typename Text::value_type comment[] = {'/', '/', 0};
    typename Text::size_type at = text.find(comment);
    if (at != Text::npos)
        text.erase(at);
}

}  // namespace

FileTextual::FileTextual(MessageManager* log, FileBinary* file, std::uint32_t mode, TextEncoding encoding)
    : log(log), mode(mode), encoding(encoding), file(file) {
    // Runs before anything else can touch the buffer, so a written mark comes first and a read
    // mark is already consumed when the caller starts reading.
    DetectEncoding();
}

FileTextual::~FileTextual() {
    // In read mode the buffer holds bytes already taken from the file, so only a writer has
    // anything to flush.
    if (mode != ModeWrite)
        return;
    try {
        Flush();
    } catch (const FileError& error) {
        // A destructor must not throw; writers that must know call Flush first.
        if (log)
            log->Error(error.GetMessage());
    }
}

void FileTextual::ResetState() {
    // -1 means no byte has been returned yet when reading, and an empty buffer when writing.
    bufferIndex = -1;
    validCount = 0;
    endOfFile = false;
    pushedBack = false;
    // Tells the first ReadLineOf call that there is no pushed-back terminator to skip.
    atLineStart = true;
}

void FileTextual::DetectEncoding() {
    replacement = '?';
    ResetState();
    if (mode == ModeWrite) {
        if (encoding == TextEncoding::Utf16BigEndian || encoding == TextEncoding::Utf16LittleEndian) {
            // Any mode other than ModeWrite reads. Ansi writes no mark at all.
            WriteCharW(ByteOrderMark);
        } else if (encoding == TextEncoding::Utf8) {
            WriteByte(0xEF);
            WriteByte(0xBB);
            WriteByte(0xBF);
        }
        return;
    }
    // The mark is consumed through the buffer; without one the file is read
    // again from its first byte.
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    // On a file shorter than two bytes ReadByte yields 0 and sets endOfFile; the Ansi path's
    // Rewind clears that flag again.
    ReadByte(first);
    ReadByte(second);
    if (first == 0xFF && second == 0xFE) {
        encoding = TextEncoding::Utf16LittleEndian;
        return;
    }
    if (first == 0xFE && second == 0xFF) {
        encoding = TextEncoding::Utf16BigEndian;
        return;
    }
    // EF BB followed by anything but BF falls through to Ansi, and the rewind makes those bytes
    // ordinary text.
    if (first == 0xEF && second == 0xBB) {
        std::uint8_t third = 0;
        ReadByte(third);
        if (third == 0xBF) {
            encoding = TextEncoding::Utf8;
            return;
        }
    }
    encoding = TextEncoding::Ansi;
    Rewind();
}

std::uint32_t FileTextual::GetLength() const {
    // The mark's bytes are counted too: a 10-byte UTF-16 file reports 5. A UTF-8 character of
    // several bytes counts as several.
    bool wide = encoding == TextEncoding::Utf16BigEndian || encoding == TextEncoding::Utf16LittleEndian;
    return wide ? file->GetSize() / 2 : file->GetSize();
}

void FileTextual::Rewind() {
    file->Seek(FileBinary::SeekFromStart, 0);
    // Drops any pushed-back character and buffered bytes. A mark is not skipped again, so reading
    // a marked file after Rewind starts with the mark's bytes.
    ResetState();
}

void FileTextual::ReadByte(std::uint8_t& byte) {
    // A pushed-back character comes back as its low byte only, which is all a byte read ever
    // pushes.
    if (pushedBack) {
        pushedBack = false;
        byte = static_cast<std::uint8_t>(pushedCharacter);
        return;
    }
    // With a full fill (validCount 1024), bufferIndex 1022 returns buffer[1023]; at 1023 the
    // buffer is used up and the code falls through.
    if (bufferIndex >= 0 && static_cast<std::uint32_t>(bufferIndex) + 1 < validCount) {
        byte = buffer[++bufferIndex];
        return;
    }
    // No further Read is made after a short fill. A file whose length is an exact multiple of 1024
    // ends instead through the empty fill below.
    if (bufferIndex >= 0 && validCount < BufferSize) {
        // The last fill was short: the file ends here.
        endOfFile = true;
        byte = 0;
        return;
    }
    file->Read(buffer, BufferSize, &validCount);
    if (validCount == 0) {
        // Kept at -1 so that a later call tries to fill the buffer again rather than return stale
        // bytes.
        bufferIndex = -1;
        endOfFile = true;
        byte = 0;
        return;
    }
    bufferIndex = 0;
    byte = buffer[0];
}

void FileTextual::ReadCharW(char16_t& character) {
    if (pushedBack) {
        pushedBack = false;
        character = pushedCharacter;
        return;
    }
    std::uint8_t lead = 0;
    std::uint8_t next = 0;
    // Every encoding except UTF-8 takes this two-byte path, Ansi included, and Ansi is then read
    // little-endian.
    if (encoding != TextEncoding::Utf8) {
        ReadByte(lead);
        // Records whether the lead byte was real, so that reaching the end on the second byte
        // marks an odd byte count.
        const bool leadRead = !endOfFile;
        ReadByte(next);
        if (leadRead && endOfFile && !cutCharacterLogged) {
            // An odd byte count: the file was cut inside its last character.
            cutCharacterLogged = true;
            if (log != nullptr)
                log->Warning("Text file \"" + file->GetPath() + "\" ends inside a character: its last byte is skipped");
        }
        // Bytes 41 00 give 0x4100 in big-endian and 0x0041 ('A') in little-endian.
        character = encoding == TextEncoding::Utf16BigEndian ? static_cast<char16_t>(lead << 8 | next)
                                                             : static_cast<char16_t>(next << 8 | lead);
        return;
    }
    ReadByte(lead);
    // Counts the lead byte's leading one bits. A count of 1 (a stray continuation byte) or of 4 or
    // more gives 0xFFFD without reading further bytes, so each continuation byte after an F0 lead
    // also decodes as 0xFFFD.
    int leadingOnes = 0;
    while (leadingOnes < 8 && (lead & (0x80 >> leadingOnes)))
        ++leadingOnes;
    if (leadingOnes == 0) {
        character = lead;
    } else if (leadingOnes == 2) {
        ReadByte(next);
        // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        character = static_cast<char16_t>((lead & 0x1F) << 6 | (next & 0x3F));
    } else if (leadingOnes == 3) {
        std::uint8_t third = 0;
        ReadByte(next);
        ReadByte(third);
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
        character = static_cast<char16_t>((lead & 0x0F) << 12 | (next & 0x3F) << 6 | (third & 0x3F));
    } else {
        character = 0xFFFD;
    }
}

void FileTextual::WriteByte(std::uint8_t byte) {
    // At bufferIndex 1023 the buffer is full, so it is flushed and the byte lands at index 0.
    if (bufferIndex + 1 >= static_cast<int>(BufferSize))
        Flush();
    buffer[++bufferIndex] = byte;
}

void FileTextual::WriteBytes(const std::string& bytes) {
    for (char byte : bytes) {
        // A std::string may hold zero bytes; writing stops at the first one.
        if (byte == '\0')
            break;
        WriteByte(static_cast<std::uint8_t>(byte));
    }
}

void FileTextual::WriteCharW(char16_t character) {
    switch (encoding) {
    case TextEncoding::Utf16BigEndian:
        WriteByte(static_cast<std::uint8_t>(character >> 8));
        WriteByte(static_cast<std::uint8_t>(character & 0xFF));
        break;
    case TextEncoding::Utf16LittleEndian:
        WriteByte(static_cast<std::uint8_t>(character & 0xFF));
        WriteByte(static_cast<std::uint8_t>(character >> 8));
        break;
    // Ansi takes this branch as well as UTF-8, so any unit is written in UTF-8 form.
    default:
        if (character <= 0x7F) {
            WriteByte(static_cast<std::uint8_t>(character));
        } else if (character <= 0x7FF) {
            // 0xE9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
            WriteByte(static_cast<std::uint8_t>(0xC0 | character >> 6));
            WriteByte(static_cast<std::uint8_t>(0x80 | (character & 0x3F)));
        } else {
            WriteByte(static_cast<std::uint8_t>(0xE0 | character >> 12));
            WriteByte(static_cast<std::uint8_t>(0x80 | (character >> 6 & 0x3F)));
            WriteByte(static_cast<std::uint8_t>(0x80 | (character & 0x3F)));
        }
        break;
    }
}

void FileTextual::Flush() {
    std::uint32_t count = static_cast<std::uint32_t>(bufferIndex + 1);
    // The index is reset before the write, so if Write throws, the buffered bytes are dropped and
    // not written again by a later flush. With nothing buffered, the count is 0.
    bufferIndex = -1;
    file->Write(buffer, count);
}

// The byte form passes bytes through as they are, with no decoding.
void FileTextual::ReadUnit(char& unit) {
    std::uint8_t byte = 0;
    ReadByte(byte);
    unit = static_cast<char>(byte);
}

void FileTextual::ReadUnit(char16_t& unit) {
    ReadCharW(unit);
}

// The first unit read is the previous call's terminator. In line mode CR, LF and CR LF each count
// as one terminator; in word mode a single blank is skipped. "a\r\n\r\nb" yields "a", "", then
// "b", and "a  b" read as words yields "a", "", then "b".
template <typename Text>
bool FileTextual::ReadLineOf(Text& out, bool stripComments, bool wordOnly) {
    using Unit = typename Text::value_type;
    const Unit cr = '\r';
    const Unit lf = '\n';
    // A final line without a terminator is still returned, and only the next call gives false. An
    // empty file yields one empty line before false.
    if (endOfFile)
        return false;
    Unit c = 0;
    ReadUnit(c);
    if (atLineStart) {
        atLineStart = false;
    } else if (wordOnly) {
        // c ended the previous read: one blank (CR included) is skipped.
        if (IsBlankUnit(c))
            ReadUnit(c);
    } else if (c == cr) {
        ReadUnit(c);
        if (c == lf)
            ReadUnit(c);
    } else if (c == lf) {
        ReadUnit(c);
    }
    out.clear();
    const Unit comment[] = {'/', '/', 0};
    // Set to false once the word so far is exactly "//", after which blanks no longer stop the
    // loop and the comment is gathered to the end of the line, then cut to nothing. "5//x" only
    // loses "//x", and later words on that line are still read.
    bool words = wordOnly;
    while (c != cr && c != lf && !endOfFile && !(words && IsBlankUnit(c))) {
        out += c;
        if (stripComments && words && out == comment)
            words = false;  // the comment runs to the end of the line
        ReadUnit(c);
    }
    // The separator is left for the next read to skip.
    pushedBack = true;
    // Goes through the unsigned unit type so that a byte such as 0xE9 is stored as 0x00E9, not
    // sign-extended. At the end of the file c is 0.
    pushedCharacter = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(c));
    if (stripComments)
        CutAtComment(out);
    return true;
}

bool FileTextual::ReadLine(std::string& out, bool stripComments, bool wordOnly) {
    return ReadLineOf(out, stripComments, wordOnly);
}

bool FileTextual::ReadLineW(std::u16string& out, bool stripComments, bool wordOnly) {
    return ReadLineOf(out, stripComments, wordOnly);
}

bool FileTextual::ReadString(std::string& out, bool stripComments, bool wordOnly) {
    // Ansi returns the bytes as they are. Other encodings are read as units and narrowed through
    // the code page, where a unit the page lacks becomes the replacement character.
    if (encoding == TextEncoding::Ansi)
        return ReadLine(out, stripComments, wordOnly);
    std::u16string wide;
    if (!ReadLineW(wide, stripComments, wordOnly))
        return false;
    WideToNarrow(wide, out);
    return true;
}

bool FileTextual::ReadWString(std::u16string& out, bool stripComments, bool wordOnly) {
    // An Ansi file is read as bytes and widened through the code page.
    if (encoding != TextEncoding::Ansi)
        return ReadLineW(out, stripComments, wordOnly);
    std::string narrow;
    if (!ReadLine(narrow, stripComments, wordOnly))
        return false;
    NarrowToWide(narrow, out);
    return true;
}

bool FileTextual::ReadWord(std::string& out, bool underscoresToSpaces) {
    out.clear();
    // Empty results, which come from runs of blanks or from a comment-only word, are skipped. Each
    // ReadString call clears out, so false leaves it empty.
    while (ReadString(out, true, true)) {
        if (out.empty())
            continue;
        if (underscoresToSpaces)
            ReplaceAll(out, "_", " ");
        return true;
    }
    return false;
}

std::int32_t FileTextual::ReadInt() {
    std::string word;
    ReadWord(word, false);
    // The word is read with comments skipped and parsed in base 10.
    return TextToInt(word, 10);
}

float FileTextual::ReadFloat() {
    std::string word;
    ReadWord(word, false);
    return TextToFloat(word);
}

bool FileTextual::ReadBool() {
    // Any nonzero value is true: "2" gives true, "0" gives false.
    return ReadInt() != 0;
}

void FileTextual::ReadAll(std::u16string& out, bool stripComments) {
    out.clear();
    // The reserve is sized from the length in characters, plus room for two more units.
    out.reserve(static_cast<std::size_t>(GetLength()) + 2);
    bool first = true;
    std::u16string line;
    // Lines are always joined by CR LF, whatever the file's own terminators. A trailing terminator
    // yields a final empty line, so "a\r\n" gives "a\r\n".
    while (!endOfFile) {
        if (!ReadWString(line, stripComments, false))
            break;
        if (!first)
            out += u"\r\n";
        out += line;
        first = false;
    }
}

void FileTextual::WriteString(const std::string& text) {
    // No line end is added; WriteNewLine supplies it.
    if (encoding == TextEncoding::Ansi) {
        WriteBytes(text);
        return;
    }
    std::u16string wide;
    NarrowToWide(text, wide);
    for (char16_t unit : wide)
        WriteCharW(unit);
}

void FileTextual::WriteNewLine() {
    // Written in the encoding's unit width: two bytes for Ansi, four for UTF-16.
    if (encoding == TextEncoding::Ansi) {
        WriteByte('\r');
        WriteByte('\n');
    } else {
        WriteCharW(u'\r');
        WriteCharW(u'\n');
    }
}

void FileTextual::NarrowToWide(const std::string& text, std::u16string& out) const {
    // The qualified name calls the namespace function rather than this member.
    Brassmoth::NarrowToWide(text, out);
}

void FileTextual::WideToNarrow(const std::u16string& text, std::string& out) const {
    // Each unit up to the first zero becomes one byte, or the replacement when EncodeUnit fails.
    out.clear();
    for (char16_t unit : text) {
        if (unit == 0)
            break;
        unsigned char byte = 0;
        out += Platform::EncodeUnit(unit, byte) ? static_cast<char>(byte) : replacement;
    }
}

}  // namespace Brassmoth
