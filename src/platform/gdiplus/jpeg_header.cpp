// JPEG through libjpeg: the markers up to the first scan, which settle the frame
// size for baseline and progressive pictures alike.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/gdiplus/image_headers.h"

namespace tavrel::gdiplus {
namespace {

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void FailJpeg(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }
void IgnoreJpegMessage(j_common_ptr) {}

// Hands libjpeg the source's bytes in chunks; past the end, an end-of-image
// marker, so that a cut-off picture ends in a clean failure.
struct JpegInput {
    jpeg_source_mgr manager;
    SequentialReader* reader;
    JOCTET buffer[4096];
};

void InitJpegInput(j_decompress_ptr) {}

boolean FillJpegInput(j_decompress_ptr info) {
    auto* input = reinterpret_cast<JpegInput*>(info->src);
    std::size_t read = input->reader->Read(input->buffer, sizeof input->buffer);
    if (read == 0) {
        input->buffer[0] = 0xFF;
        input->buffer[1] = JPEG_EOI;
        read = 2;
    }
    input->manager.next_input_byte = input->buffer;
    input->manager.bytes_in_buffer = read;
    return TRUE;
}

void SkipJpegInput(j_decompress_ptr info, long count) {
    auto* input = reinterpret_cast<JpegInput*>(info->src);
    if (count <= 0) return;
    auto skip = static_cast<std::size_t>(count);
    if (skip <= input->manager.bytes_in_buffer) {
        input->manager.next_input_byte += skip;
        input->manager.bytes_in_buffer -= skip;
        return;
    }
    input->reader->Skip(skip - input->manager.bytes_in_buffer);
    input->manager.bytes_in_buffer = 0;
}

void TermJpegInput(j_decompress_ptr) {}

}  // namespace

std::optional<ImageSize> MeasureJpeg(ByteSource& source) {
    SequentialReader reader(source);
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    JpegInput input{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = FailJpeg;
    failure.manager.output_message = IgnoreJpegMessage;
    input.reader = &reader;
    input.manager.init_source = InitJpegInput;
    input.manager.fill_input_buffer = FillJpegInput;
    input.manager.skip_input_data = SkipJpegInput;
    input.manager.resync_to_restart = jpeg_resync_to_restart;
    input.manager.term_source = TermJpegInput;

    // Nothing with a destructor lives in this frame between here and a longjmp.
    volatile JDIMENSION width = 0;
    volatile JDIMENSION height = 0;
    if (setjmp(failure.jump) == 0) {
        jpeg_create_decompress(&info);
        info.src = &input.manager;
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            width = info.image_width;
            height = info.image_height;
        }
    }
    jpeg_destroy_decompress(&info);
    return CheckedSize(width, height);
}

}  // namespace tavrel::gdiplus
