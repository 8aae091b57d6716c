// PNG through libpng: the chunks up to the first image data, IHDR checked.

#include <png.h>

#include "platform/gdiplus/image_headers.h"

namespace tavrel::gdiplus {
namespace {

void ReadPng(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<SequentialReader*>(png_get_io_ptr(png));
    if (reader->Read(out, count) != count) png_error(png, "truncated");
}

[[noreturn]] void FailPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnorePngWarning(png_structp, png_const_charp) {}

}  // namespace

std::optional<ImageSize> MeasurePng(ByteSource& source) {
    SequentialReader reader(source);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailPng, IgnorePngWarning);
    if (png == nullptr) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    // Nothing with a destructor lives in this frame between here and a longjmp.
    volatile png_uint_32 width = 0;
    volatile png_uint_32 height = 0;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, ReadPng);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return CheckedSize(width, height);
}

}  // namespace tavrel::gdiplus
