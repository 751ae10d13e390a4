/*
 * Tests the WAV, OGG and silent sound file readers on files written into a temporary data folder,
 * reading them back through ReadAll. They pin the header fields each reader reports, the bytes it
 * delivers before and after Rewind, and the exact error text raised for a refused or cut file. For
 * OGG they also cover the static Source callbacks and the single warning logged for a cut or
 * damaged stream. The fixture declares folder before log and files, so the folder exists when
 * those two are constructed from its path.
 */
#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/sound/SoundFileReader.h"
#include "engine/sound/SoundFileReaderOGG.h"
#include "engine/sound/SoundFileReaderWAV.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Brassmoth;
using namespace SoundFixtures;

namespace {

class SoundFileReaderTest : public ::testing::Test {
protected:
    SoundFileReaderTest() : log("Reader tests", false, false, folder.Path(), "log"), files(&log, folder.Path(), "") {}

    void WriteData(const std::string& name, const std::string& bytes) { folder.Write("data/" + name, bytes); }

    // Everything the reader delivers, in reads of chunk bytes.
    static std::string ReadAll(SoundFileReader& reader, std::uint32_t chunk = 1000)
    {
        std::string all;
        std::string piece(chunk, '\0');
        // The guard stops a reader that never reports the end from hanging the test. Short reads
        // in the middle are fine because only got bytes are appended.
        for (int guard = 0; guard < 100000; ++guard) {
            std::uint32_t got = 0;
            bool end = false;
            reader.Read(piece.data(), chunk, got, end);
            all.append(piece.data(), got);
            if (end)
                break;
        }
        return all;
    }

    TestSupport::TempDir folder;
    MessageManager log;
    FileManager files;
};

TEST_F(SoundFileReaderTest, WavDeliversItsPcmDataInAnyLayout)
{
    struct Case {
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
    };
    const std::string data = "\x01\x80\x7F\xFF\x00\x10\x20\x30";
    // Every layout gets the same eight bytes. Reads of 3 bytes do not line up with the 1, 2 or 4
    // bytes of a frame, so the reader must accept arbitrary counts.
    for (const Case& c : {Case{1, 8, 11025}, Case{2, 8, 22050}, Case{1, 16, 44100}, Case{2, 16, 22050}}) {
        WriteData("tone.wav", Wav(c.channels, c.bits, c.rate, data));
        SoundFileReaderWAV reader(&log, &files, "tone.wav");
        EXPECT_EQ(reader.GetChannels(), c.channels);
        EXPECT_EQ(reader.GetBitsPerSample(), c.bits);
        EXPECT_EQ(reader.GetSampleRate(), c.rate);
        EXPECT_EQ(reader.GetDataSize(), data.size());
        EXPECT_EQ(ReadAll(reader, 3), data);
        reader.Rewind();
        EXPECT_EQ(ReadAll(reader), data) << "after a rewind";
    }
}

TEST_F(SoundFileReaderTest, WavSkipsOtherChunksAndShortFormatChunks)
{
    // A list chunk before the format, a format chunk too short to use, an
    // odd-sized chunk between format and data (no pad byte).
    WriteData("chunks.wav", Riff(Chunk("LIST", "INFOabcd") + Chunk("fmt ", FormatBody(1, 2, 8000, 16).substr(0, 14)) +
                                 Chunk("fmt ", FormatBody(1, 1, 11025, 8) + "xy") + Chunk("junk", "odd") +
                                 Chunk("data", "\x10\x20\x30")));
    SoundFileReaderWAV reader(&log, &files, "chunks.wav");
    // These values come from the second format chunk: the first, cut to 14 of its 16 bytes, is
    // passed over, and two extra bytes after a full body do not make it unusable.
    EXPECT_EQ(reader.GetChannels(), 1u);
    EXPECT_EQ(reader.GetSampleRate(), 11025u);
    EXPECT_EQ(reader.GetBitsPerSample(), 8u);
    EXPECT_EQ(ReadAll(reader), "\x10\x20\x30");
}

TEST_F(SoundFileReaderTest, WavRefusesFilesItCannotPlayNamingFileAndFault)
{
    const std::string format = Chunk("fmt ", FormatBody(1, 1, 22050, 16));
    const std::string data = Chunk("data", "\x01\x02");
    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    };
    // Float samples (tag 3), 24 bits and 3 channels are all reported as "no format chunk", as is
    // any chunk whose declared size of 1000 runs past the file. A file that ends exactly where its
    // RIFF size says, right after the format chunk, reports "no data chunk" rather than a short
    // read.
    const Case cases[] = {
        {"not RIFF", "RIFX" + U32(20) + "WAVE" + format + data, "no RIFF header"},
        {"RIFF size 0", "RIFF" + U32(0) + "WAVE" + format + data, "no RIFF header"},
        {"not WAVE", "RIFF" + U32(20) + "AVI " + format + data, "no RIFF header"},
        {"float samples", Riff(Chunk("fmt ", FormatBody(3, 1, 22050, 32)) + data), "no format chunk"},
        {"24 bits", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 24)) + data), "no format chunk"},
        {"3 channels", Riff(Chunk("fmt ", FormatBody(1, 3, 22050, 16)) + data), "no format chunk"},
        {"no format", Riff(data), "no format chunk"},
        {"format chunk past the end", Riff(format.substr(0, 4) + U32(1000) + format.substr(8) + data),
         "no format chunk"},
        {"chunk past the end", Riff(Chunk("LIST", "ab").substr(0, 4) + U32(1000) + "ab" + format + data),
         "no format chunk"},
        {"no data", Riff(format + Chunk("LIST", "abcd")), "no data chunk"},
        {"format ends the file", Riff(format), "no data chunk"},
    };
    for (const Case& c : cases) {
        WriteData("bad.wav", c.bytes);
        try {
            SoundFileReaderWAV reader(&log, &files, "bad.wav");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FileError& error) {
            // The expected name is joined to the data folder with a backslash on every platform.
            EXPECT_EQ(error.GetMessage(), std::string("Failed to load \"data\\bad.wav\" sound file - ") + c.fault)
                << c.what;
        }
    }
}

