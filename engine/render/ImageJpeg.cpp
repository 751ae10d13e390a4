#include "engine/render/Image.h"

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace Brassmoth {

namespace {

constexpr std::uint32_t JpegBufferSize = 4096;
// The most picture bytes a large picture may make per byte of its file.
constexpr std::uint64_t JpegLargestRatio = 1024;

// The library's error handler ends the process; ours jumps back to the
// coding function, which destroys the coder and reports a failure.
struct JpegErrorManager {
    jpeg_error_mgr library;  // first, so the library's pointer is ours too
    std::jmp_buf jump;
};

[[noreturn]] void JumpToCaller(j_common_ptr coder) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(coder->err)->jump, 1);
}

// Warnings and traces are not printed: a damaged file that still decodes is
// only as good as its pixels, and a failure is logged by the caller.
void DropMessage(j_common_ptr) {}

void InstallErrorManager(JpegErrorManager& error, jpeg_error_mgr*& coderError) {
    coderError = jpeg_std_error(&error.library);
    error.library.error_exit = JumpToCaller;
    error.library.output_message = DropMessage;
}

// Reads the compressed data from an open FileBinary.
struct JpegSource {
    jpeg_source_mgr library;  // first
    FileBinary* file;
    JOCTET* buffer;
    boolean startOfFile;
    bool* endSupplied;  // set once the file ran out and the end marker stood in
};

void InitSource(j_decompress_ptr coder) {
    reinterpret_cast<JpegSource*>(coder->src)->startOfFile = TRUE;
}

// True when it had to supply the end-of-image marker in place of data.
bool Refill(JpegSource& source) {
    std::uint32_t got = 0;
    try {
        source.file->Read(source.buffer, JpegBufferSize, &got);
    } catch (const Error&) {
        got = 0;  // nothing may unwind through the library's frames
    }
    const bool ended = got == 0;
    if (ended) {
        *source.endSupplied = true;
        source.buffer[0] = 0xFF;
        source.buffer[1] = JPEG_EOI;
        got = 2;
    }
    source.library.next_input_byte = source.buffer;
    source.library.bytes_in_buffer = got;
    source.startOfFile = FALSE;
    return ended;
}

boolean FillInputBuffer(j_decompress_ptr coder) {
    Refill(*reinterpret_cast<JpegSource*>(coder->src));
    return TRUE;
}

