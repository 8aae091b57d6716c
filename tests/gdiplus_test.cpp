/*
 * Checks the GDI+ image-measuring functions: the startup rules, loading pictures from a stream
 * over a global memory block and from files, and reading width and height back. Tests that expect
 * a size first start GDI+ through GdiplusScope. MeasureBytes and MeasureFile each load an image,
 * measure it through SizeOf and dispose of it, turning any failure along the way into nullopt.
 * Pictures supplies generated samples, each with the size it was made with. The same samples drive
 * the plain measurement test and the test that cuts and randomises bytes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "platform/com/hglobal_stream.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/memory/global_memory.h"
#include "support/file_contents.h"
#include "support/measure_pictures.h"
#include "support/temp_dir.h"

namespace tavrel {
namespace {

// Width and height are compared as a pair, so a single EXPECT_EQ checks both.
struct Size {
    std::uint32_t width;
    std::uint32_t height;
    bool operator==(const Size&) const = default;
};

// Lets gtest print a mismatched size as, for example, 37x23.
void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

// GDI+ started for a test's scope.
class GdiplusScope {
public:
    // A failed startup is recorded but the test goes on. The token then stays 0 and is still
    // handed to GdiplusShutdown.
    GdiplusScope() { EXPECT_EQ(GdiplusStartup(&token_, &input_, nullptr), Ok); }
    ~GdiplusScope() { GdiplusShutdown(token_); }

private:
    GdiplusStartupInput input_;
    ULONG_PTR token_ = 0;
};

// A null image, or either query failing, gives nullopt, so a failed load needs no separate check
// upstream.
std::optional<Size> SizeOf(GpImage* image) {
    Size size{};
    if (image == nullptr || GdipGetImageWidth(image, &size.width) != Ok ||
        GdipGetImageHeight(image, &size.height) != Ok) {
        return std::nullopt;
    }
    return size;
}

// Loads the bytes through a stream over a global block, as the viewer does.
std::optional<Size> MeasureBytes(const ByteBuffer& bytes) {
    // The bytes are copied in while the block is locked, and it stays locked until after the
    // stream is released. If locking yields null, as it does for a zero-byte block, nothing is
    // copied and the stream is simply empty.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (void* p = GlobalLock(block)) RtlMoveMemory(p, bytes.data(), bytes.size());
    IStream* stream = nullptr;
    // Passing false leaves the block owned here, which is why it is unlocked and freed by hand at
    // the end.
    CreateStreamOnHGlobal(block, false, &stream);
    GpImage* image = nullptr;
    // The status is not checked: a failed load leaves image null, and SizeOf turns that into
    // nullopt.
    GdipLoadImageFromStream(stream, &image);
    std::optional<Size> size = SizeOf(image);
    // Disposing of a null image only returns InvalidParameter, as a later test checks, so this
    // line runs whatever the load did.
    GdipDisposeImage(image);
    if (stream != nullptr) stream->Release();
    GlobalUnlock(block);
    GlobalFree(block);
    return size;
}

// Same pattern as MeasureBytes, except that the library opens the path itself.
std::optional<Size> MeasureFile(const std::u16string& path) {
    GpImage* image = nullptr;
    GdipLoadImageFromFile(path.c_str(), &image);
    std::optional<Size> size = SizeOf(image);
    GdipDisposeImage(image);
    return size;
}

// Widens each byte on its own, so only ASCII converts correctly. Non-ASCII names are appended as
// UTF-16 literals instead.
std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct Case {
    const char* name;
    ByteBuffer bytes;
    Size size;
};

// Each entry pairs generated bytes with their expected size and a name that is printed on failure.
std::vector<Case> Pictures() {
    using namespace testpics;
    return {
        {"png", Png(37, 23), {37, 23}},
        {"jpeg baseline", Jpeg(41, 17, false), {41, 17}},
        {"jpeg progressive", Jpeg(33, 65, true), {33, 65}},
        {"gif logical screen", Gif(40, 30), {40, 30}},
        {"bmp core bottom-up", Bmp(5, 3, BmpHeader::Core, false), {5, 3}},
        {"bmp info bottom-up", Bmp(6, 4, BmpHeader::Info, false), {6, 4}},
        {"bmp info top-down", Bmp(7, 2, BmpHeader::Info, true), {7, 2}},
        {"tiff little-endian", Tiff(19, 11, false), {19, 11}},
        {"tiff big-endian", Tiff(11, 19, true), {11, 19}},
        {"ico with png", Ico(48, 48, true), {48, 48}},
        {"ico with bitmap", Ico(16, 32, false), {16, 32}},
        {"ico with a 256 png", Ico(256, 256, true), {256, 256}},
    };
}

TEST(Gdiplus, StartupTakesVersionOneOnly) {
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    // A null token pointer and a null input are each refused with InvalidParameter.
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
    EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
    input.GdiplusVersion = 2;
    // Only version 1 is accepted; version 2 gives UnsupportedGdiplusVersion.
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
    input.GdiplusVersion = 1;
    int output = 0;
    // A non-null output argument is refused with NotImplemented even when the version is good, so
    // callers must pass nullptr.
    EXPECT_EQ(GdiplusStartup(&token, &input, &output), NotImplemented);
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    // A successful startup hands back a non-zero token, which GdiplusShutdown then takes.
    EXPECT_NE(token, 0u);
    GdiplusShutdown(token);
}

TEST(Gdiplus, LoadingNeedsAStartedGdiplus) {
    ByteBuffer png = testpics::Png(2, 2);
    // Before startup the same bytes measure as nothing; inside the scope they measure 2x2.
    EXPECT_EQ(MeasureBytes(png), std::nullopt);
    GdiplusScope gdiplus;
    EXPECT_EQ(MeasureBytes(png), (Size{2, 2}));
}

TEST(Gdiplus, MeasuresEveryKindFromAStream) {
    GdiplusScope gdiplus;
    for (const Case& c : Pictures()) EXPECT_EQ(MeasureBytes(c.bytes), c.size) << c.name;
}

TEST(Gdiplus, MeasuresFilesWhateverTheirNamesAndSeparators) {
    GdiplusScope gdiplus;
    TempDir dir;
    WriteWhole(dir.Path() + "/a.png", testpics::Png(9, 8));
    EXPECT_EQ(MeasureFile(Utf16(dir.Path() + "/a.png")), (Size{9, 8}));
    // A backslash separator reaches the same file.
    EXPECT_EQ(MeasureFile(Utf16(dir.Path() + "\\a.png")), (Size{9, 8}));
    WriteWhole(dir.Path() + "/\xE5\x9B\xBE\xF0\x9F\x98\x80.gif", testpics::Gif(3, 4));  // 图 and an emoji
    // The name is given in UTF-16, with the emoji as a surrogate pair, and must find the file
    // written under its UTF-8 name.
    EXPECT_EQ(MeasureFile(Utf16(dir.Path() + "/") + u"\u56FE\U0001F600.gif"), (Size{3, 4}));
}

TEST(Gdiplus, RefusesWhatIsNoPictureFile) {
    GdiplusScope gdiplus;
    TempDir dir;
    WriteWhole(dir.Path() + "/notes.txt", ToBytes("just words"));
    // A named pipe: a path that exists but is not a regular file.
    ASSERT_EQ(::mkfifo((dir.Path() + "/pipe").c_str(), 0600), 0);
    for (std::string name : {"/notes.txt", "/missing.png", "", "/pipe"}) {
        EXPECT_EQ(MeasureFile(Utf16(dir.Path() + name)), std::nullopt) << name;  // "" is the folder
    }
    // An empty path is refused too.
    EXPECT_EQ(MeasureFile(u""), std::nullopt);
    // An unpaired high surrogate has no UTF-8 form, so this path can name no file.
    const char16_t loneSurrogate[] = {u'/', 0xD800, u'a', 0};
    EXPECT_EQ(MeasureFile(loneSurrogate), std::nullopt);
    // Starting from a non-null sentinel shows that a refused load writes null into its out
    // parameter.
    GpImage* image = reinterpret_cast<GpImage*>(1);
    EXPECT_EQ(GdipLoadImageFromFile(nullptr, &image), InvalidParameter);
    EXPECT_EQ(image, nullptr);
    image = reinterpret_cast<GpImage*>(1);
    EXPECT_EQ(GdipLoadImageFromStream(nullptr, &image), InvalidParameter);
    EXPECT_EQ(image, nullptr);
}

TEST(Gdiplus, NullImagesAreRefusedWithoutWriting) {
    // The sentinel values show that refused calls leave their outputs untouched.
    std::uint32_t width = 77;
    std::uint32_t height = 88;
    EXPECT_EQ(GdipGetImageWidth(nullptr, &width), InvalidParameter);
    EXPECT_EQ(GdipGetImageHeight(nullptr, &height), InvalidParameter);
    EXPECT_EQ(width, 77u);
    EXPECT_EQ(height, 88u);
    // Disposing of null is refused, not silently ignored.
    EXPECT_EQ(GdipDisposeImage(nullptr), InvalidParameter);

    GdiplusScope gdiplus;
    ByteBuffer gif = testpics::Gif(1, 1);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, gif.size());
    RtlMoveMemory(GlobalLock(block), gif.data(), gif.size());
    IStream* stream = nullptr;
    // Passing false keeps the block with the test, so it is freed by hand after the stream is
    // released.
    CreateStreamOnHGlobal(block, false, &stream);
    GpImage* image = nullptr;
    ASSERT_EQ(GdipLoadImageFromStream(stream, &image), Ok);
    EXPECT_EQ(GdipDisposeImage(image), Ok);
    EXPECT_EQ(GdipDisposeImage(image), InvalidParameter);  // already gone
    // A pointer that has been disposed of is no longer taken as an image.
    EXPECT_EQ(GdipGetImageWidth(image, &width), InvalidParameter);
    stream->Release();
    GlobalFree(block);
}

TEST(Gdiplus, AbsurdHeadersGiveNoSize) {
    GdiplusScope gdiplus;
    using testpics::BmpHeader;
    ByteBuffer zeroWide = testpics::Bmp(1, 1, BmpHeader::Info, false);
    // Byte 18 starts the little-endian width field, so clearing it turns width 1 into 0.
    zeroWide[18] = 0;
    ByteBuffer negativeWide = testpics::Bmp(1, 1, BmpHeader::Info, false);
    // Setting the top byte of the width gives 0x80000001, which is negative when read as a signed
    // 32-bit value.
    negativeWide[21] = 0x80;
    ByteBuffer mostNegativeHigh = testpics::Bmp(1, 1, BmpHeader::Info, false);
    // The height bytes 22 to 25 become 0x80000000, the most negative 32-bit value, which cannot be
    // negated within 32 bits.
    mostNegativeHigh[22] = mostNegativeHigh[23] = mostNegativeHigh[24] = 0;
    mostNegativeHigh[25] = 0x80;
    ByteBuffer unknownHeader = testpics::Bmp(1, 1, BmpHeader::Info, false);
    // Sets the header-size field to 41, a header size the measurement does not recognise.
    unknownHeader[14] = 41;
    ByteBuffer icoPastTheEnd = testpics::Ico(16, 16, false);
    icoPastTheEnd[14] = 0xFF;  // bytes in the icon: far more than the file holds
    for (const ByteBuffer& bytes : {zeroWide, negativeWide, mostNegativeHigh, unknownHeader, icoPastTheEnd}) {
        EXPECT_EQ(MeasureBytes(bytes), std::nullopt);
    }
    // Kinds the picture box tells apart but the measurement does not take.
    ByteBuffer cursor = testpics::Ico(16, 16, false);
    // Type 2 in the icon directory header marks a cursor rather than an icon.
    cursor[2] = 2;
    // A short header of a kind the measurement does not read, so it must give nothing.
    const ByteBuffer pcx = {0x0A, 5, 1, 8, 0, 0, 0, 0, 15, 0, 15, 0, 0, 0, 0, 0};
    ByteBuffer noMarker = testpics::Jpeg(8, 8, false);
    noMarker[2] = 0;  // the start of image, then no marker
    for (const ByteBuffer& bytes : {cursor, pcx, noMarker}) EXPECT_EQ(MeasureBytes(bytes), std::nullopt);
    // A huge but well-formed size is a size.
    ByteBuffer huge = testpics::Bmp(1, 1, BmpHeader::Info, false);
    huge[21] = 0x7F;  // width 0x7F000001
    // The 1x1 pixel data is far too short for this width, yet the size is still reported, so the
    // header alone decides the size.
    EXPECT_EQ(MeasureBytes(huge), (Size{0x7F000001u, 1}));
}

// Every cut of every picture, and random bytes behind each picture's signature:
// a size or nothing, never a read out of bounds (the sanitizers watch).
TEST(Gdiplus, CutAndRandomBytesNeverCrash) {
    GdiplusScope gdiplus;
    // A fixed seed feeds the same bytes on every run, so any failure can be repeated.
    std::mt19937 random(20240611);
    for (const Case& c : Pictures()) {
        SCOPED_TRACE(c.name);
        // Files over 600 bytes are cut at about 300 evenly spaced lengths instead of at every
        // length; a 3000-byte file steps by 10.
        std::size_t step = c.bytes.size() > 600 ? c.bytes.size() / 300 : 1;
        // Lengths run from 0, an empty block, up to one byte short of the whole file.
        for (std::size_t length = 0; length < c.bytes.size(); length += step) {
            std::optional<Size> size = MeasureBytes(ByteBuffer(c.bytes.begin(), c.bytes.begin() + length));
            // A cut can still measure when the size fields come before it, but the result must
            // then be the full picture's size.
            if (size) {
                EXPECT_EQ(*size, c.size) << "cut at " << length;
            }
        }
        for (int round = 0; round < 150; ++round) {
            ByteBuffer bytes = c.bytes;
            // Keeps 4 to 27 leading bytes (all of them in a shorter file) and randomises the rest.
            std::size_t keep = std::min<std::size_t>(bytes.size(), 4 + random() % 24);
            for (std::size_t i = keep; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(random());
            // The result is ignored; only a crash or a sanitizer report fails here.
            MeasureBytes(bytes);
            ByteBuffer flipped = c.bytes;
            // Four single-bit flips at random positions. One position may be hit twice, undoing a
            // flip.
            for (int flips = 0; flips < 4; ++flips) flipped[random() % flipped.size()] ^= 1u << (random() % 8);
            MeasureBytes(flipped);
        }
    }
}

}  // namespace
}  // namespace tavrel
