// JPEG through libjpeg's decompression interface, straight into our pixel layout
// (libjpeg-turbo's BGRA output), optionally at a reduced DCT scale.

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/picture/byte_reader.h"
#include "platform/picture/layout.h"
#include "platform/picture/loaders.h"

namespace tavrel::picture {
namespace {

// More scans than any sensible progressive file has; hostile files use thousands
// of tiny scans to make decoding crawl.
constexpr long kMaxScans = 500;
// libjpeg's own working memory, beyond our frame.
constexpr long kMaxLibraryMemory = 1L << 30;

struct Session {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    const char* reason = nullptr;
    bool created = false;
};

Session& SessionOf(j_common_ptr info) {
    return *static_cast<Session*>(info->client_data);
}

[[noreturn]] void Fail(j_common_ptr info, const char* reason) {
    Session& session = SessionOf(info);
    session.reason = reason;
    std::longjmp(session.jump, 1);
}

void OnError(j_common_ptr info) { Fail(info, "bad JPEG data"); }

void OnMessage(j_common_ptr info, int level) {
    // A file that ends early is not shown half grey: it does not decode.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) Fail(info, "truncated JPEG");
}

void OnProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (info->is_decompressor && decompress->input_scan_number > kMaxScans) Fail(info, "too many JPEG scans");
}

// The smallest output that still covers what the box draws: the largest of
// 1/8, 1/4 and 1/2 that is not below the drawn size, else full size.
void ChooseScale(jpeg_decompress_struct& info, const DecodeOptions& options) {
    info.scale_num = 1;
    info.scale_denom = 1;
    if (options.boxWidth <= 0 || options.boxHeight <= 0) return;
    const gfx::Rect drawn = LayoutShrunkToFit(options.boxWidth, options.boxHeight, static_cast<int>(info.image_width),
                                              static_cast<int>(info.image_height));
    for (unsigned denominator : {8u, 4u, 2u}) {
        info.scale_denom = denominator;
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int>(info.output_width) >= drawn.width && static_cast<int>(info.output_height) >= drawn.height)
            return;
    }
    info.scale_denom = 1;
}

// Everything that libjpeg may jump out of; no object here needs a destructor.
const char* Run(Session& session, Bytes bytes, const DecodeOptions& options, Decoded& result) {
    jpeg_decompress_struct& info = session.info;
    info.client_data = &session;  // kept by jpeg_create_decompress
    if (setjmp(session.jump)) return session.reason;
    jpeg_create_decompress(&info);
    session.created = true;
    info.mem->max_memory_to_use = kMaxLibraryMemory;
    info.progress = &session.progress;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return "no JPEG image";
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_RGB &&
        info.jpeg_color_space != JCS_YCbCr)
        return "unsupported JPEG colour space";
    if (!PixelCount(info.image_width, info.image_height, options.maxFramePixels)) return "JPEG size out of bounds";
    info.out_color_space = JCS_EXT_BGRA;
    ChooseScale(info, options);
    if (!jpeg_start_decompress(&info)) return "bad JPEG data";

    result.picture.width = static_cast<int>(info.image_width);
    result.picture.height = static_cast<int>(info.image_height);
    result.picture.frames.resize(1);
    gfx::Image& image = result.picture.frames[0].image;
    image = gfx::Image(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        const int first = static_cast<int>(info.output_scanline);
        const int count = std::min<int>(16, static_cast<int>(info.output_height) - first);
        for (int i = 0; i < count; ++i) rows[i] = reinterpret_cast<JSAMPROW>(image.Row(first + i));
        if (jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count)) == 0) return "bad JPEG data";
    }
    jpeg_finish_decompress(&info);
    return nullptr;
}

}  // namespace

Decoded DecodeJpeg(Bytes bytes, const DecodeOptions& options) {
    Session session;
    session.info.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = OnError;
    session.errors.emit_message = OnMessage;
    session.progress.progress_monitor = OnProgress;
    Decoded result;
    const char* reason = Run(session, bytes, options, result);
    if (session.created) jpeg_destroy_decompress(&session.info);
    if (reason) return Decoded::Fail(reason);
    return result;
}

}  // namespace tavrel::picture