TEST_F(SoundFileReaderTest, WavEndingInsideAHeaderGivesTheFileLayersShortReadError)
{
    const std::string format = Chunk("fmt ", FormatBody(1, 1, 22050, 16));
    struct Case {
        const char* what;
        std::string bytes;
        std::uint32_t count;  // the read that came short
    };
    const Case cases[] = {
        {"inside the RIFF id", "RI", 4},
        {"inside the RIFF size", "RIFF" + U16(20), 4},
        {"inside the form", "RIFF" + U32(20) + "WA", 4},
        {"at the end of the RIFF header", "RIFF" + U32(20) + "WAVE", 4},
        {"inside a chunk id", Riff("fm"), 4},
        {"inside a chunk size", Riff("fmt " + U16(16)), 4},
        {"inside the format fields", Riff(format.substr(0, 14)), 16},
        {"inside the data chunk's header", Riff(format + "da"), 4},
    };
    for (const Case& c : cases) {
        WriteData("cut.wav", c.bytes);
        // The path is taken from the file layer itself, so the expected message matches however
        // that layer spells a full path; the temporary unique_ptr closes the file at once.
        const std::string path = std::unique_ptr<FileBinary>(files.Open("data\\cut.wav", false, false))->GetPath();
        try {
            SoundFileReaderWAV reader(&log, &files, "cut.wav");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FileError& error) {
            EXPECT_EQ(error.GetMessage(),
                      "Failed to read " + std::to_string(c.count) + " bytes from \"" + path + "\" file")
                << c.what;
        }
    }
}

TEST_F(SoundFileReaderTest, WavWithoutChannelsOrRateIsReadAsItStands)
{
    struct Case {
        std::uint16_t channels;
        std::uint32_t rate;
    };
    // A zero channel count or rate is not checked: the reader opens the file and reports these
    // fields as they are.
    for (const Case& c : {Case{0, 22050}, Case{1, 0}, Case{0, 0}}) {
        WriteData("odd.wav", Riff(Chunk("fmt ", FormatBody(1, c.channels, c.rate, 16)) + Chunk("data", "abcd")));
        SoundFileReaderWAV reader(&log, &files, "odd.wav");
        EXPECT_EQ(reader.GetChannels(), c.channels);
        EXPECT_EQ(reader.GetSampleRate(), c.rate);
        EXPECT_EQ(ReadAll(reader), "abcd");
    }
}