void SkipInputData(j_decompress_ptr coder, long count) {
    JpegSource& source = *reinterpret_cast<JpegSource*>(coder->src);
    if (count < 1) {
        return;
    }
    while (count > static_cast<long>(source.library.bytes_in_buffer)) {
        count -= static_cast<long>(source.library.bytes_in_buffer);
        if (Refill(source)) {
            return;  // past the end: leave the end marker for the decoder
        }
    }
    source.library.next_input_byte += count;
    source.library.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Writes the compressed data to an open FileBinary.
struct JpegDestination {
    jpeg_destination_mgr library;  // first
    FileBinary* file;
    JOCTET buffer[JpegBufferSize];
};

void FailWrite(j_compress_ptr coder) {
    coder->err->msg_code = JERR_FILE_WRITE;
    (*coder->err->error_exit)(reinterpret_cast<j_common_ptr>(coder));
}

void WriteBuffer(j_compress_ptr coder, std::uint32_t count) {
    JpegDestination& destination = *reinterpret_cast<JpegDestination*>(coder->dest);
    std::uint32_t written = 0;
    try {
        destination.file->Write(destination.buffer, count, &written);
    } catch (const Error&) {
        written = 0;
    }
    if (written != count) {
        FailWrite(coder);
    }
    destination.library.next_output_byte = destination.buffer;
    destination.library.free_in_buffer = JpegBufferSize;
}

void InitDestination(j_compress_ptr coder) {
    JpegDestination& destination = *reinterpret_cast<JpegDestination*>(coder->dest);
    destination.library.next_output_byte = destination.buffer;
    destination.library.free_in_buffer = JpegBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr coder) {
    WriteBuffer(coder, JpegBufferSize);  // the whole buffer, whatever free_in_buffer says
    return TRUE;
}

void TermDestination(j_compress_ptr coder) {
    const std::size_t used = JpegBufferSize - coder->dest->free_in_buffer;
    if (used > 0) {
        WriteBuffer(coder, static_cast<std::uint32_t>(used));
    }
}

// Everything the decoder touches lives here, in the caller's frame, so a jump
// out of the library skips no destructor.
struct JpegDecoding {
    jpeg_decompress_struct coder;
    JpegErrorManager error;
    std::uint8_t* pixels;  // set by the caller once the size is known
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t components;
    bool endSupplied;  // the file ended before the picture's data did
};

// Reads the header. False when the file is no usable JPEG picture.
bool ReadJpegHeader(JpegDecoding& decoding, FileBinary* file) {
    InstallErrorManager(decoding.error, decoding.coder.err);
    if (setjmp(decoding.error.jump)) {
        jpeg_destroy_decompress(&decoding.coder);
        return false;
    }
    jpeg_create_decompress(&decoding.coder);
    j_common_ptr common = reinterpret_cast<j_common_ptr>(&decoding.coder);
    JpegSource* source = static_cast<JpegSource*>(
        (*decoding.coder.mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(JpegSource)));
    source->buffer = static_cast<JOCTET*>(
        (*decoding.coder.mem->alloc_small)(common, JPOOL_PERMANENT, JpegBufferSize * sizeof(JOCTET)));
    source->file = file;
    source->startOfFile = TRUE;
    source->endSupplied = &decoding.endSupplied;
    source->library.init_source = InitSource;
    source->library.fill_input_buffer = FillInputBuffer;
    source->library.skip_input_data = SkipInputData;
    source->library.resync_to_restart = jpeg_resync_to_restart;
    source->library.term_source = TermSource;
    source->library.bytes_in_buffer = 0;
    source->library.next_input_byte = nullptr;
    decoding.coder.src = &source->library;

    jpeg_read_header(&decoding.coder, TRUE);
    // Refused before the decoder allocates anything for the picture. A large
    // picture needs a file of at least a thousandth of its size, so a few
    // header bytes cannot demand hundreds of megabytes (the library fills
    // what the data does not cover).
    const std::uint64_t pictureBytes = static_cast<std::uint64_t>(decoding.coder.image_width) *
                                       decoding.coder.image_height * decoding.coder.num_components;
    if (decoding.coder.image_width == 0 || decoding.coder.image_height == 0 ||
        decoding.coder.image_width > Image::MaxDimension || decoding.coder.image_height > Image::MaxDimension ||
        (pictureBytes > FileBinary::MemoryImageLimit && pictureBytes / JpegLargestRatio > file->GetSize())) {
        jpeg_destroy_decompress(&decoding.coder);
        return false;
    }
    jpeg_start_decompress(&decoding.coder);
    decoding.width = decoding.coder.output_width;
    decoding.height = decoding.coder.output_height;
    decoding.components = static_cast<std::uint32_t>(decoding.coder.output_components);
    if (decoding.components != 1 && decoding.components != 3) {
        jpeg_destroy_decompress(&decoding.coder);
        return false;
    }
    return true;
}

// Decodes the scanlines into decoding.pixels, top of the picture into the
// last row. Always destroys the decoder.
bool ReadJpegPixels(JpegDecoding& decoding) {
    if (setjmp(decoding.error.jump)) {
        jpeg_destroy_decompress(&decoding.coder);
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(decoding.width) * decoding.components;
    while (decoding.coder.output_scanline < decoding.coder.output_height) {
        JSAMPROW row = decoding.pixels + (decoding.height - 1 - decoding.coder.output_scanline) * rowBytes;
        jpeg_read_scanlines(&decoding.coder, &row, 1);
    }
    jpeg_finish_decompress(&decoding.coder);
    jpeg_destroy_decompress(&decoding.coder);
    return true;
}

struct JpegEncoding {
    jpeg_compress_struct coder;
    JpegErrorManager error;
    JpegDestination destination;
    const std::uint8_t* pixels;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t components;
    int quality;
};

// Writes the picture, top row first. Always destroys the encoder.
bool WriteJpeg(JpegEncoding& encoding, FileBinary* file) {
    InstallErrorManager(encoding.error, encoding.coder.err);
    if (setjmp(encoding.error.jump)) {
        jpeg_destroy_compress(&encoding.coder);
        return false;
    }
    jpeg_create_compress(&encoding.coder);
    encoding.destination.file = file;
    encoding.destination.library.init_destination = InitDestination;
    encoding.destination.library.empty_output_buffer = EmptyOutputBuffer;
    encoding.destination.library.term_destination = TermDestination;
    encoding.coder.dest = &encoding.destination.library;

    encoding.coder.in_color_space = encoding.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&encoding.coder);
    encoding.coder.input_components = static_cast<int>(encoding.components);
    encoding.coder.num_components = static_cast<int>(encoding.components);
    encoding.coder.image_width = encoding.width;
    encoding.coder.image_height = encoding.height;
    encoding.coder.data_precision = 8;
    encoding.coder.input_gamma = 1.0;
    jpeg_set_quality(&encoding.coder, encoding.quality, FALSE);
    // Colour at full resolution: halved colour samples, blended back by the
    // decoder, would carry a picture's colours a pixel across every edge,
    // and a sheet of looks would show its neighbouring cells' colours as
    // thin lines along the edges of its looks.
    for (int component = 0; component < encoding.coder.num_components; ++component) {
        encoding.coder.comp_info[component].h_samp_factor = 1;
        encoding.coder.comp_info[component].v_samp_factor = 1;
    }
    jpeg_start_compress(&encoding.coder, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(encoding.width) * encoding.components;
    while (encoding.coder.next_scanline < encoding.coder.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(encoding.pixels +
                                            (encoding.height - 1 - encoding.coder.next_scanline) * rowBytes);
        jpeg_write_scanlines(&encoding.coder, &row, 1);
    }
    jpeg_finish_compress(&encoding.coder);
    jpeg_destroy_compress(&encoding.coder);
    return true;
}

}  // namespace

bool Image::LoadJpeg(MessageManager* newLog, FileManager* files, const std::string& name) {
    std::unique_ptr<FileBinary> file;
    try {
        file.reset(files->Open(name, false, true));
    } catch (const FileError& error) {
        LogLoadError(newLog, error.GetMessage());
        return false;
    }
    JpegDecoding decoding{};
    // Every row is decoded (a cut file's rest is filled in by the decoder).
    UninitialisedBytes pixels;
    bool loaded = ReadJpegHeader(decoding, file.get());
    if (loaded) {
        pixels.resize(static_cast<std::size_t>(decoding.width) * decoding.height * decoding.components);
        decoding.pixels = pixels.data();
        loaded = ReadJpegPixels(decoding);
    }
    if (!loaded) {
        LogLoadError(newLog, "Incorrect \"" + name + "\" file format");
        return false;
    }
    // A cut file still gives a whole picture; the log says it is not all
    // there.
    if (decoding.endSupplied && newLog != nullptr)
        newLog->Warning("The picture \"" + name + "\" ends before its data: the rest is filled in");
    Adopt(newLog, decoding.width, decoding.height, decoding.components * 8, std::move(pixels));
    return true;
}

bool Image::SaveJpeg(FileManager* files, const std::string& name, int quality) {
    if (!CanBeSaved(name, JPEG_MAX_DIMENSION)) {
        return false;
    }
    const Image* source = this;
    Image converted;
    if (bitsPerPixel != 8 && bitsPerPixel != 24) {
        Convert(24, &converted);
        source = &converted;
    }
    std::unique_ptr<FileBinary> file;
    try {
        file.reset(files->Open(name, true, false));
    } catch (const FileError&) {
        LogError("Failed to save \"" + name + "\"");
        return false;
    }
    auto encoding = std::make_unique<JpegEncoding>();
    encoding->pixels = source->data.data();
    encoding->width = width;
    encoding->height = height;
    encoding->components = source->GetBytesPerPixel();
    encoding->quality = quality;
    if (!WriteJpeg(*encoding, file.get())) {
        LogError("Failed to save \"" + name + "\"");
        return false;
    }
    return true;
}

}  // namespace Brassmoth
