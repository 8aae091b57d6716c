// The per-file step: mode from the button's caption, status text, output folders
// and names, opening the folder after the drop's last name, and data safety.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/window_refs.h"
#include "batch/batch_texts.h"
#include "batch/file_names.h"
#include "batch/process_dropped_file.h"
#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/clock_testing.h"
#include "platform/runtime/components.h"
#include "platform/runtime/forms.h"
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
using namespace std::chrono_literals;

// Lock mode is recognised only by this exact caption from batch_text. The cases below show that
// any other caption unlocks.
const Text kLockCaption = batch_text::kLockModeCaption;      // 加密模式
const Text kUnlockCaption = "\xBD\xE2\xC3\xDC\xC4\xA3\xCA\xBD";  // 解密模式

// A control that only keeps its caption (property 8): enough to stand in for the
// batch window's button and label.
class CaptionHolder final : public Component {
public:
    // Create takes its first caption from the layout section and makes a child window of the class
    // registered in SetUp. Attach then ties the window to context.ref, so RtReadProperty and
    // RtWriteProperty on ModeButton and StatusLabel reach this object. Returning false makes the
    // kind's factory give nullptr.
    bool Create(const ComponentContext& context) {
        caption_ = context.section.TextValue("caption");
        HWND handle = CreateWindowExA(0, "TestCaptionHolder", {}, WS_CHILD, context.rect.x, context.rect.y,
                                      context.rect.width, context.rect.height, context.parent);
        if (handle == nullptr) return false;
        Attach(handle, context.ref);
        return true;
    }
    // Only property 8 is stored. Reading any other number gives an empty PropertyValue, and
    // writing one returns false.
    PropertyValue ReadProperty(int number) override { return number == 8 ? PropertyValue(caption_) : PropertyValue(); }
    bool WriteProperty(int number, const PropertyValue& value) override {
        if (number != 8) return false;
        caption_ = value.AsText();
        return true;
    }

private:
    Text caption_;
};

// The layout declares BatchWindow with two TestCaption controls, which the registered kind turns
// into CaptionHolders. ModeButton starts with the lock caption and StatusLabel starts with none.
constexpr char kBatchStandIn[] = R"(
window 2 BatchWindow
    size 631 464
    caption ""
component 1 ModeButton TestCaption
    position 552 40
    size 64 24
    caption "加密模式"
component 2 StatusLabel TestCaption
    position 8 8
    size 488 16
)";

ByteBuffer Bytes(const std::string& s) { return ByteBuffer(s.begin(), s.end()); }
std::string Str(const ByteBuffer& b) { return std::string(b.begin(), b.end()); }
// These use the real encryption and the pass phrase from the settings, so test inputs and outputs
// match what the program itself writes and reads.
std::string Locked(const std::string& plain) {
    return Str(RtEncryptData(Bytes(plain), PassPhrase(), kLockedDataSelector));
}
std::string Unlocked(const std::string& locked) {
    return Str(RtDecryptData(Bytes(locked), PassPhrase(), kLockedDataSelector));
}

// Every file under a folder: relative path -> contents (folders as "<dir>").
std::map<std::string, std::string> Tree(const fs::path& root) {
    // Keys are paths relative to root, so trees can be compared. Folders count as entries marked
    // "<dir>", which means size() counts them too.
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        tree[relative] = entry.is_directory() ? "<dir>" : ReadWhole(entry.path());
    }
    return tree;
}

class ProcessDroppedFileTest : public ::testing::Test {
protected:
    // The pass phrase is checked first, and the desktop variable sends all outputs into the
    // isolated home. The window class must exist before the kind that creates windows of it, and
    // both must exist before the layout is installed and loaded. The shell handler records the
    // opened folders instead of opening anything.
    void SetUp() override {
        ASSERT_FALSE(PassPhrase().empty()) << "the tests need the shipped settings";
        home.Set("TAVREL_DESKTOP_DIR", desktop.string());
        fs::create_directories(desktop);
        fs::create_directories(in);
        RegisterWindowClass({"TestCaptionHolder", DefWindowProcA, gfx::kButtonFace, false});
        RegisterComponentKind("TestCaption", [](const ComponentContext& context) -> std::unique_ptr<Component> {
            auto holder = std::make_unique<CaptionHolder>();
            if (!holder->Create(context)) return nullptr;
            return holder;
        });
        std::string error;
        ASSERT_TRUE(InstallLayout(kBatchStandIn, error)) << error;
        ASSERT_TRUE(RtLoadWindow(BatchWindow));
        SetShellExecuteHandlerForTesting([this](const Text& folder) { opened.push_back(folder); });
    }
    // The handler is reset so that a later test never pushes into this fixture's destroyed vector.
    void TearDown() override { SetShellExecuteHandlerForTesting({}); }

