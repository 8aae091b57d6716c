// The embedded program icon and the icon loader that gives it to the windows.

#include <gtest/gtest.h>

#include "platform/picture/picture.h"
#include "platform/resources/resources.h"
#include "platform/win/icon.h"

namespace tavrel {
namespace {

// The header checks follow the ICO layout. Byte 4 is the low byte of the image count, and each
// 16-byte directory entry follows the 6-byte header. Within an entry, byte 0 is the width, byte 2
// the colour count, and bytes 6 and 7 the little-endian bit count. Each decoded image must also
// have pixels with zero alpha and pixels without, so the mask makes part of it transparent.
TEST(DefaultIconTest, ThreeSixteenColourImagesOf16_32And48Pixels) {
    auto bytes = FindEmbeddedResource("default_icon.ico");
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->size(), 6u + 3 * 16);
    EXPECT_EQ((*bytes)[4], 3);
    const int sizes[] = {16, 32, 48};
    for (int i = 0; i < 3; ++i) {
        const unsigned char* entry = bytes->data() + 6 + 16 * i;
        EXPECT_EQ(entry[0], sizes[i]);
        EXPECT_EQ(entry[2], 16);                    // colours
        EXPECT_EQ(entry[6] | (entry[7] << 8), 4);   // bits per pixel
    }
    const std::vector<gfx::Image>& images = ProgramIconImages();
    ASSERT_EQ(images.size(), 3u);
    for (const gfx::Image& image : images) {
        bool transparent = false, opaque = false;
        for (gfx::Pixel pixel : image.pixels) ((pixel >> 24) == 0 ? transparent : opaque) = true;
        EXPECT_TRUE(transparent && opaque) << image.width;
    }
}

TEST(DefaultIconTest, DamagedIconFilesGiveFewerImagesNeverAnOverrun) {
    auto bytes = FindEmbeddedResource("default_icon.ico");
    ASSERT_TRUE(bytes);
    std::vector<std::uint8_t> copy(bytes->begin(), bytes->end());
    // Prefixes grow in steps of 7 bytes. A cut file may lose images but never yields more than the
    // directory's three.
    for (std::size_t length = 0; length < copy.size(); length += 7) {
        std::vector<std::uint8_t> cut(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_LE(picture::DecodeIconImages(cut).size(), 3u);
    }
    // Bytes 8 and 9 of an entry are the low half of its data length. Setting them to 0xFF makes
    // the first image run past the end of the file, so it is dropped while the other two still
    // decode.
    copy[6 + 8] = 0xFF;  // the first image's size, far beyond the file
    copy[6 + 9] = 0xFF;
    EXPECT_EQ(picture::DecodeIconImages(copy).size(), 2u);
}

}  // namespace
}  // namespace tavrel
