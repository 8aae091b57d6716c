// The file a user names is the file that is read and written. Real Linux names go
// through the two roads the program has, a drop on the batch window (lock, then
// unlock) and the viewer's argument, on the headless display; each row checks the
// exact file read and the exact file written, or that nothing was written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/program.h"
#include "app/window_refs.h"
#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/com/initialization.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/clock_testing.h"
#include "platform/runtime/forms.h"
#include "platform/runtime/forms_testing.h"
#include "platform/runtime/program.h"
#include "platform/runtime/program_testing.h"
#include "platform/shell/shell.h"
#include "platform/shell/shell_testing.h"
#include "platform/text/codepage.h"
#include "platform/win/window.h"
#include "support/file_contents.h"
#include "support/headless_session.h"
#include "support/isolated_home.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

constexpr char kUnlockCaption[] = "\xBD\xE2\xC3\xDC\xC4\xA3\xCA\xBD";  // 解密模式

std::string Locked(const std::string& plain) {
    const ByteBuffer locked =
        RtEncryptData(ByteBuffer(plain.begin(), plain.end()), PassPhrase(), kLockedDataSelector);
    return std::string(locked.begin(), locked.end());
}
std::string Unlocked(const std::string& locked) {
    const ByteBuffer plain =
        RtDecryptData(ByteBuffer(locked.begin(), locked.end()), PassPhrase(), kLockedDataSelector);
    return std::string(plain.begin(), plain.end());
}

// Every file under a folder by its name's bytes, with its contents.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = ReadWhole(entry.path());
    return files;
}

// 81 characters 中 and five letters: 248 bytes, so "<it>.tavrel" is the longest name (255 bytes).
std::string LongestBase() {
    std::string base;
    for (int i = 0; i < 81; ++i) base += "\xE4\xB8\xAD";
    return base + "nnnnn";
}

struct Row {
    const char* what;
    std::string input;   // the dropped file, under ~/Downloads (native bytes)
    std::string output;  // the locked file under tavr and base of the unlocked one; "" when nothing is written
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"double quote", "a\"b.jpg", "a\"b"},
        // Its extension is ".ssh\id_rsa": the base name is "..\".
        {"backslashes that would climb out", "..\\.ssh\\id_rsa", "..\\"},
        {"blank", "a b.jpg", "a b"},
        {"leading dash", "-n.jpg", "-n"},
        {"Latin-1", "caf\xE9.jpg", "caf\xE9"},
        {"Latin-1 spelling a GBK character's bytes", "\xE9" "A.jpg", "\xE9" "A"},
        {"the GBK character beside it", "\xE9\x94\xB3.jpg", "\xE9\x94\xB3"},  // 锳
        {"only GB18030 spells it", "\xF0\xA0\x80\x80 \xF0\x9F\x98\x80.jpg", "\xF0\xA0\x80\x80 \xF0\x9F\x98\x80"},
        {"255-byte output name", LongestBase() + ".jpg", LongestBase()},
    };
    return rows;
}

class NamedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(PassPhrase().empty()) << "the tests need the shipped settings";
        fs::create_directories(desktop);
        fs::create_directories(downloads);
        home.Set("TAVREL_DESKTOP_DIR", desktop.string());
        SetShellExecuteHandlerForTesting([](const Text&) {});
        OleInitialize();
        DropHook = std::make_unique<FileDropHook>();
        std::string error;
        ASSERT_TRUE(ReadStoredLayouts(error)) << error;
        RegisterComponentKinds();
        RegisterEventHandlers();
        // Must never be read: the backslash row's name would lead here if its
        // backslashes separated folders.
        WriteWhole(fs::path(home.Home()) / ".ssh" / "id_rsa", std::string("secret key"));
    }
    void TearDown() override {
        SetProcessArgumentsForTesting({});
        ResetFormsForTesting();
        DropHook->Destroy();
        DropHook.reset();
        OleUninitialize();
        SetShellExecuteHandlerForTesting({});
    }

    // One drop of these native paths on the batch window, in lock or unlock mode.
    void Drop(const std::vector<std::string>& paths, bool lock) {
        if (RtGetWindowHandle(BatchWindow) == nullptr) {
            ASSERT_TRUE(RtLoadWindow(BatchWindow));
        }
        if (!lock) RtWriteProperty(ModeButton, 8, Text(kUnlockCaption));
        session.Display().DropFiles(RtGetWindowHandle(BatchWindow), paths);
        session.Display().ProcessQueued();
    }

    // The viewer started with one argument from a folder: its title as shown and
    // the bytes its picture box got.
    std::pair<std::string, ByteBuffer> View(const std::string& argument, const std::string& startFolder = "/") {
        SetProcessArgumentsForTesting({"/opt/tavrel/tavrel", argument}, startFolder);
        RtLoadStartupWindow(ViewerWindow);
        std::pair<std::string, ByteBuffer> seen{Utf8FromAnsi(GetWindowTextA(RtGetWindowHandle(ViewerWindow))),
                                                RtReadProperty(ViewerPicture, 10).AsBytes()};
        RtDestroyWindow(ViewerWindow, true);
        return seen;
    }

    IsolatedHome home;
    HeadlessSession session;
    fs::path desktop = fs::path(home.Home()) / "Desktop";
    fs::path downloads = fs::path(home.Home()) / "Downloads";
    fs::path lockFolder = desktop / "tavr";
    fs::path dayFolder = desktop / "7";
    ScopedClockForTesting clock{LocalDate(2024, 3, 7, 12)};
};

TEST_F(NamedFilesTest, EachDroppedNameIsReadAndWrittenAsItIs) {
    std::vector<std::string> paths;
    std::map<std::string, std::string> expected;
    for (const Row& row : Rows()) {
        WriteWhole(downloads / row.input, "picture of " + std::string(row.what));
        paths.push_back((downloads / row.input).string());
        expected[row.output + ".tavrel"] = "picture of " + std::string(row.what);
    }
    // A path longer than the drop buffer cannot be fetched: nothing is written for
    // it, and the names around it still are.
    const fs::path deep = downloads / std::string(250, 'd');
    WriteWhole(deep / "pppppppppppppppppppppppppppppppppppppppppppppp.jpg", std::string("deep"));
    paths.insert(paths.begin() + 3, (deep / "pppppppppppppppppppppppppppppppppppppppppppppp.jpg").string());
    ASSERT_GT(paths[3].size(), 300u);
    // An output the user made read-only stays as it is.
    WriteWhole(downloads / "kept.jpg", std::string("new picture"));
    paths.push_back((downloads / "kept.jpg").string());
    WriteWhole(lockFolder / "kept.tavrel", std::string("old"));
    ::chmod((lockFolder / "kept.tavrel").c_str(), 0444);

    Drop(paths, true);
    std::map<std::string, std::string> locked = Files(lockFolder);
    EXPECT_EQ(locked["kept.tavrel"], "old");
    locked.erase("kept.tavrel");
    std::map<std::string, std::string> unlocked;
    for (auto& [name, contents] : locked) unlocked[name] = Unlocked(contents);
    EXPECT_EQ(unlocked, expected) << "every name locked from its own file, and nothing else written";

    std::vector<std::string> lockedPaths;
    for (const auto& [name, contents] : locked) lockedPaths.push_back((lockFolder / name).string());
    Drop(lockedPaths, false);
    std::map<std::string, std::string> back;
    for (const Row& row : Rows()) back[row.output + ".png"] = "picture of " + std::string(row.what);
    EXPECT_EQ(Files(dayFolder), back);
}

TEST_F(NamedFilesTest, TheViewerReadsTheNamedFileAndShowsItsName) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.what);
        const fs::path file = downloads / (row.output + ".tavrel");
        WriteWhole(file, Locked(std::string("picture of ") + row.what));
        const auto [title, bytes] = View(file.string());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("picture of ") + row.what);
        EXPECT_EQ(title.rfind(Utf8FromAnsi(AnsiFromSystemName(file.string())), 0), 0u) << title;
    }
    // A relative argument is read from the folder the program was started in.
    WriteWhole(downloads / "sub" / "a b.tavrel", Locked("relative"));
    const auto [title, bytes] = View("sub/a b.tavrel", downloads.string());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "relative");
    EXPECT_EQ(title.rfind((downloads / "sub" / "a b.tavrel").string() + " ", 0), 0u) << title;
}

}  // namespace
}  // namespace tavrel
