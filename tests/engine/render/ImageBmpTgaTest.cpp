/*
 * Loads hand-built BMP and TGA files through Image and checks the resulting depth, pixels and log,
 * then saves images and checks the bytes written. Files are assembled with the fixture builders
 * and written into the sandbox folder with WriteFile. They are then read with Load, LoadBmp or
 * LoadTga, whose error lines land in the sandbox log that LoggedText joins. Pixels are compared
 * through PixelAt, which counts rows from the bottom, so every expected row index is bottom-up
 * whatever row order the file uses. The TGA tests share one 4 by 3 picture that PictureTga encodes
 * at each depth, coding and origin.
 */
#include "engine/render/Image.h"

#include "tests/engine/render/ImageFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Brassmoth;
using namespace ImageFixtures;

namespace {

// Both fixtures add nothing to the sandbox; they only group the BMP and TGA tests by name.
class ImageBmpTest : public ImageSandbox {};
class ImageTgaTest : public ImageSandbox {};

// Channels are in red, green, blue, alpha order, the order ExpectedPixel returns, while TgaPixel
// writes them blue first.
struct Rgba {
    int r, g, b, a;
};

// A 4 x 3 picture with runs for the run-length coder, bottom row first.
// Channels are multiples of 8 and alphas 0 or 255, so 16-bit pixels hold them exactly.
const Rgba A{8, 16, 24, 255}, B{248, 0, 0, 0}, C{0, 248, 8, 255}, D{40, 80, 120, 0}, E{200, 96, 48, 255};
// Indexed by row from the bottom, then column, like PixelAt. Read bottom-up, the pixels run A A A
// B C D C D E E E E, giving the coder two runs and one stretch with no repeats.
const Rgba Picture[3][4] = {{A, A, A, B}, {C, D, C, D}, {E, E, E, E}};

// 8 bits keeps only red as the grey level. 16 bits packs 5 bits a channel by dividing by 8, with
// the top bit as alpha; for example A becomes 0x8000 | 1<<10 | 2<<5 | 3 = 0x8443. 24 and 32 bits
// store blue, green, red, then alpha at 32.
Bytes TgaPixel(const Rgba& p, unsigned bits) {
    Bytes out;
    switch (bits) {
    case 8:
        PutU8(out, p.r);
        break;
    case 16:
        PutU16(out, (p.a ? 0x8000 : 0) | ((p.r / 8) << 10) | ((p.g / 8) << 5) | (p.b / 8));
        break;
    default:
        PutU8(out, p.b);
        PutU8(out, p.g);
        PutU8(out, p.r);
        if (bits == 32) {
            PutU8(out, p.a);
        }
    }
    return out;
}

// The default case serves 32 bits; ExpectPicture passes 32 for 16-bit files, since those load
// widened.
std::vector<int> ExpectedPixel(const Rgba& p, unsigned bits) {
    switch (bits) {
    case 8:
        return {p.r};
    case 24:
        return {p.r, p.g, p.b};
    default:
        return {p.r, p.g, p.b, p.a};
    }
}

// The picture as a TGA file: plain or run-length coded (repeat packets for
// runs, raw packets otherwise), rows from the bottom or from the top.
Bytes PictureTga(unsigned bits, bool runLength, bool topOrigin) {
    TgaHeader header;
    // Type 3 is grey and 2 true colour; adding 8 selects run-length coding.
    header.imageType = (bits == 8 ? 3 : 2) | (runLength ? 8 : 0);
    header.width = 4;
    header.height = 3;
    header.bits = bits;
    // Descriptor bit 0x20 marks a file stored top row first.
    header.descriptor = topOrigin ? 0x20 : 0;
    header.identificationLength = 3;
    // A 3-byte identification field follows the header, so the reader must skip it to reach the
    // pixels.
    Bytes out = TgaHeaderBytes(header) + "abc";

    std::vector<Bytes> stream;
    for (int r = 0; r < 3; ++r) {
        // With a top origin the file's first row is Picture's row 2, since Picture holds the
        // bottom row first.
        const Rgba* row = Picture[topOrigin ? 2 - r : r];
        for (int x = 0; x < 4; ++x) {
            stream.push_back(TgaPixel(row[x], bits));
        }
    }
    if (!runLength) {
        for (const Bytes& p : stream) {
            out += p;
        }
        return out;
    }
    // A run of two or more equal pixels becomes a repeat packet: a 0x80 | (count - 1) header and
    // one pixel. Anything else becomes a raw packet: a count - 1 header and its pixels. The stream
    // has 12 pixels, so every count fits the 7-bit field.
    for (std::size_t i = 0; i < stream.size();) {
        std::size_t run = 1;
        while (i + run < stream.size() && stream[i + run] == stream[i]) {
            ++run;
        }
        if (run > 1) {
            PutU8(out, 0x80 | (run - 1));
            out += stream[i];
            i += run;
            continue;
        }
        std::size_t raw = 1;
        // A raw packet grows until the next two pixels are equal, leaving that pair to open a
        // repeat packet. Bottom-up, A A A B C D C D E E E E codes as 0x82 A, then 0x04 B C D C D,
        // then 0x83 E.
        while (i + raw < stream.size() &&
               !(i + raw + 1 < stream.size() && stream[i + raw] == stream[i + raw + 1])) {
            ++raw;
        }
        PutU8(out, raw - 1);
        for (std::size_t k = 0; k < raw; ++k) {
            out += stream[i + k];
        }
        i += raw;
    }
    return out;
}

void ExpectPicture(const Image& image, unsigned fileBits) {
    // 16-bit files load as 32-bit images, so both the depth and the expected bytes are checked at
    // 32 bits.
    const unsigned bits = fileBits == 16 ? 32 : fileBits;
    ASSERT_EQ(image.GetWidth(), 4u);
    ASSERT_EQ(image.GetHeight(), 3u);
    ASSERT_EQ(image.GetBitsPerPixel(), bits);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(PixelAt(image, x, y), ExpectedPixel(Picture[y][x], bits)) << x << "," << y;
        }
    }
}

}  // namespace

