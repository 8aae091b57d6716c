// Dropped text naming files: what a drop source that offers plain text gives.

#include <gtest/gtest.h>

#include "platform/display/uri_list.h"

namespace tavrel {
namespace {

TEST(UriListTest, LocalFileUrisAndAbsolutePathsOnly) {
    struct Case {
        const char* text;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"file:///tmp/a%20b/%E4%B8%AD%E6%96%87.txt\r\nfile:///tmp/c\r\n", {"/tmp/a b/中文.txt", "/tmp/c"}},
        {"file://localhost/tmp/x\nfile://thishost/tmp/y\nfile://elsewhere/tmp/z", {"/tmp/x", "/tmp/y"}},
        {"# a comment\n\nhttp://example.com/a.png\nrelative/name\n/abs/path\n", {"/abs/path"}},
        {"file:/tmp/one%2", {"/tmp/one%2"}},
        // Names that are not UTF-8 keep their bytes; a zero byte would cut the name.
        {"file:///tmp/caf%E9.jpg\nfile:///tmp/a%5Cb\nfile:///tmp/x%00y\n", {"/tmp/caf\xE9.jpg", "/tmp/a\\b"}},
        {"FILE:///tmp/Upper", {"/tmp/Upper"}},
        {"file://", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(PathsFromUriList(c.text, "thishost"), c.paths) << c.text;
}

}  // namespace
}  // namespace tavrel
