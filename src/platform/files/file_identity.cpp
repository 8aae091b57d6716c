#include "platform/files/file_identity.h"

#include <sys/stat.h>

#include <optional>

#include "platform/files/files.h"

namespace tavrel {
namespace {

std::optional<struct stat> StatOf(const Text& path) {
    const std::optional<std::string> native = NativePath(path);
    struct stat info {};
    if (!native || ::stat(native->c_str(), &info) != 0) return std::nullopt;
    return info;
}

}  // namespace

bool IsSameFile(const Text& first, const Text& second) {
    if (first.empty() || second.empty()) return false;
    // The second is usually a file about to be made: when it is missing, the first
    // need not be looked up.
    const std::optional<struct stat> b = StatOf(second);
    if (!b) return false;
    const std::optional<struct stat> a = StatOf(first);
    return a && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

}  // namespace tavrel
