/*
 * Reads and writes whole files as raw bytes. Both write overloads go through one helper, which
 * makes the parent folders and then replaces the file.
 */
#include "support/file_contents.h"

#include <fstream>
#include <sstream>

namespace tavrel {
namespace {

void Write(const std::filesystem::path& path, const char* bytes, std::size_t size) {
    std::error_code ignored;  // a folder that cannot be made shows as a file that is not there
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    // The temporary stream truncates the file and writes all the bytes. If the open fails, nothing
    // is written and no error is reported.
    std::ofstream(path, std::ios::binary).write(bytes, static_cast<std::streamsize>(size));
}

}  // namespace

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // Streaming the whole buffer copies every byte, binary zeros included. An unopened file
    // streams nothing, so the result is empty.
    out << in.rdbuf();
    return out.str();
}

void WriteWhole(const std::filesystem::path& path, const std::string& contents) {
    Write(path, contents.data(), contents.size());
}

void WriteWhole(const std::filesystem::path& path, const ByteBuffer& contents) {
    // The bytes are only reinterpreted as char, not converted.
    Write(path, reinterpret_cast<const char*>(contents.data()), contents.size());
}

}  // namespace tavrel
