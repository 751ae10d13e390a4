/*
 * Tests BinaryReader over two sources, a memory buffer and a file, by running each parameterised
 * test once with each. Source builds the reader so that skip bytes lie before the cursor's start:
 * for memory it hands the reader a pointer past them, for a file it reads them through FileBinary
 * so the reader begins at the file's position. ShortRead builds the default error text the reader
 * gives when too few bytes remain, so tests can compare it for either source.
 */
#include "engine/BinaryReader.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "tests/support/Bytes.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Brassmoth;
using TestSupport::CountedText;
using TestSupport::CountedTextW;
using TestSupport::ErrorText;
using TestSupport::F32;
using TestSupport::TempDir;
using TestSupport::U16;
using TestSupport::U32;

namespace {

// Every test runs over both sources: the same bytes in memory and in a file.
// skip bytes come before the cursor's start (a file's position, or the first
// bytes of the buffer not handed to the reader).
class Source {
public:
    // The memory reader points into this object's own copy of content, so the buffer lives exactly
    // as long as the reader; the parameter shadows the member, hence this->content.
    Source(bool inFile, const std::string& content, std::uint32_t skip = 0) : content(content) {
        if (!inFile) {
            reader = std::make_unique<BinaryReader>(
                reinterpret_cast<const std::uint8_t*>(this->content.data()) + skip, content.size() - skip,
                "memory.bin");
            return;
        }
        dir.Write("file.bin", content);
        file = std::make_unique<FileBinary>(nullptr, dir.File("file.bin"), false, false);
        // Reading the skipped bytes moves the file's position, and a reader made afterwards treats
        // that position as its start.
        if (skip > 0) {
            std::string ignored(skip, '\0');
            file->Read(ignored.data(), skip);
        }
        reader = std::make_unique<BinaryReader>(*file);
    }

    BinaryReader& Reader() { return *reader; }
    FileBinary* File() { return file.get(); }
    // Uses the reader's own path, so the expected text names "memory.bin" or the temporary file as
    // the source requires.
    std::string ShortRead(std::uint32_t count) const {
        return "Failed to read " + std::to_string(count) + " bytes from \"" + reader->GetPath() + "\" file";
    }

private:
    TempDir dir;
    std::string content;
    std::unique_ptr<FileBinary> file;
    std::unique_ptr<BinaryReader> reader;
};

class BinaryReaderTest : public ::testing::TestWithParam<bool> {};

// Parameter false reads from memory and true from a file; the instances are named Memory and File.
INSTANTIATE_TEST_SUITE_P(Sources, BinaryReaderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "File" : "Memory"; });

}  // namespace

TEST_P(BinaryReaderTest, ReadsLittleEndianFieldsAndStringsFromWhereItBegins) {
    const std::string fields = std::string("\x7F") + U16(0xBEEF) + U32(0x89ABCDEF) + U32(0xFFFFFFFE) +
                               F32(-1.5f) + CountedText("name") + CountedTextW(u"\u00e9t\u00e9") +
                               std::string("\x04" "ab\0z", 5) + "tail";
    // "skipped" is seven bytes, so with skip 7 the reader starts at fields and GetSize counts only
    // the bytes from there.
    Source source(GetParam(), "skipped" + fields, 7);
    BinaryReader& in = source.Reader();
    EXPECT_EQ(in.GetSize(), fields.size());
    EXPECT_EQ(in.ReadU8(), 0x7F);
    EXPECT_EQ(in.ReadU16(), 0xBEEF);
    EXPECT_EQ(in.ReadU32(), 0x89ABCDEFu);
    // The stored 0xFFFFFFFE read as a signed 32-bit value is -2 in two's complement.
    EXPECT_EQ(in.ReadI32(), -2);
    EXPECT_EQ(in.ReadF32(), -1.5f);
    EXPECT_EQ(in.ReadString(), "name");
    EXPECT_EQ(in.ReadWString(), u"\u00e9t\u00e9");
    EXPECT_EQ(in.ReadString(), "ab");  // what comes before the first zero; the count is consumed whole
    EXPECT_EQ(in.GetPosition(), fields.size() - 4);
    EXPECT_EQ(in.GetLeft(), 4u);
    in.Skip(2);
    char tail[2];
    in.ReadBytes(tail, 2);
    EXPECT_EQ(std::string(tail, 2), "il");
    EXPECT_EQ(in.GetLeft(), 0u);
}

