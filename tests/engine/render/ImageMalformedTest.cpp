/*
 * Feeds damaged or unsupported BMP, TGA and JPEG files to Image::Load. For each one it checks that
 * the load fails, that the log contains the expected text, and that an image already holding one
 * 8-bit pixel keeps its size, depth and value. The BMP and TGA files are fixture headers plus a
 * chosen tail of bytes. The JPEG cases start from a real file written by SaveJpeg and cut it or
 * rewrite its frame size. A second test covers missing files, an unknown extension on save, and
 * saving an image that was freed.
 */
#include "engine/render/Image.h"

#include "tests/engine/render/ImageFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Brassmoth;
using namespace ImageFixtures;

namespace {

class ImageMalformedTest : public ImageSandbox {
protected:
    // A small valid JPEG made by the saver, for cases that damage one.
    Bytes ValidJpeg() {
        Image image;
        image.Create(&log, 8, 8, 24);
        image.Fill(Vector4(0.5f, 0.25f, 1.0f, 1.0f));
        // This is EXPECT rather than ASSERT because gtest's ASSERT macros return from the
        // function, which needs a void return type.
        EXPECT_TRUE(image.SaveJpeg(&files, "valid.jpg", 85));
        return ReadFile("valid.jpg");
    }
};

Bytes Tga(TgaHeader header, const Bytes& rest) {
    // The header bytes come first, then the identification, colour map and pixel data the case
    // supplies.
    return TgaHeaderBytes(header) + rest;
}

// imageType defaults to 2. The cases pass 10 for run-length pixel data and 1 for a picture with a
// colour map.
TgaHeader TgaOf(unsigned width, unsigned height, unsigned bits, unsigned imageType = 2) {
    TgaHeader header;
    header.width = width;
    header.height = height;
    header.bits = bits;
    header.imageType = imageType;
    return header;
}

// Puts new frame dimensions into a baseline JPEG's SOF0 header.
Bytes WithFrameSize(Bytes jpeg, unsigned width, unsigned height) {
    std::size_t at = jpeg.find("\xFF\xC0");
    if (at != Bytes::npos) {
        // The height and width are stored big-endian after the marker, length and precision bytes.
        // For example, 4097 becomes 0x10, 0x01. A file without FF C0 is returned unchanged.
        jpeg[at + 5] = static_cast<char>(height >> 8);
        jpeg[at + 6] = static_cast<char>(height & 0xFF);
        jpeg[at + 7] = static_cast<char>(width >> 8);
        jpeg[at + 8] = static_cast<char>(width & 0xFF);
    }
    return jpeg;
}

}  // namespace

