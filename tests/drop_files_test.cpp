// Dropped-file handles: what DragQueryFileA gives, and how a drop on a window
// becomes one WM_DROPFILES message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/win/drop_files.h"
#include "platform/win/drop_files_testing.h"
#include "platform/win/window.h"
#include "support/headless_session.h"

namespace tavrel {
namespace {

// Reads every name of the handle the way the drop hook does: count once, then a
// 260-byte buffer per index.
struct QueriedDrop {
    UINT count = 0;
    std::vector<std::pair<UINT, Text>> names;  // (bytes copied, text)
};

QueriedDrop QueryAll(HANDLE drop) {
    QueriedDrop result;
    result.count = DragQueryFileA(drop, kDropFileCount, nullptr, 0);
    for (UINT i = 0; i < result.count; ++i) {
        char buffer[260];
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        UINT copied = DragQueryFileA(drop, i, buffer, sizeof buffer);
        result.names.emplace_back(copied, copied > 0 ? Text(buffer) : Text("<none>"));
    }
    return result;
}

TEST(DropHandle, ServesCountNamesAndNeverACutName) {
    const Text longName(300, 'a');
    // 258 ASCII bytes, then a two-byte character across the 259-byte limit.
    const Text splitCharacter = Text(258, 'b') + "\xD6\xD0" "c";
    HDROP drop = CreateDropHandleForTesting({Text("C:\\a.png"), std::nullopt, longName, splitCharacter, Text("")});

    QueriedDrop got = QueryAll(drop);
    EXPECT_EQ(got.count, 5u);
    ASSERT_EQ(got.names.size(), 5u);
    EXPECT_EQ(got.names[0], (std::pair<UINT, Text>{8, "C:\\a.png"}));
    EXPECT_EQ(got.names[1].first, 0u) << "a name that cannot be fetched gives 0";
    EXPECT_EQ(got.names[2].first, 0u) << "a name longer than the buffer cannot be fetched";
    EXPECT_EQ(got.names[3].first, 0u);
    EXPECT_EQ(got.names[4].first, 0u);

    // A name that just fits comes whole.
    char exact[9];
    EXPECT_EQ(DragQueryFileA(drop, 0, exact, sizeof exact), 8u);
    EXPECT_STREQ(exact, "C:\\a.png");
    EXPECT_EQ(DragQueryFileA(drop, 0, exact, 8), 0u);
    EXPECT_EQ(exact[0], '\0');

    // No buffer: the length; past the end: 0; a tiny buffer still gets its zero.
    EXPECT_EQ(DragQueryFileA(drop, 2, nullptr, 0), 300u);
    EXPECT_EQ(DragQueryFileA(drop, 5, nullptr, 0), 0u);
    char one[1] = {'x'};
    EXPECT_EQ(DragQueryFileA(drop, 0, one, 1), 0u);
    EXPECT_EQ(one[0], '\0');

    DragFinish(drop);
    EXPECT_FALSE(IsDropHandleAlive(drop));
    EXPECT_EQ(DragQueryFileA(drop, kDropFileCount, nullptr, 0), 0u) << "a finished handle serves nothing";
    DragFinish(drop);  // finishing twice is harmless
    EXPECT_EQ(DragQueryFileA(nullptr, kDropFileCount, nullptr, 0), 0u);
}

struct Delivery {
    HWND window;
    HANDLE drop;
    QueriedDrop names;
};
std::vector<Delivery> deliveries;
std::vector<UINT> messagesSeen;
bool finishInProcedure = false;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    messagesSeen.push_back(message);
    if (message == WM_DROPFILES) {
        HANDLE drop = reinterpret_cast<HANDLE>(wParam);
        deliveries.push_back({hwnd, drop, QueryAll(drop)});
        if (finishInProcedure) DragFinish(drop);
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class DroppedFileMessages : public ::testing::Test {
protected:
    void SetUp() override {
        InstallDroppedFileMessages();
        deliveries.clear();
        finishInProcedure = false;
        RegisterWindowClass({"DropRecorder", RecordingProc, gfx::kButtonFace, false});
    }
    HWND Make(LONG_PTR exStyle) {
        HWND hwnd = CreateWindowExA(exStyle, "DropRecorder", "", WS_POPUP, 10, 10, 200, 100, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        return hwnd;
    }
    void Drop(HWND hwnd, std::vector<std::string> paths) {
        messagesSeen.clear();
        session.Display().DropFiles(hwnd, std::move(paths));
        session.Display().ProcessQueued();
    }
    HeadlessSession session;
};

TEST_F(DroppedFileMessages, OneMessagePerDropWithTheNamesAsProgramText) {
    HWND accepting = Make(WS_EX_ACCEPTFILES);
    Drop(accepting, {"/tmp/a b/中文.png", "/tmp/it's \"q\".jpg"});
    EXPECT_EQ(messagesSeen, std::vector<UINT>{WM_DROPFILES});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].window, accepting);
    EXPECT_EQ(deliveries[0].names.count, 2u);
    ASSERT_EQ(deliveries[0].names.names.size(), 2u);
    EXPECT_EQ(deliveries[0].names.names[0].second, AnsiFromUtf8("/tmp/a b/中文.png"));
    EXPECT_EQ(deliveries[0].names.names[0].second, Text("/tmp/a b/\xD6\xD0\xCE\xC4.png"));
    EXPECT_EQ(deliveries[0].names.names[1].second, Text("/tmp/it's \"q\".jpg"));
    EXPECT_FALSE(IsDropHandleAlive(deliveries[0].drop)) << "an unfinished handle is freed after the message";
}

TEST_F(DroppedFileMessages, AHandleFinishedByTheProcedureIsNotFreedTwice) {
    finishInProcedure = true;
    HWND accepting = Make(WS_EX_ACCEPTFILES);
    Drop(accepting, {"/tmp/x"});
    Drop(accepting, {"/tmp/y"});
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].names.names.at(0).second, "/tmp/y");
}

TEST_F(DroppedFileMessages, AWindowWithoutTheStyleGetsNothing) {
    HWND plain = Make(0);
    Drop(plain, {"/tmp/a"});
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(messagesSeen.empty());
}

}  // namespace
}  // namespace tavrel
