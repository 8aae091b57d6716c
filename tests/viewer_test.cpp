// The viewer window loaded from its stored layout on the headless display, started
// with the command lines a double-click gives: its title, its picture, and its
// picture box following the window's client area.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/window_refs.h"
#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/files/files.h"
#include "platform/runtime/forms.h"
#include "platform/runtime/program.h"
#include "platform/runtime/program_testing.h"
#include "platform/text/codepage.h"
#include "platform/win/window.h"
#include "support/headless_session.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"
#include "viewer/view_locked_file.h"

namespace tavrel {
namespace {

namespace fx = picture::fixtures;

constexpr gfx::Pixel kRed = gfx::Rgb(255, 0, 0);
constexpr gfx::Pixel kBlue = gfx::Rgb(0, 0, 255);

// The title as the user reads it: path （height×width像素，megabytes MB）, code page 936.
Text ExpectedTitle(const Text& path, int height, int width, int megabytes) {
    return path + "\x20\xA3\xA8" + std::to_string(height) + "\xA1\xC1" + std::to_string(width) +
           "\xCF\xF1\xCB\xD8\xA3\xAC" + std::to_string(megabytes) + "\x20\x4D\x42\xA3\xA9";
}

// A PNG 30 wide and 20 high of one colour, padded with zero bytes to size bytes.
ByteBuffer PaddedPng(gfx::Pixel colour, std::size_t size = 0) {
    ByteBuffer png = fx::MakePng(gfx::Image(30, 20, colour));
    if (png.size() < size) png.resize(size, 0);
    return png;
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ReadStoredLayouts(error)) << error;
        RegisterComponentKinds();
        RegisterEventHandlers();
        ASSERT_FALSE(PassPhrase().empty()) << "the tests need the shipped settings";
    }
    void TearDown() override { SetProcessArgumentsForTesting({}); }

    // Locks the data with the program's own routine into a file of the folder.
    std::string Lock(const std::string& name, const ByteBuffer& data) {
        const std::string path = folder.Path() + "/" + name;
        EXPECT_TRUE(RtWriteFile(path, RtEncryptData(data, PassPhrase(), kLockedDataSelector)));
        return path;
    }

    // Starts the viewer as the program does, with these arguments after its path.
    HWND Open(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/opt/tavrel/tavrel");
        SetProcessArgumentsForTesting(arguments);
        RtLoadStartupWindow(ViewerWindow);
        return RtGetWindowHandle(ViewerWindow);
    }

    static Text Title() { return GetWindowTextA(RtGetWindowHandle(ViewerWindow)); }
    static ByteBuffer BoxPicture() { return RtReadProperty(ViewerPicture, 10).AsBytes(); }
    static bool Shows(HWND viewer, gfx::Pixel colour) {
        const gfx::Image* canvas = GetWindowCanvas(viewer);
        return std::find(canvas->pixels.begin(), canvas->pixels.end(), colour) != canvas->pixels.end();
    }

    HeadlessSession session;
    TempDir folder;
};

TEST_F(ViewerTest, TitleCarriesPathHeightBeforeWidthAndWholeMegabytes) {
    struct Case {
        std::size_t bytes;
        int megabytes;
    };
    const Case cases[] = {{0, 0}, {1048575, 0}, {1048576, 1}, {3 * 1048576 - 1, 2}};
    for (const Case& c : cases) {
        const ByteBuffer data = PaddedPng(kRed, c.bytes);
        const std::string path = Lock("picture.tavrel", data);
        HWND viewer = Open({path});
        EXPECT_EQ(Utf8FromAnsi(Title()), Utf8FromAnsi(ExpectedTitle(path, 20, 30, c.megabytes))) << c.bytes;
        EXPECT_EQ(session.Display().Native(viewer)->titleUtf8, Utf8FromAnsi(Title()));
        EXPECT_TRUE(BoxPicture() == data) << c.bytes;
        RtDestroyWindow(ViewerWindow, true);
    }
}

TEST_F(ViewerTest, ThePictureIsDrawnCentredInTheWindow) {
    HWND viewer = Open({Lock("red.tavrel", PaddedPng(kRed))});
    const int width = RtGetClientWidth(ViewerWindow), height = RtGetClientHeight(ViewerWindow);
    const gfx::Image* canvas = GetWindowCanvas(viewer);
    // Inside the box's one-pixel border the area is two pixels smaller each way.
    const int left = 1 + (width - 2 - 30) / 2, top = 1 + (height - 2 - 20) / 2;
    EXPECT_EQ(canvas->At(left, top), kRed);
    EXPECT_EQ(canvas->At(left + 29, top + 19), kRed);
    EXPECT_EQ(canvas->At(left - 1, top), gfx::kButtonFace);
    EXPECT_EQ(canvas->At(left + 30, top + 19), gfx::kButtonFace);
}

