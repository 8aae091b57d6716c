#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel::picture;
    // The first byte picks a box size, so that the reduced DCT scales are tried too.
    if (size < 1) return 0;
    DecodeOptions options = FuzzOptions();
    options.boxWidth = (data[0] & 0x0F) * 20;
    options.boxHeight = (data[0] >> 4) * 20;
    return FuzzDecoder(DecodeJpeg, data + 1, size - 1, options);
}
