/*
 * Checks that GetPictureHeight and GetPictureWidth take one byte buffer and give a picture's size,
 * or zero when there is none. The buffer may hold picture bytes, or it may be text that names a
 * file, which is then loaded. Cases cover pictures in memory built by the testpics helpers, and
 * file names that are absolute, relative, written with backslashes or in code page 936. They also
 * check that GDI+ is not left started after a call, and that cut or random bytes give zero or the
 * true size. TextToWideBytes is checked alongside.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/com/hglobal_stream.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/memory/global_memory.h"
#include "platform/text/codepage.h"
#include "support/file_contents.h"
#include "support/measure_pictures.h"
#include "support/temp_dir.h"
#include "viewer/picture_measure.h"

namespace tavrel {
namespace {

// Height comes before width, the order Measure fills them in. The defaulted == lets EXPECT_EQ
// compare a whole result at once.
struct Measured {
    std::int32_t height;
    std::int32_t width;
    bool operator==(const Measured&) const = default;
};
// Gtest finds this PrintTo overload for failure messages, so a mismatch prints as "5 high, 3 wide"
// instead of raw bytes.
void PrintTo(const Measured& m, std::ostream* os) { *os << m.height << " high, " << m.width << " wide"; }

// Both getters read the same bytes, so every case also checks that the two agree on one input.
Measured Measure(const ByteBuffer& bytes) { return {GetPictureHeight(bytes), GetPictureWidth(bytes)}; }

// Changes the current directory for a test's scope.
class InDirectory {
public:
    // The old directory is saved before the change, so the destructor can restore it even when an
    // expectation fails later in the test.
    explicit InDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~InDirectory() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

// Expected values are {height, width}, the reverse of the helpers' (width, height) arguments. For
// example, Png(30, 20) expects {20, 30}.
TEST(PictureMeasure, PictureBytesInMemory) {
    using namespace testpics;
    struct Case {
        const char* name;
        ByteBuffer bytes;
        Measured expected;
    } cases[] = {
        {"empty buffer", {}, {0, 0}},
        {"png", Png(30, 20), {20, 30}},
        {"jpeg", Jpeg(25, 35, false), {35, 25}},
        {"progressive jpeg", Jpeg(64, 9, true), {9, 64}},
        {"bmp", Bmp(3, 5, BmpHeader::Info, true), {5, 3}},
        {"gif", Gif(12, 7), {7, 12}},
        {"tiff", Tiff(8, 6, false), {6, 8}},
        // An icon starts with a zero byte: its text is empty, so it goes by memory.
        {"ico", Ico(32, 16, false), {16, 32}},
        {"a zero byte before a picture", [] {
             // Unlike the icon, this buffer expects zero. The PNG signature is no longer at offset
             // zero, so nothing is recognised.
             ByteBuffer b{0};
             ByteBuffer png = Png(4, 4);
             b.insert(b.end(), png.begin(), png.end());
             return b;
         }(), {0, 0}},
        {"words", ToBytes("no picture here"), {0, 0}},
        {"lone byte", {0x89}, {0, 0}},
    };
    // The case name goes into the failure message, so a failing entry names itself.
    for (const Case& c : cases) EXPECT_EQ(Measure(c.bytes), c.expected) << c.name;
}

TEST(PictureMeasure, BytesThatNameAFileMeasureTheFile) {
    TempDir dir;
    const std::string path = dir.Path() + "/cat.png";
    WriteWhole(path, testpics::Png(21, 13));
    // The path is followed by a terminator and then bytes that start like a JPEG. The expected
    // file size shows that measuring stops at the terminator and loads the named file rather than
    // decoding the trailing bytes.
    ByteBuffer pathThenJunk = ToBytes(path);
    pathThenJunk.push_back(0);
    for (std::uint8_t junk : {0xFF, 0xD8, 0xFF, 0x00, 0x42}) pathThenJunk.push_back(junk);
    EXPECT_EQ(Measure(pathThenJunk), (Measured{13, 21}));
    EXPECT_EQ(Measure(ToBytes(path)), (Measured{13, 21}));
    // The program's own backslashes name the same file.
    EXPECT_EQ(Measure(ToBytes(dir.Path() + "\\cat.png")), (Measured{13, 21}));
}

// A path that names a folder or a text file gives zero. The path text is not decoded as a picture
// instead.
TEST(PictureMeasure, AFolderOrANonPictureFileMeasuresZero) {
    TempDir dir;
    WriteWhole(dir.Path() + "/notes.txt", ToBytes("words"));
    EXPECT_EQ(Measure(ToBytes(dir.Path())), (Measured{0, 0}));
    EXPECT_EQ(Measure(ToBytes(dir.Path() + "/notes.txt")), (Measured{0, 0}));
}

TEST(PictureMeasure, ARelativePathIsTakenFromTheCurrentDirectory) {
    TempDir dir;
    WriteWhole(dir.Path() + "/near.gif", testpics::Gif(6, 2));
    // While `here` is in scope, "near.gif" resolves against the temporary folder.
    InDirectory here(dir.Path());
    EXPECT_EQ(Measure(ToBytes("near.gif")), (Measured{2, 6}));
}

// The file is created under its UTF-8 name but named to the measurer in code page 936 bytes. It is
// still found, so the name is converted back before the file is opened.
TEST(PictureMeasure, APathOutsideAsciiIsFoundAndLoaded) {
    TempDir dir;
    WriteWhole(dir.Path() + "/\xE5\x9B\xBE\xE7\x89\x87.jpg", testpics::Jpeg(10, 30, false));  // 图片.jpg
    Text path = AnsiFromUtf8(dir.Path()) + "/\xCD\xBC\xC6\xAC.jpg";  // 图片 in code page 936
    EXPECT_EQ(Measure(ToBytes(path)), (Measured{30, 10}));
}

// After one complete call, a direct stream load reports GdiplusNotInitialized, so the measuring
// call does not leave GDI+ started. The stream is made with delete-on-release false, so GlobalFree
// must free the block.
TEST(PictureMeasure, NothingOutlivesACall) {
    ByteBuffer png = testpics::Png(5, 5);
    EXPECT_EQ(GetPictureHeight(png), 5);
    // GDI+ is down again: a load outside a call finds it not started.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, png.size());
    RtlMoveMemory(GlobalLock(block), png.data(), png.size());
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, false, &stream), S_OK);
    GpImage* image = nullptr;
    EXPECT_EQ(GdipLoadImageFromStream(stream, &image), GdiplusNotInitialized);
    ReleaseInterface(stream);
    GlobalFree(block);
    // The caller's buffer is only read.
    EXPECT_EQ(png, testpics::Png(5, 5));
}

TEST(PictureMeasure, CutAndRandomBytesGiveASizeOrZero) {
    // A fixed seed makes the random rounds the same on every run.
    std::mt19937 random(7);
    ByteBuffer jpeg = testpics::Jpeg(40, 24, true);
    // Prefixes grow in steps of 7 bytes. A cut progressive JPEG may still show its height from the
    // header, so both 0 and 24 pass.
    for (std::size_t length = 0; length < jpeg.size(); length += 7) {
        ByteBuffer cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(length));
        std::int32_t height = GetPictureHeight(cut);
        EXPECT_TRUE(height == 0 || height == 24) << length;
    }
    for (int round = 0; round < 200; ++round) {
        // Random buffers are 0 to 299 bytes long. Only a non-negative width is required.
        ByteBuffer bytes(random() % 300);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        std::int32_t width = GetPictureWidth(bytes);
        EXPECT_GE(width, 0);
    }
}

// Each character becomes two bytes, low byte first, followed by a two-byte zero terminator. Empty
// input gives an empty buffer with no terminator. The two-byte pair in the last case becomes the
// single unit 0x56FE, written as FE 56.
TEST(TextToWideBytes, GivesLittleEndianCodePage936UnitsWithTheTerminator) {
    EXPECT_EQ(TextToWideBytes(""), ByteBuffer{});
    EXPECT_EQ(TextToWideBytes("ab"), (ByteBuffer{'a', 0, 'b', 0, 0, 0}));
    EXPECT_EQ(TextToWideBytes("\xCD\xBC"), (ByteBuffer{0xFE, 0x56, 0, 0}));  // 图 = U+56FE
}

}  // namespace
}  // namespace tavrel
