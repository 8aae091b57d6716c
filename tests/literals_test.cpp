// Every program literal in code page 936, read back through code page 936 and
// compared with its readable text. To add a literal, add a row: the program's own
// constant (or its bytes) and the readable text it must show.

#include <gtest/gtest.h>

#include <string>

#include "batch/batch_texts.h"
#include "platform/kit/message_box.h"
#include "platform/runtime/fault_text.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"
#include "registration/registration_texts.h"
#include "viewer/viewer_texts.h"

namespace tavrel {
namespace {

struct Literal {
    Text bytes;             // as the program holds it, code page 936
    std::u16string readable;
};

// Code page 936 to UTF-16, strictly: the empty text when the bytes do not convert.
std::u16string ReadAs936(const Text& bytes) {
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_GBK, 0, bytes.data(), length, nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    if (needed <= 0 || MultiByteToWideChar(CP_GBK, 0, bytes.data(), length, wide.data(), needed) != needed) return {};
    return wide;
}

const Literal kLiterals[] = {
    // The file-type registration's messages.
    {registration_text::kRegistered, u"已关联格式：*.tavrel"},
    {registration_text::kRegistrationFailed, u"格式关联失败！"},
    // The per-file step.
    {batch_text::kLockModeCaption, u"加密模式"},
    {batch_text::kRunningPrefix, u"执行中："},
    // The batch window's other mode.
    {batch_text::kUnlockModeCaption, u"解密模式"},
    // The run time's boxes.
    {kMessageBoxCaption, u"信息："},
    {kOkButtonCaption, u"确定"},
    {kErrorBoxCaption, u"运行时错误"},
    // What the error box says.
    {fault_text::kOutOfMemory, u"内存不足，程序无法继续运行。"},
    {fault_text::kGeneral, u"程序发生运行时错误，无法继续运行。"},
    {fault_text::kRunFolder, u"无法进入程序所在的文件夹："},
    {fault_text::kLayout, u"无法读取窗口布局，程序文件可能已损坏。"},
    {fault_text::kStartupWindow, u"无法创建启动窗口。"},
    {fault_text::kSettings, u"设置文件缺失或无法使用："},
    // The viewer's title.
    {viewer_text::kOpenParenthesis, u" \uFF08"},
    {viewer_text::kTimes, u"\u00D7"},
    {viewer_text::kPixelsComma, u"像素\uFF0C"},
    {viewer_text::kMegabytesClose, u" MB\uFF09"},
    // The pass phrase shipped in tavrel.settings.
    {"\xCE\xC4\xB1\xBE\xBF\xDA\xC1\xEE\xA3\xBA", u"文本口令："},
    {"\xCE\xC4\xB1\xBE\xBF\xDA\xC1\xEE\xA3\xBA" "W4KT7BPJ2VH9CGZ5XQ3DNR6YMF8SLA1U", u"文本口令：W4KT7BPJ2VH9CGZ5XQ3DNR6YMF8SLA1U"},
};

TEST(Literals, EveryLiteralReadsAsItsText) {
    for (const Literal& literal : kLiterals) {
        const std::u16string read = ReadAs936(literal.bytes);
        EXPECT_TRUE(read == literal.readable) << "literal " << Utf8FromAnsi(literal.bytes);
        EXPECT_EQ(read.find(u'\uFFFD'), std::u16string::npos) << "literal " << Utf8FromAnsi(literal.bytes);
    }
}

}  // namespace
}  // namespace tavrel
