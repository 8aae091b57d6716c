// Picture measurement on arbitrary bytes: every header reader behind the memory road.
#include <cstddef>
#include <cstdint>

#include "viewer/picture_measure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrel::ByteBuffer bytes(data, data + size);
    tavrel::GetPictureWidth(bytes);
    return 0;
}
