#pragma once

// Text read and written over an owned FileBinary.
//
// Reading detects the encoding from the byte-order mark (none: 8-bit text in
// the current code page) and gives lines or blank-separated words, with "//"
// comments stripped on request. Writing puts the encoding's mark first. Text
// goes through a 1024-byte buffer, so a written file is complete on disk only
// once the object is deleted (or Flush was called). Failures of the file below
// are FileErrors; a failed flush at destruction is logged instead. A file
// belongs to one thread at a time.

#include <cstdint>
#include <memory>
#include <string>

namespace Brassmoth {

class FileBinary;
class MessageManager;

enum class TextEncoding : std::uint32_t {
    Ansi = 0,               // 8-bit text in the current code page
    Utf16BigEndian = 1,
    Utf16LittleEndian = 2,
    Utf8 = 3,
};

class FileTextual {
public:
    static constexpr std::uint32_t ModeRead = 0;
    static constexpr std::uint32_t ModeWrite = 1;  // any other mode reads
    static constexpr std::uint32_t BufferSize = 1024;

    // Takes ownership of file. Reading replaces the encoding by the one the
    // file's mark names (Ansi without a mark); writing writes the mark of the
    // encoding given.
    FileTextual(MessageManager* log, FileBinary* file, std::uint32_t mode, TextEncoding encoding);
    virtual ~FileTextual();
    FileTextual(const FileTextual&) = delete;
    FileTextual& operator=(const FileTextual&) = delete;

    void DetectEncoding();
    TextEncoding GetEncoding() const { return encoding; }
    // The file's size in characters: bytes for Ansi and UTF-8, bytes / 2 for UTF-16.
    std::uint32_t GetLength() const;
    bool IsEndOfFile() const { return endOfFile; }
    void Rewind();

    // One byte, or one character by the encoding; 0 once the file has ended
    // (the end-of-file flag is then set).
    void ReadByte(std::uint8_t& byte);
    void ReadCharW(char16_t& character);
    void WriteByte(std::uint8_t byte);
    void WriteBytes(const std::string& bytes);  // the bytes before the first zero
    void WriteCharW(char16_t character);
    void Flush();
    // The file below, for a writer that hands it on once its text is flushed
    // (FileManager::ReplaceFile).
    FileBinary& GetFile() { return *file; }

    // The next line (ended by CR, LF or CR LF) or, in word mode, the next run of
    // non-blank characters; with stripComments everything from "//" on is cut
    // (a word that begins with "//" swallows the rest of its line). An empty
    // line gives an empty text. False once the end of the file was reached.
    bool ReadLine(std::string& out, bool stripComments, bool wordOnly);
    bool ReadLineW(std::u16string& out, bool stripComments, bool wordOnly);
    // ReadLine or ReadLineW as the encoding asks, converted to the text kind wanted.
    bool ReadString(std::string& out, bool stripComments, bool wordOnly);
    bool ReadWString(std::u16string& out, bool stripComments, bool wordOnly);
    // The next non-empty word, comments skipped; false at the end of the file.
    bool ReadWord(std::string& out, bool underscoresToSpaces);
    // The next word as a number; 0 at the end of the file.
    std::int32_t ReadInt();
    float ReadFloat();
    bool ReadBool();
    // Every remaining line, joined by CR LF.
    void ReadAll(std::u16string& out, bool stripComments);

    // Ansi: the bytes before the first zero as they are; other encodings: the
    // text converted from the code page.
    void WriteString(const std::string& text);
    void WriteNewLine();  // CR LF

    // Conversions through the current code page, each ending at the first zero.
    // A byte the page does not define is skipped; a unit it cannot hold is
    // written as the replacement character '?'.
    void NarrowToWide(const std::string& text, std::u16string& out) const;
    void WideToNarrow(const std::u16string& text, std::string& out) const;

private:
    // ReadLine and ReadLineW: one algorithm over bytes or UTF-16 units.
    template <typename Text>
    bool ReadLineOf(Text& out, bool stripComments, bool wordOnly);
    void ReadUnit(char& unit);
    void ReadUnit(char16_t& unit);
    void ResetState();

    MessageManager* log;
    std::uint32_t mode;
    TextEncoding encoding;
    std::unique_ptr<FileBinary> file;
    bool endOfFile = false;
    std::uint8_t buffer[BufferSize] = {};
    int bufferIndex = -1;          // reading: the byte last returned; writing: the last byte put
    std::uint32_t validCount = 0;  // bytes the last fill delivered
    char replacement = '?';
    bool atLineStart = true;
    bool pushedBack = false;
    char16_t pushedCharacter = 0;
    bool cutCharacterLogged = false;  // a UTF-16 file ending inside a character is told once
};

}  // namespace Brassmoth
