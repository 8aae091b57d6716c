/*
 * Checks the hook's COM bookkeeping, its exit when no classes are registered, and the subclassing
 * it installs on a window. The first tests compare ComInitializationCount around construction,
 * Copy, Destroy and destruction, each inside an OleSpan. The death test runs the constructor in a
 * child process against an empty class table and checks that it exits with code 0 and prints
 * nothing. The fixture tests attach RecordingHandler to a real window and compare the window's
 * style, procedure and two properties with snapshots. They then send drops and ordinary messages,
 * recording what reaches the handler and what reaches PreviousProc.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <string>
#include <tuple>
#include <vector>

#include "batch/file_drop_hook.h"
#include "platform/com/class_table.h"
#include "platform/com/class_table_testing.h"
#include "platform/com/initialization.h"
#include "platform/text/codepage.h"
#include "platform/win/drop_files.h"
#include "platform/win/drop_files_testing.h"
#include "platform/win/window.h"
#include "support/death_test_dir.h"
#include "support/headless_session.h"
#include "support/window_calls.h"

namespace tavrel {
namespace {

// The run time's OLE span, around the hook as in the program.
struct OleSpan {
    OleSpan() { OleInitialize(); }
    ~OleSpan() { OleUninitialize(); }
};

TEST(FileDropHook, InitializeAndDestroyLeaveTheComCountAsTheyFoundIt) {
    OleSpan ole;
    const std::int32_t start = ComInitializationCount();
    auto hook = std::make_unique<FileDropHook>();
    EXPECT_EQ(ComInitializationCount(), start + 1);
    hook->Destroy();
    EXPECT_EQ(ComInitializationCount(), start);
    hook.reset();  // freeing the destroyed instance uninitialises nothing more
    EXPECT_EQ(ComInitializationCount(), start);
}

// Whatever the copy adds to the count, its own Destroy and release take back, so only the
// original's +1 remains until the original is destroyed.
TEST(FileDropHook, ACopyAndItsDestroyLeaveTheComCountBalanced) {
    OleSpan ole;
    const std::int32_t start = ComInitializationCount();
    auto hook = std::make_unique<FileDropHook>();
    std::unique_ptr<FileDropHook> copy = hook->Copy();
    copy->Destroy();
    copy.reset();
    EXPECT_EQ(ComInitializationCount(), start + 1);
    hook->Destroy();
    EXPECT_EQ(ComInitializationCount(), start);
}

// The hook is never destroyed explicitly, so its destructor alone must undo the initialisation.
TEST(FileDropHook, AHookDroppedWithoutDestroyStillBalancesTheCount) {
    OleSpan ole;
    const std::int32_t start = ComInitializationCount();
    { FileDropHook hook; }
    EXPECT_EQ(ComInitializationCount(), start);
}

// The "threadsafe" style re-runs the test binary for the child, so the child redirects its stdout
// to a file in a shared folder. Exit code 3 means the redirect failed and 4 means the constructor
// returned. The "^$" pattern requires empty stderr, and the file read afterwards must show empty
// stdout.
TEST(FileDropHookDeathTest, WithoutTheDictionaryTheProcessEndsQuietlyWithCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DeathTestDir dir;  // the child writes where this process reads
    const std::string out = dir.Path() + "/stdout";
    EXPECT_EXIT(
        {
            if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::_Exit(3);
            OleSpan ole;
            ScopedClassTableForTesting noClasses{ClassTable()};
            FileDropHook hook;
            std::_Exit(4);  // not reached: the hook ends the process
        },
        ::testing::ExitedWithCode(0), "^$");
    std::ifstream written(out);
    std::stringstream content;
    content << written.rdbuf();
    EXPECT_EQ(content.str(), "");
}

// ---- Attach, Detach and the window procedure ------------------------------------

std::vector<Call> previousCalls;

// Stands in for the window class's own procedure. It logs every call it receives, which lets the
// tests see what the hook forwards. For WM_USER and above it returns wParam xor 0x5A5A plus
// lParam, so a forwarded result can be matched to the values sent; for example, 3 and -4 give (3 ^
// 0x5A5A) - 4.
LRESULT PreviousProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    previousCalls.push_back({hwnd, message, wParam, lParam});
    if (message >= WM_USER) return static_cast<LRESULT>(wParam ^ 0x5A5A) + lParam;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// One handler invocation: the number of files in the drop, the 1-based index of this file, its
// path and the extension the hook derived.
struct HandlerCall {
    std::intptr_t count;
    UINT index;
    std::string path;
    std::string extension;
    bool operator==(const HandlerCall&) const = default;
};
std::vector<HandlerCall> handlerCalls;

// The handler has a window-procedure signature, but the hook fills the four slots with count,
// index, path pointer and extension pointer, so they are cast back here. Its 77 never becomes the
// result of WM_DROPFILES: the tests expect 1.
LRESULT RecordingHandler(HWND count, UINT index, WPARAM path, LPARAM extension) {
    handlerCalls.push_back({reinterpret_cast<std::intptr_t>(count), index, reinterpret_cast<const char*>(path),
                            reinterpret_cast<const char*>(extension)});
    return 77;
}

// The member order matters: ole is constructed first and destroyed last. The hook, released after
// TearDown's Destroy, is therefore freed while OLE and the session are still up.
class FileDropHookWindow : public ::testing::Test {
protected:
    // The call lists are global, so they are cleared on every run. The window uses PreviousProc as
    // its class procedure, and this is the procedure the hook must store and chain to.
    void SetUp() override {
        InstallDroppedFileMessages();
        previousCalls.clear();
        handlerCalls.clear();
        RegisterWindowClass({"HookTarget", PreviousProc, gfx::kButtonFace, false});
        window = CreateWindowExA(WS_EX_TOPMOST, "HookTarget", "", WS_POPUP, 0, 0, 631, 464, nullptr);
        ShowWindow(window, SW_SHOW);
        hook = std::make_unique<FileDropHook>();
    }
    void TearDown() override { hook->Destroy(); }

    // Holds the four values Attach changes: the extended style, the current procedure, and the two
    // window properties that store the previous procedure and the handler.
    struct Snapshot {
        LONG_PTR exStyle, procedure;
        HANDLE previous, handler;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const {
        return {GetWindowLongA(window, GWL_EXSTYLE), GetWindowLongA(window, GWL_WNDPROC),
                GetPropA(window, "NewWindowsProc"), GetPropA(window, "Subaddress")};
    }
    // Queues a drop through the headless display and processes the queue at once, so the handler
    // has already run when Drop returns.
    void Drop(std::vector<std::string> paths) {
        session.Display().DropFiles(window, std::move(paths));
        session.Display().ProcessQueued();
    }

    OleSpan ole;
    HeadlessSession session;
    HWND window = nullptr;
    std::unique_ptr<FileDropHook> hook;
};

TEST_F(FileDropHookWindow, AttachSubclassesOnceAndDetachPutsEverythingBack) {
    const Snapshot before = Take();
    EXPECT_EQ(before, (Snapshot{WS_EX_TOPMOST, reinterpret_cast<LONG_PTR>(&PreviousProc), nullptr, nullptr}));

    // Attach returns 1 when it subclasses the window. It adds WS_EX_ACCEPTFILES, installs
    // FileDropWindowProcEntry, and stores the old procedure and the handler as properties.
    EXPECT_EQ(hook->Attach(window, &RecordingHandler), 1);
    const Snapshot attached = Take();
    EXPECT_EQ(attached, (Snapshot{WS_EX_TOPMOST | WS_EX_ACCEPTFILES, reinterpret_cast<LONG_PTR>(&FileDropWindowProcEntry),
                                  reinterpret_cast<HANDLE>(&PreviousProc), reinterpret_cast<HANDLE>(&RecordingHandler)}));

    // A second Attach, even with another handler, changes nothing.
    EXPECT_EQ(hook->Attach(window, &PreviousProc), 0);
    EXPECT_EQ(Take(), attached);

    // Detach returns 1 only for an attached window. A second Detach returns 0, and both leave the
    // window as it was before.
    EXPECT_EQ(hook->Detach(window), 1);
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(hook->Detach(window), 0);
    EXPECT_EQ(Take(), before);

    // The table entry went too: the window can be attached afresh.
    EXPECT_EQ(hook->Attach(window, &RecordingHandler), 1);
    EXPECT_EQ(Take(), attached);
}

TEST_F(FileDropHookWindow, DetachOfAWindowNeverAttachedChangesNothing) {
    const Snapshot before = Take();
    EXPECT_EQ(hook->Detach(window), 0);
    EXPECT_EQ(Take(), before);
}

// Attach and Detach see the same table through either instance. The copy's Attach of a window the
// original attached returns 0, and the original's Detach after the copy detached returns 0.
TEST_F(FileDropHookWindow, ACopySharesTheTable) {
    std::unique_ptr<FileDropHook> copy = hook->Copy();
    EXPECT_EQ(hook->Attach(window, &RecordingHandler), 1);
    EXPECT_EQ(copy->Attach(window, &RecordingHandler), 0);
    EXPECT_EQ(copy->Detach(window), 1);
    EXPECT_EQ(hook->Detach(window), 0);
    copy->Destroy();
}

TEST_F(FileDropHookWindow, EachNameReachesTheHandlerInOrderWithCountIndexPathAndExtension) {
    hook->Attach(window, &RecordingHandler);
    // A name longer than the 260-byte buffer cannot be fetched and is skipped; the
    // count still counts it. A "\\" from the system is a character of the name.
    const std::string longName = "/" + std::string(299, 'n');
    const Text backslash = EscapeForByte('\\');
    // In the first drop, "/b" has no dot, so its extension is the whole path. "/x.y/z" takes
    // everything after the last dot, ignoring the separator, which gives "y/z".
    Drop({"/a.png", "/b", "/x.y/z", "/d/..\\.ssh\\id_rsa"});
    // The second drop counts 2, but only "/tmp/name." is delivered, with an empty extension; the
    // 300-byte name is skipped.
    Drop({"/tmp/name.", longName});
    const std::vector<HandlerCall> expected = {
        {4, 1, "/a.png", "png"},
        {4, 2, "/b", "/b"},
        {4, 3, "/x.y/z", "y/z"},
        {4, 4, "/d/.." + backslash + ".ssh" + backslash + "id_rsa", "ssh" + backslash + "id_rsa"},
        {2, 1, "/tmp/name.", ""},
    };
    EXPECT_EQ(handlerCalls, expected);
    // WM_DROPFILES is handled entirely by the hook and is not forwarded.
    for (const Call& call : previousCalls) EXPECT_NE(call.message, WM_DROPFILES) << "a drop never reaches the previous procedure";
}

TEST_F(FileDropHookWindow, ANameThatCannotBeFetchedIsSkippedAndTheDropIsFinished) {
    hook->Attach(window, &RecordingHandler);
    // Each nullopt entry is a name that cannot be fetched, so indexes 2 and 4 produce no call
    // while the count stays 4.
    HDROP drop = CreateDropHandleForTesting({Text("/a.png"), std::nullopt, Text("/c.gif"), std::nullopt});
    EXPECT_EQ(SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0), 1);
    EXPECT_EQ(handlerCalls, (std::vector<HandlerCall>{{4, 1, "/a.png", "png"}, {4, 3, "/c.gif", "gif"}}));
    // The drop handle is finished after the names are handled, and also when the drop holds no
    // names at all.
    EXPECT_FALSE(IsDropHandleAlive(drop));

    handlerCalls.clear();
    HDROP empty = CreateDropHandleForTesting({});
    EXPECT_EQ(SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(empty), 0), 1);
    EXPECT_TRUE(handlerCalls.empty());
    EXPECT_FALSE(IsDropHandleAlive(empty));
}

TEST_F(FileDropHookWindow, OtherMessagesReturnThePreviousProceduresResultForTheSameValues) {
    hook->Attach(window, &RecordingHandler);
    previousCalls.clear();
    // Only the top bit and low bits are set, to show that a full 64-bit WPARAM is forwarded
    // unchanged.
    const WPARAM wide = static_cast<WPARAM>(0x8000000000000007ull);
    EXPECT_EQ(SendMessageA(window, WM_USER + 5, 3, -4), (3 ^ 0x5A5A) - 4);
    EXPECT_EQ(SendMessageA(window, WM_USER, wide, 9), static_cast<LRESULT>(wide ^ 0x5A5A) + 9);
    EXPECT_EQ(previousCalls, (std::vector<Call>{{window, WM_USER + 5, 3, -4}, {window, WM_USER, wide, 9}}));
    EXPECT_TRUE(handlerCalls.empty());

    // The properties are read at every message: a new previous procedure takes over at once.
    SetPropA(window, "NewWindowsProc", reinterpret_cast<LONG_PTR>(&DefWindowProcA));
    previousCalls.clear();
    EXPECT_EQ(SendMessageA(window, WM_USER + 5, 3, -4), 0);
    EXPECT_TRUE(previousCalls.empty());
}

}  // namespace
}  // namespace tavrel
