/*
 * Decodes the embedded default icon once, on first use, and keeps the images; without the
 * resource, the list is empty.
 */
#include "platform/win/icon.h"

#include "platform/picture/picture.h"
#include "platform/resources/resources.h"

namespace tavrel {

const std::vector<gfx::Image>& ProgramIconImages() {
    static const std::vector<gfx::Image> images = [] {
        auto bytes = FindEmbeddedResource("default_icon.ico");
        return bytes ? picture::DecodeIconImages(*bytes) : std::vector<gfx::Image>{};
    }();
    return images;
}

}  // namespace tavrel
