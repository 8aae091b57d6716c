/*
 * Thin wrappers over the files layer: reading copies a regular file's bytes into a string, and
 * writing goes straight to the atomic writer.
 */
#include "platform/shell/native_file.h"

#include "platform/files/files.h"

namespace tavrel {

std::optional<std::string> ReadNativeFile(const std::string& path) {
    std::optional<ByteBuffer> bytes = ReadNativeRegularFile(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool WriteNativeFile(const std::string& path, std::string_view bytes, LinkPolicy links) {
    return WriteNativeFileAtomically(path, bytes, links);
}

}  // namespace tavrel
