#include "engine/FileBinary.h"

#include "engine/Error.h"
#include "engine/StringUtils.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <unistd.h>

using namespace Brassmoth;
using TestSupport::TempDir;

namespace {

std::string ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileError& error) {
        return error.GetMessage();
    }
    return "(nothing thrown)";
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

}  // namespace

TEST(FileBinary, MissingFilesAndFoldersFailToOpenWithThePathGiven) {
    TempDir dir;
    dir.Write("folder/x.bin", "x");
    struct Case {
        std::string path;
        bool forWrite;
    } cases[] = {
        {dir.File("missing.bin"), false},
        {dir.File("folder"), false},
        {dir.File("folder"), true},
        {dir.File("no/such/folder/x.bin"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorText([&] { FileBinary file(nullptr, c.path, c.forWrite, false); }),
                  "Failed to open \"" + c.path + "\" file")
            << c.path;
}

TEST(FileBinary, RelativePathsAreTakenUnderTheExecutablesFolder) {
    std::string name = "file-binary-test-" + std::to_string(getpid()) + ".bin";
    {
        FileBinary file(nullptr, name, true, false);
        file.WriteU8(42);
    }
    std::string disk = GetExeDirectory() + "/" + name;
    EXPECT_EQ(std::filesystem::file_size(disk), 1u);
    FileBinary file(nullptr, "\\" + name, false, false);  // one leading backslash stays relative
    EXPECT_EQ(file.GetSize(), 1u);
    std::filesystem::remove(disk);
}

TEST(FileBinary, ShortReadsReportOrThrowAfterCopying) {
    TempDir dir;
    dir.Write("13.bin", "0123456789abc");
    std::string path = dir.File("13.bin");
    FileBinary file(nullptr, path, false, false);

    char buffer[10] = {};
    std::uint32_t got = 99;
    ASSERT_TRUE(file.Seek(0, 9));
    file.Read(buffer, 10, &got);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(file.GetPosition(), 13u);

    ASSERT_TRUE(file.Seek(0, 9));
    EXPECT_EQ(ErrorText([&] { file.Read(buffer, 10); }), "Failed to read 10 bytes from \"" + path + "\" file");
    EXPECT_EQ(std::string(buffer, 4), "9abc");

    file.Read(buffer, 0, &got);
    EXPECT_EQ(got, 0u);
    std::uint32_t value = 0;
    EXPECT_EQ(ErrorText([&] { file.ReadU32(value); }), "Failed to read 4 bytes from \"" + path + "\" file");
}

TEST(FileBinary, ReadingPastTheEndOfAnEmptyFileNeverWrapsAround) {
    TempDir dir;
    dir.Write("empty.bin", "");
    FileBinary file(nullptr, dir.File("empty.bin"), false, false);
    EXPECT_TRUE(file.Seek(0, 100));  // an empty file is not clamped
    char buffer[8];
    std::uint32_t got = 99;
    file.Read(buffer, 8, &got);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(file.GetPosition(), 100u);
    EXPECT_THROW(file.Read(buffer, 8), FileError);
}

TEST(FileBinary, SeekClampsToTheFileAndReportsTheLimits) {
    struct Case {
        std::uint32_t start;
        std::uint32_t origin;
        std::int32_t offset;
        std::uint32_t position;
        bool result;
    } cases[] = {
        {5, 1, 0, 12, false},   // exactly the end lands on the last byte
        {5, 1, 14, 0, false},   // back past the start
        {5, 1, 13, 0, true},
        {5, 1, 1, 12, true},
        {5, 1, -3, 12, false},
        {0, 2, -1, 0, false},
        {10, 2, -4, 6, true},
        {10, 2, 5, 12, false},
        {5, 0, 12, 12, true},
        {5, 0, 13, 12, false},
        {5, 0, -1, 0, false},
        {5, 7, 3, 5, true},     // an unknown origin leaves the position
    };
    TempDir dir;
    dir.Write("13.bin", "0123456789abc");
    for (const Case& c : cases) {
        FileBinary file(nullptr, dir.File("13.bin"), false, false);
        ASSERT_TRUE(file.Seek(0, static_cast<std::int32_t>(c.start)));
        EXPECT_EQ(file.Seek(c.origin, c.offset), c.result) << c.start << " " << c.origin << " " << c.offset;
        EXPECT_EQ(file.GetPosition(), c.position) << c.start << " " << c.origin << " " << c.offset;
    }
}

TEST(FileBinary, SmallFilesAndPreloadedFilesAreHeldInMemory) {
    // A file held in memory still reads after the disk copy is emptied; a
    // disk-backed one fails then.
    struct Case {
        std::uint32_t size;
        bool preload;
        bool inMemory;
    } cases[] = {
        {FileBinary::MemoryImageLimit, false, true},
        {FileBinary::MemoryImageLimit + 1, false, false},
        {FileBinary::MemoryImageLimit + 1, true, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string content(c.size, 'a');
        content.back() = 'z';
        dir.Write("big.bin", content);
        FileBinary file(nullptr, dir.File("big.bin"), false, c.preload);
        std::filesystem::resize_file(dir.File("big.bin"), 0);
        file.Seek(1, 0);
        char last = 0;
        std::uint32_t got = 0;
        file.Read(&last, 1, &got);
        EXPECT_EQ(got == 1 && last == 'z', c.inMemory) << c.size << " " << c.preload;
        EXPECT_EQ(file.GetSize(), c.size);
    }
}

// A file too large for memory is read from disk, small reads through a window
// read ahead: every read gives the file's own bytes, wherever it starts and
// however it meets the window's ends.
TEST(FileBinary, ReadsFromDiskGiveTheFilesBytesAtEveryPosition) {
    const std::uint32_t window = 64 * 1024;
    const std::uint32_t size = FileBinary::MemoryImageLimit + 3 * window + 7;
    std::string content(size, '\0');
    for (std::uint32_t i = 0; i < size; ++i)
        content[i] = static_cast<char>(i * 7 + i / 251);
    TempDir dir;
    dir.Write("big.bin", content);
    FileBinary file(nullptr, dir.File("big.bin"), false, false);
    struct Case {
        std::int64_t at;  // -1: where the last read ended
        std::uint32_t count;
    } cases[] = {
        {0, 1},     {-1, 4},           {-1, 4088},        {-1, 6},  // across the first, smaller window's end
        {-1, window - 10},             {-1, 20},          {-1, window},
        {100, 3},   {window * 5, 300}, {99, 2},           {-1, window * 2}, {-1, 1},
        {size - 5, 5},                 {size - 9, 4},     {window - 1, 2},  {1, window - 1},
    };
    std::uint32_t position = 0;
    for (const Case& c : cases) {
        if (c.at >= 0) {
            ASSERT_TRUE(file.Seek(FileBinary::SeekFromStart, static_cast<std::int32_t>(c.at)));
            position = static_cast<std::uint32_t>(c.at);
        }
        std::string read(c.count, '\0');
        file.Read(read.data(), c.count);
        EXPECT_EQ(read, content.substr(position, c.count)) << "at " << position << ", " << c.count << " bytes";
        position += c.count;
        EXPECT_EQ(file.GetPosition(), position);
    }
    char past[8];
    std::uint32_t got = 99;
    file.Seek(FileBinary::SeekBackFromEnd, 3);
    file.Read(past, 8, &got);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(past, 3), content.substr(size - 3));
}

TEST(FileBinary, PackBornFilesReadTheirOwnCopy) {
    const std::uint8_t bytes[] = {1, 2, 3};
    FileBinary file(nullptr, "no\\such\\file", false, false, true, 3, bytes);
    std::uint8_t read[3] = {};
    file.Read(read, 3);
    EXPECT_EQ(read[2], 3);
    EXPECT_EQ(file.GetSize(), 3u);
}

TEST(FileBinary, WritesGrowTheSizeAndMaySeekBackToPatch) {
    TempDir dir;
    std::string path = dir.File("out.bin");
    {
        FileBinary file(nullptr, path, true, false);
        file.Write("\0\0\0\0body", 8);
        EXPECT_EQ(file.GetSize(), 8u);
        EXPECT_TRUE(file.Seek(0, 0));
        file.Write("\x08\0\0\0", 4);
        EXPECT_EQ(file.GetSize(), 8u);
        EXPECT_EQ(file.GetPosition(), 4u);
        std::uint32_t written = 99;
        file.Write("x", 0, &written);
        EXPECT_EQ(written, 0u);
    }
    EXPECT_EQ(dir.Read("out.bin"), Bytes({8, 0, 0, 0}) + "body");

    FileBinary reading(nullptr, path, false, false);
    EXPECT_EQ(ErrorText([&] { reading.Write("abcd", 4); }), "Failed to write 4 bytes from \"" + path + "\" file");
}

TEST(FileBinary, WideStringsRoundTripUpTo254Characters) {
    TempDir dir;
    {
        FileBinary file(nullptr, dir.File("ab.bin"), true, false);
        file.WriteWString(u"ab");
    }
    EXPECT_EQ(dir.Read("ab.bin"), Bytes({3, 0x61, 0, 0x62, 0, 0, 0}));

    for (std::size_t length : {0u, 1u, 254u}) {
        std::u16string text(length, u'\x20AC');
        {
            FileBinary file(nullptr, dir.File("s.bin"), true, false);
            file.WriteWString(text);
            EXPECT_EQ(file.GetSize(), 1 + 2 * (length + 1)) << length;
        }
        FileBinary file(nullptr, dir.File("s.bin"), false, false);
        std::u16string back = u"junk";
        file.ReadWString(back);
        EXPECT_EQ(back, text) << length;
    }
}

TEST(FileBinary, WideStringsTooLongForTheirCountAreRefused) {
    TempDir dir;
    std::string path = dir.File("long.bin");
    FileBinary file(nullptr, path, true, false);
    std::string error = ErrorText([&] { file.WriteWString(std::u16string(255, u'x')); });
    EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
    EXPECT_EQ(file.GetSize(), 0u);
}

TEST(FileBinary, NarrowStringsReadTheBytesBeforeTheFirstZero) {
    struct Case {
        std::string stored;
        std::string text;
    } cases[] = {
        {Bytes({3, 'a', 'b', 0}), "ab"},
        {Bytes({1, 0}), ""},
        {Bytes({2, 'x', 0}), "x"},
        {Bytes({255}) + std::string(254, 'n') + Bytes({0}), std::string(254, 'n')},
        {Bytes({3, 'a', 0, 'b'}), "a"},
        {Bytes({2, 'a', 'b'}), "ab"},  // no zero: every counted byte
        {Bytes({0}), ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.Write("s.bin", c.stored + "tail");
        FileBinary file(nullptr, dir.File("s.bin"), false, false);
        std::string text = "junk";
        file.ReadString(text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(file.GetPosition(), c.stored.size());
    }
}

TEST(FileBinary, TruncatedStringsFailWithTheReadError) {
    TempDir dir;
    dir.Write("cut.bin", Bytes({200, 'a', 'b'}));
    std::string path = dir.File("cut.bin");
    FileBinary narrow(nullptr, path, false, false);
    std::string text;
    EXPECT_EQ(ErrorText([&] { narrow.ReadString(text); }), "Failed to read 200 bytes from \"" + path + "\" file");
    FileBinary wide(nullptr, path, false, false);
    std::u16string wideText;
    EXPECT_EQ(ErrorText([&] { wide.ReadWString(wideText); }), "Failed to read 400 bytes from \"" + path + "\" file");
}
