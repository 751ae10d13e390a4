/*
 * Lays out an AVI file by arithmetic alone. FileSize, HeaderSize and FrameOffset derive where
 * every chunk sits from the format size, the frame size and the frame count. WriteFrame therefore
 * writes each frame straight to its final offset, leaving a gap at the front of the file. Close
 * builds the index and the headers in memory from the final count, writes the index after the last
 * frame and the headers into that gap. Bytes appends little-endian integers to a vector. Open
 * resets the count and format, and SetFormat must come before the first frame.
 */
#include "platform/AviWriter.h"

#include <cstring>

namespace Platform {

namespace {

constexpr std::uint32_t ListHeaderBytes = 12;   // 'LIST', size, list type
constexpr std::uint32_t ChunkHeaderBytes = 8;   // fourcc, size
constexpr std::uint32_t MainHeaderBytes = 56;   // 'avih'
constexpr std::uint32_t StreamHeaderBytes = 56; // 'strh'
constexpr std::uint32_t IndexEntryBytes = 16;
constexpr std::uint32_t FrameChunk = MakeFourCC('0', '0', 'd', 'b');

// RIFF chunks are padded to an even size: 41 becomes 42, while 40 stays 40.
std::uint64_t Padded(std::uint64_t bytes) { return bytes + (bytes & 1); }

std::uint32_t ReadU32(const std::uint8_t* at) {
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

class Bytes {
public:
    explicit Bytes(std::vector<std::uint8_t>& out) : out(out) {}
    void U16(std::uint32_t value) {
        out.push_back(std::uint8_t(value));
        out.push_back(std::uint8_t(value >> 8));
    }
    void U32(std::uint32_t value) {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    void Raw(const std::vector<std::uint8_t>& bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        // An odd block gets one zero byte, as a padded chunk needs.
        if (bytes.size() & 1)
            out.push_back(0);
    }

private:
    std::vector<std::uint8_t>& out;
};

}  // namespace

AviWriter::~AviWriter() {
    if (file.IsOpen())
        Close();
}

bool AviWriter::Open(const std::string& newPath) {
    if (file.IsOpen())
        return false;
    path = newPath;
    // Reset so a reused writer starts empty; the stream description set earlier is kept.
    frames = 0;
    format.clear();
    return file.OpenForWriting(path);
}

bool AviWriter::SetFormat(const void* newFormat, std::size_t bytes) {
    // Every frame offset depends on the format's size, so the format is fixed once a frame is
    // written.
    if (!file.IsOpen() || frames > 0 || !newFormat || bytes < BitmapInfoHeaderSize || bytes > 0xFFFF)
        return false;
    const auto* header = static_cast<const std::uint8_t*>(newFormat);
    // The BITMAPINFOHEADER fields at offsets 4, 8 and 20: width, height, image size; a negative
    // (top-down) height is refused too.
    std::int32_t formatWidth = std::int32_t(ReadU32(header + 4));
    std::int32_t formatHeight = std::int32_t(ReadU32(header + 8));
    std::uint32_t imageSize = ReadU32(header + 20);
    if (formatWidth <= 0 || formatHeight <= 0 || imageSize == 0)
        return false;
    format.assign(header, header + bytes);
    width = std::uint32_t(formatWidth);
    height = std::uint32_t(formatHeight);
    frameBytes = imageSize;
    return true;
}

std::uint64_t AviWriter::FileSize(std::size_t formatBytes, std::uint32_t frameBytes, std::uint64_t frameCount) {
    // With a 40-byte format this comes to 224 bytes before the first frame. Each frame then adds
    // an 8-byte chunk header and its padded size, the idx1 header adds 8, and every frame adds a
    // 16-byte index entry.
    std::uint64_t header = ListHeaderBytes                              // RIFF
                           + ListHeaderBytes                            // LIST hdrl
                           + ChunkHeaderBytes + MainHeaderBytes         // avih
                           + ListHeaderBytes                            // LIST strl
                           + ChunkHeaderBytes + StreamHeaderBytes       // strh
                           + ChunkHeaderBytes + Padded(formatBytes)     // strf
                           + ListHeaderBytes;                           // LIST movi
    return header + frameCount * (ChunkHeaderBytes + Padded(frameBytes)) + ChunkHeaderBytes +
           frameCount * IndexEntryBytes;
}

// The whole file with no frames, less the idx1 header, is the offset of the first frame chunk: 224
// for a 40-byte format.
std::uint64_t AviWriter::HeaderSize() const { return FileSize(format.size(), frameBytes, 0) - ChunkHeaderBytes; }

std::uint64_t AviWriter::FrameOffset(std::uint32_t index) const {
    // Frames sit back to back: with 1001-byte frames (padded to 1002) each takes 1010 bytes, so
    // frame 2 starts at 224 + 2020 = 2244.
    return HeaderSize() + std::uint64_t(index) * (ChunkHeaderBytes + Padded(frameBytes));
}

bool AviWriter::WriteFrame(const void* pixels, std::size_t bytes) {
    if (!file.IsOpen() || format.empty() || !pixels || bytes != frameBytes)
        return false;
    // Checked before any byte is written, counting this frame's index entry too, so a refused
    // frame leaves the file as it was.
    if (FileSize(format.size(), frameBytes, std::uint64_t(frames) + 1) > sizeLimit)
        return false;
    std::vector<std::uint8_t> header;
    Bytes out(header);
    out.U32(FrameChunk);
    out.U32(frameBytes);
    std::uint64_t at = FrameOffset(frames);
    if (file.WriteAt(at, header.data(), header.size()) != header.size() ||
        file.WriteAt(at + header.size(), pixels, bytes) != bytes)
        return false;
    // An odd frame gets its pad byte: the empty literal supplies the one zero byte, its
    // terminator.
    if ((bytes & 1) && file.WriteAt(at + header.size() + bytes, "", 1) != 1)
        return false;
    // Counted only when every write succeeded; after a failure the next frame is written over the
    // same offset.
    ++frames;
    return true;
}

std::vector<std::uint8_t> AviWriter::Headers() const {
    const std::uint64_t fileSize = FileSize(format.size(), frameBytes, frames);
    // The list sizes count the padded format, while the strf chunk's own size field below gives
    // the unpadded size.
    const std::uint32_t formatChunk = std::uint32_t(ChunkHeaderBytes + Padded(format.size()));
    // The 4 is the list type fourcc: a list's size leaves out its 8-byte header but includes that
    // fourcc.
    const std::uint32_t streamList = 4 + ChunkHeaderBytes + StreamHeaderBytes + formatChunk;
    const std::uint32_t headerList = 4 + ChunkHeaderBytes + MainHeaderBytes + ChunkHeaderBytes + streamList;
    const std::uint32_t moviList = 4 + frames * std::uint32_t(ChunkHeaderBytes + Padded(frameBytes));
    // A zero rate or scale becomes 1, so the divisions below cannot divide by zero.
    const std::uint32_t rate = stream.rate ? stream.rate : 1;
    const std::uint32_t scale = stream.scale ? stream.scale : 1;

    std::vector<std::uint8_t> bytes;
    Bytes out(bytes);
    out.U32(MakeFourCC('R', 'I', 'F', 'F'));
    out.U32(std::uint32_t(fileSize - ChunkHeaderBytes));
    out.U32(MakeFourCC('A', 'V', 'I', ' '));

    out.U32(MakeFourCC('L', 'I', 'S', 'T'));
    out.U32(headerList);
    out.U32(MakeFourCC('h', 'd', 'r', 'l'));
    out.U32(MakeFourCC('a', 'v', 'i', 'h'));
    out.U32(MainHeaderBytes);
    // For example scale 1 and rate 30 give 1000000 / 30 = 33333 microseconds.
    out.U32(std::uint32_t(1000000ull * scale / rate));                  // microseconds per frame
    // For example 230400-byte frames at 30 per second give 6912000.
    out.U32(std::uint32_t(std::uint64_t(frameBytes) * rate / scale));   // maximum bytes per second
    out.U32(0);                                                         // padding granularity
    out.U32(HasIndexFlag);
    out.U32(frames);
    out.U32(0);                                                         // initial frames
    out.U32(1);                                                         // streams
    out.U32(stream.suggestedBufferSize);
    out.U32(width);
    out.U32(height);
    for (int reserved = 0; reserved < 4; ++reserved)
        out.U32(0);

    out.U32(MakeFourCC('L', 'I', 'S', 'T'));
    out.U32(streamList);
    out.U32(MakeFourCC('s', 't', 'r', 'l'));
    out.U32(MakeFourCC('s', 't', 'r', 'h'));
    out.U32(StreamHeaderBytes);
    out.U32(MakeFourCC('v', 'i', 'd', 's'));
    out.U32(stream.handler);
    out.U32(0);                                                         // flags
    out.U16(0);                                                         // priority
    out.U16(0);                                                         // language
    out.U32(0);                                                         // initial frames
    out.U32(scale);
    out.U32(rate);
    out.U32(0);                                                         // start
    out.U32(frames);                                                    // length
    out.U32(stream.suggestedBufferSize);
    out.U32(0xFFFFFFFFu);                                               // quality: the default
    out.U32(0);                                                         // sample size: varies
    // The cast keeps each coordinate's 16-bit pattern, negative ones included.
    out.U16(std::uint16_t(stream.left));
    out.U16(std::uint16_t(stream.top));
    out.U16(std::uint16_t(stream.right));
    out.U16(std::uint16_t(stream.bottom));
    out.U32(MakeFourCC('s', 't', 'r', 'f'));
    out.U32(std::uint32_t(format.size()));
    out.Raw(format);

    out.U32(MakeFourCC('L', 'I', 'S', 'T'));
    out.U32(moviList);
    out.U32(MakeFourCC('m', 'o', 'v', 'i'));
    // The headers end with the 'movi' fourcc and come to exactly HeaderSize bytes, filling the gap
    // left before the first frame.
    return bytes;
}

std::vector<std::uint8_t> AviWriter::Index() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(ChunkHeaderBytes + std::size_t(frames) * IndexEntryBytes);
    Bytes out(bytes);
    out.U32(MakeFourCC('i', 'd', 'x', '1'));
    out.U32(frames * IndexEntryBytes);
    // Offsets are measured from the 'movi' fourcc, 4 bytes before the first frame chunk, so the
    // first entry's offset is 4.
    const std::uint64_t movi = HeaderSize() - 4;  // the 'movi' fourcc
    for (std::uint32_t i = 0; i < frames; ++i) {
        out.U32(FrameChunk);
        out.U32(KeyFrameFlag);
        out.U32(std::uint32_t(FrameOffset(i) - movi));
        out.U32(frameBytes);
    }
    return bytes;
}

bool AviWriter::Close() {
    if (!file.IsOpen())
        return false;
    // Without a format WriteFrame refuses every frame, so there is nothing to keep: the file is
    // removed and the close counts as success.
    if (format.empty()) {
        file.Close();
        RemoveFile(path);
        return true;
    }
    std::vector<std::uint8_t> index = Index();
    std::vector<std::uint8_t> headers = Headers();
    // The index goes right after the last frame; if it fails, the headers are not written at all,
    // though the file is still closed.
    bool written = file.WriteAt(FrameOffset(frames), index.data(), index.size()) == index.size() &&
                   file.WriteAt(0, headers.data(), headers.size()) == headers.size();
    file.Close();
    return written;
}

}  // namespace Platform