TEST_F(ImageMalformedTest, BadFilesFailCleanlyAndLeaveTheImageAlone) {
    struct Case {
        const char* name;
        const char* file;
        Bytes bytes;
        const char* logged;
    };
    TgaHeader withIdentification = TgaOf(1, 1, 24);
    // The header promises 200 identification bytes, but only 4 follow, so skipping them runs past
    // the end.
    withIdentification.identificationLength = 200;
    TgaHeader withColorMap = TgaOf(1, 1, 8, 1);
    // 256 entries of 24 bits need 768 colour-map bytes, but only 300 follow.
    withColorMap.colorMapLength = 256;
    withColorMap.colorMapEntryBits = 24;
    const Bytes jpeg = ValidJpeg();

    // Worked sizes behind the cases. A 4 x 4 24-bit BMP needs 4 rows of 12 bytes, 48 in all, and
    // gets 47. A 2 x 2 24-bit TGA needs 12 pixel bytes and gets 11. An 8-bit BMP palette is 256 x
    // 4 = 1024 bytes, the count in the message. A 16384 x 16384 32-bit picture would be 1 GiB,
    // promised by a 54-byte header. The 4097 cases carry enough data and still fail, so a side of
    // 4097 is refused in all three formats. In the run-length TGA cases, 0x81 repeats one pixel
    // twice and 0x03 starts four literal pixels (12 bytes).
    const Case cases[] = {
        {"bmp wrong magic", "bad.bmp", BmpHeader(1, 1, 24, 0, 0x4D43) + Bytes(4, '\0'),
         "Incorrect \"bad.bmp\" file format"},
        {"bmp header cut", "bad.bmp", BmpHeader(1, 1, 24).substr(0, 20), "Failed to read 54 bytes"},
        {"bmp zero width", "bad.bmp", BmpHeader(0, 1, 24) + Bytes(4, '\0'), "Incorrect \"bad.bmp\" file format"},
        {"bmp too wide", "bad.bmp", BmpHeader(16385, 1, 24), "Incorrect \"bad.bmp\" file format"},
        {"bmp too high", "bad.bmp", BmpHeader(1, 0x7FFFFFFF, 24), "Incorrect \"bad.bmp\" file format"},
        {"bmp top-down rows", "bad.bmp", BmpHeader(1, -1, 24) + Bytes(4, '\0'),
         "Unsupported \"bad.bmp\" file format"},
        {"bmp compressed 8-bit", "bad.bmp", BmpHeader(1, 1, 8, 1) + Bytes(1028, '\0'),
         "Unsupported \"bad.bmp\" file format"},
        {"bmp 16-bit", "bad.bmp", BmpHeader(1, 1, 16) + Bytes(4, '\0'), "Unsupported \"bad.bmp\" file format"},
        {"bmp palette cut", "bad.bmp", BmpHeader(1, 1, 8) + Bytes(100, '\0'), "Failed to read 1024 bytes"},
        {"bmp huge picture promised by a header alone", "bad.bmp", BmpHeader(16384, 16384, 32),
         "Incorrect \"bad.bmp\" file format"},
        {"bmp small picture whose rows the file cannot hold", "bad.bmp", BmpHeader(4, 4, 24) + Bytes(47, '\0'),
         "Incorrect \"bad.bmp\" file format"},
        {"bmp whole rows past the side limit", "bad.bmp", BmpHeader(4097, 1, 8) + Bytes(1024 + 4100, '\0'),
         "Incorrect \"bad.bmp\" file format"},

        {"tga header cut", "bad.tga", Tga(TgaOf(1, 1, 24), "").substr(0, 10), "Failed to read 18 bytes"},
        {"tga zero width", "bad.tga", Tga(TgaOf(0, 1, 24), "abc"), "Incorrect \"bad.tga\" file format"},
        {"tga too wide", "bad.tga", Tga(TgaOf(20000, 1, 8), Bytes(20000, '\0')),
         "Incorrect \"bad.tga\" file format"},
        {"tga identification past the end", "bad.tga", Tga(withIdentification, "abcd"),
         "Incorrect \"bad.tga\" file format"},
        {"tga colour map past the end", "bad.tga", Tga(withColorMap, Bytes(300, '\0')),
         "Incorrect \"bad.tga\" file format"},
        {"tga no pixel data", "bad.tga", Tga(TgaOf(1, 1, 24), ""), "Incorrect \"bad.tga\" file format"},
        {"tga pixels one byte short", "bad.tga", Tga(TgaOf(2, 2, 24), Bytes(11, '\x7F')),
         "Incorrect \"bad.tga\" file format"},
        {"tga depth it cannot read", "bad.tga", Tga(TgaOf(1, 1, 15), Bytes(2, '\0')),
         "Unsupported \"bad.tga\" file format"},
        {"tga runs out of packets", "bad.tga", Tga(TgaOf(2, 2, 24, 10), Bytes("\x81\x01\x02\x03", 4)),
         "Incorrect \"bad.tga\" file format"},
        {"tga raw packet longer than the data", "bad.tga",
         Tga(TgaOf(2, 2, 24, 10), Bytes("\x03\x01\x02\x03\x04\x05\x06", 7)), "Incorrect \"bad.tga\" file format"},
        {"tga repeat packet without its pixel", "bad.tga",
         Tga(TgaOf(4, 1, 24, 10), Bytes("\x01\x01\x02\x03\x04\x05\x06\x81", 8)), "Incorrect \"bad.tga\" file format"},
        {"tga whole rows past the side limit", "bad.tga", Tga(TgaOf(1, 4097, 8), Bytes(4097, '\0')),
         "Incorrect \"bad.tga\" file format"},
        {"tga huge run-length picture from a few bytes", "bad.tga",
         Tga(TgaOf(16384, 16384, 32, 10), Bytes("\xFF\x01\x02\x03\x04", 5)), "Incorrect \"bad.tga\" file format"},

        {"jpeg not a jpeg", "bad.jpg", "hello, world", "Incorrect \"bad.jpg\" file format"},
        {"jpeg empty file", "bad.jpg", "", "Incorrect \"bad.jpg\" file format"},
        {"jpeg start marker only", "bad.jpg", Bytes("\xFF\xD8", 2), "Incorrect \"bad.jpg\" file format"},
        {"jpeg headers cut", "bad.jpg", jpeg.substr(0, 40), "Incorrect \"bad.jpg\" file format"},
        {"jpeg frame of zero width", "bad.jpg", WithFrameSize(jpeg, 0, 8), "Incorrect \"bad.jpg\" file format"},
        {"jpeg frame too large", "bad.jpg", WithFrameSize(jpeg, 20000, 20000), "Incorrect \"bad.jpg\" file format"},
        {"jpeg frame one past the side limit", "bad.jpg", WithFrameSize(jpeg, 8, 4097),
         "Incorrect \"bad.jpg\" file format"},
        {"jpeg huge frame promised by a small file", "bad.jpg", WithFrameSize(jpeg, 16000, 16000),
         "Incorrect \"bad.jpg\" file format"},

        {"unknown extension", "picture.gif", "GIF89a", "Unknown \"picture.gif\" image file type"},
        {"no extension", "picture", "x", "Unknown \"picture\" image file type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.file, c.bytes);
        // The log is cleared for each case, so the text search sees only this case's messages.
        log.ClearMessages();
        Image image;
        // A known 1 x 1 8-bit pixel of 42 lets the checks below catch a failed load that resized
        // or overwrote the image.
        MakeImage(image, 1, 1, 8, {42}, &log);
        EXPECT_FALSE(image.Load(&log, &files, c.file));
        EXPECT_NE(LoggedText().find(c.logged), std::string::npos) << LoggedText();
        EXPECT_EQ(image.GetWidth(), 1u);
        EXPECT_EQ(image.GetBitsPerPixel(), 8u);
        EXPECT_EQ(AllBytes(image), std::vector<int>{42});
    }
}

TEST_F(ImageMalformedTest, MissingFilesAndUnknownTypesAreLogged) {
    Image image;
    // Opening fails before any format check runs, and the image stays empty.
    EXPECT_FALSE(image.Load(&log, &files, "nowhere.tga"));
    EXPECT_NE(LoggedText().find("Failed to open"), std::string::npos) << LoggedText();
    EXPECT_TRUE(image.IsEmpty());

    log.ClearMessages();
    EXPECT_FALSE(image.Load(&log, &files, "nowhere.jpg"));
    EXPECT_NE(LoggedText().find("Failed to open"), std::string::npos) << LoggedText();

    log.ClearMessages();
    MakeImage(image, 1, 1, 24, {1, 2, 3}, &log);
    EXPECT_FALSE(image.Save(&files, "shot.PNG"));
    EXPECT_NE(LoggedText().find("Unknown \"shot.PNG\" image file type"), std::string::npos) << LoggedText();
    // An unknown extension on save is rejected without creating the file.
    EXPECT_FALSE(folder.Exists("shot.PNG"));

    log.ClearMessages();
    Image empty;
    empty.Create(&log, 0, 0, 24);
    // Create with 0 x 0 and then Free leaves an empty image, and saving it must fail with a
    // message naming the file.
    empty.Free();
    EXPECT_FALSE(empty.Save(&files, "empty.bmp"));
    EXPECT_NE(LoggedText().find("Failed to save \"empty.bmp\""), std::string::npos) << LoggedText();
}