    void SetMode(const Text& caption) { RtWriteProperty(ModeButton, 8, caption); }
    // One drop: every name in order, as the batch window hands them on.
    void Drop(const std::vector<Text>& paths) {
        // Indices run from 1 to count, so only the last name of a drop has i == count.
        const auto count = static_cast<std::int32_t>(paths.size());
        for (std::int32_t i = 1; i <= count; ++i) {
            const Text& path = paths[static_cast<std::size_t>(i - 1)];
            ProcessDroppedFile(count, i, path, ExtensionAfterLastDot(path));
        }
    }
    Text Input(const std::string& name, const std::string& contents) {
        WriteWhole(in / name, contents);
        return AnsiFromUtf8((in / name).string());
    }
    // Expected opened folders are this text plus a backslash and the folder name, for example
    // "<desktop>/\\tavr".
    Text DesktopText() const { return AnsiFromUtf8(desktop.string() + "/"); }

    HeadlessSession session;
    IsolatedHome home;
    fs::path desktop = fs::path(home.Home()) / "Desktop";
    fs::path in = fs::path(home.Home()) / "in";
    // Lock outputs go to "tavr". Unlock outputs go to the day of the month from the fixed clock,
    // 7, written without a leading zero.
    fs::path lockFolder = desktop / "tavr";
    fs::path dayFolder = desktop / "7";
    ScopedClockForTesting clock{LocalDate(2024, 3, 7, 12)};
    std::vector<Text> opened;
};

TEST_F(ProcessDroppedFileTest, LockedAndUnlockedOutputsAreNamedAfterTheBaseName) {
    struct Case {
        std::string input;   // under the input folder
        std::string locked;  // under <desktop>/tavr
        std::string unlocked;  // under <desktop>/7
    };
    // Outputs use the final name without its last dot and what follows it. ".profile" keeps
    // nothing, so it gives ".tavrel". "archive.tar.gz" loses only ".gz", and "name." loses the
    // bare dot. The dot in "my.pics" is in a folder name and is ignored, and the folder is not
    // kept.
    const Case cases[] = {
        {"cat.jpg", "cat.tavrel", "cat.png"},
        {"README", "README.tavrel", "README.png"},
        {".profile", ".tavrel", ".png"},
        {"name.", "name.tavrel", "name.png"},
        {"archive.tar.gz", "archive.tar.tavrel", "archive.tar.png"},
        {"my.pics/image", "image.tavrel", "image.png"},
    };
    fs::create_directories(in / "my.pics");
    std::vector<Text> paths;
    for (const Case& c : cases) paths.push_back(Input(c.input, "picture of " + c.input));
    Drop(paths);
    for (const Case& c : cases) {
        ASSERT_TRUE(fs::exists(lockFolder / c.locked)) << c.input;
        EXPECT_EQ(Unlocked(ReadWhole(lockFolder / c.locked)), "picture of " + c.input) << c.input;
    }
    // One drop opens its output folder exactly once.
    EXPECT_EQ(opened, std::vector<Text>{DesktopText() + "\\tavr"});

    // Unlock the locked files back: the day folder has no leading zero.
    SetMode(kUnlockCaption);
    std::vector<Text> locked;
    // The locked outputs are fed back in. Each one unlocks to its base name plus ".png" in the day
    // folder.
    for (const Case& c : cases) locked.push_back(AnsiFromUtf8((lockFolder / c.locked).string()));
    Drop(locked);
    for (const Case& c : cases) {
        EXPECT_EQ(ReadWhole(dayFolder / c.unlocked), "picture of " + c.input) << c.input;
    }
    EXPECT_EQ(opened.back(), DesktopText() + "\\7");
}

