// Picture files written by another encoder (ImageMagick, see data/independent/make.sh),
// so that a misreading of a format shared by the decoders and the tests' own
// encoders cannot pass unnoticed.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/picture/picture.h"
#include "support/file_contents.h"

namespace tavrel::picture {
namespace {

// TAVREL_TEST_DATA_DIR must be defined at build time; the files are read from its independent
// subfolder.
const std::filesystem::path kFolder = std::filesystem::path(TAVREL_TEST_DATA_DIR) / "independent";

// The plain-text PPM (P3) that every file of the folder was made from.
gfx::Image ReadPlainPpm(const std::filesystem::path& path) {
    std::istringstream in(ReadWhole(path));
    std::string magic, word;
    in >> magic;
    // Returns the next number and skips each comment token along with the rest of its line.
    // std::stoi throws if the input runs out.
    auto next = [&in]() {
        std::string token;
        while (in >> token && token[0] == '#') std::getline(in, token);
        return std::stoi(token);
    };
    // The magic word and the maximum are checked with EXPECT, so a mismatch is reported while
    // reading goes on.
    const int width = next(), height = next(), maxValue = next();
    EXPECT_EQ(magic, "P3");
    EXPECT_EQ(maxValue, 255);
    gfx::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int r = next(), g = next(), b = next();
            image.At(x, y) = gfx::Rgb(r, g, b);
        }
    return image;
}

// XOR with 0x00FFFFFF inverts the three colour channels and keeps alpha, so red becomes cyan.
gfx::Image Negative(gfx::Image image) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.At(x, y) = image.At(x, y) ^ 0x00FFFFFFu;
    return image;
}

Decoded DecodeFile(const std::string& name) {
    const std::string bytes = ReadWhole(kFolder / name);
    // An empty read is flagged but still decoded, so the decode failure is reported too.
    EXPECT_FALSE(bytes.empty()) << name;
    const ByteBuffer buffer(bytes.begin(), bytes.end());
    return DecodePicture(buffer);
}

// The same checks as the decoder tests, with each failure labelled by the file or frame it came
// from.
void ExpectPixels(const gfx::Image& got, const gfx::Image& expected, const std::string& what) {
    ASSERT_EQ(got.width, expected.width) << what;
    ASSERT_EQ(got.height, expected.height) << what;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            ASSERT_EQ(got.At(x, y), expected.At(x, y)) << what << " at " << x << "," << y;
}

TEST(PictureFiles, EveryStillFormatShowsTheSourcePicture) {
    const gfx::Image source = ReadPlainPpm(kFolder / "five_by_three.ppm");
    struct Case { const char* file; PictureKind kind; };
    const Case cases[] = {
        {"rgb24.bmp", PictureKind::Bmp},     {"palette4.bmp", PictureKind::Bmp},
        {"rgba32.bmp", PictureKind::Bmp},    {"palette8.pcx", PictureKind::Pcx},
        {"five_by_three.ico", PictureKind::Icon},
    };
    for (const Case& c : cases) {
        const std::string bytes = ReadWhole(kFolder / c.file);
        // Sniffing is checked on the same bytes that are then decoded.
        EXPECT_EQ(SniffPictureKind(ByteBuffer(bytes.begin(), bytes.end())), c.kind) << c.file;
        const Decoded decoded = DecodeFile(c.file);
        ASSERT_TRUE(decoded.Ok()) << c.file << ": " << decoded.error;
        EXPECT_EQ(decoded.picture.width, 5) << c.file;
        EXPECT_EQ(decoded.picture.height, 3) << c.file;
        ASSERT_EQ(decoded.picture.frames.size(), 1u) << c.file;
        ExpectPixels(decoded.picture.frames[0].image, source, c.file);
    }
}

TEST(PictureFiles, AnimatedGifPlaysItsFramesAtTheirDelays) {
    const gfx::Image source = ReadPlainPpm(kFolder / "five_by_three.ppm");
    const Decoded decoded = DecodeFile("two_frames.gif");
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    ASSERT_EQ(decoded.picture.frames.size(), 2u);
    ExpectPixels(decoded.picture.frames[0].image, source, "first frame");
    // The second frame must be the exact colour negative of the source picture.
    ExpectPixels(decoded.picture.frames[1].image, Negative(source), "second frame");
    // The two frames must play at 100 ms and 200 ms.
    EXPECT_EQ(decoded.picture.frames[0].delayMs, 100);
    EXPECT_EQ(decoded.picture.frames[1].delayMs, 200);
}

}  // namespace
}  // namespace tavrel::picture