TEST_F(SoundFileReaderTest, WavDataShorterThanDeclaredEndsEarly)
{
    WriteData("short.wav", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 8)) + "data" + U32(1000) + "abcdef"));
    SoundFileReaderWAV reader(&log, &files, "short.wav");
    // The declared size of 1000 is reported even though only 6 bytes follow. Reading stops at the
    // file's end with end set, and a further read gives 0 bytes with end still set.
    EXPECT_EQ(reader.GetDataSize(), 1000u);
    std::string buffer(100, '\0');
    std::uint32_t got = 0;
    bool end = false;
    reader.Read(buffer.data(), 100, got, end);
    EXPECT_EQ(got, 6u);
    EXPECT_TRUE(end);
    reader.Read(buffer.data(), 100, got, end);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(end);
}

TEST_F(SoundFileReaderTest, ZeroCountReadsNothingAndReportsTheEnd)
{
    WriteData("tone.wav", Wav(1, 8, 22050, "abcd"));
    SoundFileReaderWAV wav(&log, &files, "tone.wav");
    SoundFileReaderEMP silent(&log, &files);
    for (SoundFileReader* reader : {static_cast<SoundFileReader*>(&wav), static_cast<SoundFileReader*>(&silent)}) {
        char byte = 'x';
        // got starts at 5, so the check below shows that a zero-count read overwrites it.
        std::uint32_t got = 5;
        bool end = false;
        reader->Read(&byte, 0, got, end);
        EXPECT_EQ(got, 0u);
        EXPECT_TRUE(end);
        EXPECT_EQ(byte, 'x');
    }
    // The zero-count read did not move the WAV's position: all four bytes still come.
    EXPECT_EQ(ReadAll(wav), "abcd");
}

TEST_F(SoundFileReaderTest, MissingFilePassesTheFileLayersError)
{
    EXPECT_THROW(SoundFileReaderWAV(&log, &files, "missing.wav"), FileError);
    EXPECT_THROW(SoundFileReaderOGG(&log, &files, "missing.ogg"), FileError);
}

TEST_F(SoundFileReaderTest, SilentReaderGivesEightBytesOfSilence)
{
    SoundFileReaderEMP reader(&log, &files);
    // The silent reader describes eight mono 8-bit frames at 22050 Hz; 0x80 is the midpoint, that
    // is silence, of unsigned 8-bit PCM.
    EXPECT_EQ(reader.GetDataSize(), 8u);
    EXPECT_EQ(reader.GetChannels(), 1u);
    EXPECT_EQ(reader.GetBitsPerSample(), 8u);
    EXPECT_EQ(reader.GetSampleRate(), 22050u);
    std::string buffer(20, 'x');
    std::uint32_t got = 0;
    bool end = false;
    reader.Read(buffer.data(), 5, got, end);
    EXPECT_EQ(got, 5u);
    EXPECT_FALSE(end);
    reader.Read(buffer.data() + 5, 15, got, end);
    // Only 3 of the 15 bytes requested remain after the first 5, and end is set. The 'x' bytes
    // after them show nothing past got is written.
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(end);
    EXPECT_EQ(buffer, std::string(8, '\x80') + std::string(12, 'x'));
    reader.Rewind();
    EXPECT_EQ(ReadAll(reader), std::string(8, '\x80'));
}