TEST_F(ProcessDroppedFileTest, TwoInputsOfOneBaseNameShareAnOutputAndTheLaterWins) {
    // Both inputs map to "cat.tavrel". The later one overwrites the earlier, so the folder holds
    // one file.
    Drop({Input("cat.jpg", "jpeg bytes"), Input("cat.png", "png bytes")});
    EXPECT_EQ(Tree(lockFolder).size(), 1u);
    EXPECT_EQ(Unlocked(ReadWhole(lockFolder / "cat.tavrel")), "png bytes");
}

TEST_F(ProcessDroppedFileTest, OnlyTheExactLockCaptionLocksAndItIsReadForEveryFile) {
    struct Case {
        Text caption;
        bool locks;
    };
    // A trailing space, an empty caption, a foreign word and the first 6 bytes of the lock caption
    // all unlock.
    const Case cases[] = {
        {kLockCaption, true},  {kUnlockCaption, false}, {kLockCaption + " ", false},
        {"", false},           {"lock", false},         {kLockCaption.substr(0, 6), false},
    };
    // The counter gives each case its own file name, so results from earlier cases cannot satisfy
    // later checks.
    int n = 0;
    for (const Case& c : cases) {
        SetMode(c.caption);
        const std::string name = "f" + std::to_string(++n);
        Drop({Input(name + ".jpg", Locked("x"))});
        EXPECT_EQ(fs::exists(lockFolder / (name + ".tavrel")), c.locks) << Utf8FromAnsi(c.caption);
        EXPECT_EQ(fs::exists(dayFolder / (name + ".png")), !c.locks) << Utf8FromAnsi(c.caption);
    }

    // The caption changes between two names of one drop: each name gets the mode of its moment.
    SetMode(kLockCaption);
    const Text first = Input("first.jpg", "1");
    const Text second = Input("second.jpg", Locked("2"));
    // The calls are made directly so that the caption can change between the two indices. The
    // second file unlocking shows the caption is read again for each file.
    ProcessDroppedFile(2, 1, first, "jpg");
    SetMode(kUnlockCaption);
    ProcessDroppedFile(2, 2, second, "jpg");
    EXPECT_TRUE(fs::exists(lockFolder / "first.tavrel"));
    EXPECT_EQ(ReadWhole(dayFolder / "second.png"), "2");
}

TEST_F(ProcessDroppedFileTest, TheStatusShowsThePathAsDroppedEvenWhenItCannotBeRead) {
    // The status line is the running prefix followed by the path exactly as dropped. A missing
    // file still gets it, and quotes are not escaped. The first check spells the prefix bytes out;
    // the second uses kRunningPrefix.
    const Text missing = AnsiFromUtf8((in / "gone 中文.jpg").string());
    Drop({missing});
    EXPECT_EQ(RtReadProperty(StatusLabel, 8).AsText(), Text("\xD6\xB4\xD0\xD0\xD6\xD0\xA3\xBA") + missing);
    const Text odd = "C:\\odd\\\"q\" 'x'.png";
    Drop({odd});
    EXPECT_EQ(RtReadProperty(StatusLabel, 8).AsText(), Text(batch_text::kRunningPrefix) + odd);
}

