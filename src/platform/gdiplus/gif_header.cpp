// GIF through giflib: the logical screen descriptor (and the global colour table
// that follows it) gives the picture's size.

#include <gif_lib.h>

#include "platform/gdiplus/image_headers.h"

namespace tavrel::gdiplus {
namespace {

int ReadGif(GifFileType* gif, GifByteType* out, int count) {
    if (count <= 0) return 0;
    return static_cast<int>(static_cast<SequentialReader*>(gif->UserData)->Read(out, static_cast<std::size_t>(count)));
}

}  // namespace

std::optional<ImageSize> MeasureGif(ByteSource& source) {
    SequentialReader reader(source);
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadGif, &error);
    if (gif == nullptr) return std::nullopt;
    std::optional<ImageSize> size = CheckedSize(static_cast<std::uint32_t>(gif->SWidth),
                                                static_cast<std::uint32_t>(gif->SHeight));
    DGifCloseFile(gif, &error);
    return size;
}

}  // namespace tavrel::gdiplus
