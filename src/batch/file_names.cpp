#include "batch/file_names.h"

#include "platform/files/files.h"

namespace tavrel {

Text GetFileBaseName(const Text& path, bool keepExtension) {
    const char* found = PathFindFileNameA(path.c_str());
    const Text name = found != nullptr ? Text(found) : Text();
    // The platform separates folders with either separator, so a name ending in
    // "/" names a folder just as one ending in "\" does.
    if (!name.empty() && (name.back() == '\\' || name.back() == '/')) return {};
    if (keepExtension) return name;
    // The extension of the file-name part only, so a dot in a folder name never counts.
    const Text extension = GetFileExtension(name);
    return RtTextLeft(name, RtTextLength(name) - RtTextLength(extension));
}

Text GetFileExtension(const Text& path) {
    const char* found = PathFindExtensionA(path.c_str());
    return found != nullptr ? Text(found) : Text();
}

Text ExtensionAfterLastDot(const Text& path) {
    const std::int32_t dot = RtFindTextReverse(path, ".");
    return RtTextRight(path, RtTextLength(path) - dot);
}

}  // namespace tavrel