TEST_F(ProcessDroppedFileTest, ADropAcrossMidnightSplitsIntoTwoDayFoldersAndOpensTheNewOne) {
    SetMode(kUnlockCaption);
    const Text a = Input("a.tavrel", Locked("A"));
    const Text b = Input("b.tavrel", Locked("B"));
    // Each file reads the clock when it is written. "a" at 23:59:59 on the 7th goes to "7" and "b"
    // goes to "8". Only the last index opens a folder, so only "8" is opened.
    clock.Set(LocalDate(2024, 3, 7, 23, 59, 59));
    ProcessDroppedFile(2, 1, a, "tavrel");
    clock.Set(LocalDate(2024, 3, 8, 0, 0, 1));
    ProcessDroppedFile(2, 2, b, "tavrel");
    EXPECT_EQ(ReadWhole(desktop / "7" / "a.png"), "A");
    EXPECT_EQ(ReadWhole(desktop / "8" / "b.png"), "B");
    EXPECT_EQ(opened, std::vector<Text>{DesktopText() + "\\8"});

    // Midnight between the write and the opening: the clock is read afresh to open.
    opened.clear();
    clock.Set(LocalDate(2024, 3, 8, 23, 59, 59));
    // Each clock reading moves time on by one second. The file is written into "8", but opening
    // reads the clock again after midnight and opens "9" rather than reusing the folder just
    // written.
    clock.AdvanceEachReading(1s);
    ProcessDroppedFile(1, 1, Input("c.tavrel", Locked("C")), "tavrel");
    EXPECT_EQ(ReadWhole(desktop / "8" / "c.png"), "C");
    EXPECT_EQ(opened, std::vector<Text>{DesktopText() + "\\9"});
}

TEST_F(ProcessDroppedFileTest, TheFolderOpensOnlyAfterTheNameWhoseIndexIsTheCount) {
    // Opening waits for index == count. A drop whose last index never arrives opens nothing.
    const Text a = Input("a.jpg", "a");
    ProcessDroppedFile(3, 1, a, "jpg");
    ProcessDroppedFile(3, 2, a, "jpg");
    EXPECT_TRUE(opened.empty());
    ProcessDroppedFile(3, 3, a, "jpg");
    EXPECT_EQ(opened, std::vector<Text>{DesktopText() + "\\tavr"});

    // A drop whose last name never came (it could not be fetched) opens nothing.
    opened.clear();
    ProcessDroppedFile(3, 1, a, "jpg");
    ProcessDroppedFile(3, 2, a, "jpg");
    EXPECT_TRUE(opened.empty());
}

TEST_F(ProcessDroppedFileTest, TheLockFolderIsNeverClearedAndEmptyResultsNeverReplaceFiles) {
    // Earlier files in the lock folder are kept. The empty input's empty result does not overwrite
    // "empty.tavrel", while "new" is still written.
    fs::create_directories(lockFolder);
    WriteWhole(lockFolder / "keep.txt", "earlier work");
    WriteWhole(lockFolder / "empty.tavrel", "an earlier locked file");
    Drop({Input("empty.jpg", ""), Input("new.jpg", "n")});
    EXPECT_EQ(ReadWhole(lockFolder / "keep.txt"), "earlier work");
    EXPECT_EQ(ReadWhole(lockFolder / "empty.tavrel"), "an earlier locked file");
    EXPECT_EQ(Unlocked(ReadWhole(lockFolder / "new.tavrel")), "n");

    // With nothing in the way an empty result still leaves its 0-byte trace.
    Drop({Input("fresh.jpg", "")});
    // When no file is in its way, an empty result is written as a 0-byte file.
    ASSERT_TRUE(fs::exists(lockFolder / "fresh.tavrel"));
    EXPECT_EQ(fs::file_size(lockFolder / "fresh.tavrel"), 0u);

    // A picture of today's folder dropped in unlock mode does not unlock: it stays.
    SetMode(kUnlockCaption);
    // In unlock mode this file's output path would be the file itself, so it is left unchanged.
    fs::create_directories(dayFolder);
    WriteWhole(dayFolder / "photo.png", "\x89PNG the user's picture");
    Drop({AnsiFromUtf8((dayFolder / "photo.png").string())});
    EXPECT_EQ(ReadWhole(dayFolder / "photo.png"), "\x89PNG the user's picture");
}