TEST_F(ViewerTest, AFileThatDoesNotOpenGivesZerosAndAnEmptyBox) {
    const std::string plain = folder.Path() + "/plain.png";
    ASSERT_TRUE(RtWriteFile(plain, PaddedPng(kRed)));
    const std::string empty = folder.Path() + "/empty.tavrel";
    ASSERT_TRUE(RtWriteFile(empty, ByteBuffer{}));
    // The empty first argument reads no file: its title begins with the blank.
    const std::string cases[] = {folder.Path() + "/missing.tavrel", plain, empty, folder.Path(), ""};
    for (const std::string& path : cases) {
        HWND viewer = Open({path});
        EXPECT_EQ(Utf8FromAnsi(Title()), Utf8FromAnsi(ExpectedTitle(path, 0, 0, 0))) << path;
        EXPECT_TRUE(BoxPicture().empty()) << path;
        EXPECT_FALSE(Shows(viewer, kRed)) << path;
        RtDestroyWindow(ViewerWindow, true);
    }
}

TEST_F(ViewerTest, OnlyTheFirstArgumentCounts) {
    const std::string first = Lock("first.tavrel", PaddedPng(kRed));
    const std::string second = Lock("second.tavrel", fx::MakePng(gfx::Image(50, 40, kBlue)));
    HWND viewer = Open({first, second});
    EXPECT_EQ(Utf8FromAnsi(Title()), Utf8FromAnsi(ExpectedTitle(first, 20, 30, 0)));
    EXPECT_TRUE(Shows(viewer, kRed));
    EXPECT_FALSE(Shows(viewer, kBlue));
}

TEST_F(ViewerTest, ARelativePathIsReadFromTheStartFolderAndTitledAbsolute) {
    std::filesystem::create_directory(folder.Path() + "/sub");
    Lock("sub/red.tavrel", PaddedPng(kRed));
    // The process stands in another folder by now, as the run time makes its own
    // folder current before the argument is read.
    SetProcessArgumentsForTesting({"/opt/tavrel/tavrel", "sub/red.tavrel"}, folder.Path());
    RtLoadStartupWindow(ViewerWindow);
    HWND viewer = RtGetWindowHandle(ViewerWindow);
    EXPECT_EQ(Utf8FromAnsi(Title()), Utf8FromAnsi(ExpectedTitle(folder.Path() + "/sub/red.tavrel", 20, 30, 0)));
    EXPECT_TRUE(Shows(viewer, kRed));
}

TEST_F(ViewerTest, ThePictureBoxFollowsTheClientAreaAndIsEmptyWhileMinimised) {
    HWND viewer = Open({Lock("red.tavrel", PaddedPng(kRed))});
    auto boxSize = [] {
        return std::pair(RtReadProperty(ViewerPicture, 2).AsNumber(), RtReadProperty(ViewerPicture, 3).AsNumber());
    };
    auto clientSize = [] { return std::pair(RtGetClientWidth(ViewerWindow), RtGetClientHeight(ViewerWindow)); };
    const auto normal = clientSize();
    EXPECT_GT(normal.first, 160);
    EXPECT_EQ(boxSize(), normal) << "given the client size before the window is first shown";

    session.Display().DesktopMaximize(viewer);
    session.Display().ProcessQueued();
    EXPECT_GT(clientSize().first, normal.first);
    EXPECT_EQ(boxSize(), clientSize());

    session.Display().DesktopMinimize(viewer);
    session.Display().ProcessQueued();
    EXPECT_EQ(boxSize(), std::pair(0, 0));

    session.Display().DesktopRestore(viewer);
    session.Display().ProcessQueued();
    EXPECT_EQ(boxSize(), clientSize());
    EXPECT_TRUE(Shows(viewer, kRed));
}

TEST(ViewerSizes, ByteCountAndMegabytes) {
    EXPECT_EQ(GetByteCount({}), 0);
    EXPECT_EQ(GetByteCount(ByteBuffer(12345)), 12345);
    EXPECT_EQ(BytesToMegabytes(0), 0.0);
    EXPECT_EQ(BytesToMegabytes(1048576), 1.0);
    EXPECT_EQ(BytesToMegabytes(3 * 1048576 / 2), 1.5);
}

}  // namespace
}  // namespace tavrel