TEST_F(SoundFileReaderTest, OggDecodesToSixteenBitPcmOfItsLength)
{
    struct Case {
        int channels;
        long rate;
        std::uint32_t frames;
    };
    for (const Case& c : {Case{1, 22050, 4410}, Case{2, 44100, 3000}}) {
        WriteData("Tone.ogg", EncodeOgg(c.channels, c.rate, c.frames));
        // The file is written as "Tone.ogg" and opened as "tone.OGG", so the name lookup must not
        // depend on case.
        SoundFileReaderOGG reader(&log, &files, "tone.OGG");
        EXPECT_EQ(reader.GetChannels(), static_cast<std::uint32_t>(c.channels));
        EXPECT_EQ(reader.GetSampleRate(), static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(reader.GetBitsPerSample(), 16u);
        // Decoded size is frames × channels × 2 bytes: 4410 × 1 × 2 = 8820, and 3000 × 2 × 2 =
        // 12000.
        EXPECT_EQ(reader.GetDataSize(), c.frames * c.channels * 2u);

        const std::string pcm = ReadAll(reader, 4096);
        ASSERT_EQ(pcm.size(), reader.GetDataSize());
        // A half-scale sine: its RMS is about 0.35 of full scale.
        double sum = 0.0;
        for (std::int16_t sample : Samples16(pcm))
            sum += static_cast<double>(sample) * sample;
        // A sine of amplitude 0.5 has an RMS of 0.5 / √2 ≈ 0.354. pcm.size() / 2 is the sample
        // count, and the 0.05 margin allows for lossy encoding.
        EXPECT_NEAR(std::sqrt(sum / (pcm.size() / 2)) / 32768.0, 0.354, 0.05);

        reader.Rewind();
        // Reads of 999 bytes split 16-bit samples across calls, yet the second decode must match
        // the first byte for byte.
        const std::string again = ReadAll(reader, 999);
        EXPECT_EQ(again.size(), pcm.size());
        EXPECT_TRUE(again == pcm) << "a rewind decodes the same data again";
    }
}

TEST_F(SoundFileReaderTest, OggThatIsNotVorbisIsAnIncorrectFormat)
{
    const std::string ogg = EncodeOgg(1, 22050, 2000);
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : {Case{"empty", ""}, Case{"text", std::string(5000, 'a')}, Case{"a wav", Wav(1, 8, 8000, "ab")},
                          Case{"first page only", ogg.substr(0, 58)}}) {
        WriteData("bad.ogg", c.bytes);
        try {
            SoundFileReaderOGG reader(&log, &files, "bad.ogg");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FileError& error) {
            EXPECT_EQ(error.GetMessage(), "Failed to load \"data\\bad.ogg\" sound file - incorrect format") << c.what;
        }
    }
}

TEST_F(SoundFileReaderTest, OggCallbacksKeepTheirOwnPositionUpToTheEnd)
{
    WriteData("ten.bin", "0123456789");
    std::unique_ptr<FileBinary> file(files.Open("data\\ten.bin", false, false));
    SoundFileReaderOGG::Source source{file.get(), 0};
    using S = SoundFileReaderOGG::Source;
    char bytes[16] = {};

    EXPECT_EQ(S::Read(bytes, 1, 4, &source), 4u);
    EXPECT_EQ(std::string(bytes, 4), "0123");
    // Read works like fread: it asks for 5 items of 3 bytes with 6 bytes left, so it delivers 2
    // whole items and the position reaches 10.
    EXPECT_EQ(S::Read(bytes, 3, 5, &source), 2u) << "whole items only: 6 bytes left";
    EXPECT_EQ(S::Tell(&source), 10) << "the end itself, not the last byte";

    struct Case {
        std::int64_t offset;
        int whence;
        int result;
        long position;
    };
    // Seeking to exactly the end (10) succeeds, but anything before 0 or past 10 fails with -1. A
    // failed seek, including the second +2 from 9 and an unknown whence of 99, leaves the position
    // where it was.
    const Case seeks[] = {
        {0, SEEK_END, 0, 10}, {-3, SEEK_END, 0, 7}, {2, SEEK_CUR, 0, 9},  {2, SEEK_CUR, -1, 9},
        {-1, SEEK_SET, -1, 9}, {11, SEEK_SET, -1, 9}, {4, SEEK_SET, 0, 4}, {1, 99, -1, 4},
    };
    for (const Case& c : seeks) {
        EXPECT_EQ(S::Seek(&source, c.offset, c.whence), c.result) << c.offset << " " << c.whence;
        EXPECT_EQ(S::Tell(&source), c.position) << c.offset << " " << c.whence;
    }
    EXPECT_EQ(S::Read(bytes, 1, 2, &source), 2u);
    EXPECT_EQ(std::string(bytes, 2), "45");

    S::Seek(&source, 0, SEEK_END);
    // errno is set beforehand so the check proves that a read at the end clears it rather than
    // leaving a stale value.
    errno = EINVAL;
    EXPECT_EQ(S::Read(bytes, 1, 8, &source), 0u);
    EXPECT_EQ(errno, 0) << "the end of the file is no error";
    EXPECT_EQ(S::Close(&source), 0);
    // Close returns 0 without closing the FileBinary, which is still owned and usable through
    // file.
    EXPECT_EQ(file->GetSize(), 10u) << "the file stays open for the reader";
}

