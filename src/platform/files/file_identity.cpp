#include "platform/files/file_identity.h"

#include <sys/stat.h>

#include "platform/files/files.h"

namespace tavrel {

bool IsSameFile(const Text& first, const Text& second) {
    if (first.empty() || second.empty()) return false;
    const std::optional<std::string> firstPath = NativePath(first);
    const std::optional<std::string> secondPath = NativePath(second);
    if (!firstPath || !secondPath) return false;
    struct stat a {};
    struct stat b {};
    if (::stat(firstPath->c_str(), &a) != 0 || ::stat(secondPath->c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace tavrel
