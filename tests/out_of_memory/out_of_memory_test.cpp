// Running out of memory, injected by this test program's failing allocator: a
// fault of the run time (the error box, no exit routines, exit code -1) wherever
// nobody gives a value for it, and the value where somebody does.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "out_of_memory/failing_allocator.h"
#include "platform/display/headless.h"
#include "platform/kit/message_box.h"
#include "platform/memory/global_memory.h"
#include "platform/memory/zeroed_bytes.h"
#include "platform/runtime/exit.h"
#include "platform/runtime/out_of_memory.h"
#include "platform/runtime/program.h"
#include "platform/win/window.h"
#include "support/death_test_dir.h"
#include "support/whole_program.h"

namespace tavrel {
namespace {

constexpr std::size_t kLimit = std::size_t{32} << 20;
constexpr std::size_t kLargeFile = std::size_t{64} << 20;

std::string exitMarker;
void MarkExitRoutine() { std::fclose(std::fopen(exitMarker.c_str(), "w")); }

// The whole program viewing the large file while allocations from kLimit on fail;
// a user answers the error box with Enter after writing what it says.
[[noreturn]] void ViewWithTooLittleMemory(const std::string& folder, const std::string& largeFile) {
    PlaceWholeProgram(folder);
    auto display = std::make_unique<HeadlessDisplay>();
    HeadlessDisplay* headless = display.get();
    headless->SetInteractive(true);
    headless->SetIdleHandler([headless] {
        for (HWND window : GetTopLevelWindows()) {
            if (MessageBoxOkButton(window) == nullptr || !IsWindowVisible(window)) continue;
            std::fprintf(stderr, "<%s: %s>", headless->Native(window)->titleUtf8.c_str(), MessageBoxText(window).c_str());
            headless->PressKey(window, VK_RETURN);
        }
    });
    InstallDisplayDriver(std::move(display));
    RtRegisterExitRoutine(MarkExitRoutine);
    FailAllocationsFrom(kLimit);
    char program[] = "/opt/tavrel/tavrel";
    std::string argument = largeFile;
    char* argv[] = {program, argument.data(), nullptr};
    std::_Exit(RtRunProgram(2, argv, [] {
        RtSetFaultBox(ShowErrorBox);
        RegisterComponentKinds();
        RegisterEventHandlers();
        return ProgramMain();
    }));
}

TEST(OutOfMemoryTest, AFailedReadOfALargeFileIsAFaultShownInTheErrorBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DeathTestDir folder;
    exitMarker = folder.Path() + "/exit-routine-ran";
    const std::string largeFile = folder.Path() + "/large.tavrel";
    std::fclose(std::fopen(largeFile.c_str(), "w"));
    std::filesystem::resize_file(largeFile, kLargeFile);  // sparse: no disk space needed
    EXPECT_EXIT(ViewWithTooLittleMemory(folder.Path(), largeFile), ::testing::ExitedWithCode(255),
                "^tavrel: Memory is exhausted: an allocation failed\\.\n"
                "<运行时错误: 内存不足，程序无法继续运行。>$");
    EXPECT_FALSE(std::filesystem::exists(exitMarker)) << "the exit routines are dropped";
}

TEST(OutOfMemoryTest, WhereAFailedAllocationHasAValueItKeepsIt) {
    MakeOutOfMemoryAFault();
    FailAllocationsFrom(kLimit);
    EXPECT_FALSE(AllocateZeroedBytes(kLargeFile).has_value());
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, kLargeFile), nullptr);
    // Smaller requests still succeed.
    EXPECT_TRUE(AllocateZeroedBytes(1024).has_value());
    FailAllocationsFrom(SIZE_MAX);
    std::set_new_handler(nullptr);
}

TEST(OutOfMemoryTest, AFailureOnAnotherThreadEndsTheProcessWithoutTheBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MakeOutOfMemoryAFault();
            FailAllocationsFrom(kLimit);
            std::thread([] { std::vector<char> bytes(kLargeFile); }).join();
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(255), "^tavrel: Memory is exhausted: an allocation failed\\.\n$");
}

}  // namespace
}  // namespace tavrel