TEST_P(BinaryReaderTest, AReadPastTheEndNamesTheFieldsSizeOrTheCallersText) {
    // fieldSize is the byte count the default text must name: the whole count for a string (5
    // characters though only 3 remain), two bytes per unit for a wide string (3 units give 6), and
    // 13 for the versioned header, a 4-byte length, 5-byte magic and 4-byte version, of which only
    // 12 bytes exist.
    struct Case {
        const char* what;
        std::string content;
        std::function<void(BinaryReader&)> read;
        std::uint32_t fieldSize;
    } cases[] = {
        {"u8 of nothing", "", [](BinaryReader& in) { in.ReadU8(); }, 1},
        {"u16 of one byte", "x", [](BinaryReader& in) { in.ReadU16(); }, 2},
        {"u32 of three bytes", "xyz", [](BinaryReader& in) { in.ReadU32(); }, 4},
        {"f32 of two bytes", "xy", [](BinaryReader& in) { in.ReadF32(); }, 4},
        {"bytes", "0123456", [](BinaryReader& in) { char b[8]; in.ReadBytes(b, 8); }, 8},
        {"skip", "0123456", [](BinaryReader& in) { in.Skip(8); }, 8},
        {"string characters", "\x05" "abc", [](BinaryReader& in) { in.ReadString(); }, 5},
        {"wide string units", "\x03" "abcd", [](BinaryReader& in) { in.ReadWString(); }, 6},
        {"versioned header", "0123456789ab", [](BinaryReader& in) { in.ReadVersionedHeader("QZABC", "format"); },
         13},
    };
    for (const Case& c : cases) {
        {
            Source source(GetParam(), c.content);
            EXPECT_EQ(ErrorText<FileError>([&] { c.read(source.Reader()); }), source.ShortRead(c.fieldSize))
                << c.what;
        }
        Source source(GetParam(), c.content);
        source.Reader().SetShortReadText("Incorrect \"x\" file format");
        EXPECT_EQ(ErrorText<FileError>([&] { c.read(source.Reader()); }), "Incorrect \"x\" file format") << c.what;
    }
}

TEST_P(BinaryReaderTest, CountsAreCheckedAgainstTheBytesLeftBeforeAnyAllocation) {
    // The content is a 4-byte count and 16 bytes, and Skip(4) leaves 16, so count times recordSize
    // must not exceed 16: 2×8 fits, 3×8=24 does not. 0xFFFFFFFF×0xFFFFFFFF wraps to 1 in 32 bits,
    // and 0x8000000000000000×2 wraps to 0 in 64 bits, so both must be refused without trusting a
    // plain product.
    struct Case {
        std::uint64_t count;
        std::uint64_t recordSize;
        bool fits;
    } cases[] = {
        {0, 8, true},           {2, 8, true},  // 16 bytes after the count field
        {3, 8, false},          {16, 1, true},          {17, 1, false},
        {0xFFFFFFFF, 0, true},  // records of no bytes never run out
        {0xFFFFFFFF, 0xFFFFFFFF, false},                 // a 32-bit product would wrap
        {0x8000000000000000ull, 2, false},
    };
    for (const Case& c : cases) {
        Source source(GetParam(), U32(static_cast<std::uint32_t>(c.count)) + std::string(16, 'r'));
        BinaryReader& in = source.Reader();
        in.Skip(4);
        const std::string text = ErrorText<FileError>([&] { in.CheckCount(c.count, c.recordSize, "too many"); });
        EXPECT_EQ(text, c.fits ? "" : "too many") << c.count << " x " << c.recordSize;
        EXPECT_EQ(in.CountFits(c.count, c.recordSize), c.fits) << c.count << " x " << c.recordSize;
        // Neither check consumes bytes.
        EXPECT_EQ(in.GetLeft(), 16u);
    }
    // ReadCount reads the count 3 itself and then checks 3×8=24 against the 16 bytes left.
    Source source(GetParam(), U32(3) + std::string(16, 'r'));
    EXPECT_EQ(ErrorText<FileError>([&] { source.Reader().ReadCount(8, "3 records do not fit"); }),
              "3 records do not fit");
}

TEST_P(BinaryReaderTest, TheVersionedHeaderChecksMagicAndLengthAndGivesTheVersion) {
    const std::string body = "body";
    struct Case {
        const char* what;
        std::string header;
        bool valid;
    } cases[] = {
        {"right", U32(17) + "QZABC" + U32(202), true},
        {"other magic", U32(17) + "QZABD" + U32(202), false},
        {"length short of the size", U32(16) + "QZABC" + U32(202), false},
        {"length past the size", U32(18) + "QZABC" + U32(202), false},
    };
    // The length field must equal the size from the cursor's start: 13 header bytes plus 4 body
    // bytes give 17, so 16 and 18 are refused; on success the position is 13 from that start.
    for (const Case& c : cases) {
        // The header counts from where the cursor begins, as a file embedded in another is read.
        Source source(GetParam(), "outer" + c.header + body, 5);
        std::uint32_t version = 0;
        const std::string text =
            ErrorText<FileError>([&] { version = source.Reader().ReadVersionedHeader("QZABC", "bad header"); });
        EXPECT_EQ(text, c.valid ? "" : "bad header") << c.what;
        if (c.valid) {
            EXPECT_EQ(version, 202u);
            EXPECT_EQ(source.Reader().GetPosition(), BinaryReader::VersionedHeaderSize);
        }
    }
}

TEST(BinaryReaderFile, CursorsOverOneFileReadAtItsPositionAndSkipToTheVeryEnd) {
    Source source(true, U32(1) + U32(2) + "xyz");
    BinaryReader& first = source.Reader();
    EXPECT_EQ(first.ReadU32(), 1u);
    // A second cursor made on the same FileBinary starts at its current position, 4, and reads the
    // second value; the first cursor's position then reports 8 because both cursors follow the one
    // file position.
    BinaryReader second(*source.File());
    EXPECT_EQ(second.ReadU32(), 2u);
    EXPECT_EQ(first.GetPosition(), 8u);
    EXPECT_EQ(second.GetLeft(), 3u);
    // The file's own seek would stop on the last byte.
    second.Skip(3);
    EXPECT_EQ(second.GetLeft(), 0u);
    EXPECT_EQ(source.File()->GetPosition(), 11u);
}