TEST_F(ImageBmpTest, LoadsEveryDepthBottomRowFirst) {
    // 24 bits, 3 wide: 9 pixel bytes and 3 filler bytes per row.
    Bytes rgb = BmpHeader(3, 2, 24);
    // The pixels are stored blue, green, red, so 01 02 03 reads back as 3, 2, 1. The three 0xEE
    // bytes pad the 9-byte row to 12, a multiple of 4, and must be skipped.
    rgb += Bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9) + Bytes(3, '\xEE');
    rgb += Bytes("\x11\x12\x13\x14\x15\x16\x17\x18\x19", 9) + Bytes(3, '\xEE');
    WriteFile("rgb.bmp", rgb);

    // A 32-bit row is already a multiple of 4 bytes and needs no filler; its bytes are blue,
    // green, red, alpha.
    Bytes rgba = BmpHeader(1, 2, 32) + Bytes("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    WriteFile("rgba.bmp", rgba);

    // colorsUsed stays 0, so the palette has all 256 entries of blue, green, red and a fourth
    // byte; the pixels are indices, expanded to 24 bits on load.
    Bytes indexed = BmpHeader(3, 1, 8);
    for (int k = 0; k < 256; ++k) {
        PutU8(indexed, k);             // blue
        PutU8(indexed, 255 - k);       // green
        PutU8(indexed, (k * 3) % 256); // red
        PutU8(indexed, 0);
    }
    // Indices 0, 1 and 255, plus one filler byte that pads the 3-byte row to 4.
    indexed += Bytes("\x00\x01\xFF", 3) + Bytes(1, '\xEE');
    WriteFile("indexed.bmp", indexed);

    Image image;
    ASSERT_TRUE(image.Load(&log, &files, "rgb.bmp")) << LoggedText();
    EXPECT_EQ(image.GetBitsPerPixel(), 24u);
    EXPECT_EQ(PixelAt(image, 0, 0), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(PixelAt(image, 2, 0), (std::vector<int>{9, 8, 7}));
    EXPECT_EQ(PixelAt(image, 1, 1), (std::vector<int>{0x16, 0x15, 0x14}));

    // The upper-case name is expected to find the lower-case file and still be read as a BMP.
    ASSERT_TRUE(image.Load(&log, &files, "RGBA.BMP")) << LoggedText();
    EXPECT_EQ(image.GetBitsPerPixel(), 32u);
    EXPECT_EQ(PixelAt(image, 0, 0), (std::vector<int>{3, 2, 1, 4}));
    EXPECT_EQ(PixelAt(image, 0, 1), (std::vector<int>{7, 6, 5, 8}));

    ASSERT_TRUE(image.LoadBmp(&log, &files, "indexed.bmp")) << LoggedText();
    EXPECT_EQ(image.GetBitsPerPixel(), 24u);
    // Palette entry 0 is blue 0, green 255, red 0, which reads back red first as 0, 255, 0; entry
    // 1 gives 3, 254, 1.
    EXPECT_EQ(PixelAt(image, 0, 0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(PixelAt(image, 1, 0), (std::vector<int>{3, 254, 1}));
    EXPECT_EQ(PixelAt(image, 2, 0), (std::vector<int>{(255 * 3) % 256, 0, 255}));
    // A clean load logs nothing.
    EXPECT_EQ(log.GetMessageCount(), 0) << LoggedText();
}

// Image editors write 108- and 124-byte info headers: the palette follows the
// info header and the pixels start at the header's pixel offset, past any gap.
TEST_F(ImageBmpTest, ReadsThePaletteAfterTheInfoHeaderAndThePixelsFromTheirOffset) {
    BmpLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.bits = 8;
    // The palette starts at 14 + 124 = 138 and its three entries end at 150. The 6 gap bytes bring
    // the pixel offset to 156, as checked below.
    layout.infoSize = 124;
    layout.colorsUsed = 3;
    layout.gap = 6;
    Bytes indexed = BmpHeaderOf(layout);
    ASSERT_EQ(indexed.size(), 138u);
    // The gap is filled with 0x02, so pixels read from the end of the palette instead of from the
    // offset would start with index 2 rather than 0.
    indexed += Bytes("\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0", 12) + Bytes(layout.gap, '\x02');
    // The bottom row holds indices 0, 1, 2; the top row holds 2, 2 and 0xFF, an index past the
    // three colours used.
    indexed += Bytes("\x00\x01\x02", 3) + Bytes(1, '\xEE') + Bytes("\x02\x02\xFF", 3) + Bytes(1, '\xEE');
    ASSERT_EQ(GetU32(indexed, 10), 156u);
    WriteFile("v5.bmp", indexed);

    Image image;
    ASSERT_TRUE(image.Load(&log, &files, "v5.bmp")) << LoggedText();
    EXPECT_EQ(image.GetBitsPerPixel(), 24u);
    EXPECT_EQ(PixelAt(image, 0, 0), (std::vector<int>{0x30, 0x20, 0x10}));
    EXPECT_EQ(PixelAt(image, 1, 0), (std::vector<int>{0x60, 0x50, 0x40}));
    EXPECT_EQ(PixelAt(image, 2, 0), (std::vector<int>{0x90, 0x80, 0x70}));
    EXPECT_EQ(PixelAt(image, 0, 1), (std::vector<int>{0x90, 0x80, 0x70}));
    EXPECT_EQ(PixelAt(image, 2, 1), (std::vector<int>{0, 0, 0})) << "an index past the colours used is black";
    EXPECT_EQ(log.GetMessageCount(), 0) << LoggedText();
}

TEST_F(ImageBmpTest, ReadsThirtyTwoBitFilesWithTheMasksOfPlainPixels) {
    // The masks place red, green and blue in a little-endian pixel so that the bytes fall blue,
    // green, red, alpha, as in a plain 32-bit file.
    const std::vector<std::uint32_t> plain = {0x00FF0000, 0x0000FF00, 0x000000FF};
    const std::vector<std::uint32_t> withAlpha = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    struct Case {
        const char* what;
        std::uint32_t infoSize;
        std::vector<std::uint32_t> masks;
        std::uint32_t gap;
    } cases[] = {
        {"masks after a 40-byte info header", 40, plain, 0},
        {"masks inside a 108-byte info header", 108, withAlpha, 0},
        {"masks inside a 124-byte info header, pixels after a gap", 124, withAlpha, 8},
    };
    for (const Case& c : cases) {
        BmpLayout layout;
        layout.width = 2;
        layout.height = 1;
        layout.bits = 32;
        layout.compression = 3;
        layout.infoSize = c.infoSize;
        // Compression 3 means bit fields. With a 40-byte info header BmpHeaderOf puts the masks
        // after it, and with 108 or 124 bytes inside it, so the pixel offset differs between
        // cases.
        layout.masks = c.masks;
        layout.gap = c.gap;
        // The 0x55 gap bytes sit between the headers and the pixels; only the header's pixel
        // offset lets the loader pass them.
        WriteFile("fields.bmp", BmpHeaderOf(layout) + Bytes(c.gap, '\x55') + Bytes("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
        Image image;
        ASSERT_TRUE(image.Load(&log, &files, "fields.bmp")) << c.what << ": " << LoggedText();
        EXPECT_EQ(image.GetBitsPerPixel(), 32u) << c.what;
        EXPECT_EQ(PixelAt(image, 0, 0), (std::vector<int>{3, 2, 1, 4})) << c.what;
        EXPECT_EQ(PixelAt(image, 1, 0), (std::vector<int>{7, 6, 5, 8})) << c.what;
    }
    EXPECT_EQ(log.GetMessageCount(), 0) << LoggedText();
}

TEST_F(ImageBmpTest, RefusesHeadersItCannotReadAndOffsetsPastTheEnd) {
    const Bytes pixels(8, '\x11');
    // Builds a valid 2 by 1 32-bit file, lets change edit the layout, then lets patch overwrite
    // bytes of the finished file to set fields the layout cannot express.
    auto file = [&](std::function<void(BmpLayout&)> change, std::function<void(Bytes&)> patch = nullptr) {
        BmpLayout layout;
        layout.width = 2;
        layout.height = 1;
        layout.bits = 32;
        change(layout);
        Bytes bytes = BmpHeaderOf(layout) + Bytes(layout.gap, '\0') + pixels;
        if (patch)
            patch(bytes);
        return bytes;
    };
    // Returns a patch that writes value little-endian over the four bytes at the given offset;
    // offset 14 holds the info-header size and 10 the pixel offset.
    auto setU32 = [](std::size_t at, std::uint32_t value) {
        return [at, value](Bytes& bytes) {
            Bytes field;
            PutU32(field, value);
            bytes.replace(at, 4, field);
        };
    };
    const char* unsupported = "Unsupported \"bad.bmp\" file format";
    const char* incorrect = "Incorrect \"bad.bmp\" file format";
    struct Case {
        const char* what;
        Bytes bytes;
        // The expected log text is "unsupported" for layouts the reader does not handle and
        // "incorrect" for values the file contradicts. The file is 54 + 8 = 62 bytes, so a pixel
        // offset of 62 leaves no pixels. The cut palette keeps 20 of its 64 bytes.
        const char* logged;
    } cases[] = {
        {"a 12-byte info header", file([](BmpLayout&) {}, setU32(14, 12)), unsupported},
        {"a 39-byte info header", file([](BmpLayout&) {}, setU32(14, 39)), unsupported},
        {"an info header past the end", file([](BmpLayout&) {}, setU32(14, 0xFFFFFFF0)), incorrect},
        {"a pixel offset past the end", file([](BmpLayout&) {}, setU32(10, 200)), incorrect},
        {"a pixel offset at the end", file([](BmpLayout&) {}, setU32(10, 62)), incorrect},
        {"a pixel offset of four gigabytes", file([](BmpLayout&) {}, setU32(10, 0xFFFFFFFF)), incorrect},
        {"run-length compression", file([](BmpLayout& l) { l.compression = 1; }), unsupported},
        {"compression 4", file([](BmpLayout& l) { l.compression = 4; }), unsupported},
        {"bit fields of 24-bit pixels",
         file([](BmpLayout& l) { l.bits = 24; l.compression = 3; l.masks = {0xFF0000, 0xFF00, 0xFF}; }), unsupported},
        {"red and blue masks exchanged",
         file([](BmpLayout& l) { l.compression = 3; l.masks = {0xFF, 0xFF00, 0xFF0000}; }), unsupported},
        {"no alpha mask in a 124-byte header",
         file([](BmpLayout& l) { l.compression = 3; l.infoSize = 124; l.masks = {0xFF0000, 0xFF00, 0xFF, 0}; }),
         unsupported},
        {"257 colours used", file([](BmpLayout& l) { l.bits = 8; l.colorsUsed = 257; }), incorrect},
        {"a palette cut short",
         file([](BmpLayout& l) { l.bits = 8; l.colorsUsed = 16; }, [](Bytes& b) { b.resize(54 + 20); }),
         "Failed to read 64 bytes"},
    };
    for (const Case& c : cases) {
        // Cleared on each pass so the search only matches this file's messages.
        log.ClearMessages();
        WriteFile("bad.bmp", c.bytes);
        Image image;
        EXPECT_FALSE(image.Load(&log, &files, "bad.bmp")) << c.what;
        // A refused load leaves the image empty.
        EXPECT_TRUE(image.IsEmpty()) << c.what;
        EXPECT_NE(LoggedText().find(c.logged), std::string::npos) << c.what << ": " << LoggedText();
    }
}

// Rows the file cannot hold are refused before the picture is made; the
// last row needs no filler.
TEST_F(ImageBmpTest, RowsRunningShortAreRefused) {
    // A 2-wide 24-bit row is 6 bytes padded to 8. Three rows need 8 + 8 + 6 = 22 bytes, but only 8
    // + 3 follow, so the second row runs short.
    Bytes file = BmpHeader(2, 3, 24) + Bytes("\x01\x02\x03\x04\x05\x06", 6) + Bytes(2, '\0') + Bytes("\x07\x08\x09", 3);
    WriteFile("short.bmp", file);
    Image image;
    EXPECT_FALSE(image.Load(&log, &files, "short.bmp"));
    EXPECT_NE(LoggedText().find("Incorrect \"short.bmp\" file format"), std::string::npos) << LoggedText();
    EXPECT_TRUE(image.IsEmpty());

    // Adds the 3 bytes that finish row two, its 2 filler bytes and a 6-byte last row without
    // filler: 22 bytes in all.
    WriteFile("whole.bmp", file + Bytes(3, '\x0A') + Bytes(2, '\0') + Bytes(6, '\x0B'));
    EXPECT_TRUE(image.Load(&log, &files, "whole.bmp")) << LoggedText();
    EXPECT_EQ(PixelAt(image, 1, 2), (std::vector<int>{11, 11, 11}));
}

TEST_F(ImageBmpTest, SaveWritesAPaddedBottomUpFile) {
    Image image;
    // Pixel bytes are given bottom row first; each row's 9 bytes are padded to 12 in the file.
    MakeImage(image, 3, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}, &log);
    // A backslash path is saved into a subfolder that was not made beforehand, and is read back
    // through the forward-slash path.
    ASSERT_TRUE(image.Save(&files, "out\\saved.bmp")) << LoggedText();

    Bytes file = ReadFile("out/saved.bmp");
    // 54 header bytes plus two 12-byte rows.
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(GetU32(file, 2), file.size());
    EXPECT_EQ(GetU32(file, 10), 54u);
    EXPECT_EQ(GetU32(file, 14), 40u);
    EXPECT_EQ(GetU32(file, 18), 3u);
    EXPECT_EQ(GetU32(file, 22), 2u);
    EXPECT_EQ(GetU16(file, 26), 1u);
    EXPECT_EQ(GetU16(file, 28), 24u);
    EXPECT_EQ(GetU32(file, 30), 0u);
    // 24 is the size of the pixel data, followed by the two resolution fields.
    EXPECT_EQ(GetU32(file, 34), 24u);
    EXPECT_EQ(GetU32(file, 38), 2835u);
    EXPECT_EQ(GetU32(file, 42), 2835u);
    // The bottom row comes first, each pixel reversed to blue, green, red, then three zero filler
    // bytes.
    EXPECT_EQ(file.substr(54, 12), Bytes("\x03\x02\x01\x06\x05\x04\x09\x08\x07\0\0\0", 12));

    Image loaded;
    ASSERT_TRUE(loaded.Load(&log, &files, "out\\saved.bmp"));
    EXPECT_EQ(AllBytes(loaded), AllBytes(image));
}

TEST_F(ImageBmpTest, SaveKeepsAlphaAndWritesGreyAsAPalette) {
    Image rgba;
    // A 32-bit image keeps its alpha and comes back at 32 bits.
    MakeImage(rgba, 2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 8}, &log);
    ASSERT_TRUE(rgba.SaveBmp(&files, "rgba.bmp"));
    Image loaded;
    ASSERT_TRUE(loaded.LoadBmp(&log, &files, "rgba.bmp"));
    EXPECT_EQ(loaded.GetBitsPerPixel(), 32u);
    EXPECT_EQ(AllBytes(loaded), AllBytes(rgba));

    Image grey;
    MakeImage(grey, 3, 1, 8, {0, 128, 255}, &log);
    ASSERT_TRUE(grey.SaveBmp(&files, "grey.bmp"));
    Bytes file = ReadFile("grey.bmp");
    // Grey is saved as 8 bits with a 256-entry palette of 1024 bytes, and its 3-byte row is padded
    // to 4.
    ASSERT_EQ(file.size(), 54u + 1024 + 4);
    EXPECT_EQ(GetU32(file, 10), 54u + 1024);
    EXPECT_EQ(GetU16(file, 28), 8u);
    // Palette entry 200 has all four bytes 0xC8, which is 200.
    EXPECT_EQ(GetU32(file, 54 + 4 * 200), 0xC8C8C8C8u);
    ASSERT_TRUE(loaded.LoadBmp(&log, &files, "grey.bmp"));
    // Reading the palette back gives 24-bit colour, with each grey repeated in three channels.
    EXPECT_EQ(loaded.GetBitsPerPixel(), 24u);
    EXPECT_EQ(AllBytes(loaded), (std::vector<int>{0, 0, 0, 128, 128, 128, 255, 255, 255}));
}

TEST_F(ImageBmpTest, BmpSavedAsTgaStoresTheTopRowFirst) {
    // One pixel wide: the bottom pixel 01 02 03 and the top pixel 04 05 06, each padded to 4
    // bytes.
    Bytes rgb = BmpHeader(1, 2, 24) + Bytes("\x01\x02\x03\0\x04\x05\x06\0", 8);
    WriteFile("two.bmp", rgb);
    Image image;
    ASSERT_TRUE(image.Load(&log, &files, "two.bmp"));
    ASSERT_TRUE(image.Save(&files, "two.tga"));

    Bytes tga = ReadFile("two.tga");
    ASSERT_EQ(tga.size(), 18u + 6);
    // Type 2 is uncompressed true colour, here 24 bits, with descriptor 0x20 for top row first.
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[16], 24);
    EXPECT_EQ(static_cast<unsigned char>(tga[17]), 0x20u);
    // The top pixel comes first, still blue, green, red as in the BMP, and there is no row
    // padding.
    EXPECT_EQ(tga.substr(18), Bytes("\x04\x05\x06\x01\x02\x03", 6));

    Image loaded;
    ASSERT_TRUE(loaded.Load(&log, &files, "two.tga"));
    EXPECT_EQ(AllBytes(loaded), AllBytes(image));
}

TEST_F(ImageTgaTest, EveryDepthCodingAndOriginGivesTheSamePicture) {
    // All 16 combinations of depth, coding and origin must decode to the same picture.
    for (unsigned bits : {8u, 16u, 24u, 32u}) {
        for (bool runLength : {false, true}) {
            for (bool topOrigin : {false, true}) {
                SCOPED_TRACE(testing::Message() << bits << " bits, run-length " << runLength << ", top origin "
                                                << topOrigin);
                WriteFile("picture.tga", PictureTga(bits, runLength, topOrigin));
                Image image;
                ASSERT_TRUE(image.Load(&log, &files, "picture.tga")) << LoggedText();
                ExpectPicture(image, bits);
            }
        }
    }
}

TEST_F(ImageTgaTest, RunLengthPacketsRepeatOrCopyAndAreCutAtTheEnd) {
    TgaHeader header;
    header.imageType = 10;
    header.width = 8;
    header.bits = 24;
    // Type 10 is run-length true colour. Packet 0x83 repeats one pixel four times and packet 0x03
    // copies four raw pixels, which fills the 8-pixel row.
    Bytes file = TgaHeaderBytes(header) + Bytes("\x83\x01\x02\x03", 4) +
                 Bytes("\x03\x10\x11\x12\x20\x21\x22\x30\x31\x32\x40\x41\x42", 13);
    WriteFile("runs.tga", file);
    Image image;
    ASSERT_TRUE(image.Load(&log, &files, "runs.tga")) << LoggedText();
    for (std::uint32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(PixelAt(image, x, 0), (std::vector<int>{3, 2, 1}));
    }
    EXPECT_EQ(PixelAt(image, 4, 0), (std::vector<int>{0x12, 0x11, 0x10}));
    EXPECT_EQ(PixelAt(image, 7, 0), (std::vector<int>{0x42, 0x41, 0x40}));

    // A packet reaching past the last pixel is cut there.
    header.width = 2;
    // The same 0x83 packet meets a 2-pixel image: only two pixels are written and the load still
    // succeeds.
    WriteFile("cut.tga", TgaHeaderBytes(header) + Bytes("\x83\x01\x02\x03", 4));
    ASSERT_TRUE(image.Load(&log, &files, "cut.tga")) << LoggedText();
    EXPECT_EQ(image.GetWidth(), 2u);
    EXPECT_EQ(PixelAt(image, 1, 0), (std::vector<int>{3, 2, 1}));
}

TEST_F(ImageTgaTest, SixteenBitPixelsWidenWithOneBitAlpha) {
    TgaHeader header;
    header.width = 3;
    header.bits = 16;
    Bytes file = TgaHeaderBytes(header);
    // 0xFFFF sets alpha and all three 5-bit channels to 31, which widen to 31 * 8 = 248. 0x7C00 is
    // red only with alpha clear, and 0x83E0 is green with alpha set.
    PutU16(file, 0xFFFF);
    PutU16(file, 0x7C00);
    PutU16(file, 0x83E0);
    WriteFile("sixteen.tga", file);
    Image image;
    ASSERT_TRUE(image.Load(&log, &files, "sixteen.tga"));
    EXPECT_EQ(image.GetBitsPerPixel(), 32u);
    EXPECT_EQ(PixelAt(image, 0, 0), (std::vector<int>{248, 248, 248, 255}));
    EXPECT_EQ(PixelAt(image, 1, 0), (std::vector<int>{248, 0, 0, 0}));
    EXPECT_EQ(PixelAt(image, 2, 0), (std::vector<int>{0, 248, 0, 255}));
}

TEST_F(ImageTgaTest, SaveWritesTopLeftOriginAndAGreyMapForGrey) {
    Image grey;
    MakeImage(grey, 2, 2, 8, {1, 2, 3, 4}, &log);
    ASSERT_TRUE(grey.SaveTga(&files, "grey.tga"));
    Bytes file = ReadFile("grey.tga");
    // Grey is saved colour-mapped: an 18-byte header, 256 map entries of 3 bytes, then 4 index
    // bytes.
    ASSERT_EQ(file.size(), 18u + 768 + 4);
    // Colour map type 1 and image type 1; the map holds 256 entries of 24 bits, its length read at
    // offset 5.
    EXPECT_EQ(file[1], 1);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(GetU16(file, 5), 256u);
    EXPECT_EQ(file[7], 24);
    EXPECT_EQ(file[16], 8);
    EXPECT_EQ(static_cast<unsigned char>(file[17]), 0x20u);
    // Map entry 77 is grey 77 in all three bytes.
    EXPECT_EQ(file.substr(18 + 3 * 77, 3), Bytes(3, 77));
    // The top row 3, 4 is written before the bottom row 1, 2.
    EXPECT_EQ(file.substr(18 + 768), Bytes("\x03\x04\x01\x02", 4));
    Image loaded;
    ASSERT_TRUE(loaded.LoadTga(&log, &files, "grey.tga"));
    // Read back through its map, the file gives an 8-bit image again, unlike the BMP palette.
    EXPECT_EQ(loaded.GetBitsPerPixel(), 8u);
    EXPECT_EQ(AllBytes(loaded), AllBytes(grey));

    Image rgba;
    MakeImage(rgba, 1, 2, 32, {1, 2, 3, 4, 5, 6, 7, 8}, &log);
    ASSERT_TRUE(rgba.SaveTga(&files, "rgba.tga"));
    file = ReadFile("rgba.tga");
    // No colour map, and image type 2 for true colour.
    EXPECT_EQ(file[1], 0);
    EXPECT_EQ(file[2], 2);
    // The top pixel 5 6 7 8 comes first, each pixel written blue, green, red, alpha.
    EXPECT_EQ(file.substr(18), Bytes("\x07\x06\x05\x08\x03\x02\x01\x04", 8));
    ASSERT_TRUE(loaded.LoadTga(&log, &files, "rgba.tga"));
    EXPECT_EQ(AllBytes(loaded), AllBytes(rgba));
}