TEST_F(SoundFileReaderTest, OggWithADamagedMiddleStillEnds)
{
    // 66150 frames is three seconds at 22050 Hz; every seventh byte between 60% and 70% of the
    // file is flipped.
    std::string ogg = EncodeOgg(1, 22050, 66150);
    for (size_t i = ogg.size() * 6 / 10; i < ogg.size() * 7 / 10; i += 7)
        ogg[i] = static_cast<char>(ogg[i] ^ 0x5A);
    WriteData("damaged.ogg", ogg);
    std::unique_ptr<SoundFileReaderOGG> opened;
    try {
        opened = std::make_unique<SoundFileReaderOGG>(&log, &files, "damaged.ogg");
    } catch (const FileError& error) {
        FAIL() << error.GetMessage();
    }
    SoundFileReaderOGG& reader = *opened;
    const std::string pcm = ReadAll(reader, 4096);
    // Decoding must end, within ReadAll's guard, and must never deliver more bytes than the
    // declared data size.
    EXPECT_LE(pcm.size(), reader.GetDataSize());
}

// The warning lines of the log, as written.
std::vector<std::string> WarningLines(const MessageManager& log)
{
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < log.GetMessageCount(); ++i)
        if (log.GetMessage(i).type == LogWarning)
            lines.push_back(log.GetMessage(i).text);
    return lines;
}

TEST_F(SoundFileReaderTest, OggCutShortOrDamagedPlaysOnWithAWarningNamingTheFile)
{
    // Twenty seconds: several pages of audio, so that half the file still
    // holds whole ones.
    const std::uint32_t frames = 441000;
    const std::string whole = EncodeOgg(1, 22050, frames);
    std::string damagedMiddle = whole;
    for (size_t i = whole.size() * 6 / 10; i < whole.size() * 7 / 10; i += 7)
        damagedMiddle[i] = static_cast<char>(damagedMiddle[i] ^ 0x5A);
    struct Case {
        const char* what;
        std::string bytes;
        const char* warning;  // what the one warning says after the file's name, or none
    };
    const Case cases[] = {
        {"whole", whole, nullptr},
        {"cut to half", whole.substr(0, whole.size() / 2), "ends before its stream does"},
        {"the last byte cut", whole.substr(0, whole.size() - 1), "ends before its stream does"},
        {"a damaged middle", damagedMiddle, "has a hole in its data: that part is skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.ClearMessages();
        WriteData("music.ogg", c.bytes);
        std::unique_ptr<SoundFileReaderOGG> opened;
        try {
            opened = std::make_unique<SoundFileReaderOGG>(&log, &files, "music.ogg");
        } catch (const FileError& error) {
            ADD_FAILURE() << error.GetMessage();
            continue;
        }
        // Played twice over, as a looping stream is: still one warning.
        const std::string pcm = ReadAll(*opened, 4096);
        opened->Rewind();
        ReadAll(*opened, 4096);
        // Warnings are counted after both passes, so a reader warns once for its file, not once
        // per pass over the stream.
        const std::vector<std::string> warnings = WarningLines(log);
        if (c.warning == nullptr) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            // The whole file decodes to exactly 441000 × 2 = 882000 bytes of mono 16-bit PCM.
            EXPECT_EQ(pcm.size(), frames * 2u);
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings.front().find("\"data\\music.ogg\" " + std::string(c.warning)), std::string::npos)
            << warnings.front();
        EXPECT_GT(pcm.size(), 0u) << "what is there still plays";
        EXPECT_LT(pcm.size(), frames * 2u);
    }
}

}  // namespace
