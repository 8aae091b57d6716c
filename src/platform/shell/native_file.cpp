#include "platform/shell/native_file.h"

#include <fstream>
#include <sstream>

#include "platform/files/files.h"
#include "platform/text/codepage.h"

namespace tavrel {

std::optional<std::string> ReadNativeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return contents.str();
}

bool WriteNativeFile(const std::string& path, std::string_view bytes) {
    Text programPath = AnsiFromUtf8(path);
    if (NativePath(programPath) != path) return false;  // a "\" in a name, or bytes that are not UTF-8
    return RtWriteFile(programPath, ByteBuffer(bytes.begin(), bytes.end()));
}

}  // namespace tavrel
