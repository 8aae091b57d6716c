// The picture box on the headless display: what its window's canvas shows for a
// picture, its layout by display mode inside the border, the stretch quality by
// display depth, transparency, a JPEG decoded again when the box grows, pictures
// that give nothing, and a GIF's frames playing on the box's own thread.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/files/files.h"
#include "platform/picture/loaders.h"
#include "platform/picture/picture.h"
#include "platform/runtime/forms.h"
#include "platform/win/window.h"
#include "support/headless_session.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

namespace tavrel {
namespace {

namespace fx = picture::fixtures;

constexpr WindowRef kWindow{31, 0};
constexpr WindowRef kBox{31, 1};
constexpr gfx::Pixel kRed = gfx::Rgb(255, 0, 0);
constexpr gfx::Pixel kBlue = gfx::Rgb(0, 0, 255);
constexpr gfx::Pixel kWhite = gfx::Rgb(255, 255, 255);
constexpr gfx::Pixel kBlack = gfx::Rgb(0, 0, 0);
constexpr gfx::Pixel kBorder = gfx::Rgb(0x64, 0x64, 0x64);

struct BoxSpec {
    int windowWidth = 200, windowHeight = 150;
    int x = 10, y = 10, width = 100, height = 80;
    std::string settings = "border thin\n background white\n display-mode 2\n animation yes\n";
};

class PictureBoxTest : public ::testing::Test {
protected:
    // A frameless window (client = outer rectangle) holding one picture box.
    void Load(const BoxSpec& spec = {}) {
        const std::string layout = "window 31 BoxWindow\n size " + std::to_string(spec.windowWidth) + " " +
                                   std::to_string(spec.windowHeight) +
                                   "\n frame none\n visible yes\ncomponent 1 Box PictureBox\n position " +
                                   std::to_string(spec.x) + " " + std::to_string(spec.y) + "\n size " +
                                   std::to_string(spec.width) + " " + std::to_string(spec.height) + "\n " +
                                   spec.settings;
        std::string error;
        ASSERT_TRUE(InstallLayout(layout, error)) << error;
        ASSERT_TRUE(RtLoadWindow(kWindow));
    }

    void SetPicture(const ByteBuffer& bytes) { RtWriteProperty(kBox, 10, bytes); }

    // The window's canvas as the headless display saves it, read back.
    gfx::Image SavedCanvas() {
        const std::string path = folder.Path() + "/canvas.png";
        EXPECT_TRUE(HeadlessDisplay::SaveCanvasPng(RtGetWindowHandle(kWindow), path));
        const ByteBuffer png = RtReadFile(path);
        picture::Decoded decoded = picture::DecodePicture(png);
        EXPECT_TRUE(decoded.Ok()) << decoded.error;
        return decoded.Ok() ? decoded.picture.frames[0].image : gfx::Image();
    }

