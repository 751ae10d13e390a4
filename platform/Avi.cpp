/*
 * Implements the Avi calls over one AviWriter per File, with reference counts tying each handle to
 * what it uses. FileOpen makes the writer with the size limit in force at that moment.
 * FileCreateStream copies the description into the File and takes a reference on it.
 * MakeCompressedStream takes its reference on the plain stream instead, so releases walk from the
 * compressed stream to the plain one to the file. The last release of a File closes its writer,
 * which is when headers and index get written. One process-wide LayerState holds the test hooks
 * and counts handles and init calls.
 */
#include "platform/Avi.h"

#include <memory>

namespace Platform {
namespace Avi {

// references starts at 1 for the handle FileOpen returns; each stream created on the file adds
// one, so the file outlives FileRelease while a stream still holds it.
struct File {
    std::unique_ptr<AviWriter> writer;
    AviVideoStream description;
    int references = 1;
    bool hasStream = false;
};

// references starts at 1 for the returned handle; a compressed stream made from this one adds one,
// and its release gives that back.
struct Stream {
    File* file = nullptr;
    Stream* source = nullptr;  // the plain stream behind a compressed one
    int references = 1;
};

namespace {

constexpr std::uint32_t DefaultVersion = 0x010A0000;

// A single function-local static shared by every file, so hooks set by a test apply to files
// opened later; openHandles counts files and streams not yet released.
struct LayerState {
    std::uint32_t version = DefaultVersion;
    bool cancelOptions = false;
    std::uint64_t sizeLimit = AviWriter::DefaultSizeLimit;
    int openHandles = 0;
    int initCount = 0;
};

LayerState& State() {
    static LayerState state;
    return state;
}

// Drops one reference; the last one finishes the file and reports whether
// that worked.
bool ReleaseFile(File* file) {
    // Other holders remain, so nothing is written yet and nothing can have failed.
    if (--file->references > 0)
        return true;
    // The writer's Close writes index and headers; the count of open handles drops only once the
    // File itself is gone.
    bool closed = file->writer->Close();
    delete file;
    --State().openHandles;
    return closed;
}

}  // namespace

std::uint32_t VideoForWindowsVersion() { return State().version; }

void FileInit() { ++State().initCount; }

void FileExit() {
    if (State().initCount > 0)
        --State().initCount;
}

bool FileOpen(File** file, const std::string& path, std::uint32_t mode) {
    if (!file)
        return false;
    *file = nullptr;
    // Both bits are required: OpenWrite alone (0x0001) is refused, since the writer always creates
    // or truncates.
    if ((mode & (OpenWrite | OpenCreate)) != (OpenWrite | OpenCreate))
        return false;
    auto opened = std::make_unique<File>();
    opened->writer = std::make_unique<AviWriter>(State().sizeLimit);
    // On failure the unique_ptr frees the File and its writer, and openHandles is left unchanged.
    if (!opened->writer->Open(path))
        return false;
    *file = opened.release();
    ++State().openHandles;
    return true;
}

bool FileCreateStream(File* file, Stream** stream, const StreamInfo& info) {
    if (!stream)
        return false;
    *stream = nullptr;
    // One video stream per file.
    if (!file || file->hasStream || info.type != StreamTypeVideo || info.rate == 0 || info.scale == 0)
        return false;
    // Kept in the File so MakeCompressedStream can change the handler and pass the whole
    // description to the writer again; the rectangle is narrowed to 16 bits.
    AviVideoStream& description = file->description;
    description.handler = info.handler;
    description.scale = info.scale;
    description.rate = info.rate;
    description.suggestedBufferSize = info.suggestedBufferSize;
    description.left = std::int16_t(info.left);
    description.top = std::int16_t(info.top);
    description.right = std::int16_t(info.right);
    description.bottom = std::int16_t(info.bottom);
    file->writer->SetStream(description);
    file->hasStream = true;
    ++file->references;
    *stream = new Stream{file, nullptr, 1};
    ++State().openHandles;
    return true;
}

bool SaveOptions(std::uint32_t streamCount, Stream** streams, CompressOptions** options) {
    if (streamCount == 0 || !streams || !options || !options[0])
        return false;
    if (State().cancelOptions)
        return false;
    *options[0] = CompressOptions{};
    options[0]->type = StreamTypeVideo;
    options[0]->handler = UncompressedHandler;
    return true;
}

bool MakeCompressedStream(Stream** compressed, Stream* source, const CompressOptions& options) {
    if (!compressed)
        return false;
    *compressed = nullptr;
    // A source that has a source is itself compressed, so compressing twice is refused, as is any
    // handler but 'DIB '.
    if (!source || source->source || options.handler != UncompressedHandler)
        return false;
    // The frames pass through as they are; the file names their format.
    source->file->description.handler = options.handler;
    source->file->writer->SetStream(source->file->description);
    // The reference goes on the plain stream, not the file; StreamRelease follows source to reach
    // the file.
    ++source->references;
    *compressed = new Stream{source->file, source, 1};
    ++State().openHandles;
    return true;
}

bool StreamSetFormat(Stream* stream, std::int32_t position, const void* format, std::size_t bytes) {
    if (!stream || position != 0)
        return false;
    return stream->file->writer->SetFormat(format, bytes);
}

bool StreamWrite(Stream* stream, std::int32_t start, std::int32_t samples, const void* data, std::size_t bytes,
                 std::uint32_t flags) {
    if (!stream || samples != 1 || (flags & KeyFrame) == 0)
        return false;
    AviWriter& writer = *stream->file->writer;
    // Frames are written strictly in order: after 3 frames only start 3 is accepted, so no gap or
    // rewrite is possible.
    if (start < 0 || std::uint32_t(start) != writer.GetFrameCount())
        return false;
    return writer.WriteFrame(data, bytes);
}

void StreamRelease(Stream* stream) {
    if (!stream || --stream->references > 0)
        return;
    // A compressed stream passes its release on to its plain stream, which in turn releases the
    // file; a release failure there is not reported.
    if (stream->source)
        StreamRelease(stream->source);
    else
        ReleaseFile(stream->file);
    delete stream;
    --State().openHandles;
}

bool FileRelease(File* file) {
    return file && ReleaseFile(file);
}

void SetOptionsResult(bool cancel) { State().cancelOptions = cancel; }

void SetVideoForWindowsVersion(std::uint32_t version) { State().version = version; }

void SetFileSizeLimit(std::uint64_t bytes) { State().sizeLimit = bytes; }

void ResetTestHooks() {
    State().version = DefaultVersion;
    State().cancelOptions = false;
    State().sizeLimit = AviWriter::DefaultSizeLimit;
}

int GetOpenHandleCount() { return State().openHandles; }

int GetInitCount() { return State().initCount; }

}  // namespace Avi
}  // namespace Platform