TEST_F(ProcessDroppedFileTest, AnOutputNeverReplacesTheFileItWasMadeFrom) {
    // A locked file in the lock folder, dropped in lock mode under other spellings.
    fs::create_directories(lockFolder);
    const std::string original = Locked("once");
    WriteWhole(lockFolder / "x.tavrel", original);
    // Backslashes and a doubled slash spell the same file. Its lock output would be that same
    // file, so it is left alone.
    const Text spelled = DesktopText() + "\\tavr\\x.tavrel";
    Drop({spelled, AnsiFromUtf8(desktop.string() + "//tavr/x.tavrel")});
    EXPECT_EQ(ReadWhole(lockFolder / "x.tavrel"), original);

    // A locked file named .png in today's folder, dropped in unlock mode.
    SetMode(kUnlockCaption);
    fs::create_directories(dayFolder);
    WriteWhole(dayFolder / "pic.png", Locked("inner"));
    const std::string before = ReadWhole(dayFolder / "pic.png");
    Drop({AnsiFromUtf8((dayFolder / "pic.png").string())});
    EXPECT_EQ(ReadWhole(dayFolder / "pic.png"), before);

    // A hard link to the output is the same file too.
    fs::create_hard_link(dayFolder / "pic.png", in / "pic.tavrel");
    Drop({AnsiFromUtf8((in / "pic.tavrel").string())});
    EXPECT_EQ(ReadWhole(dayFolder / "pic.png"), before);
}

TEST_F(ProcessDroppedFileTest, AWriteThatCannotBeMadeLeavesNothingBehind) {
    // A regular file sits where the lock folder belongs, so the folder cannot be made. Afterwards
    // the desktop holds only that one entry.
    WriteWhole(lockFolder, "a file where the folder should be");
    Drop({Input("a.jpg", "a")});
    EXPECT_EQ(ReadWhole(lockFolder), "a file where the folder should be");
    EXPECT_EQ(Tree(desktop).size(), 1u);

    // An output name too long for the file system: no output, no temporary file.
    fs::remove(lockFolder);
    // The output name is 250 bytes plus ".tavrel", 257 in all, past the usual 255-byte name limit.
    // The folder is created but stays empty.
    Drop({Input(std::string(250, 'l'), "long")});
    EXPECT_TRUE(fs::is_empty(lockFolder));
}

TEST_F(ProcessDroppedFileTest, NamesOfAnyBytesWriteOnlyIntoTheOutputFolders) {
    fs::create_directories(in / "a folder.d");
    fs::create_directories(in / std::string(200, 'd'));
    // The names include folders, a missing file, an empty name, invalid multibyte bytes,
    // parent-relative and absolute system paths, and 300 bytes with no separator.
    const std::vector<Text> names = {
        Input("with space 'single' \"double\".jpg", "q"),
        Input("中文 名字.png", "cjk"),
        Input(std::string(200, 'd') + "/" + std::string(120, 'p') + ".jpg", "long path"),
        AnsiFromUtf8((in / "a folder.d").string()),
        AnsiFromUtf8((in / "vanished.jpg").string()),
        AnsiFromUtf8((in / "a folder.d").string() + "/"),
        Text(""),
        Text("\xFF\xFE\x81.jpg"),
        Text("..\\..\\escape.jpg"),
        Text("/etc/passwd"),
        Text(300, 'z'),
    };
    // A snapshot is taken before dropping in both modes. Every path that is new or changed
    // afterwards must lie under "Desktop/tavr" or "Desktop/7", and no earlier path may disappear.
    const auto before = Tree(home.Home());
    for (const Text& caption : {kLockCaption, kUnlockCaption}) {
        SetMode(caption);
        Drop(names);
    }
    const auto after = Tree(home.Home());
    for (const auto& [path, contents] : after) {
        auto old = before.find(path);
        if (old != before.end() && old->second == contents) continue;
        const bool inOutputFolder = path.rfind("Desktop/tavr", 0) == 0 || path.rfind("Desktop/7", 0) == 0;
        EXPECT_TRUE(inOutputFolder) << path;
    }
    for (const auto& [path, contents] : before) EXPECT_TRUE(after.count(path)) << path << " went";
    EXPECT_EQ(Unlocked(ReadWhole(lockFolder / "中文 名字.tavrel")), "cjk");
    EXPECT_EQ(Unlocked(ReadWhole(lockFolder / (std::string(120, 'p') + ".tavrel"))), "long path");
    EXPECT_EQ(Unlocked(ReadWhole(lockFolder / "with space 'single' \"double\".tavrel")), "q");
    // The folder dropped in lock mode leaves a 0-byte output named after it without ".d".
    EXPECT_EQ(fs::file_size(lockFolder / "a folder.tavrel"), 0u);
}

}  // namespace
}  // namespace tavrel