    HeadlessSession session;
    TempDir folder;
};

gfx::Image Solid(int width, int height, gfx::Pixel colour) { return gfx::Image(width, height, colour); }

// The smallest rectangle holding every pixel of the colour; empty when there is none.
gfx::Rect Bounds(const gfx::Image& image, gfx::Pixel colour) {
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if ((image.At(x, y) | 0xFF000000u) != colour) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

void ExpectRect(gfx::Rect actual, gfx::Rect expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.width, expected.width) << what;
    EXPECT_EQ(actual.height, expected.height) << what;
}

TEST_F(PictureBoxTest, DrawsItsPictureOnItsBackgroundInsideAThinBorder) {
    Load();
    EXPECT_EQ(RtReadProperty(kBox, 8).AsNumber(), 5);
    EXPECT_EQ(RtReadProperty(kBox, 9).AsNumber(), 0xFFFFFF);
    EXPECT_EQ(RtReadProperty(kBox, 11).AsNumber(), 2);
    EXPECT_EQ(RtReadProperty(kBox, 12).AsNumber(), 1);

    const ByteBuffer png = fx::MakePng(Solid(20, 10, kRed));
    SetPicture(png);
    EXPECT_EQ(RtReadProperty(kBox, 10).AsBytes(), png);
    const gfx::Image canvas = SavedCanvas();
    // The area inside the border is 98 x 78 at (11, 11): the picture is centred in it.
    ExpectRect(Bounds(canvas, kRed), {11 + (98 - 20) / 2, 11 + (78 - 10) / 2, 20, 10}, "centred");
    EXPECT_EQ(canvas.At(10, 10), kBorder);
    EXPECT_EQ(canvas.At(109, 89), kBorder);
    EXPECT_EQ(canvas.At(11, 11), kWhite);
    EXPECT_EQ(canvas.At(5, 5), gfx::kButtonFace);  // the window around the box

    // Without a border the whole box is the area.
    RtWriteProperty(kBox, 8, 0);
    const gfx::Image borderless = SavedCanvas();
    EXPECT_EQ(borderless.At(10, 10), kWhite);
    ExpectRect(Bounds(borderless, kRed), {10 + (100 - 20) / 2, 10 + (80 - 10) / 2, 20, 10}, "borderless");
}

TEST_F(PictureBoxTest, DisplayModesLayThePictureOutInTheAreaInsideTheBorder) {
    struct Case {
        int mode, width, height;
        gfx::Rect drawn;  // in the area inside the border (98 x 78)
    };
    const Case cases[] = {
        {2, 196, 39, {0, 29, 98, 19}},    // wider than the area: shrunk by 98 / 196, centred vertically
        {2, 49, 156, {36, 0, 24, 78}},    // taller: shrunk by 78 / 156, centred within a = 49 at 24
        {2, 98, 78, {0, 0, 98, 78}},      // exactly the area: natural size
        {0, 20, 10, {0, 0, 20, 10}},      // natural size at the top left
        {0, 300, 10, {0, 0, 98, 10}},     // ... cut at the border
        {1, 20, 10, {0, 0, 98, 78}},      // stretched over the whole area
    };
    Load();
    for (const Case& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height);
        RtWriteProperty(kBox, 11, c.mode);
        SetPicture(fx::MakePng(Solid(c.width, c.height, kRed)));
        const gfx::Rect expected{11 + c.drawn.x, 11 + c.drawn.y, c.drawn.width, c.drawn.height};
        ExpectRect(Bounds(SavedCanvas(), kRed), expected, what);
    }
}

TEST_F(PictureBoxTest, ShrinkingAveragesOnDeepDisplaysAndPicksPixelsOnShallowOnes) {
    // Columns black, white, black, white into an area of 2 x 1: m = 1/2.
    BoxSpec spec;
    spec.width = 4, spec.height = 3;
    Load(spec);
    gfx::Image stripes(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) stripes.At(x, y) = x % 2 ? kWhite : kBlack;
    const ByteBuffer png = fx::MakePng(stripes);

    session.Display().SetBitsPerPixel(32);
    SetPicture(png);
    const gfx::Pixel averaged = SavedCanvas().At(11, 11);
    EXPECT_NEAR(static_cast<int>(averaged & 0xFF), 128, 2);

    session.Display().SetBitsPerPixel(16);
    SetPicture(png);
    const gfx::Pixel picked = SavedCanvas().At(11, 11);
    EXPECT_TRUE(picked == kBlack || picked == kWhite) << std::hex << picked;
}

TEST_F(PictureBoxTest, PngTransparencyBlendsWithTheButtonFace) {
    BoxSpec spec;
    spec.settings = "background buttonface\n display-mode 2\n";
    Load(spec);
    gfx::Image image(2, 1);
    image.At(0, 0) = gfx::Rgb(255, 0, 0, 128);  // half-transparent red
    image.At(1, 0) = gfx::Rgb(0, 0, 255, 0);    // fully transparent
    SetPicture(fx::MakePng(image));
    const gfx::Image canvas = SavedCanvas();
    const int x = 11 + (98 - 2) / 2, y = 11 + (78 - 1) / 2;
    EXPECT_EQ(canvas.At(x, y), picture::BlendWithBackground(gfx::Rgb(255, 0, 0, 128), gfx::kButtonFace));
    EXPECT_EQ(canvas.At(x + 1, y), gfx::kButtonFace);
}

TEST_F(PictureBoxTest, TransparencyOfEveryKindShowsTheBackgroundItIsGiven) {
    // Each picture is 2 × 1: opaque red on the left, transparent on the right.
    gfx::Image halfClear(2, 1);
    halfClear.pixels = {kRed, gfx::Rgb(0, 0, 255, 0)};
    struct Case {
        const char* kind;
        ByteBuffer bytes;
    };
    const Case cases[] = {
        {"PNG", fx::MakePng(halfClear)},
        {"GIF", fx::MakeGif(2, 1, {kRed, kBlue}, {{0, 0, 2, 1, {0, 1}, 0, 0, 1}})},
        {"icon", fx::MakeIconFile(1, {{2, 1, 4, fx::MakeIconDib(Solid(2, 1, kRed), 4, {false, true}, {kRed})}})},
    };
    constexpr gfx::Pixel kGreen = gfx::Rgb(0, 0xC0, 0);
    const int x = 11 + (98 - 2) / 2, y = 11 + (78 - 1) / 2;
    Load();
    for (const Case& c : cases) {
        RtWriteProperty(kBox, 9, std::int32_t{0xFFFFFF});
        SetPicture(c.bytes);
        gfx::Image canvas = SavedCanvas();
        EXPECT_EQ(canvas.At(x, y), kRed) << c.kind;
        EXPECT_EQ(canvas.At(x + 1, y), kWhite) << c.kind;
        RtWriteProperty(kBox, 9, std::int32_t{0x00C000});
        canvas = SavedCanvas();
        EXPECT_EQ(canvas.At(x, y), kRed) << c.kind;
        EXPECT_EQ(canvas.At(x + 1, y), kGreen) << c.kind << ": a new background blends again";
    }
}

TEST_F(PictureBoxTest, BytesThatGiveNoPictureLeaveTheBoxEmpty) {
    const ByteBuffer png = fx::MakePng(Solid(20, 10, kRed));
    const ByteBuffer cases[] = {
        {},                                          // the empty buffer
        ByteBuffer{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'},  // an unknown kind
        ByteBuffer(png.begin(), png.begin() + 7),    // fewer than 8 bytes
        ByteBuffer(png.begin(), png.begin() + 40),   // a truncated PNG
    };
    Load();
    for (const ByteBuffer& bytes : cases) {
        SetPicture(png);
        ASSERT_FALSE(Bounds(SavedCanvas(), kRed).Empty());
        SetPicture(bytes);  // drops the picture shown
        const gfx::Image canvas = SavedCanvas();
        EXPECT_TRUE(Bounds(canvas, kRed).Empty()) << bytes.size() << " bytes";
        EXPECT_EQ(canvas.At(60, 50), kWhite);
        EXPECT_EQ(RtReadProperty(kBox, 10).AsBytes(), bytes);
    }
}

TEST_F(PictureBoxTest, AJpegShrunkWhenSetIsDecodedAgainWhenTheBoxGrows) {
    // One-pixel stripes survive only a full-scale decode.
    gfx::Image stripes(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) stripes.At(x, y) = x % 2 ? kWhite : kBlack;
    BoxSpec spec;
    spec.windowWidth = spec.windowHeight = 100;
    spec.x = spec.y = 0;
    spec.width = spec.height = 50;
    Load(spec);
    SetPicture(fx::MakeJpeg(stripes, true, 100));
    const gfx::Image small = SavedCanvas();
    EXPECT_NEAR(static_cast<int>(small.At(25, 25) & 0xFF), 128, 40) << "shrunk: stripes averaged";

    HWND window = RtGetWindowHandle(kWindow);
    MoveWindow(window, 0, 0, 400, 400);
    RtWriteProperty(kBox, 2, 300);
    RtWriteProperty(kBox, 3, 300);
    const gfx::Image large = SavedCanvas();
    const int left = 1 + (298 - 256) / 2, top = 1 + (298 - 256) / 2;
    const int even = static_cast<int>(large.At(left + 100, top + 100) & 0xFF);
    const int odd = static_cast<int>(large.At(left + 101, top + 100) & 0xFF);
    EXPECT_LT(even, 60);
    EXPECT_GT(odd, 195);
}

TEST_F(PictureBoxTest, AGifKeptAtItsDrawnSizeIsFittedAgainWhenTheBoxChanges) {
    // One-pixel stripes survive only frames kept at natural size.
    std::vector<std::uint8_t> stripes(64 * 64);
    for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = static_cast<std::uint8_t>(i % 2);
    const ByteBuffer striped = fx::MakeGif(64, 64, {kBlack, kWhite}, {{0, 0, 64, 64, stripes, 10}});
    const ByteBuffer wide = fx::MakeGif(150, 100, {kRed}, {{0, 0, 150, 100, std::vector<std::uint8_t>(15000, 0), 10}});
    BoxSpec spec;
    spec.windowWidth = spec.windowHeight = 200;
    spec.x = spec.y = 0;
    spec.width = spec.height = 34;  // an area of 32 x 32
    Load(spec);
    const auto grow = [] {
        RtWriteProperty(kBox, 2, 180);  // an area of 178 x 178
        RtWriteProperty(kBox, 3, 180);
    };

    SetPicture(striped);
    EXPECT_NEAR(static_cast<int>(SavedCanvas().At(16, 16) & 0xFF), 128, 40) << "halved: stripes averaged";
    grow();
    const gfx::Image large = SavedCanvas();
    const int left = 1 + (178 - 64) / 2, top = 1 + (178 - 64) / 2;
    EXPECT_LT(static_cast<int>(large.At(left + 20, top + 20) & 0xFF), 60);
    EXPECT_GT(static_cast<int>(large.At(left + 21, top + 20) & 0xFF), 195);

    // At natural size in the top left corner only the part the area shows is kept,
    // until the area shows more.
    RtWriteProperty(kBox, 2, 34);
    RtWriteProperty(kBox, 3, 34);
    RtWriteProperty(kBox, 11, 0);
    SetPicture(wide);
    ExpectRect(Bounds(SavedCanvas(), kRed), {1, 1, 32, 32}, "cut to the area");
    grow();
    ExpectRect(Bounds(SavedCanvas(), kRed), {1, 1, 150, 100}, "the whole picture once it fits");
}

// Runs the message loop's work until the canvas shows the colour at (x, y), or gives
// up after a while.
bool PumpUntilCentreIs(HWND window, gfx::Pixel colour, int x, int y, int giveUpMs = 5000) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(giveUpMs);
    while (std::chrono::steady_clock::now() < giveUp) {
        MSG msg;
        while (PeekMessageA(msg)) DispatchMessageA(msg);
        if (GetWindowCanvas(window)->At(x, y) == colour) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

ByteBuffer RedBlueGif(int delayCs) {
    const std::vector<std::uint8_t> red(16, 0), blue(16, 1);
    return fx::MakeGif(4, 4, {kRed, kBlue}, {{0, 0, 4, 4, red, delayCs}, {0, 0, 4, 4, blue, delayCs}});
}

TEST_F(PictureBoxTest, AGifPlaysItsFramesUntilAnimationStops) {
    Load();
    HWND window = RtGetWindowHandle(kWindow);
    const int x = 60, y = 50;  // inside the centred 4 x 4 picture
    SetPicture(RedBlueGif(2));
    ASSERT_EQ(GetWindowCanvas(window)->At(x, y), kRed);
    EXPECT_TRUE(PumpUntilCentreIs(window, kBlue, x, y));
    EXPECT_TRUE(PumpUntilCentreIs(window, kRed, x, y)) << "the frames loop";

    // With animation off the frame shown stays, however long the loop runs.
    EXPECT_TRUE(PumpUntilCentreIs(window, kBlue, x, y));
    RtWriteProperty(kBox, 12, 0);
    EXPECT_FALSE(PumpUntilCentreIs(window, kRed, x, y, 300)) << "15 frames' time";
}

TEST_F(PictureBoxTest, ReplacingOrDestroyingAPlayingBoxStopsItsThread) {
    Load();
    HWND window = RtGetWindowHandle(kWindow);
    for (int i = 0; i < 20; ++i) {
        SetPicture(RedBlueGif(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 3 * 10));
        MSG msg;
        while (PeekMessageA(msg)) DispatchMessageA(msg);
    }
    SetPicture(fx::MakePng(Solid(4, 4, kRed)));  // a still picture: no thread any more
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    MSG msg;
    while (PeekMessageA(msg)) DispatchMessageA(msg);
    EXPECT_EQ(GetWindowCanvas(window)->At(60, 50), kRed);

    SetPicture(RedBlueGif(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    RtDestroyWindow(kWindow, true);  // joins the thread; messages it posted reach no window
    while (PeekMessageA(msg)) DispatchMessageA(msg);
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace tavrel
