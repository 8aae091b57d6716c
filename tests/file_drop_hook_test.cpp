#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "batch/file_drop_hook.h"
#include "platform/com/class_table.h"
#include "platform/com/initialization.h"
#include "support/temp_dir.h"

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

TEST(FileDropHook, AHookDroppedWithoutDestroyStillBalancesTheCount) {
    OleSpan ole;
    const std::int32_t start = ComInitializationCount();
    { FileDropHook hook; }
    EXPECT_EQ(ComInitializationCount(), start);
}

TEST(FileDropHookDeathTest, WithoutTheDictionaryTheProcessEndsQuietlyWithCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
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

}  // namespace
}  // namespace tavrel
