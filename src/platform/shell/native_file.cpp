#include "platform/shell/native_file.h"

#include "platform/files/files.h"
#include "platform/text/codepage.h"

namespace tavrel {

std::optional<std::string> ReadNativeFile(const std::string& path) {
    std::optional<ByteBuffer> bytes = ReadNativeRegularFile(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool WriteNativeFile(const std::string& path, std::string_view bytes) {
    Text programPath = AnsiFromUtf8(path);
    if (NativePath(programPath) != path) return false;  // a "\" in a name, or bytes that are not UTF-8
    return RtWriteFile(programPath, ByteBuffer(bytes.begin(), bytes.end()));
}

}  // namespace tavrel
