#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every image, as a window's icon takes them, as well as the one a box shows.
    for (const tavrel::gfx::Image& image : tavrel::picture::DecodeIconImages(tavrel::picture::Bytes(data, size), tavrel::picture::FuzzOptions())) {
        if (image.Empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) std::abort();
    }
    return tavrel::picture::FuzzDecoder(tavrel::picture::DecodeIcon, data, size);
}
